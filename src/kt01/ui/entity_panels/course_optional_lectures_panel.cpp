/*
 * Builds the cards on which a course's lectures are switched between mandatory and optional and,
 * for an optional one, groups are marked as performing it or not. The content is rebuilt as a
 * whole by redraw from the present state of the course; no widget is updated in place. A click
 * goes to setOptional or setGroupPerforms, which change the lecture objects, broadcast the change
 * and then redraw, so counts and chips come from the new state. Drawing and setGroupPerforms both
 * find the object that stores a group's choice through groupLectureFor.
 */
#include "kt01/ui/entity_panels/course_optional_lectures_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// An entity that is null or not a course leaves m_course null, which the panel accepts by showing
// a placeholder. The holder layout must exist before the redraw, which adds the content to it.
CourseOptionalLecturesPanel::CourseOptionalLecturesPanel(
    DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_course(dynamic_cast<Course*>(entity))
{
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void CourseOptionalLecturesPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("CourseOptionalLecturesPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            return new CourseOptionalLecturesPanel(context.dataEnvironment, context.object);
        });
}

std::vector<StudentGroup*> CourseOptionalLecturesPanel::selectableGroups() const
{
    std::vector<StudentGroup*> groups;
    if (m_course) {
        for (StudentGroup* group : m_course->studentGroups()) {
            if (!group->isDiversification())
                groups.push_back(group);
        }
    }
    return groups;
}

// Compares groups by id, not by address, and passes over a group lecture that has no group. The
// first match wins; null tells the caller that this group has nothing to switch for the lecture.
GroupLecture* CourseOptionalLecturesPanel::groupLectureFor(CourseLecture& lecture, const StudentGroup& group)
{
    for (GroupLecture* groupLecture : lecture.groupLectures()) {
        const StudentGroup* owner = groupLecture->getGroup();
        if (owner && owner->id == group.id)
            return groupLecture;
    }
    return nullptr;
}

void CourseOptionalLecturesPanel::redraw()
{
    // The old cards go once their signals have returned: a redraw runs inside one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // The card views hold bare pointers to the old buttons, so they are dropped before new ones
    // are built. An empty placeholder is the sign that cards are shown.
    m_cards.clear();
    m_placeholder.clear();
    std::vector<CourseLecture*> lectures;
    if (m_course) {
        for (CourseLecture* lecture : m_course->courseLectures()) {
            if (lecture->isLective())
                lectures.push_back(lecture);
        }
    }
    const auto strings = appStrings();
    // Two cases end in a placeholder, each with its own text: no course at all, and a course
    // without a single lective lecture.
    if (!m_course || lectures.empty()) {
        m_placeholder = m_course ? strings->optionalLecturesNoLectures() : strings->optionalLecturesNoCourse();
        m_content = centredText(m_placeholder, this);
    } else {
        QVBoxLayout* column = nullptr;
        QWidget* scroll = makeCentredScrollPage(12, &column, this);
        column->setSpacing(8);
        for (CourseLecture* lecture : lectures)
            column->addWidget(lectureCard(*lecture, column->parentWidget()));
        // The stretch takes up the spare height, so a few cards stay together at the top.
        column->addStretch(1);
        m_content = scroll;
    }
    m_holder->addWidget(m_content);
    // A widget created under a parent that is already visible starts hidden, as happens on each
    // redraw after the first display.
    m_content->show();
}

