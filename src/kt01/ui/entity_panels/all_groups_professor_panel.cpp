/*
 * Gives one professor to the groups of a course lecture in a single step and lists who teaches
 * each group now. Two free functions do the work on the school: one collects the group lectures
 * concerned, the other replaces their professors. The panel keeps the chosen professor's id and
 * rebuilds its lower part in redraw() after a choice or an assignment, so what it shows is read
 * from the school again each time. The header and description are built once, in the constructor.
 */
#include "kt01/ui/entity_panels/all_groups_professor_panel.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

constexpr std::chrono::seconds kSnackBarTime{4};

// A sub-lecture takes its group from getMultiLectureGroup(), other lectures from getGroup().
// Without a group, the lecture's own name stands in, and "?" if that is empty too.
QString groupNameOf(const GroupLecture& target)
{
    const auto* sub = dynamic_cast<const GroupSubLecture*>(&target);
    const StudentGroup* group = sub ? sub->getMultiLectureGroup() : target.getGroup();
    if (group)
        return group->name();
    return target.name().isEmpty() ? QStringLiteral("?") : target.name();
}

// Gives an empty string when nobody is assigned; assignmentList() uses that to show its "none"
// text.
QString professorsText(const GroupLecture& target)
{
    QStringList names;
    for (const Professor* professor : target.professors())
        names << professor->getName();
    return names.join(QStringLiteral(", "));
}

}  // namespace

// A multi-lecture is replaced by its sub-lectures, because each of those has its own group and
// professors; one without sub-lectures counts itself. A plain lecture plus a multi-lecture with
// three sub-lectures gives four targets. The pointers are borrowed from the school.
std::vector<GroupLecture*> courseLectureGroupTargets(const School& school, const CourseLecture& lecture)
{
    const QString id = QString::number(lecture.id);
    std::vector<GroupLecture*> targets;
    for (GroupLecture* groupLecture : school.getGroupLectures()) {
        // The link is kept as decimal text, so the lecture's numeric id is converted once above
        // and compared as a string.
        if (groupLecture->getCourseLectureID() != id)
            continue;
        const auto* multi = dynamic_cast<const GroupMultiLecture*>(groupLecture);
        const std::vector<GroupSubLecture*> subs = multi ? multi->subLectures() : std::vector<GroupSubLecture*>{};
        if (subs.empty())
            targets.push_back(groupLecture);
        else
            targets.insert(targets.end(), subs.begin(), subs.end());
    }
    return targets;
}

// Works on the same targets that the panel lists. The result counts the targets, including those
// that already had this professor, so it isn't the number of real changes.
int assignProfessorToAllGroups(const School& school, const CourseLecture& lecture, const Professor& professor)
{
    const std::vector<GroupLecture*> targets = courseLectureGroupTargets(school, lecture);
    const QString chosen = QString::number(professor.id);
    for (GroupLecture* target : targets) {
        for (const QString& assigned : target->professorIDs())
            target->removeProfessorID(assigned);
        target->addProfessorID(chosen);
    }
    return static_cast<int>(targets.size());
}

AllGroupsProfessorPanel::AllGroupsProfessorPanel(
    DataEnvironment& dataEnvironment, CourseLecture& lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(lecture)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        makePanelHeader(QStringLiteral("groups"), appStrings()->allGroupsProfessorTitle(), nullptr, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    m_holder = new QVBoxLayout(page);
    m_holder->setContentsMargins(16, 16, 16, 16);
    auto* description = new QLabel(appStrings()->allGroupsProfessorDescription(), page);
    description->setWordWrap(true);
    m_holder->addWidget(description);
    m_holder->addSpacing(16);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    // Needs m_holder, into which it puts the changing part below the description.
    redraw();
}

void AllGroupsProfessorPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("AllGroupsProfessorPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            // The cast also gives null for a null object, so anything but a course lecture gets no
            // panel.
            auto* lecture = dynamic_cast<CourseLecture*>(context.object);
            return lecture ? new AllGroupsProfessorPanel(context.dataEnvironment, *lecture) : nullptr;
        });
}

// Looks the id up on each call instead of keeping a pointer, so a professor removed from the
// school since the choice isn't reached through a stale one.
Professor* AllGroupsProfessorPanel::selectedProfessor() const
{
    return m_selected ? dataEnvironment().school().findProfessorById(*m_selected) : nullptr;
}

