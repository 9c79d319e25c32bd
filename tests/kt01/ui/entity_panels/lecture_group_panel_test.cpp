/*
 * Checks that the panel counts and names the student groups of a lecture's course, that it reads
 * them when it is built, and that it reads them again on refresh.
 */
#include "kt01/ui/entity_panels/lecture_group_panel.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/support/fixture_school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class LectureGroupPanelTest : public ::testing::Test {
protected:
    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(LectureGroupPanelTest, TheGroupsOfTheLecturesCourseAreCounted)
{
    struct Case {
        KTObject* object;
        QString count;
        QStringList rows;
    };
    // The 2A entry is a group lecture and is counted through its course, so it gives one group.
    // The room has no course and gives an empty list, not an error.
    const Case cases[] = {
        {f.maths, "2 groups", {"1A", "1B"}},
        {test::FixtureSchool::lectureOf(*f.group2A, *f.history), "1 group", {"2A"}},
        {f.lab, "0 groups", {}},
    };
    for (const Case& c : cases) {
        LectureGroupPanel panel(*f.document, c.object);
        EXPECT_EQ(panel.countText(), c.count) << c.object->name().toStdString();
        EXPECT_EQ(panel.rowNames(), c.rows) << c.object->name().toStdString();
    }
}

TEST_F(LectureGroupPanelTest, RefreshReadsTheGroupsAgain)
{
    LectureGroupPanel panel(*f.document, f.history);
    f.school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("2B")), f.year2);
    // The panel still shows what it read when it was built; the group just added to the school
    // appears after the refresh click.
    EXPECT_EQ(panel.countText(), QStringLiteral("1 group"));
    panel.refreshButton()->click();
    EXPECT_EQ(panel.countText(), QStringLiteral("2 groups"));
    EXPECT_EQ(panel.rowNames(), (QStringList{"2A", "2B"}));
}

}  // namespace
}  // namespace kt
