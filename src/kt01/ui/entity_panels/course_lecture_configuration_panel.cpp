/*
 * Builds an editable form for one course lecture and writes edits straight into it. redraw()
 * discards the whole form and builds three sections again from the lecture's current values, so
 * the controls need no syncing by hand. Most control signals lead to a change method that alters
 * the lecture, tells the data environment and ends in redraw(), whether the edit was accepted or
 * refused. Typing a name or alias skips the redraw, so the field in use survives. A conversion
 * between simple and multi swaps the lecture pointer first, and the redraw then reads the
 * replacement.
 */
#include "kt01/ui/entity_panels/course_lecture_configuration_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/lecture_conversion_service.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/check_tile.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/diver_role_choice.h"
#include "kt01/ui/dialogs/object_dialog.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/pickers/color_picker_dialog.h"
#include "kt01/ui/pickers/distribution_dropdown.h"
#include "kt01/ui/pickers/session_count_picker.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/distribution_generator.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

namespace {

// Serves both as the key of the registered builder and as the context of failure reports and
// detached tasks, so changing it also changes the name the factory knows this panel by.
const QString kContext = QStringLiteral("CourseLectureConfigurationPanel");

// Puts the label at its natural width and gives the control the remaining space. The control is
// moved into the row, so callers may create it without a parent.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(label, row));
    control->setParent(row);
    layout->addWidget(control, 1);
    return row;
}

// The fixed height of 32 less the margins of 15 above and below leaves 2 pixels for the line
// itself.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(0, 15, 0, 15);
    line->setFixedHeight(32);
    return line;
}

// A split into single sessions: 3 gives {1, 1, 1}, while zero or less gives an empty list. Without
// the clamp, a negative count would turn into a huge size in the cast.
std::vector<int> ones(int count)
{
    return std::vector<int>(static_cast<std::size_t>(std::max(count, 0)), 1);
}

// A lecture without a stored split gives an empty text and never reaches the formatter.
QString distributionText(const CourseLecture& lecture)
{
    const std::vector<int>& lengths = lecture.getDistribution();
    return lengths.empty() ? QString()
                           : DistributionGenerator::formatDistribution(QList<int>(lengths.begin(), lengths.end()));
}

}  // namespace

// Sets up what outlives every redraw: the header, the scroll area and the column that holds the
// current content.
CourseLectureConfigurationPanel::CourseLectureConfigurationPanel(
    DataEnvironment& dataEnvironment, CourseLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(&lecture)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        makePanelHeader(QStringLiteral("tune"), appStrings()->courseLecturePanelConfiguration(), &m_headerName, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* centred = new QHBoxLayout(page);
    centred->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(page);
    // The form widens with the window up to 800 pixels; beyond that the stretches on both sides
    // share the rest and keep it centred.
    holder->setMaximumWidth(800);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(0);
    centred->addWidget(holder, 1);
    centred->addStretch(0);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    // Comes last because redraw() uses both m_column and m_headerName, which are set above.
    redraw();
}

// An object that is no course lecture gives nullptr instead of a panel. The panel is made without
// a parent, so whoever receives the pointer has to place it.
void CourseLectureConfigurationPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(kContext, [](const PanelBuildContext& context) -> BasePanel* {
        auto* lecture = dynamic_cast<CourseLecture*>(context.object);
        return lecture ? new CourseLectureConfigurationPanel(context.dataEnvironment, *lecture) : nullptr;
    });
}

// The upper limit for the session picker. A week of 30 slots allows 30 sessions; a count of 0
// falls back to kDefaultMaxSessions, which is 5.
int CourseLectureConfigurationPanel::maxSessions() const
{
    const int slots = weekSlotCount(m_lecture->getCourse());
    return slots > 0 ? slots : kDefaultMaxSessions;
}