QWidget* CourseOptionalLecturesPanel::lectureCard(CourseLecture& lecture, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    const std::vector<StudentGroup*> groups = selectableGroups();
    QFrame* card = makePanelCard(QStringLiteral("lectureCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new IconLabel(lecture.optional ? QStringLiteral("tune") : QStringLiteral("check_circle_outline"),
        20, lecture.optional ? colors.accent : colors.textSecondary, card));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(lecture.name(), card);
    // Plain text keeps a name that contains markup characters from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // An explicit minimum replaces the label's own size hint, so a long name can be cut short
    // instead of widening the card.
    title->setMinimumWidth(1);
    texts->addWidget(title);
    // Counts the groups that take the lecture. With three selectable groups, one performing, one
    // not and one without a group lecture, the subtitle of an optional lecture gets 1 and 3.
    int performing = 0;
    for (const StudentGroup* group : groups) {
        const GroupLecture* groupLecture = groupLectureFor(lecture, *group);
        performing += groupLecture && groupLecture->performs() ? 1 : 0;
    }
    const QString subtitleText = lecture.optional
        ? strings->optionalLecturesGroupsPerforming(performing, static_cast<qint64>(groups.size()))
        : strings->optionalLecturesMandatoryAllGroups();
    auto* subtitle = new QLabel(subtitleText, card);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, colors.textSecondary);
    subtitle->setPalette(muted);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    // The button shows the state it leads to, so its icon is the reverse of the one in the header.
    auto* toggle = new QPushButton(
        Icons::icon(
            lecture.optional ? QStringLiteral("check_circle_outline") : QStringLiteral("tune"), 18, colors.accent),
        lecture.optional ? strings->optionalLecturesMakeMandatory() : strings->optionalLecturesMakeOptional(), card);
    toggle->setFlat(true);
    // The handler keeps the state the card was drawn with and asks for the opposite. The redraw
    // after the change creates a new button with the new state.
    const bool optional = lecture.optional;
    connect(toggle, &QPushButton::clicked, this, [this, &lecture, optional] { setOptional(lecture, !optional); });
    header->addWidget(toggle);
    column->addLayout(header);

    CardView view{lecture.name(), subtitleText, toggle, {}};
    if (lecture.optional) {
        auto* line = new QFrame(card);
        line->setFrameShape(QFrame::HLine);
        line->setContentsMargins(0, 9, 0, 9);
        line->setFixedHeight(20);
        column->addWidget(line);
        if (groups.empty()) {
            auto* none = new QLabel(strings->optionalLecturesNoGroups(), card);
            none->setPalette(muted);
            column->addWidget(none);
        } else {
            auto* chips = new QWidget(card);
            auto* flow = new FlowLayout(8, 4, chips);
            for (const StudentGroup* group : groups) {
                QPushButton* chip = groupChip(lecture, *group, chips);
                flow->addWidget(chip);
                view.chips.push_back(chip);
            }
            column->addWidget(chips);
        }
    }
    // The view is stored as a copy, so this has to come after the chips have been added to it.
    m_cards.push_back(view);
    return card;
}

QPushButton* CourseOptionalLecturesPanel::groupChip(CourseLecture& lecture, const StudentGroup& group, QWidget* parent)
{
    const AppColors colors = AppColors::of(this);
    auto* chip = new QPushButton(group.name(), parent);
    chip->setCheckable(true);
    const GroupLecture* groupLecture = groupLectureFor(lecture, group);
    // Set before toggled is connected; otherwise drawing a ticked chip would count as an edit and
    // start another redraw inside this one.
    chip->setChecked(groupLecture && groupLecture->performs());
    // Without a group lecture there is nowhere to store the choice, so the chip is shown but
    // cannot be used.
    chip->setEnabled(groupLecture != nullptr);
    // HexArgb keeps the transparency of the soft accent colour, which the plain name() would drop.
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 12px; }"
                                       "QPushButton:checked { background: %2; border-color: %3; }"
                                       "QPushButton:disabled { color: %4; }")
                            .arg(colors.border.name(), colors.accentSoft.name(QColor::HexArgb), colors.accent.name(),
                                colors.textSecondary.name()));
    connect(
        chip, &QPushButton::toggled, this, [this, &lecture, &group](bool on) { setGroupPerforms(lecture, group, on); });
    return chip;
}

void CourseOptionalLecturesPanel::setOptional(CourseLecture& lecture, bool optional)
{
    // The flag is written before the listeners are told, so they read the new value.
    lecture.optional = optional;
    lecture.notifyListeners();
    // Making a lecture optional leaves the groups' choices alone. The way back covers all its
    // group lectures, including those of diversification groups, which have no chip here.
    if (!optional) {
        // A mandatory lecture is taken by every group again.
        for (GroupLecture* groupLecture : lecture.groupLectures()) {
            if (!groupLecture->performs())
                groupLecture->setPerforms(true);
        }
    }
    dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::courseLecture,
        QString::number(lecture.id), Json{{"id", lecture.id}, {"isOptional", optional}},
        QStringLiteral("Lecture %1 set %2")
            .arg(quoted(lecture.name()), optional ? QStringLiteral("optional") : QStringLiteral("mandatory"))));
    redraw();
}

void CourseOptionalLecturesPanel::setGroupPerforms(CourseLecture& lecture, const StudentGroup& group, bool performs)
{
    GroupLecture* groupLecture = groupLectureFor(lecture, group);
    // A disabled chip cannot lead here, but the method is public and may be called for a group
    // without a lecture; nothing is changed or reported then.
    if (!groupLecture)
        return;
    groupLecture->setPerforms(performs);
    dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::groupLecture,
        QString::number(groupLecture->id), Json{{"id", groupLecture->id}, {"doOptional", performs}},
        QStringLiteral("%1 %2 %3")
            .arg(group.name(), performs ? QStringLiteral("performs") : QStringLiteral("does not perform"),
                quoted(lecture.name()))));
    // The redraw also renews the count in the card's subtitle, which depends on this choice.
    redraw();
}

}  // namespace kt
