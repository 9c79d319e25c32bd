/*
 * Builds a scrolling form over the document's school and puts each edit back into it. Name,
 * comments and a new logo are set on the school first, then broadcast as a DataChange; the last
 * two go on to writeDocument. The form starts those two as detached coroutines, so the panel may
 * be gone when they resume, and they hold a QPointer to it for that reason. What the logo frame
 * and its buttons show is derived from the school's logo path by redrawLogo, which has to run
 * after each change of that path.
 */
#include "kt01/ui/entity_panels/free_form_panel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

const QString kContext = QStringLiteral("FreeFormPanel");
constexpr int kLogoFrameHeight = 150;
// As long as the account's school name may be.
constexpr int kMaxSchoolNameLength = 200;

}  // namespace

FreeFormPanel::FreeFormPanel(DataEnvironment& dataEnvironment, LogoStore logos, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_logos(std::move(logos))
{
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    QWidget* scroll = makeCentredScrollPage(16, &column, this);
    QWidget* body = column->parentWidget();
    // With no spacing of its own, the column is separated only by the explicit 24-pixel gaps.
    column->setSpacing(0);
    column->addWidget(nameSection(body));
    column->addSpacing(24);
    column->addWidget(logoSection(body));
    column->addSpacing(24);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(24);
    column->addWidget(commentsSection(body));
    column->addStretch(1);
    holder->addWidget(scroll);
    // Comes after the sections are built, since it dereferences the preview, placeholder and
    // buttons that logoSection creates.
    redrawLogo();
}

void FreeFormPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("FreeFormPanel"),
        [](const PanelBuildContext& context) -> BasePanel* { return new FreeFormPanel(context.dataEnvironment); });
}

QWidget* FreeFormPanel::nameSection(QWidget* parent)
{
    const auto strings = appStrings();
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->schoolLevelPanelsSchoolName(), &column, parent);
    m_name = new QLineEdit(dataEnvironment().school().name(), section);
    m_name->setPlaceholderText(strings->enterSchoolName());
    m_name->setAccessibleName(strings->schoolLevelPanelsSchoolName());
    m_name->setMaxLength(kMaxSchoolNameLength);
    connect(m_name, &QLineEdit::editingFinished, this, &FreeFormPanel::applyName);
    column->addWidget(m_name);
    return section;
}

// Leaving the field and pressing Enter both end in this call, so it can run twice for one edit;
// the comparison makes the second run do nothing. The name is compared after trimming: "  Oak " on
// a school already called "Oak" broadcasts no change, and a field of spaces counts as empty.
void FreeFormPanel::applyName()
{
    School& school = dataEnvironment().school();
    const QString name = m_name->text().trimmed();
    if (name == school.name())
        return;
    school.setName(name);
    dataEnvironment().broadcastChange(DataChange(
        ChangeType::updated, change_entity::school, std::nullopt, std::nullopt, QStringLiteral("School name updated")));
}

QWidget* FreeFormPanel::logoSection(QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(parent);
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->schoolLevelPanelsSchoolLogo(), &column, parent);

    auto* frame = new QFrame(section);
    // The style sheet selects the frame by this name, which keeps the border off the widgets
    // inside it; a plain QFrame rule would also match the labels, as QLabel derives from QFrame.
    frame->setObjectName(QStringLiteral("logoFrame"));
    frame->setFixedHeight(kLogoFrameHeight);
    frame->setStyleSheet(
        QStringLiteral("#logoFrame { border: 1px solid %1; border-radius: 8px; }").arg(colors.border.name()));
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 8, 8, 8);
    // Preview and placeholder share the frame's layout, and redrawLogo shows exactly one of them
    // at a time.
    m_preview = new QLabel(frame);
    m_preview->setAlignment(Qt::AlignCenter);
    inside->addWidget(m_preview);
    m_placeholder = new QWidget(frame);
    auto* placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setSpacing(8);
    placeholder->addStretch(1);
    placeholder->addWidget(
        new IconLabel(QStringLiteral("image"), 48, colors.textSecondary, m_placeholder), 0, Qt::AlignHCenter);
    auto* none = new QLabel(strings->schoolLevelPanelsNoLogoUploaded(), m_placeholder);
    QPalette muted = none->palette();
    muted.setColor(QPalette::WindowText, colors.textSecondary);
    none->setPalette(muted);
    placeholder->addWidget(none, 0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    inside->addWidget(m_placeholder);
    column->addWidget(frame);

    m_buttons = new QWidget(section);
    auto* flow = new FlowLayout(8, 8, m_buttons);
    // Created without text because the wording depends on whether the school names a logo;
    // redrawLogo fills it in.
    m_upload = new QPushButton(Icons::icon(QStringLiteral("file_upload"), 18, colors.accent), QString(), m_buttons);
    connect(m_upload, &QPushButton::clicked, this,
        [this] { runDetached(uploadLogo(), kContext + QStringLiteral(".uploadLogo")); });
    flow->addWidget(m_upload);
    m_remove = new QPushButton(
        Icons::icon(QStringLiteral("delete"), 18, colors.danger), strings->schoolLevelPanelsRemove(), m_buttons);
    m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors.danger.name()));
    connect(m_remove, &QPushButton::clicked, this, [this] { removeLogo(); });
    flow->addWidget(m_remove);
    column->addWidget(m_buttons);
    return section;
}