void CourseLectureConfigurationPanel::redraw()
{
    // Everything is read from the lecture again, so a refused edit shows the stored value. The
    // old controls go once their signals have returned: the redraw may run inside one.
    if (m_content) {
        // deleteLater() waits for the event loop, so without hiding it the old form would still be
        // visible beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(basicSection(m_content));
    column->addWidget(divider(m_content));
    column->addWidget(sessionSection(m_content));
    column->addWidget(divider(m_content));
    column->addWidget(propertiesSection(m_content));
    column->addStretch(1);
    m_column->addWidget(m_content);
    m_content->show();
    // The header lies outside m_content and is not rebuilt, so its name has to be refreshed
    // separately, for instance after a conversion.
    m_headerName->setText(m_lecture->name());
}

// The fields are created without a parent, because the caption and row helpers take them into the
// section.
QWidget* CourseLectureConfigurationPanel::basicSection(QWidget* parent)
{
    const auto strings = appStrings();
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->courseLecturePanelBasicInformation(), &column, parent);

    m_name = new QLineEdit(m_lecture->name());
    // textEdited reports typing but not setText(). The handler must not call redraw(), which would
    // replace the field under the cursor. The header takes the name back from the lecture rather
    // than from the typed text.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_lecture->setName(text);
        m_headerName->setText(m_lecture->name());
        dataEnvironment().markAsChanged();
    });
    column->addWidget(makeCaptioned(strings->courseLecturePanelLectureName(), m_name, section));

    m_alias = new QLineEdit(m_lecture->getAlias().value_or(QString()));
    m_alias->setPlaceholderText(strings->courseLecturePanelAliasHint());
    connect(m_alias, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An emptied field is stored as no alias at all, so an empty string never stands for a
        // missing alias.
        m_lecture->setAlias(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        dataEnvironment().markAsChanged();
    });
    column->addWidget(makeCaptioned(strings->courseLecturePanelShortNameAlias(), m_alias, section));
    auto* helper = new QLabel(strings->courseLecturePanelAliasHelper(), section);
    QPalette muted = helper->palette();
    muted.setColor(QPalette::WindowText, AppColors::of(this).textSecondary);
    helper->setPalette(muted);
    column->addWidget(helper);

    m_swatch = new QToolButton();
    m_swatch->setFixedSize(40, 40);
    paintSwatch();
    connect(m_swatch, &QToolButton::clicked, this, &CourseLectureConfigurationPanel::openColourPicker);
    // The empty widget only fills the stretching place of the row. Inserting the swatch at index 1
    // puts it between the label at 0 and the filler, so it stays next to the label. The cast holds
    // because labelledRow() always installs a QHBoxLayout.
    auto* colourRow = labelledRow(strings->courseLecturePanelColor(), new QWidget(), section);
    static_cast<QHBoxLayout*>(colourRow->layout())->insertWidget(1, m_swatch);
    column->addWidget(colourRow);

    m_seminar = new QComboBox();
    // The first entry carries an invalid QVariant, which the handler below turns into "no
    // seminar".
    m_seminar->addItem(strings->optionsPanelsNone(), QVariant());
    for (const QString& seminar : dataEnvironment().school().seminars)
        m_seminar->addItem(seminar, seminar);
    // findData() returns -1 for a seminar that is not in the school's list; the clamp turns that
    // into 0, so the first entry is shown instead of a blank box.
    m_seminar->setCurrentIndex(m_lecture->seminar ? std::max(0, m_seminar->findData(*m_lecture->seminar)) : 0);
    // activated is sent for a choice by the user and not for setCurrentIndex(), so filling the box
    // changes nothing in the lecture.
    connect(m_seminar, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_seminar->itemData(index);
        changeSeminar(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    column->addWidget(labelledRow(strings->professorConfigLabelSeminar(), m_seminar, section));
    return section;
}

void CourseLectureConfigurationPanel::paintSwatch()
{
    const QColor colour(m_lecture->getColor());
    const bool dark = KTColor::useDarkText(m_lecture->color().displayColor());
    const QColor contrast = dark ? QColor(Qt::black) : QColor(Qt::white);
    m_swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 8px; }")
                                .arg(colour.name(), withOpacity(contrast, 0.4).name(QColor::HexArgb)));
    m_swatch->setIcon(Icons::icon(QStringLiteral("edit"), 20, contrast));
    m_swatch->setIconSize(QSize(20, 20));
}

