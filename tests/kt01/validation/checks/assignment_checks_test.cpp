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

// Both solvers keep a group lecture's sessions on different days and count its locked ones: a day
// holding two that occupy their place is reported, under the group lecture.
TEST_F(AssignmentChecksTest, TwoOccupyingSessionsOfAGroupLectureOnOneDayAreReported)
{
    StudentGroup* other = addGroup(*course, QStringLiteral("1B"));
    GroupLecture* otherMaths = groupLectureOf(*other, maths->id);
    ASSERT_NE(otherMaths, nullptr);
    struct Case {
        const char* what;
        SessionStatus second;
        int secondDay;
        bool reported;
    };
    const Case cases[] = {
        {"solver's session beside a locked one", SessionStatus::autolocated, 0, true},
        {"two fixed ones", SessionStatus::fixed, 0, true},
        {"a free one dropped there", SessionStatus::free, 0, false},
        {"on another day", SessionStatus::autolocated, 1, false},
    };
    for (const Case& c : cases) {
        test::place(sessionOf(*mathsLecture, 0), 0, 0, SessionStatus::locked);
        test::place(sessionOf(*mathsLecture, 1), c.secondDay, 3, c.second);
        // Another group's lecture of the same subject is a lecture of its own.
        test::place(sessionOf(*otherMaths, 0), 0, 1, SessionStatus::fixed);
        const auto found = run("SessionRepeatedCheck", *maths);
        ASSERT_EQ(found.size(), c.reported ? 1u : 0u) << c.what;
        // A walk gathers the group lectures once; asked alone, the lecture lists its own.
        ASSERT_EQ(runOutsideAWalk("SessionRepeatedCheck", *maths).size(), found.size()) << c.what;
        if (!c.reported)
            continue;
        EXPECT_EQ(found[0].problemType(), ProblemType::sessionDuplicated);
        EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
        EXPECT_EQ(found[0].title(), QStringLiteral("Repeated sessions"));
        EXPECT_TRUE(found[0].description().contains(QStringLiteral("day 1"))) << found[0].description().toStdString();
        EXPECT_EQ(found[0].entityType(), QStringLiteral("GroupLecture"));
        EXPECT_EQ(found[0].entityId(), QString::number(mathsLecture->id));
    }
    // The sessions of a main diversification lecture may share a day.
    maths->diverRole = DiverRole::main;
    EXPECT_TRUE(run("SessionRepeatedCheck", *maths).empty());
}

}  // namespace
}  // namespace kt