QWidget* FreeFormPanel::commentsSection(QWidget* parent)
{
    const auto strings = appStrings();
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->schoolLevelPanelsSchoolComments(), &column, parent);
    m_comments = new QPlainTextEdit(section);
    m_comments->setFixedHeight(200);
    m_comments->setPlaceholderText(strings->schoolLevelPanelsCommentsHint());
    m_comments->setPlainText(dataEnvironment().school().comments().value_or(QString()));
    // Connected only after setPlainText, otherwise loading the stored comments would raise the
    // flag and the first loss of focus would save an unedited text.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] { m_unsavedComments = true; });
    m_comments->installEventFilter(this);
    column->addWidget(m_comments);
    return section;
}

// Saves when the focus leaves the comments, and only if they were edited since the flag was last
// lowered. The event is then passed on to the base class rather than consumed, so the editor still
// gets its own focus handling.
bool FreeFormPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_comments && event->type() == QEvent::FocusOut && m_unsavedComments)
        runDetached(saveNotes(), kContext + QStringLiteral(".saveNotes"));
    return BasePanel::eventFilter(watched, event);
}

void FreeFormPanel::redrawLogo()
{
    const std::optional<QString>& path = dataEnvironment().school().logoPath();
    const std::optional<ResolvedLogo> logo = m_logos.resolve(path);
    if (logo) {
        // The widest the frame gets in the 800-pixel column, inside its margins.
        const QSize room(784, kLogoFrameHeight - 16);
        // The room is 784 by 134 (150 - 16). Scaling keeps the proportions and also enlarges: a
        // 400 by 268 image becomes 200 by 134, and a 100 by 50 one becomes 268 by 134.
        m_preview->setPixmap(
            QPixmap::fromImage(logo->image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        m_preview->clear();
    }
    m_preview->setVisible(logo.has_value());
    m_placeholder->setVisible(!logo);
    // Depends on the path, not on whether the image could be resolved. A school whose logo path
    // leads to no image shows the placeholder but still offers to replace or remove that logo.
    const bool named = path.has_value() && !path->isEmpty();
    const auto strings = appStrings();
    m_upload->setText(named ? strings->schoolLevelPanelsReplaceLogo() : strings->schoolLevelPanelsUploadLogo());
    m_remove->setVisible(named);
}

// Hands the text to the school before the write starts, so the saved document contains it. The
// write may suspend for a while, and the panel is touched afterwards only if it still exists.
QCoro::Task<> FreeFormPanel::saveNotes()
{
    QPointer<FreeFormPanel> self(this);
    dataEnvironment().school().setComments(m_comments->toPlainText());
    dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::school, std::nullopt, std::nullopt,
        QStringLiteral("School comments updated")));
    // Lowered before the write rather than after it: text typed while the write is pending raises
    // the flag again, and lowering it afterwards would lose that edit's save.
    m_unsavedComments = false;
    QCoro::Task<bool> writing = writeDocument(appStrings()->schoolLevelPanelsCommentsNotSaved());
    const bool written = co_await std::move(writing);
    // A failed write leaves the flag set, so the next loss of the focus tries again.
    if (self && !written)
        m_unsavedComments = true;
}

QCoro::Task<> FreeFormPanel::uploadLogo()
{
    QPointer<FreeFormPanel> self(this);
    const auto strings = appStrings();
    QCoro::Task<std::optional<QString>> picking =
        FileDialogs::current().pickFile(window(), strings->schoolLevelPanelsSelectSchoolLogo(),
            {QStringLiteral("*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.gif *.GIF *.bmp *.BMP *.svg *.SVG")});
    const std::optional<QString> picked = co_await std::move(picking);
    // The panel may have been destroyed while the dialog was open, so this check precedes any use
    // of its members. Without a picked file nothing changes.
    if (!self || !picked)
        co_return;
    School& school = dataEnvironment().school();
    try {
        // The store call is evaluated before setLogoPath, so if it throws, the school keeps its
        // previous path and neither a broadcast nor a write follows.
        school.setLogoPath(m_logos.store(*picked, school.id, school.logoPath()));
    } catch (const std::exception& error) {
        reportPanelFailure(kContext, QStringLiteral("uploadLogo"), strings->schoolLevelPanelsLogoRefused(), error);
        co_return;
    }
    dataEnvironment().broadcastChange(DataChange(
        ChangeType::updated, change_entity::school, std::nullopt, std::nullopt, QStringLiteral("School logo updated")));
    redrawLogo();
    QCoro::Task<bool> writing = writeDocument(strings->canvasToolbarErrorSavingDocument());
    co_await std::move(writing);
}

// Clears the path before redrawing, which brings back the placeholder and hides the remove button.
// The document is marked as changed here, without the write that follows an upload.
void FreeFormPanel::removeLogo()
{
    dataEnvironment().school().setLogoPath(std::nullopt);
    dataEnvironment().markAsChanged();
    redrawLogo();
}

QCoro::Task<bool> FreeFormPanel::writeDocument(QString failureTitle)
{
    // Taken before the first suspension, so the code after the await reaches the document without
    // going through the panel, which may no longer exist.
    DataEnvironment& document = dataEnvironment();
    // Having no file to write to counts as success: no error is shown, and saveNotes leaves its
    // flag lowered.
    if (document.filePath().isEmpty() || document.isTemporaryFilePath())
        co_return true;
    try {
        QCoro::Task<> saving = document.saveToFile();
        co_await std::move(saving);
    } catch (const std::exception& error) {
        reportPanelFailure(kContext, QStringLiteral("saveToFile"), failureTitle, error);
        co_return false;
    }
    co_return true;
}

}  // namespace kt