void AllGroupsProfessorPanel::redraw()
{
    if (m_content) {
        // redraw() can be running inside a signal of the combo box or button that lives in this
        // content, so deleting it at once would destroy the sender. Hiding it keeps the old
        // content out of sight until the event loop deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointed into the old content, and the notice branch below doesn't set them again.
    m_professors = nullptr;
    m_assign = nullptr;
    m_notice.clear();
    m_rows.clear();
    const auto strings = appStrings();
    // A copy, so sorting it by name leaves the school's own order alone.
    std::vector<Professor*> professors = dataEnvironment().school().professors();
    const std::vector<GroupLecture*> targets = courseLectureGroupTargets(dataEnvironment().school(), m_lecture);
    m_content = new QWidget(m_holder->parentWidget());
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    // When both are missing, the notice speaks of the professors.
    if (professors.empty() || targets.empty()) {
        m_notice =
            professors.empty() ? strings->allGroupsProfessorNoProfessors() : strings->allGroupsProfessorNoGroups();
        column->addWidget(new QLabel(m_notice, m_content));
    } else {
        std::ranges::sort(
            professors, [](const Professor* a, const Professor* b) { return a->getName() < b->getName(); });
        column->addWidget(pickerRow(professors, m_content));
        auto* line = new QFrame(m_content);
        line->setFrameShape(QFrame::HLine);
        // The line is drawn at mid-height, so the extra height serves as space above and below it.
        line->setFixedHeight(32);
        column->addWidget(line);
        column->addWidget(makeSectionTitle(strings->allGroupsProfessorCurrent(), m_content));
        column->addSpacing(8);
        column->addWidget(assignmentList(targets, m_content));
    }
    column->addStretch(1);
    m_holder->addWidget(m_content, 1);
    m_content->show();
}

QWidget* AllGroupsProfessorPanel::pickerRow(const std::vector<Professor*>& professors, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_professors = new QComboBox(row);
    m_professors->setPlaceholderText(appStrings()->allGroupsProfessorSelectHint());
    for (const Professor* professor : professors)
        m_professors->addItem(professor->getName(), professor->id);
    // Shown only while that professor is still in the school.
    m_professors->setCurrentIndex(selectedProfessor() ? m_professors->findData(*m_selected) : -1);
    // activated fires when the user picks an entry, not on setCurrentIndex() above, so a redraw
    // can't set off another one.
    connect(m_professors, &QComboBox::activated, this,
        [this](int index) { selectProfessor(m_professors->itemData(index).toLongLong()); });
    layout->addWidget(m_professors, 1);
    m_assign = new QPushButton(Icons::icon(QStringLiteral("groups"), 18, palette().color(QPalette::ButtonText)),
        appStrings()->allGroupsProfessorAssignButton(), row);
    m_assign->setEnabled(selectedProfessor() != nullptr);
    connect(m_assign, &QPushButton::clicked, this, &AllGroupsProfessorPanel::assignToAll);
    layout->addWidget(m_assign);
    return row;
}

// Appends to m_rows, which redraw() has emptied beforehand; calling this alone would repeat the
// rows.
QWidget* AllGroupsProfessorPanel::assignmentList(const std::vector<GroupLecture*>& targets, QWidget* parent)
{
    const AppColors colors = AppColors::of(this);
    for (const GroupLecture* target : targets)
        m_rows.emplace_back(groupNameOf(*target), professorsText(*target));
    // Stable, so rows with the same group name keep the order in which the targets were collected.
    std::ranges::stable_sort(m_rows, [](const auto& a, const auto& b) { return a.first < b.first; });
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("assignments"));
    // The name selector limits the border to the card; a bare rule would pass it on to the labels
    // inside.
    card->setStyleSheet(
        QStringLiteral("#assignments { border: 1px solid %1; border-radius: 4px; }").arg(colors.border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [group, professors] : m_rows) {
        // Puts a line before each row except the first: three rows get two lines.
        if (column->count() > 0) {
            auto* line = new QFrame(card);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            column->addWidget(line);
        }
        auto* row = new QWidget(card);
        auto* texts = new QVBoxLayout(row);
        texts->setContentsMargins(12, 8, 12, 8);
        texts->setSpacing(2);
        texts->addWidget(new QLabel(group, row));
        auto* names = new QLabel(professors.isEmpty() ? appStrings()->optionsPanelsNone() : professors, row);
        if (professors.isEmpty()) {
            QFont italic = names->font();
            italic.setItalic(true);
            names->setFont(italic);
            QPalette muted = names->palette();
            muted.setColor(QPalette::WindowText, colors.textSecondary);
            names->setPalette(muted);
        }
        texts->addWidget(names);
        column->addWidget(row);
    }
    return card;
}

// An empty value clears the choice, and the redraw then shows the placeholder and disables the
// button.
void AllGroupsProfessorPanel::selectProfessor(std::optional<qint64> professorId)
{
    m_selected = professorId;
    redraw();
}

// The button is disabled without a professor, but the id is checked again here because the
// professor may have left the school since the last redraw. The data is changed first, then one
// change is broadcast for the course lecture, not one per group, and the list is redrawn from the
// new state.
void AllGroupsProfessorPanel::assignToAll()
{
    const Professor* professor = selectedProfessor();
    if (!professor)
        return;
    const int count = assignProfessorToAllGroups(dataEnvironment().school(), m_lecture, *professor);
    dataEnvironment().broadcastChange(
        DataChange(ChangeType::updated, change_entity::courseLecture, QString::number(m_lecture.id), std::nullopt,
            QStringLiteral("Assigned %1 to all groups of %2").arg(professor->getName(), m_lecture.name())));
    dataEnvironment().markAsChanged();
    redraw();
    // Without a snack bar host the assignment stands and just the message is left out.
    if (SnackBarHost* host = rootScaffoldMessengerKey().currentState())
        host->showSnackBar(UserMessage(MessageType::success,
            appStrings()->allGroupsProfessorAssigned(professor->getName(), count), std::nullopt, kSnackBarTime));
}

}  // namespace kt
