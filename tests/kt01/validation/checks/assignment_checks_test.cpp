#include "check_fixture.h"
#include "kt01/objects/course_lecture.h"

namespace kt {
namespace {

class AssignmentChecksTest : public test::CheckTest {
protected:
    GroupLecture* lunchLecture() const { return groupLectureOf(*group, CourseLecture::kLunchId); }
    GroupLecture* breakLecture() const { return groupLectureOf(*group, CourseLecture::kBreakId); }
};

TEST_F(AssignmentChecksTest, SessionsWithoutAnyRoomAreCountedWhenTheSchoolUsesRooms)
{
    maths->setSessionsPerWeek(4);
    Room* lab = addRoom(QStringLiteral("Lab"));
    sessionOf(*mathsLecture, 0).setAssignedRoom(lab);

    auto found = run("RoomAssignedCheck", *mathsLecture);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::noRoomAssigned);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].title(), QStringLiteral("Sessions Without Room Assignment"));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("3"))) << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("4")));
    EXPECT_EQ(found[0].entityType(), QStringLiteral("GroupLecture"));
    EXPECT_EQ(found[0].entityId(), QString::number(mathsLecture->id));

    theSchool().isUseRooms = false;
    EXPECT_TRUE(run("RoomAssignedCheck", *mathsLecture).empty());
    theSchool().isUseRooms = true;
    // The group's room is inherited by every session.
    group->setRoom(*lab);
    EXPECT_TRUE(run("RoomAssignedCheck", *mathsLecture).empty());
}

TEST_F(AssignmentChecksTest, WhoReportsAMissingProfessorAndHow)
{
    struct Case {
        const char* what;
        GroupLecture* lecture;
        std::optional<ProblemSeverity> severity;
    };
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    physicsLecture->addProfessorID(QString::number(ada->id));
    const Case cases[] = {
        {"lective without teacher", mathsLecture, ProblemSeverity::warning},
        {"lective with teacher", physicsLecture, std::nullopt},
        // Lunch and Break are taught by nobody and must not block the solver.
        {"Lunch", lunchLecture(), std::nullopt},
        {"Break", breakLecture(), std::nullopt},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.lecture, nullptr) << c.what;
        const auto found = run("ProfessorAssignedCheck", *c.lecture);
        ASSERT_EQ(found.size(), c.severity ? 1u : 0u) << c.what;
        if (!c.severity)
            continue;
        EXPECT_EQ(found[0].severity(), *c.severity) << c.what;
        EXPECT_EQ(found[0].problemType(), ProblemType::noProfessorAssigned);
        EXPECT_EQ(found[0].title(), QStringLiteral("No Professor Assigned"));
        EXPECT_TRUE(found[0].description().contains(c.lecture->getDescription()));
    }
    // Lunch has no room finding either: it is not lective.
    EXPECT_TRUE(run("RoomAssignedCheck", *lunchLecture()).empty());
}

TEST_F(AssignmentChecksTest, AnOptionalLectureTheGroupDoesNotTakeIsNotReported)
{
    mathsLecture->setDoOptional(false);
    EXPECT_TRUE(run("ProfessorAssignedCheck", *mathsLecture).empty());
    EXPECT_TRUE(run("RoomAssignedCheck", *mathsLecture).empty());
}

}  // namespace
}  // namespace kt