void CourseLectureConfigurationPanel::openColourPicker()
{
    // The dialog calls back later, so the callback checks through the QPointer that the panel
    // still exists before it touches the lecture. The redraw then paints a new swatch.
    QPointer<CourseLectureConfigurationPanel> self(this);
    openOwned(new ColorPickerDialog(
        m_lecture->color(),
        [self](const KTColor& colour) {
            if (!self)
                return;
            self->m_lecture->setColor(colour);
            self->dataEnvironment().markAsChanged();
            self->redraw();
        },
        this));
}

// Both pickers are made for the current weekly count, so a new count needs the redraw that
// changeSessionsPerWeek() ends with. The hours shown are that same count and cannot be edited
// here.
QWidget* CourseLectureConfigurationPanel::sessionSection(QWidget* parent)
{
    const auto strings = appStrings();
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->courseLecturePanelSessionConfiguration(), &column, parent);
    m_sessionPicker = new SessionCountPicker(
        m_lecture->sessionsPerWeek(), maxSessions(), [this](int count) { changeSessionsPerWeek(count); }, section);
    column->addWidget(m_sessionPicker);
    m_distribution = new DistributionDropdown(
        m_lecture->sessionsPerWeek(), distributionText(*m_lecture),
        [this](const QString& text) { changeDistribution(text); }, section);
    column->addWidget(m_distribution);

    const AppColors colors = AppColors::of(this);
    auto* info = new QFrame(section);
    info->setObjectName(QStringLiteral("hoursInfo"));
    // The selector limits the background to this frame; a bare style rule would also apply to the
    // labels inside it.
    info->setStyleSheet(QStringLiteral("#hoursInfo { background: %1; border-radius: 8px; }")
                            .arg(colors.accentSoft.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(new IconLabel(QStringLiteral("schedule"), 20, colors.accent, info));
    row->addWidget(new QLabel(strings->courseLecturePanelHoursPerWeek(m_lecture->sessionsPerWeek()), info));
    auto* computed = new QLabel(strings->courseLecturePanelComputedAutomatically(), info);
    QFont italic = computed->font();
    italic.setItalic(true);
    computed->setFont(italic);
    QPalette faded = computed->palette();
    faded.setColor(QPalette::WindowText, withOpacity(colors.textPrimary, 0.7));
    computed->setPalette(faded);
    row->addWidget(computed);
    row->addStretch(1);
    column->addWidget(info);
    return section;
}

// Optional and multi lecture exclude each other here: each box is disabled while the other
// property is set, so the user has to clear one before choosing the other.
QWidget* CourseLectureConfigurationPanel::propertiesSection(QWidget* parent)
{
    const auto strings = appStrings();
    QVBoxLayout* column = nullptr;
    QWidget* section = makeTitledSection(strings->specializedPanelsProperties(), &column, parent);
    // The kind is read from the object's type and not from a flag, which is why switching it needs
    // a new lecture object.
    const bool multi = dynamic_cast<CourseMultiLecture*>(m_lecture) != nullptr;

    auto* optional =
        new CheckTile(strings->courseLectureDialogOptional(), strings->courseLecturePanelOptionalSubtitle(), section);
    m_optional = optional->checkBox();
    m_optional->setChecked(m_lecture->optional);
    m_optional->setEnabled(!multi);
    // clicked is used rather than toggled, because setChecked() does not send it.
    connect(m_optional, &QCheckBox::clicked, this, &CourseLectureConfigurationPanel::changeOptional);
    column->addWidget(optional);

    auto* multiTile = new CheckTile(
        strings->groupSublecturePanelMultiLecture(), strings->courseLecturePanelMultiLectureSubtitle(), section);
    m_multi = multiTile->checkBox();
    m_multi->setChecked(multi);
    m_multi->setEnabled(!m_lecture->optional);
    connect(m_multi, &QCheckBox::clicked, this, &CourseLectureConfigurationPanel::changeMultiLecture);
    column->addWidget(multiTile);

    // The old box goes away with the previous content, so the pointer is cleared for the case that
    // no new box is made. roleBox() then returns nullptr.
    m_role = nullptr;
    if (roleShown()) {
        m_role = makeDiverRoleBox(*m_lecture->getCourse(), DiverRoleChoice::of(*m_lecture), nullptr);
        connect(m_role, &QComboBox::activated, this, [this](int index) {
            // The change is a coroutine that may wait, so it runs detached from this signal
            // handler, under a name that identifies it.
            runDetached(
                changeDiverRole(m_role->itemData(index).toString()), kContext + QStringLiteral(".changeDiverRole"));
        });
        column->addWidget(makeCaptioned(strings->diverRoleLabel(), m_role, section));
    }
    return section;
}

// Needs a course with diversification topics and a lective lecture. propertiesSection() relies on
// this check when it dereferences the course.
bool CourseLectureConfigurationPanel::roleShown() const
{
    const Course* course = m_lecture->getCourse();
    return course && !course->diversificationTopics().empty() && m_lecture->isLective();
}

// A new count discards the old split, which was made for the old count: 4 sessions become {1, 1,
// 1, 1}. The broadcast is reached only when both calls succeed.
void CourseLectureConfigurationPanel::changeSessionsPerWeek(int count)
{
    try {
        // Refuses before anything changes.
        m_lecture->setSessionsPerWeek(count);
        m_lecture->updateDistribution(ones(count));
        dataEnvironment().broadcastChange(
            DataChange(ChangeType::updated, change_entity::courseLecture, QString::number(m_lecture->id), std::nullopt,
                QStringLiteral("Sessions per week changed to ") + QString::number(count)));
    } catch (const std::exception& error) {
        reportPanelFailure(kContext, QStringLiteral("changeSessionsPerWeek"),
            appStrings()->courseLectureDialogValidationError(), error);
    }
    redraw();
}

// The text is parsed and checked against the current weekly count before the lecture is touched,
// so a split that makes either step throw leaves the stored one as it was. The final redraw then
// puts the stored split back into the dropdown.
void CourseLectureConfigurationPanel::changeDistribution(const QString& distribution)
{
    try {
        const QList<int> parsed = DistributionGenerator::parseDistribution(distribution);
        const std::vector<int> lengths(parsed.begin(), parsed.end());
        CourseLecture::checkDistribution(lengths, m_lecture->sessionsPerWeek());
        m_lecture->updateDistribution(lengths);
        dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::courseLecture,
            QString::number(m_lecture->id), std::nullopt, QStringLiteral("Distribution changed to ") + distribution));
    } catch (const std::exception& error) {
        reportPanelFailure(
            kContext, QStringLiteral("changeDistribution"), appStrings()->courseLectureDialogValidationError(), error);
    }
    redraw();
}

