/*
 * Lists the sub-lectures of a multi lecture with a search field and lets the user add, edit and
 * delete them. redraw() replaces the body below the header with a progress bar, an empty state or
 * the filtered rows, depending on m_busy and m_query. It runs when the search text changes, when
 * the lecture notifies a visible tab, and around each operation through setBusy(). The three
 * operations are coroutines that wait for a dialog, so they check afterwards that the tab still
 * exists before using it. A small panel at the end wraps the tab for the panel factory.
 */
#include "kt01/ui/entity_panels/course_lecture_sub_lectures_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/sub_lecture_dialog.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/logging_system.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

const QString kContext = QStringLiteral("CourseLectureSubLecturesTab");

// Without a messages panel the text is dropped silently, so callers need not check for one.
// showError() works the same way.
void showSuccess(const QString& title, const QString& description)
{
    if (MessagesPanel* messages = workspaceMessages())
        messages->showSuccess(title, description);
}

void showError(const QString& title, const QString& description)
{
    if (MessagesPanel* messages = workspaceMessages())
        messages->showError(title, description);
}

QToolButton* makeIconButton(const QString& icon, const QColor& colour, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, 20, colour));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The search field and the add button sit in the header, outside the part that redraw() replaces,
// so typing keeps its focus while the rows change.
CourseLectureSubLecturesTab::CourseLectureSubLecturesTab(
    DataEnvironment& dataEnvironment, CourseMultiLecture& multiLecture, QWidget* parent)
    : QWidget(parent)
    , m_dataEnvironment(dataEnvironment)
    , m_multiLecture(&multiLecture)
{
    const auto strings = appStrings();
    setAccessibleName(strings->sublecturesTabSemanticsLabel(multiLecture.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(strings->sublecturesTabSearchHint());
    m_search->setAccessibleName(strings->sublecturesTabSearchSemantics());
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), 20, AppColors::of(this).textSecondary), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // textChanged, unlike textEdited, also reports the clear button, which has to bring the full
    // list back.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        redraw();
    });
    header->addWidget(m_search, 1);
    m_add = new QPushButton(Icons::icon(QStringLiteral("add"), 20, palette().color(QPalette::ButtonText)),
        strings->sublectureDialogAddTitle(), this);
    m_add->setAccessibleName(strings->sublecturesTabAddSemantics());
    connect(m_add, &QPushButton::clicked, this,
        [this] { runDetached(addSubLecture(), kContext + QStringLiteral(".addSubLecture")); });
    header->addWidget(m_add);
    layout->addLayout(header);
    m_bodyHolder = new QVBoxLayout();
    layout->addLayout(m_bodyHolder, 1);
    listen();
    redraw();
}

CourseLectureSubLecturesTab::~CourseLectureSubLecturesTab() = default;

// The subscription goes through a QPointer, so a late notification cannot reach a destroyed tab,
// and a hidden tab does not rebuild its rows. Assigning m_subscription replaces the one held for
// the previous lecture.
void CourseLectureSubLecturesTab::listen()
{
    QPointer<CourseLectureSubLecturesTab> self(this);
    m_subscription = m_multiLecture->subscribe([self] {
        if (self && self->isVisible())
            self->redraw();
    });
}

// Passing the lecture already shown does nothing, so the subscription and the rows stay as they
// are.
void CourseLectureSubLecturesTab::setMultiLecture(CourseMultiLecture& multiLecture)
{
    if (&multiLecture == m_multiLecture && multiLecture.id == m_multiLecture->id)
        return;
    // The pointer must change first, because listen() and redraw() both read it.
    m_multiLecture = &multiLecture;
    listen();
    redraw();
}

// Keeps the lecture's order and matches anywhere in the name, ignoring case: "al" finds both
// "Algebra" and "Final". An empty query lets everything through.
std::vector<CourseSubLecture*> CourseLectureSubLecturesTab::filteredSubLectures() const
{
    std::vector<CourseSubLecture*> shown;
    for (CourseSubLecture* subLecture : m_multiLecture->subLectures()) {
        if (m_query.isEmpty() || subLecture->name().contains(m_query, Qt::CaseInsensitive))
            shown.push_back(subLecture);
    }
    return shown;
}

// The names as last drawn, not a fresh look at the lecture, so they match what is on screen.
QStringList CourseLectureSubLecturesTab::shownNames() const
{
    return m_shownNames;
}

// The names are also empty while the progress bar is shown, so m_busy has to be ruled out first.
bool CourseLectureSubLecturesTab::showsEmptyState() const
{
    return !m_busy && m_shownNames.isEmpty();
}

