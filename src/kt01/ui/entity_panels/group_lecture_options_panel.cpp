/*
 * Builds two options pages that are drawn anew as a whole instead of updated in place. A redraw
 * retires the old scroll content, makes a new column and fills it from the lecture, so the widget
 * pointers and the recorded rows describe the latest drawing alone. User edits travel from the
 * switch or the combo box to the lecture, and then to the data environment as a broadcast change.
 * Both constructors need the holder layout before the first redraw, and subscribe to the lecture
 * after it.
 */
#include "kt01/ui/entity_panels/group_lecture_options_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"

namespace kt {

namespace {

// Captions get a fixed width so that the values below each other start at the same position; the
// profile chooser's caption uses this one too.
constexpr int kLectureLabelWidth = 120;
constexpr int kSubLectureLabelWidth = 140;

QString yesNo(bool value)
{
    const auto strings = appStrings();
    return value ? strings->specializedPanelsYes() : strings->specializedPanelsNo();
}

// "Label:" in a box of the width, then the value; the pair is also recorded for the tests' eyes.
void addInformationRow(
    QVBoxLayout* column, const QString& label, const QString& value, int labelWidth, QStringList& rows)
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label + QLatin1Char(':'), column->parentWidget());
    caption->setFixedWidth(labelWidth);
    // font() gives a const reference, so the bold flag is set on a copy that is then handed back.
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    row->addWidget(caption);
    auto* text = new QLabel(value, column->parentWidget());
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    column->addLayout(row);
    // The colon is added here, so labels come without one: label "Name" with value "Algebra" is
    // recorded as "Name: Algebra".
    rows << label + QStringLiteral(": ") + value;
}

// The "Perform Optional" switch with its muted subtitle.
QCheckBox* addPerformSwitch(QVBoxLayout* column, const QString& subtitle, bool performs)
{
    const auto strings = appStrings();
    QWidget* parent = column->parentWidget();
    auto* toggle = new QCheckBox(strings->groupLectureOptionsPanelPerformOptional(), parent);
    // Set before the caller connects toggled, so drawing the stored state does not count as an
    // edit.
    toggle->setChecked(performs);
    toggle->setAccessibleName(strings->groupLectureOptionsPanelPerformOptional());
    column->addWidget(toggle);
    auto* hint = new QLabel(subtitle, parent);
    hint->setStyleSheet(
        QStringLiteral("color: %1; margin-left: 24px;").arg(AppColors::of(parent).textSecondary.name()));
    column->addWidget(hint);
    column->addSpacing(12);
    return toggle;
}

// The old content goes once the signal that led here has returned (a redraw runs inside one).
QVBoxLayout* freshColumn(QVBoxLayout* holder, QWidget*& content, QWidget* owner)
{
    // content is the caller's own member, passed by reference: null on the first drawing, replaced
    // below on later ones.
    if (content) {
        // Until the event loop deletes it, the old widget is still in the holder. A hidden widget
        // takes no room in a layout, so old and new content do not share the page.
        content->hide();
        content->deleteLater();
    }
    QVBoxLayout* column = nullptr;
    content = makeScrollColumn(&column, owner);
    holder->addWidget(content);
    return column;
}

QVBoxLayout* bareHolder(QWidget* owner)
{
    auto* holder = new QVBoxLayout(owner);
    holder->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// Tells the document about a choice the lecture already holds. Call it after the lecture's own
// setPerforms and with the same value, since payload and text are built from the argument and not
// read back.
void reportPerforms(DataEnvironment& document, const GroupLecture& lecture, bool performs)
{
    document.broadcastChange(DataChange(ChangeType::updated, change_entity::groupLecture, QString::number(lecture.id),
        Json{{"id", lecture.id}, {"doOptional", performs}},
        performs ? QStringLiteral("Performs optional lecture") : QStringLiteral("Does not perform optional lecture")));
}

}  // namespace

// ---- Group lecture ----

GroupLectureOptionsPanel::GroupLectureOptionsPanel(
    DataEnvironment& dataEnvironment, GroupLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(lecture)
{
    m_holder = bareHolder(this);
    // The first drawing is made directly; later ones come from the subscription or from
    // chooseProfile.
    redraw();
    m_subscription = m_lecture.subscribe([this] { redraw(); });
}

void GroupLectureOptionsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupLectureOptionsPanel"), [](const PanelBuildContext& context) {
        // The row hands its object over unchecked.
        auto* lecture = dynamic_cast<GroupLecture*>(context.object);
        // dynamic_cast yields null for a missing object as well as for one of another type, so
        // both end in this error.
        if (!lecture)
            throw TypeError(QStringLiteral("GroupLectureOptionsPanel needs a GroupLecture"));
        return new GroupLectureOptionsPanel(context.dataEnvironment, *lecture);
    });
}

