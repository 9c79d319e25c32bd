/*
 * Exercises giving one professor to every group of a course lecture, first through the two free
 * functions that find the targets and assign to them, then through the panel that calls for it
 * from a button. A simple lecture has one target for each group, a multi-lecture one for each
 * sub-lecture of each group. In the panel, control runs from the chosen professor to the button,
 * then to the group lectures, and comes back as new rows, an entry in the change history and an
 * unsaved document.
 */
#include "kt01/ui/entity_panels/all_groups_professor_panel.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class AllGroupsProfessorPanelTest : public ::testing::Test {
protected:
    // Keeps the stored order, so the comparisons below check the order of the professors as well
    // as who they are.
    static QStringList professorNames(const GroupLecture& target)
    {
        QStringList names;
        for (const Professor* professor : target.professors())
            names << professor->getName();
        return names;
    }

    // Declared first, so the console is already captured while the school is built and still
    // captured while it is torn down.
    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(AllGroupsProfessorPanelTest, AMultiLecturesTargetsAreItsGroupSubLectures)
{
    const std::vector<GroupLecture*> targets = courseLectureGroupTargets(*f.school, *f.languages);
    // Two groups, 1A and 1B, times two sub-lectures make four; Maths has no sub-lectures and gives
    // two further down.
    ASSERT_EQ(targets.size(), 4u);
    for (const GroupLecture* target : targets)
        EXPECT_NE(dynamic_cast<const GroupSubLecture*>(target), nullptr) << target->name().toStdString();
    EXPECT_EQ(courseLectureGroupTargets(*f.school, *f.maths).size(), 2u);
}

TEST_F(AllGroupsProfessorPanelTest, AssigningLeavesTheChosenProfessorAloneAndCountsEveryTarget)
{
    const auto* languages1A =
        dynamic_cast<GroupMultiLecture*>(test::FixtureSchool::lectureOf(*f.group1A, *f.languages));
    GroupSubLecture* french1A = languages1A->subLectures().at(0);
    // French of 1A now has Ada and Bob. Assigning Bob must therefore remove Ada and must not enter
    // Bob twice.
    french1A->addProfessorID(QString::number(f.bob->id));
    ASSERT_EQ(professorNames(*french1A), (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob")}));

    EXPECT_EQ(assignProfessorToAllGroups(*f.school, *f.languages, *f.bob), 4);
    for (const GroupLecture* target : courseLectureGroupTargets(*f.school, *f.languages))
        EXPECT_EQ(professorNames(*target), QStringList{QStringLiteral("Bob")}) << target->name().toStdString();
    // The result counts the targets, not the changes: by now all four have Bob, and the answer is
    // still 4.
    EXPECT_EQ(assignProfessorToAllGroups(*f.school, *f.languages, *f.bob), 4);
    // Another lecture of the same group keeps its professor, so the assignment stays within the
    // lecture it was given.
    EXPECT_EQ(
        professorNames(*test::FixtureSchool::lectureOf(*f.group1A, *f.maths)), QStringList{QStringLiteral("Ada")});
}

TEST_F(AllGroupsProfessorPanelTest, ThePanelAssignsTheChosenProfessorAndReportsIt)
{
    AllGroupsProfessorPanel panel(*f.document, *f.maths);
    ASSERT_NE(panel.professorBox(), nullptr);
    // An index of -1 means that nothing is chosen in a QComboBox, and without a choice the button
    // stays disabled.
    EXPECT_EQ(panel.professorBox()->currentIndex(), -1);
    EXPECT_FALSE(panel.assignButton()->isEnabled());
    // Each row pairs a group with its professors; 1B has none yet and shows an empty string.
    EXPECT_EQ(panel.rows(),
        (std::vector<std::pair<QString, QString>>{
            {QStringLiteral("1A"), QStringLiteral("Ada")}, {QStringLiteral("1B"), QString()}}));

    panel.selectProfessor(f.bob->id);
    // click() does nothing on a disabled button, so this check explains a failure of the ones
    // after it.
    EXPECT_TRUE(panel.assignButton()->isEnabled());
    panel.assignButton()->click();
    EXPECT_EQ(panel.rows(),
        (std::vector<std::pair<QString, QString>>{
            {QStringLiteral("1A"), QStringLiteral("Bob")}, {QStringLiteral("1B"), QStringLiteral("Bob")}}));
    EXPECT_EQ(panel.professorBox()->currentText(), QStringLiteral("Bob"));
    const DataChange& change = f.document->changeHistory().back();
    // The change is filed under the course lecture although the professors are stored on the group
    // lectures.
    EXPECT_EQ(change.entityType(), QStringLiteral("course_lecture"));
    EXPECT_EQ(change.description(), QStringLiteral("Assigned Bob to all groups of Maths"));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(AllGroupsProfessorPanelTest, WithoutProfessorsThereIsNoPicker)
{
    // Both professors go before the panel is built, because the panel is expected to leave out the
    // picker from the start.
    ASSERT_TRUE(f.school->removeProfessor(f.ada->id));
    ASSERT_TRUE(f.school->removeProfessor(f.bob->id));
    AllGroupsProfessorPanel panel(*f.document, *f.maths);
    EXPECT_EQ(panel.professorBox(), nullptr);
    EXPECT_EQ(panel.notice(), QStringLiteral("There are no professors yet. Create professors first."));
}

TEST_F(AllGroupsProfessorPanelTest, Screenshot)
{
    AllGroupsProfessorPanel panel(*f.document, *f.languages);
    // A chosen professor enables the button, so the picture shows it ready to use.
    panel.selectProfessor(f.ada->id);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("all_groups_professor_panel"), QSize(640, 480)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