void CourseLectureConfigurationPanel::changeOptional(bool optional)
{
    m_lecture->optional = optional;
    // optional is a plain field that tells nobody when it is written, so the listeners are
    // notified by hand. The redraw then updates whether the multi box is enabled.
    m_lecture->notifyListeners();
    dataEnvironment().markAsChanged();
    redraw();
}

// An empty optional removes the seminar. As with the optional flag, the field is written directly
// and the listeners have to be told.
void CourseLectureConfigurationPanel::changeSeminar(const std::optional<QString>& seminar)
{
    m_lecture->seminar = seminar;
    m_lecture->notifyListeners();
    dataEnvironment().markAsChanged();
    redraw();
}

// Takes the state the user asked for, not the present one. If the conversion fails, the redraw
// sets the box from the lecture's actual type again.
void CourseLectureConfigurationPanel::changeMultiLecture(bool multi)
{
    if (multi)
        convertToMultiLecture();
    else
        convertFromMultiLecture();
}

void CourseLectureConfigurationPanel::convertToMultiLecture()
{
    const auto strings = appStrings();
    MessagesPanel* messages = workspaceMessages();
    try {
        // The cast gives null for a lecture that is not simple. converted then stays null too, and
        // the StateError below reports it through the same handler as any other failure.
        auto* simple = dynamic_cast<CourseSimpleLecture*>(m_lecture);
        Course* course = m_lecture->getCourse();
        if (!course) {
            if (messages)
                messages->showError(strings->courseLecturePanelCannotConvertNoCourse());
            // The click has already flipped the box, so even this early exit must redraw to show
            // the unchanged state.
            redraw();
            return;
        }
        CourseMultiLecture* converted =
            simple ? LectureConversionService::convertToMultiLecture(*simple, *course) : nullptr;
        if (!converted)
            throw StateError(QStringLiteral("%1 cannot be converted").arg(m_lecture->name()));
        // Switches the panel before the closing redraw reads m_lecture, which would otherwise draw
        // the lecture that was just replaced.
        follow(*converted, QStringLiteral("course_multi_lecture"));
        if (messages)
            messages->showInfo(strings->courseLecturePanelConvertedToMultiLecture(converted->name()));
    } catch (const std::exception& error) {
        Console::print(
            QStringLiteral("=== EXCEPTION in _convertToMultiLecture: ") + errorText(error) + QStringLiteral(" ==="));
        if (messages)
            messages->showError(strings->courseLecturePanelFailedConvertToMultiLecture(errorText(error)));
    }
    redraw();
}

