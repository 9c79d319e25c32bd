/*
 * Checks the panel that assigns professors to the kinds of object that can have them: meetings,
 * group lectures and group sublectures. Its two lists must mirror the object's teachers, and each
 * assignment must reach both the object and the document. A course sublecture is the exception: it
 * gets a notice in place of the selector, and a direct assignment is refused.
 */
#include "kt01/ui/entity_panels/lecture_general_panel.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/ui/pickers/professor_selector_widget.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/object_names.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::namesOf;

class LectureGeneralPanelTest : public ::testing::Test {
protected:
    // Starts from a saved document, so the unsaved flag can show whether an action changed
    // anything.
    LectureGeneralPanelTest() { test::markDocumentSaved(*f.document); }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(LectureGeneralPanelTest, TheListsFollowTheObjectsTeachers)
{
    auto* languages1A = dynamic_cast<GroupMultiLecture*>(test::FixtureSchool::lectureOf(*f.group1A, *f.languages));
    struct Case {
        KTObject* object;
        QStringList assigned;
        QStringList available;
    };
    // In each case the two lists together hold both fixture teachers: one who is assigned
    // disappears from the available side. The meeting has both and leaves that side empty, while
    // maths of 1B has none and leaves both available.
    const Case cases[] = {
        {f.staff, {"Ada", "Bob"}, {}},
        {test::FixtureSchool::lectureOf(*f.group1A, *f.maths), {"Ada"}, {"Bob"}},
        {test::FixtureSchool::lectureOf(*f.group1B, *f.maths), {}, {"Ada", "Bob"}},
        {languages1A->subLectures().at(1), {"Bob"}, {"Ada"}},
    };
    for (const Case& c : cases) {
        LectureGeneralPanel panel(*f.document, *c.object);
        ASSERT_NE(panel.selector(), nullptr);
        EXPECT_EQ(namesOf(panel.selector()->assignedList()->professors()), c.assigned)
            << c.object->name().toStdString();
        EXPECT_EQ(namesOf(panel.selector()->availableList()->professors()), c.available)
            << c.object->name().toStdString();
    }
}

TEST_F(LectureGeneralPanelTest, AssigningAndUnassigningChangeTheLectureAndTheDocument)
{
    GroupLecture* maths1B = test::FixtureSchool::lectureOf(*f.group1B, *f.maths);
    LectureGeneralPanel panel(*f.document, *maths1B);
    // Building the panel only reads the lecture and must not mark the document as changed.
    EXPECT_FALSE(f.document->hasUnsavedChanges());
    ProfessorSelectorWidget& selector = *panel.selector();
    // Rows count from zero, so with Ada and Bob available row 1 is the second one. This half goes
    // through the widgets, while the removal below calls the panel directly.
    selector.availableList()->tapRow(1);  // Bob
    selector.assignButton()->click();
    EXPECT_EQ(namesOf(maths1B->professors()), QStringList{"Bob"});
    EXPECT_EQ(namesOf(selector.assignedList()->professors()), QStringList{"Bob"});
    EXPECT_EQ(namesOf(selector.availableList()->professors()), QStringList{"Ada"});
    EXPECT_TRUE(f.document->hasUnsavedChanges());

    panel.unassignProfessor(*f.bob);
    EXPECT_TRUE(maths1B->professors().empty());
    // The selector reference taken at the start is still used here, so the panel has to refresh
    // its lists in place.
    EXPECT_EQ(namesOf(selector.availableList()->professors()), (QStringList{"Ada", "Bob"}));
}

TEST_F(LectureGeneralPanelTest, ACourseSubLectureSaysWhereItsTeachersAreChosen)
{
    CourseSubLecture* french = f.languages->subLectures().at(0);
    LectureGeneralPanel panel(*f.document, *french);
    EXPECT_EQ(panel.selector(), nullptr);
    // Found by object name, because the panel offers no selector through which the notice could be
    // reached.
    const auto* notice = panel.findChild<QLabel*>(QStringLiteral("professorsNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
        QStringLiteral("Professors for this sublecture are assigned in each student group, on its group sublectures."));
    // Called anyway, the panel refuses in the console and changes nothing.
    panel.assignProfessor(*f.ada);
    // The refusal must be logged exactly once, and the document must stay unchanged.
    EXPECT_EQ(console.lines().filter(QStringLiteral("Failed to assign professor: ")).size(), 1);
    EXPECT_FALSE(f.document->hasUnsavedChanges());
}

}  // namespace
}  // namespace kt
