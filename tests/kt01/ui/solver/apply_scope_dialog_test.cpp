/*
 * Exercises the dialog that asks whether a solution applies to the entire school or only to chosen
 * groups and professors. The tests drive its buttons and boxes directly and read the answer from
 * result(), which stays empty until the choice is confirmed. The "selected only" box reveals the
 * lists and makes confirming depend on at least one tick. Further tests cover empty lists, the
 * labels built from school objects and a screenshot.
 */
#include "kt01/ui/solver/apply_scope_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

// Numbers the labels upwards from firstId in list order: items({"1A", "1B"}, 10) gives the ids
// "10" and "11".
std::vector<ApplyScopeItem> items(std::initializer_list<const char*> labels, int firstId)
{
    std::vector<ApplyScopeItem> result;
    for (const char* label : labels)
        result.push_back({QString::number(firstId++), QString::fromUtf8(label)});
    return result;
}

class ApplyScopeDialogTest : public ::testing::Test {
protected:
    // Groups get the ids 10 and 11, professors 20 to 22. The ranges do not overlap, so an id in a
    // result shows which list it came from.
    ApplyScopeDialog dialog{items({"1A", "1B"}, 10), items({"Ada", "Bo", "Cy"}, 20)};

    // QAbstractButton::click() does nothing on a disabled button, as a user's click would.
    void click(QAbstractButton* button) { button->click(); }
};

TEST_F(ApplyScopeDialogTest, ConfirmingUntouchedFixesTheWholeSchool)
{
    // Needed for the visibility checks: a child widget does not count as visible until its window
    // is shown.
    dialog.show();
    EXPECT_FALSE(dialog.selectedOnlyBox()->isChecked());
    EXPECT_FALSE(dialog.listArea()->isVisible());
    ASSERT_TRUE(dialog.confirmButton()->isEnabled());
    click(dialog.confirmButton());
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_TRUE(dialog.result()->all);
    EXPECT_TRUE(dialog.result()->groupIds.isEmpty());
    EXPECT_TRUE(dialog.result()->professorIds.isEmpty());
}

TEST_F(ApplyScopeDialogTest, EmptySelectionDisablesFixAndOneProfessorEnablesIt)
{
    dialog.show();
    click(dialog.selectedOnlyBox());
    EXPECT_TRUE(dialog.listArea()->isVisible());
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    // The button is disabled, so this click must leave the result empty.
    click(dialog.confirmButton());
    EXPECT_FALSE(dialog.result().has_value());

    dialog.professorBoxes()[1]->setChecked(true);
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    // Unticking the only choice has to disable the button again; a single group is then enough to
    // enable it.
    dialog.professorBoxes()[1]->setChecked(false);
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    dialog.groupBoxes()[0]->setChecked(true);
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
}

TEST_F(ApplyScopeDialogTest, ChosenIdsComeBackAsDecimalText)
{
    dialog.show();
    click(dialog.selectedOnlyBox());
    dialog.groupBoxes()[1]->setChecked(true);
    dialog.professorBoxes()[0]->setChecked(true);
    dialog.professorBoxes()[2]->setChecked(true);
    click(dialog.confirmButton());
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_FALSE(dialog.result()->all);
    // Box 1 of the groups is 10 + 1 = 11; boxes 0 and 2 of the professors are 20 and 22.
    EXPECT_EQ(dialog.result()->groupIds, QSet<QString>({QStringLiteral("11")}));
    EXPECT_EQ(dialog.result()->professorIds, QSet<QString>({QStringLiteral("20"), QStringLiteral("22")}));
}

TEST_F(ApplyScopeDialogTest, HidingTheListsKeepsTheSelections)
{
    dialog.show();
    click(dialog.selectedOnlyBox());
    dialog.groupBoxes()[0]->setChecked(true);
    // The second click unticks the box, which returns the dialog to the entire school.
    click(dialog.selectedOnlyBox());
    EXPECT_FALSE(dialog.listArea()->isVisible());
    EXPECT_TRUE(dialog.entireSchool());
    click(dialog.confirmButton());
    ASSERT_TRUE(dialog.result().has_value());
    // The hidden tick still comes back in groupIds, so whoever reads the result must look at all
    // first and not infer the scope from the id sets.
    EXPECT_TRUE(dialog.result()->all);
    EXPECT_EQ(dialog.result()->groupIds, QSet<QString>({QStringLiteral("10")}));
}

TEST_F(ApplyScopeDialogTest, CancelReturnsNothing)
{
    dialog.show();
    click(dialog.cancelButton());
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
}

// A section without entries has no header at all: the accessor returns null, so callers must check
// it before use.
TEST(ApplyScopeDialog, AnEmptyListHasNoSection)
{
    const ApplyScopeDialog onlyProfessors({}, items({"Ada"}, 1));
    EXPECT_EQ(onlyProfessors.groupsHeader(), nullptr);
    ASSERT_NE(onlyProfessors.professorsHeader(), nullptr);
    EXPECT_EQ(onlyProfessors.professorsHeader()->text(), QStringLiteral("Professors"));
    EXPECT_TRUE(onlyProfessors.groupBoxes().empty());

    const ApplyScopeDialog onlyGroups(items({"1A"}, 1), {});
    ASSERT_NE(onlyGroups.groupsHeader(), nullptr);
    EXPECT_EQ(onlyGroups.groupsHeader()->text(), QStringLiteral("Groups"));
    EXPECT_EQ(onlyGroups.professorsHeader(), nullptr);
}

TEST(ApplyScopeDialog, LabelsOfGroupsAndProfessors)
{
    School school;
    // The school takes ownership of the course and the group; the raw pointers returned are used
    // while it lives.
    Course* course = school.addCourse(std::make_unique<Course>(QStringLiteral("Year 1")));
    ASSERT_NE(course, nullptr);
    StudentGroup* group = school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("A")), course);
    ASSERT_NE(group, nullptr);
    const ApplyScopeItem groupItem = applyScopeItem(*group);
    EXPECT_EQ(groupItem.id, QString::number(group->id));
    EXPECT_EQ(groupItem.label, group->getDescription());

    Professor professor(QStringLiteral("Ada Lovelace"));
    // The professor belongs to no school here, so the test sets the id itself and expects it back
    // as the text "42".
    professor.id = 42;
    const ApplyScopeItem professorItem = applyScopeItem(professor);
    EXPECT_EQ(professorItem.id, QStringLiteral("42"));
    EXPECT_EQ(professorItem.label, QStringLiteral("Ada Lovelace"));
}

TEST(ApplyScopeDialog, ScreenshotWithBothLists)
{
    ApplyScopeDialog dialog(items({"Year 1: 1A", "Year 1: 1B", "Year 2: 2A"}, 1), items({"Ada", "Bo"}, 10));
    // setChecked() is enough here: the dialog is never shown, only drawn at its preferred size.
    dialog.selectedOnlyBox()->setChecked(true);
    dialog.groupBoxes()[0]->setChecked(true);
    dialog.professorBoxes()[1]->setChecked(true);
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("apply_scope_dialog"), dialog.sizeHint()));
    // A default WidgetFaults means that no faults were found.
    EXPECT_EQ(test::clippedWidgets(dialog), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
