/*
 * Drives the dialogs that add and edit a course, together with the course name check, against a
 * fixture school that googletest builds anew for each test. A test fills in the widgets, confirms
 * through the dialog driver and then reads the outcome: a new course is taken out of the add
 * dialog, while the edit dialog writes into the course it was given. Expected messages are looked
 * up through appStrings, so those comparisons hold for whatever wording the catalogue has.
 */
#include "kt01/ui/dialogs/course_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class CourseDialogsTest : public ::testing::Test {
protected:
    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(CourseDialogsTest, ValidateCourseNameRefusesBlankAndTakenNames)
{
    const auto strings = appStrings();
    struct Case {
        std::optional<QString> value;
        // The course being edited, whose own name does not count as taken; null while adding.
        const Course* existing;
        std::optional<QString> message;
    };
    const QString required = strings->courseDialogNameRequired();
    const QString exists = strings->courseDialogNameExists();
    // Names are compared without regard to case, outer blanks or repeated inner blanks, so "  YEAR
    // 1 " collides with "Year 1". Editing year1 may keep "Year 1", but "year  2" is still refused
    // because another course holds it.
    const std::vector<Case> cases = {
        {std::nullopt, nullptr, required},
        {QStringLiteral("   "), nullptr, required},
        {QStringLiteral("year 1"), nullptr, exists},
        {QStringLiteral("  YEAR   1 "), nullptr, exists},
        {QStringLiteral("Year 1"), f.year1, std::nullopt},
        {QStringLiteral("year  2"), f.year1, exists},
        {QStringLiteral("Year 3"), nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateCourseName(*f.document, *strings, c.value, c.existing), c.message)
            << c.value.value_or(QStringLiteral("<none>")).toStdString();
    // Pins the wording once, since the table above would pass with any text in the catalogue.
    EXPECT_EQ(required, QStringLiteral("Course name is required"));
}

TEST_F(CourseDialogsTest, AddBuildsAnActiveCourseOfTrimmedValuesAndNoneStoresNoCycle)
{
    f.school->cycles = {QStringLiteral("ESO"), QStringLiteral("FP")};
    // The two cycles follow the entry for none, which makes three rows: index 0 must store no
    // cycle and index 2 is "FP".
    for (int cycleIndex : {0, 2}) {
        AddCourseDialog dialog(*f.document);
        ASSERT_EQ(dialog.cycleBox()->count(), 3);
        EXPECT_EQ(dialog.cycleBox()->itemText(0), appStrings()->professorDialogNone());
        dialog.nameField()->setText(QStringLiteral("  Year 3 "));
        // Typed as key events instead of set as text, so the field's handling of input takes part
        // in turning "cs101" into "CS101".
        QTest::keyClicks(dialog.codeField(), QStringLiteral("cs101"));
        dialog.descriptionField()->setPlainText(QStringLiteral(" Third year \n"));
        dialog.cycleBox()->setCurrentIndex(cycleIndex);
        test::confirmAnswering(dialog);
        std::unique_ptr<Course> course = dialog.takeCourse();
        ASSERT_TRUE(course);
        EXPECT_EQ(course->name(), QStringLiteral("Year 3"));
        EXPECT_EQ(course->courseCode, QStringLiteral("CS101"));
        EXPECT_EQ(course->description, QStringLiteral("Third year"));
        EXPECT_TRUE(course->active);
        EXPECT_EQ(course->cycle(), cycleIndex == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("FP")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(CourseDialogsTest, AnInvalidNameKeepsTheDialogOpenWithItsMessageUnderTheField)
{
    AddCourseDialog dialog(*f.document);
    dialog.nameField()->setText(QStringLiteral("YEAR 1"));
    EXPECT_EQ(dialog.errorShownFor(dialog.nameField()), QString()) << "nothing is checked before confirming";
    test::confirmAnswering(dialog);
    EXPECT_EQ(dialog.takeCourse(), nullptr);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_EQ(dialog.errorShownFor(dialog.nameField()), appStrings()->courseDialogNameExists());
}

TEST_F(CourseDialogsTest, EditKeepsTheActiveFlagLecturesAndGroupsAndMarksTheDocumentChanged)
{
    // A new course starts active, so an inactive one shows whether editing resets the flag.
    f.year1->active = false;
    f.year1->setCycle(QStringLiteral("ESO"));
    f.school->cycles = {QStringLiteral("ESO")};
    const std::vector<CourseLecture*> lectures = f.year1->courseLectures();
    const std::vector<StudentGroup*> groups = f.year1->studentGroups();
    // Clears the unsaved mark, so the check after opening proves that opening alone changes
    // nothing and the last one that confirming does.
    test::markDocumentSaved(*f.document);
    EditCourseDialog dialog(*f.document, *f.year1);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Year 1"));
    EXPECT_EQ(dialog.cycleBox()->currentText(), QStringLiteral("ESO"));
    EXPECT_FALSE(f.document->hasUnsavedChanges());

    // With the trailing blank trimmed this is the course's own name again, which must pass the
    // check for taken names.
    dialog.nameField()->setText(QStringLiteral("Year 1 "));
    dialog.cycleBox()->setCurrentIndex(0);
    test::confirmAnswering(dialog);

    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(f.year1->name(), QStringLiteral("Year 1"));
    EXPECT_EQ(f.year1->cycle(), std::nullopt);
    EXPECT_FALSE(f.year1->active);
    EXPECT_EQ(f.year1->courseLectures(), lectures);
    EXPECT_EQ(f.year1->studentGroups(), groups);
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

}  // namespace
}  // namespace kt