// Draws the page from the lecture's present state. It can run inside a signal of a widget it
// replaces, as chooseProfile does, so the old widgets must not be deleted directly here.
void GroupLectureOptionsPanel::redraw()
{
    const auto strings = appStrings();
    QVBoxLayout* column = freshColumn(m_holder, m_content, this);
    m_rows.clear();
    const CourseLecture* courseLecture = m_lecture.courseLecture();
    // The old switch goes with the old content and a compulsory lecture gets no new one, so the
    // pointer must not keep its former value.
    m_perform = nullptr;
    if (courseLecture && courseLecture->optional) {
        m_perform =
            addPerformSwitch(column, strings->groupLectureOptionsPanelPerformOptionalSubtitle(), m_lecture.performs());
        connect(m_perform, &QCheckBox::toggled, this, &GroupLectureOptionsPanel::setPerforms);
    }
    column->addWidget(makeSectionTitle(strings->groupLectureOptionsPanelLectureInformation(), m_content));
    auto* profileRow = new QHBoxLayout;
    auto* caption = new QLabel(strings->groupLectureOptionsPanelConstraintProfile(), m_content);
    caption->setFixedWidth(kLectureLabelWidth);
    profileRow->addWidget(caption);
    m_profiles = new QComboBox(m_content);
    m_profiles->setAccessibleName(strings->groupLectureOptionsPanelConstraintProfile());
    // This entry has index 0 and shifts the profiles by one, which chooseProfile undoes.
    m_profiles->addItem(strings->optionsPanelsNone());
    const LectureProfile* current = m_lecture.getLectureProfile();
    for (const LectureProfile* profile : dataEnvironment().school().lectureProfiles()) {
        m_profiles->addItem(profile->name().isEmpty() ? strings->profileWizardUnnamedProfile() : profile->name());
        // The entry just added is the last, so its index is count() - 1: with two profiles and the
        // second one current, the count is 3 and index 2 is selected. Without a match the first
        // entry stays selected.
        if (current && current->id == profile->id)
            m_profiles->setCurrentIndex(m_profiles->count() - 1);
    }
    // activated comes from a user's choice and not from setCurrentIndex, so restoring the
    // selection writes nothing to the lecture.
    connect(m_profiles, &QComboBox::activated, this, &GroupLectureOptionsPanel::chooseProfile);
    profileRow->addWidget(m_profiles, 1);
    column->addLayout(profileRow);
    addInformationRow(column, strings->name(), m_lecture.name(), kLectureLabelWidth, m_rows);
    addInformationRow(
        column, strings->professorConfigStatusActive(), yesNo(m_lecture.active), kLectureLabelWidth, m_rows);
    // A lecture without a course lecture shows neither this section nor the switch at the top.
    if (courseLecture) {
        column->addSpacing(12);
        column->addWidget(makeSectionTitle(strings->groupLectureOptionsPanelParentLecture(), m_content));
        addInformationRow(column, strings->groupLectureOptionsPanelCourseLecture(), courseLecture->name(),
            kLectureLabelWidth, m_rows);
        addInformationRow(
            column, strings->courseLectureDialogOptional(), yesNo(courseLecture->optional), kLectureLabelWidth, m_rows);
    }
    // Takes up the spare height so that the rows stay together at the top.
    column->addStretch(1);
}

void GroupLectureOptionsPanel::setPerforms(bool performs)
{
    // An unchanged value ends here, so it is neither stored nor broadcast.
    if (performs == m_lecture.performs())
        return;
    m_lecture.setPerforms(performs);
    reportPerforms(dataEnvironment(), m_lecture, performs);
}

void GroupLectureOptionsPanel::chooseProfile(int index)
{
    // The list is read again, so the index fits only while the school's profiles stand in the
    // order the chooser was filled in. Index 2 takes profiles[1]; 0, -1 or an index past the end
    // gives nullptr, meaning no profile.
    const std::vector<LectureProfile*> profiles = dataEnvironment().school().lectureProfiles();
    const LectureProfile* chosen =
        index >= 1 && index <= static_cast<int>(profiles.size()) ? profiles[index - 1] : nullptr;
    m_lecture.setLectureProfile(chosen);
    // This change carries no field data, just the lecture's id and a text.
    dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::groupLecture,
        QString::number(m_lecture.id), std::nullopt, QStringLiteral("Assigned lecture profile")));
    // Drawn directly, so the chooser shows the new profile without depending on a notification
    // from the lecture.
    redraw();
}

// ---- Group sub-lecture ----

GroupSubLecturePanel::GroupSubLecturePanel(DataEnvironment& dataEnvironment, GroupSubLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(lecture)
{
    m_holder = bareHolder(this);
    redraw();
    m_subscription = m_lecture.subscribe([this] { redraw(); });
}

void GroupSubLecturePanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupSubLecturePanel"), [](const PanelBuildContext& context) {
        // The cast is not checked at run time: this builder name needs a context whose object is a
        // non-null GroupSubLecture.
        return new GroupSubLecturePanel(context.dataEnvironment, *static_cast<GroupSubLecture*>(context.object));
    });
}

// Follows the same steps as the group lecture's redraw, but makes the switch on each run, so
// m_perform needs no reset to null first.
void GroupSubLecturePanel::redraw()
{
    const auto strings = appStrings();
    QVBoxLayout* column = freshColumn(m_holder, m_content, this);
    m_rows.clear();
    m_perform = addPerformSwitch(column, strings->groupSublecturePanelPerformOptionalSubtitle(), m_lecture.performs());
    connect(m_perform, &QCheckBox::toggled, this, &GroupSubLecturePanel::setPerforms);
    column->addWidget(makeSectionTitle(strings->groupSublecturePanelSubLectureInformation(), m_content));
    addInformationRow(column, strings->name(), m_lecture.name(), kSubLectureLabelWidth, m_rows);
    column->addSpacing(12);
    column->addWidget(makeSectionTitle(strings->groupLectureOptionsPanelParentLecture(), m_content));
    // The parent can be null; the row is then kept and shows the "not assigned" text.
    const GroupMultiLecture* parent = m_lecture.getLecture();
    addInformationRow(column, strings->groupSublecturePanelMultiLecture(),
        parent ? parent->name() : strings->specializedPanelsNotAssigned(), kSubLectureLabelWidth, m_rows);
    column->addStretch(1);
}

void GroupSubLecturePanel::setPerforms(bool performs)
{
    // Compares with the lecture and not with the switch, so a call from code with the stored value
    // ends here too.
    if (performs == m_lecture.performs())
        return;
    m_lecture.setPerforms(performs);
    reportPerforms(dataEnvironment(), m_lecture, performs);
}

}  // namespace kt