void CourseLectureSubLecturesTab::redraw()
{
    // The old rows go once their signals have returned: a redraw may run inside one.
    if (m_body) {
        // Hidden at once because the deletion waits for the event loop; otherwise the old and the
        // new body would share the space for a moment.
        m_body->hide();
        m_body->deleteLater();
    }
    // Cleared before any of the returns below, so the busy and empty states leave no names behind.
    m_shownNames.clear();
    // Stops a second add from starting while an operation is under way. The row buttons need no
    // such step, since the rows are gone while busy.
    m_add->setEnabled(!m_busy);
    if (m_busy) {
        auto* progress = new QProgressBar(this);
        // A range from 0 to 0 makes the bar run without showing a percentage, as the length of the
        // wait is unknown.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(200);
        m_body = new QWidget(this);
        auto* centred = new QHBoxLayout(m_body);
        centred->addWidget(progress, 0, Qt::AlignCenter);
        m_bodyHolder->addWidget(m_body);
        m_body->show();
        return;
    }
    const std::vector<CourseSubLecture*> shown = filteredSubLectures();
    if (shown.empty()) {
        m_body = makeEmptyState(this);
        m_bodyHolder->addWidget(m_body);
        m_body->show();
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (CourseSubLecture* subLecture : shown) {
        // A name already collected means a row stands above, so lines appear only between rows:
        // three rows get two lines.
        if (!m_shownNames.isEmpty()) {
            auto* line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            rows->addWidget(line);
        }
        rows->addWidget(makeRow(*subLecture, list));
        m_shownNames << subLecture->name();
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    m_body = scroll;
    m_bodyHolder->addWidget(m_body);
    m_body->show();
}

QWidget* CourseLectureSubLecturesTab::makeRow(CourseSubLecture& subLecture, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    auto* swatch = new QLabel(row);
    swatch->setFixedSize(40, 40);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 2px solid %2; border-radius: 8px;")
                              .arg(subLecture.getColor(), withOpacity(colors.textPrimary, 0.2).name(QColor::HexArgb)));
    layout->addWidget(swatch);
    auto* name = new QLabel(subLecture.name(), row);
    // QLabel would otherwise guess the format and could render a name containing tags as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name, 1);
    // Looked up again when pressed: the row may outlive a change of the list.
    const qint64 id = subLecture.id;
    // Looks in whichever lecture the tab shows at the moment of the click. The edit and delete
    // coroutines return at once when the lookup yields null.
    auto target = [this, id] { return m_multiLecture->getSubLecture(id); };
    auto* edit =
        makeIconButton(QStringLiteral("edit"), colors.textSecondary, strings->sublecturesTabEditTooltip(), row);
    connect(edit, &QToolButton::clicked, this,
        [this, target] { runDetached(editSubLecture(target()), kContext + QStringLiteral(".editSubLecture")); });
    layout->addWidget(edit);
    // The row spacing is 12, so this adds 8 - 12 = -4 and brings the two buttons to 8 pixels
    // apart.
    layout->addSpacing(8 - layout->spacing());
    auto* remove = makeIconButton(QStringLiteral("delete"), colors.danger, strings->sublecturesTabDeleteTooltip(), row);
    connect(remove, &QToolButton::clicked, this,
        [this, target] { runDetached(deleteSubLecture(target()), kContext + QStringLiteral(".deleteSubLecture")); });
    layout->addWidget(remove);
    return row;
}

// Shown for a lecture without sub-lectures and equally for a search without a match, because
// redraw() tests the filtered list.
QWidget* CourseLectureSubLecturesTab::makeEmptyState(QWidget* parent) const
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* empty = new QWidget(parent);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(new IconLabel(QStringLiteral("call_split"), 64, colors.textSecondary, empty), 0, Qt::AlignCenter);
    auto* title = new QLabel(strings->sublecturesTabEmptyTitle(), empty);
    QFont bold = title->font();
    bold.setPixelSize(18);
    title->setFont(bold);
    column->addWidget(title, 0, Qt::AlignCenter);
    auto* description = new QLabel(strings->sublecturesTabEmptyDescription(), empty);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

// Every setBusy(true) needs a matching setBusy(false); otherwise the progress bar stays and the
// add button remains disabled.
void CourseLectureSubLecturesTab::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

// The tab is busy from before the dialog opens until it closes. The dialog only prepares the new
// sub-lecture; it joins the lecture here, after the answer.
QCoro::Task<> CourseLectureSubLecturesTab::addSubLecture()
{
    const auto strings = appStrings();
    QPointer<CourseLectureSubLecturesTab> self(this);
    setBusy(true);
    try {
        // The dialog is a child of the tab and may be destroyed during the wait, so it is held by
        // a QPointer and tested before the result is taken.
        QPointer<SubLectureDialog> dialog = new SubLectureDialog(*m_multiLecture, nullptr, this);
        QCoro::Task<std::optional<int>> answering = answerOf(dialog);
        const std::optional<int> answer = co_await std::move(answering);
        // Ownership passes from the dialog to this unique_ptr. If the answer is not an acceptance,
        // the object is deleted when the block ends.
        std::unique_ptr<CourseSubLecture> created = dialog ? dialog->takeNewSubLecture() : nullptr;
        if (self && answer == QDialog::Accepted && created) {
            // The name is copied first, because created is empty once it has been moved into the
            // lecture and the messages still need it.
            const QString name = created->name();
            m_multiLecture->addSubLecture(std::move(created));
            m_dataEnvironment.markAsChanged();
            LoggingSystem::logInfo(QStringLiteral("SubLecture added: %1 to %2").arg(name, m_multiLecture->name()));
            showSuccess(strings->sublecturesTabAddedTitle(), strings->sublecturesTabAddedDescription(name));
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error adding sublecture: ") + errorText(error));
        if (self)
            showError(
                strings->sublecturesTabAddFailedTitle(), strings->sublecturesTabAddFailedDescription(errorText(error)));
    }
    // Reached after success, cancel and failure alike, since the handler above does not leave the
    // function.
    if (self)
        setBusy(false);
}

QCoro::Task<> CourseLectureSubLecturesTab::editSubLecture(CourseSubLecture* subLecture)
{
    const auto strings = appStrings();
    QPointer<CourseLectureSubLecturesTab> self(this);
    // The sub-lecture may have been removed since its row was drawn. Returning before
    // setBusy(true) leaves nothing to undo.
    if (!subLecture)
        co_return;
    setBusy(true);
    try {
        // Passing the sub-lecture makes this an edit. Unlike adding, nothing is taken out of the
        // dialog: the same object goes to updateSubLecture() afterwards.
        QPointer<SubLectureDialog> dialog = new SubLectureDialog(*m_multiLecture, subLecture, this);
        QCoro::Task<std::optional<int>> answering = answerOf(dialog);
        const std::optional<int> answer = co_await std::move(answering);
        if (self && answer == QDialog::Accepted) {
            LoggingSystem::logInfo(QStringLiteral("SubLecture updated: ") + subLecture->name());
            m_multiLecture->updateSubLecture(*subLecture);
            m_dataEnvironment.markAsChanged();
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error editing sublecture: ") + errorText(error));
        if (self)
            showError(strings->sublecturesTabEditFailedTitle(),
                strings->sublecturesTabEditFailedDescription(errorText(error)));
    }
    if (self)
        setBusy(false);
}

// Asks before it turns busy, so the rows stay visible behind the question and a refusal needs no
// cleanup.
QCoro::Task<> CourseLectureSubLecturesTab::deleteSubLecture(CourseSubLecture* subLecture)
{
    const auto strings = appStrings();
    QPointer<CourseLectureSubLecturesTab> self(this);
    if (!subLecture)
        co_return;
    // Copied now because the question, the log and the messages need the name, the last two after
    // the sub-lecture has been deleted.
    const QString name = subLecture->name();
    auto* question = new AlertDialog(strings->sublecturesTabDeleteTitle(), this);
    auto* text = new QLabel(strings->sublecturesTabDeleteConfirmation(name), question);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    question->addContent(text);
    // Cancel answers 0 and delete answers 1. Anything other than 1, including no answer at all,
    // counts as a refusal.
    question->addAction(strings->cancel(), 0);
    question->addAction(strings->delete_(), 1)
        ->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }")
                            .arg(AppColors::of(this).danger.name()));
    QCoro::Task<std::optional<int>> asking = showAlert(question);
    const std::optional<int> answer = co_await std::move(asking);
    if (!self || answer != 1)
        co_return;
    // Nothing waits from here on, so the check of self above covers the rest of the function,
    // including the error path.
    setBusy(true);
    try {
        m_multiLecture->deleteSubLecture(*subLecture);
        m_dataEnvironment.markAsChanged();
        LoggingSystem::logInfo(QStringLiteral("SubLecture deleted: ") + name);
        showSuccess(strings->sublecturesTabDeletedTitle(), strings->sublecturesTabDeletedDescription(name));
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error deleting sublecture: ") + errorText(error));
        showError(strings->objectGeneratorListDeleteFailed(),
            strings->sublecturesTabDeleteFailedDescription(errorText(error)));
    }
    setBusy(false);
}

// Adds no behaviour of its own: it gives the tab the BasePanel type that the factory's builders
// return.
CourseLectureSubLecturesPanel::CourseLectureSubLecturesPanel(
    DataEnvironment& dataEnvironment, CourseMultiLecture& multiLecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tab = new CourseLectureSubLecturesTab(dataEnvironment, multiLecture, this);
    layout->addWidget(m_tab);
}

// Only a multi lecture gets this panel; for any other object the builder returns nullptr.
void CourseLectureSubLecturesPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("CourseLectureSubLecturesPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            auto* multiLecture = dynamic_cast<CourseMultiLecture*>(context.object);
            return multiLecture ? new CourseLectureSubLecturesPanel(context.dataEnvironment, *multiLecture) : nullptr;
        });
}

}  // namespace kt