// The way back to a simple lecture. A lecture that is not multi is reported as such even when its
// course is missing too, because that test picks the message.
void CourseLectureConfigurationPanel::convertFromMultiLecture()
{
    const auto strings = appStrings();
    MessagesPanel* messages = workspaceMessages();
    try {
        auto* multi = dynamic_cast<CourseMultiLecture*>(m_lecture);
        Course* course = m_lecture->getCourse();
        if (!multi || !course) {
            if (messages)
                messages->showError(multi ? strings->courseLecturePanelCannotConvertNoCourse()
                                          : strings->courseLecturePanelCannotConvertNotMultiLecture());
            redraw();
            return;
        }
        CourseSimpleLecture* converted = LectureConversionService::convertFromMultiLecture(*multi, *course);
        if (!converted)
            throw StateError(QStringLiteral("%1 cannot be converted").arg(m_lecture->name()));
        follow(*converted, QStringLiteral("course_lecture"));
        if (messages)
            messages->showInfo(strings->courseLecturePanelConvertedToSimpleLecture(converted->name()));
    } catch (const std::exception& error) {
        if (messages)
            messages->showError(strings->courseLecturePanelFailedConvertFromMultiLecture(errorText(error)));
    }
    redraw();
}

void CourseLectureConfigurationPanel::follow(CourseLecture& replacement, const QString& nodeType)
{
    m_lecture = &replacement;
    dataEnvironment().markAsChanged();
    // Without a workspace or an active window there is nothing to select, and only the panel
    // follows.
    GUIEnvironment* workspace = GUIEnvironment::current();
    if (DocumentWindow* window = workspace ? workspace->activeWindow() : nullptr)
        window->setSelection(nodeType, &replacement, 1);
}

// The value is taken by copy because the coroutine goes on after the caller's temporary string is
// gone. The panel may be destroyed during the wait, so self is tested before anything of the panel
// is used again, also on failure.
QCoro::Task<> CourseLectureConfigurationPanel::changeDiverRole(QString value)
{
    QPointer<CourseLectureConfigurationPanel> self(this);
    try {
        // The kt:: prefix is needed: without it the name would find this member instead of the
        // free function.
        QCoro::Task<RoleMove> moving =
            kt::changeDiverRole(this, dataEnvironment(), *m_lecture, DiverRoleChoice::decode(value));
        co_await std::move(moving);
    } catch (const std::exception& error) {
        if (self)
            reportPanelFailure(
                kContext, QStringLiteral("changeDiverRole"), appStrings()->courseLectureDialogValidationError(), error);
    }
    if (self)
        redraw();
}

}  // namespace kt
