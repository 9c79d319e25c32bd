#include "kt01/solver_v2/occupancy_index.h"

#include <string>

#include <gtest/gtest.h>

#include "kt01/objects/room.h"
#include "kt01/solver_v2/cluster_solver.h"
#include "solver_school.h"

namespace kt::solver {
namespace {

class OccupancyIndexTest : public test::SolverSchoolTest {
protected:
    static TimeSlot at(int day, int hour, int minutes = 60) { return TimeSlot(day, hour * 60, minutes); }
    // The one session of a new lecture, of the fixture's group or of a new group of that name.
    SessionPtr onlySessionOf(const QString& lecture, Professor* teacher, const QString& newGroup = QString())
    {
        StudentGroup* group = newGroup.isEmpty() ? nullptr : addOtherGroup(newGroup);
        return adaptersOf(*addGroupLecture(lecture, 1, teacher, group))[0];
    }
    // Ids joined, so that a failure reads.
    static std::string idsOf(const std::vector<SessionPtr>& sessions)
    {
        QStringList ids;
        for (const SessionPtr& session : sessions)
            ids.append(session->id());
        return ids.join(QLatin1Char(' ')).toStdString();
    }
    // The hours 8 to 14 of day 1 at which the checks keep the session out.
    std::vector<int> blockedHours(const SessionPtr& session, const Schedule& schedule)
    {
        std::vector<int> hours;
        for (int hour = 8; hour <= 14; ++hour) {
            if (!rules.checkConflicts(schedule, *session, at(1, hour), nullptr, *school))
                hours.push_back(hour);
        }
        return hours;
    }
    // The ids of the placements in the session's way at the slot, none of which may stay put.
    std::string collidersOf(
        const SessionPtr& session, const TimeSlot& slot, const Schedule& schedule, const QSet<QString>& movable)
    {
        const auto colliders = rules.collidersAt(*session, slot, schedule, nullptr, movable, *school);
        EXPECT_TRUE(colliders.has_value());
        return idsOf(colliders.value_or(std::vector<SessionPtr>{}));
    }

    ClusterSolver rules;
};

// The index rules out what the conflict rule rules out, and nothing the rule allows: a teacher,
// a group or a tied room held at an overlapping time, and a second day of a group lecture.
TEST_F(OccupancyIndexTest, BlocksExactlyWhatTheConflictRuleRejects)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2, ada);
    StudentGroup* other = addOtherGroup(QStringLiteral("B"));
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1, nullptr, other);
    GroupLecture* music = addGroupLecture(QStringLiteral("Music"), 1, addProfessor(QStringLiteral("Bea")), other);
    GroupLecture* sport = addGroupLecture(QStringLiteral("Sport"), 1, ada, other);
    Room* hall = addRoom(QStringLiteral("Hall"));
    for (GroupLecture* lecture : {art, music}) {
        for (kt::Session* session : lecture->sessions())
            session->setAssignedRoom(hall);
    }
    const Room* anyRoom = school->findRoomById(Room::kAnyRoomId);
    ASSERT_NE(anyRoom, nullptr);

    const SessionPtr placed = adaptersOf(*maths)[0];
    Schedule schedule;
    schedule.assign(*placed, at(1, 9), hall->id);
    const SessionPtr placedAnywhere = adaptersOf(*art)[0];
    schedule.assign(*placedAnywhere, at(4, 9), anyRoom->id);
    OccupancyIndex index(rules, schedule, *school);

    struct Case {
        const char* what;
        SessionPtr session;
        TimeSlot slot;
        const Room* room;
        bool blocked;
    };
    const Case cases[] = {
        {"same lecture, same day", adaptersOf(*maths)[1], at(1, 14), nullptr, true},
        {"same lecture, other day", adaptersOf(*maths)[1], at(2, 9), nullptr, false},
        {"same teacher, overlapping", adaptersOf(*sport)[0], TimeSlot(1, 570, 60), nullptr, true},
        {"same teacher, touching", adaptersOf(*sport)[0], at(1, 10), nullptr, false},
        {"other group and teacher, same room", adaptersOf(*music)[0], at(1, 9), hall, true},
        {"other group and teacher, both in the Any Room placeholder", adaptersOf(*maths)[1], at(4, 9), anyRoom, false},
        {"other group, other teacher, no room", adaptersOf(*music)[0], at(1, 9), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(index.blocked(*c.session, c.slot, c.room), c.blocked);
        EXPECT_EQ(rules.checkConflicts(schedule, *c.session, c.slot, c.room, *school), !c.blocked);
    }

    // A placement recorded later blocks like the ones it was built with.
    EXPECT_FALSE(index.blocked(*adaptersOf(*sport)[0], at(3, 9), nullptr));
    index.add(*adaptersOf(*music)[0], at(3, 9), std::nullopt);
    EXPECT_TRUE(index.blocked(*adaptersOf(*sport)[0], at(3, 9), nullptr));
}

// Maths lists a session that Art lists too: the shared session may not join a day that either
// lecture's own session already holds, and each own session counts the shared one.
TEST_F(OccupancyIndexTest, ASharedSessionHoldsTheDayOfEveryLectureListingIt)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1, nullptr, addOtherGroup(QStringLiteral("B")));
    const SessionPtr ownArt = adaptersOf(*art)[0];
    art->addSessionID(QString::number(maths->sessions()[0]->id));
    const SessionPtr shared = adaptersOf(*maths)[0];
    const SessionPtr ownMaths = adaptersOf(*maths)[1];

    Schedule schedule;
    schedule.assign(*ownArt, at(1, 9), std::nullopt);
    schedule.assign(*ownMaths, at(2, 9), std::nullopt);
    const OccupancyIndex index(rules, schedule, *school);
    struct Case {
        const char* what;
        TimeSlot slot;
        bool blocked;
    };
    for (const Case& c : {Case{"on Art's day", at(1, 14), true}, Case{"on Maths' day", at(2, 14), true},
             Case{"on a free day", at(3, 9), false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(index.blocked(*shared, c.slot, nullptr), c.blocked);
        EXPECT_EQ(rules.checkConflicts(schedule, *shared, c.slot, nullptr, *school), !c.blocked);
    }
    // The other way round: the shared session placed holds the day for Art's own session.
    Schedule sharedFirst;
    sharedFirst.assign(*shared, at(3, 9), std::nullopt);
    const OccupancyIndex other(rules, sharedFirst, *school);
    EXPECT_TRUE(other.blocked(*ownArt, at(3, 14), nullptr));
    EXPECT_FALSE(other.blocked(*ownArt, at(4, 14), nullptr));
    const QSet<QString> movable{shared->id()};
    const auto colliders = rules.collidersAt(*ownArt, at(3, 14), sharedFirst, nullptr, movable, *school);
    ASSERT_TRUE(colliders.has_value());
    ASSERT_EQ(colliders->size(), 1u);
    EXPECT_EQ(colliders->front()->id(), shared->id());
}

// The colliders follow the placements the solver makes, takes back and moves (the index is kept
// up to date, not rebuilt), each named once though it holds both the teacher and the group, in the
// schedule's order, in which the swapper moves a pair. Two placements that hold the teacher at the
// same time are told apart when one of them is taken back.
TEST_F(OccupancyIndexTest, CollidersFollowTheSolversPlacementsInTheSchedulesOrder)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    const SessionPtr target = onlySessionOf(QStringLiteral("Maths"), ada);
    const SessionPtr sameGroup = onlySessionOf(QStringLiteral("Art"), nullptr);
    const SessionPtr sameTeacher = onlySessionOf(QStringLiteral("Sport"), ada, QStringLiteral("B"));
    const SessionPtr both = onlySessionOf(QStringLiteral("Physics"), ada);
    const SessionPtr alsoTeacher = onlySessionOf(QStringLiteral("Drama"), ada, QStringLiteral("C"));
    const QSet<QString> movable{sameGroup->id(), sameTeacher->id(), both->id(), alsoTeacher->id()};
    Schedule schedule;
    const auto collidersOfTarget = [&] { return collidersOf(target, at(1, 9), schedule, movable); };
    EXPECT_EQ(collidersOfTarget(), "");

    rules.place(schedule, *sameTeacher, at(1, 9), std::nullopt);
    rules.place(schedule, *sameGroup, TimeSlot(1, 570, 60), std::nullopt);
    rules.place(schedule, *both, TimeSlot(1, 510, 60), std::nullopt);
    rules.place(schedule, *alsoTeacher, at(1, 9), std::nullopt);
    EXPECT_EQ(collidersOfTarget(), idsOf({sameTeacher, sameGroup, both, alsoTeacher}));

    rules.unplace(schedule, *alsoTeacher);
    EXPECT_EQ(collidersOfTarget(), idsOf({sameTeacher, sameGroup, both}));
    rules.place(schedule, *alsoTeacher, at(1, 9), std::nullopt);
    rules.unplace(schedule, *sameTeacher);
    rules.place(schedule, *sameTeacher, at(1, 9), std::nullopt);
    EXPECT_EQ(collidersOfTarget(), idsOf({sameGroup, both, alsoTeacher, sameTeacher}));
    // Moved to the touching hour, it keeps its place in the schedule and is in the way no longer.
    rules.place(schedule, *both, at(1, 10), std::nullopt);
    EXPECT_EQ(collidersOfTarget(), idsOf({sameGroup, alsoTeacher, sameTeacher}));
}

// A schedule may hold two sessions of a lecture on one day against the rule (placed by hand):
// both are in the way of the third on that day, and the one left after the other is taken back.
TEST_F(OccupancyIndexTest, TwoSessionsOfALectureOnOneDayAreBothInTheWay)
{
    const std::vector<SessionPtr> maths = adaptersOf(*addGroupLecture(QStringLiteral("Maths"), 3));
    const QSet<QString> movable{maths[0]->id(), maths[1]->id()};
    Schedule schedule;
    const auto collidersOfThird = [&] { return collidersOf(maths[2], at(1, 14), schedule, movable); };
    EXPECT_EQ(collidersOfThird(), "");
    rules.place(schedule, *maths[0], at(1, 9), std::nullopt);
    rules.place(schedule, *maths[1], at(1, 11), std::nullopt);
    EXPECT_EQ(collidersOfThird(), idsOf({maths[0], maths[1]}));
    rules.unplace(schedule, *maths[0]);
    EXPECT_EQ(collidersOfThird(), idsOf({maths[1]}));
    rules.unplace(schedule, *maths[1]);
    EXPECT_EQ(collidersOfThird(), "");
    EXPECT_TRUE(rules.checkConflicts(schedule, *maths[2], at(1, 14), nullptr, *school));
}

// Three one-session lectures of one teacher, Maths placed at 9: the checks keep Sport out of
// the hours the teacher is held.
class CheckpointTest : public OccupancyIndexTest {
protected:
    using Hours = std::vector<int>;
    void SetUp() override
    {
        OccupancyIndexTest::SetUp();
        Professor* ada = addProfessor(QStringLiteral("Ada"));
        maths = onlySessionOf(QStringLiteral("Maths"), ada);
        sport = onlySessionOf(QStringLiteral("Sport"), ada, QStringLiteral("B"));
        drama = onlySessionOf(QStringLiteral("Drama"), ada, QStringLiteral("C"));
        rules.place(schedule, *maths, at(1, 9), std::nullopt);
        ASSERT_EQ(busyHours(), Hours{9});
    }
    Hours busyHours() { return blockedHours(sport, schedule); }

    SessionPtr maths;
    SessionPtr sport;
    SessionPtr drama;
    Schedule schedule;
};

// Going back to a checkpoint puts back the schedule and what the checks see of it: after moves
// made through place and unplace (whose changes to the index are undone), after a nested
// checkpoint gone back to, and after changes the index missed (it is then built anew, and a
// checkpoint made before that replays nothing onto the new one).
TEST_F(CheckpointTest, PutsBackTheScheduleAndWhatTheChecksSee)
{
    {
        ClusterSolver::Checkpoint outer(rules, schedule);
        rules.place(schedule, *maths, at(1, 10), std::nullopt);
        rules.place(schedule, *drama, at(1, 12), std::nullopt);
        EXPECT_EQ(busyHours(), (Hours{10, 12}));
        {
            ClusterSolver::Checkpoint inner(rules, schedule);
            rules.unplace(schedule, *maths);
            EXPECT_EQ(busyHours(), Hours{12});
            inner.rollBack(schedule);
        }
        EXPECT_EQ(busyHours(), (Hours{10, 12}));
        outer.rollBack(schedule);
    }
    EXPECT_EQ(busyHours(), Hours{9});
    ASSERT_NE(schedule.assignments().find(maths->id()), nullptr);
    EXPECT_EQ(*schedule.assignments().find(maths->id()), at(1, 9));
    EXPECT_FALSE(schedule.isPlaced(drama->id()));

    {
        ClusterSolver::Checkpoint outer(rules, schedule);
        rules.place(schedule, *maths, at(1, 12), std::nullopt);
        {
            ClusterSolver::Checkpoint inner(rules, schedule);
            schedule.assign(*maths, at(1, 13), std::nullopt);  // past the index
            EXPECT_EQ(busyHours(), Hours{13});
            rules.place(schedule, *drama, at(1, 8), std::nullopt);
            inner.rollBack(schedule);
        }
        outer.rollBack(schedule);
    }
    EXPECT_EQ(busyHours(), Hours{9});
}

// A long search under a checkpoint gives its record up rather than let it grow without bound: a
// checkpoint made after that, or gone back to, leaves the index to be built anew and never claims
// an index it did not undo.
TEST_F(CheckpointTest, PastItsRecordStillPutsBackWhatTheChecksSee)
{
    {
        ClusterSolver::Checkpoint outer(rules, schedule);
        // Each move records two changes: the last ones go past the record's limit.
        for (std::size_t move = 0; move <= ClusterSolver::Checkpoint::kRecordLimit / 2; ++move)
            rules.place(schedule, *maths, at(1, 11 - static_cast<int>(move % 2)), std::nullopt);
        EXPECT_EQ(busyHours(), Hours{11});
        {
            ClusterSolver::Checkpoint inner(rules, schedule);
            rules.place(schedule, *drama, at(1, 13), std::nullopt);
            EXPECT_EQ(busyHours(), (Hours{11, 13}));
            inner.rollBack(schedule);
        }
        EXPECT_EQ(busyHours(), Hours{11});
        outer.rollBack(schedule);
    }
    EXPECT_EQ(busyHours(), Hours{9});
}

// A placed double meeting holds its teachers in both its slots, as validation counts it; the
// hour after it is free again.
TEST_F(OccupancyIndexTest, ADoubleMeetingHoldsItsTeachersInBothSlots)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    const SessionPtr lesson = onlySessionOf(QStringLiteral("Maths"), ada);
    Meeting* meeting = addMeetingWithSessions(QStringLiteral("Lyceum"), 1);
    meeting->addProfessor(*ada);
    kt::Session* held = meeting->getSessions().front();
    held->setLength(2);
    held->setLocation(1, 1);
    Schedule schedule;
    schedule.assign(QString::number(held->id), at(1, 9), std::nullopt);
    const OccupancyIndex index(rules, schedule, *school);

    const struct {
        int hour;
        bool blocked;
    } cases[] = {{8, false}, {9, true}, {10, true}, {11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(index.blocked(*lesson, at(1, c.hour), nullptr), c.blocked);
        EXPECT_EQ(rules.checkConflicts(schedule, *lesson, at(1, c.hour), nullptr, *school), !c.blocked);
    }
}

// Meeting sessions count their ids with the lessons, group lectures apart: a placed meeting whose
// session id is also a group lecture's id still holds the meeting's teacher, not the lecture's.
TEST_F(OccupancyIndexTest, AMeetingSharingAGroupLecturesIdHoldsItsOwnTeacher)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    const SessionPtr lesson = onlySessionOf(QStringLiteral("Maths"), ada);
    Meeting* meeting = addMeetingWithSessions(QStringLiteral("Lyceum"), 1);
    meeting->addProfessor(*ada);
    kt::Session* held = meeting->getSessions().front();
    held->setLocation(1, 9);
    // Lectures without sessions, of a course of their own, draw group lecture ids only, until one
    // reaches the session's id.
    Course* other = addCourse(QStringLiteral("Other"));
    StudentGroup* otherGroup = addGroup(*other, QStringLiteral("B"));
    const GroupLecture* namesake = nullptr;
    for (int i = 0; !namesake && i < 1000; ++i) {
        GroupLecture* lecture = groupLectureOf(*otherGroup, addLecture(*other, QStringLiteral("Art %1").arg(i), 0)->id);
        lecture->addProfessorID(QString::number(bob->id));
        if (lecture->id >= held->id)
            namesake = lecture;
    }
    ASSERT_TRUE(namesake && namesake->id == held->id) << "no group lecture took the meeting session's id";
    Schedule schedule;
    schedule.assign(QString::number(held->id), at(1, 9), std::nullopt);
    const OccupancyIndex index(rules, schedule, *school);

    EXPECT_TRUE(index.blocked(*lesson, at(1, 9), nullptr));
    EXPECT_FALSE(rules.checkConflicts(schedule, *lesson, at(1, 9), nullptr, *school));
    EXPECT_TRUE(rules.checkConflicts(schedule, *lesson, at(1, 10), nullptr, *school));
}

// Removing a placement frees only what it held: a teacher holding two sessions on a day is busy
// until both are gone, and so is the day of a group lecture.
TEST_F(OccupancyIndexTest, RemoveForgetsOnePlacementAtATime)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 3, ada);
    GroupLecture* sport = addGroupLecture(QStringLiteral("Sport"), 1, ada, addOtherGroup(QStringLiteral("B")));
    const std::vector<SessionPtr> lessons = adaptersOf(*maths);
    const SessionPtr probe = adaptersOf(*sport)[0];
    Schedule empty;
    OccupancyIndex index(rules, empty, *school);
    index.add(*lessons[0], at(1, 9), std::nullopt);
    index.add(*lessons[1], at(1, 9), std::nullopt);  // a clash the index must count twice

    index.remove(*lessons[0], at(1, 9), std::nullopt);
    EXPECT_TRUE(index.blocked(*probe, at(1, 9), nullptr));
    EXPECT_TRUE(index.blocked(*lessons[2], at(1, 14), nullptr));
    index.remove(*lessons[1], at(1, 9), std::nullopt);
    EXPECT_FALSE(index.blocked(*probe, at(1, 9), nullptr));
    EXPECT_FALSE(index.blocked(*lessons[2], at(1, 14), nullptr));
    index.remove(*lessons[1], at(1, 9), std::nullopt);  // nothing left to forget
    EXPECT_FALSE(index.blocked(*probe, at(1, 9), nullptr));
}

// The solver keeps one conflict index over the schedule it checks. Placing and removing through
// the solver keeps it current; a schedule changed behind its back, or another schedule, is seen
// as it is, never through the index of an earlier state.
TEST_F(OccupancyIndexTest, TheSolversIndexFollowsEveryChangeOfTheSchedule)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    const SessionPtr maths = onlySessionOf(QStringLiteral("Maths"), ada);
    const SessionPtr art = onlySessionOf(QStringLiteral("Art"), ada, QStringLiteral("B"));
    const SessionPtr probe = onlySessionOf(QStringLiteral("Sport"), ada, QStringLiteral("C"));
    const auto freeAt = [&](const Schedule& schedule, int day) {
        return rules.checkConflicts(schedule, *probe, at(day, 9), nullptr, *school);
    };

    Schedule schedule;
    rules.place(schedule, *maths, at(1, 9), std::nullopt);
    EXPECT_FALSE(freeAt(schedule, 1));
    const Schedule before = schedule.copy();
    rules.place(schedule, *maths, at(2, 9), std::nullopt);  // a move frees the old place
    EXPECT_TRUE(freeAt(schedule, 1));
    EXPECT_FALSE(freeAt(schedule, 2));
    schedule.assign(*art, at(3, 9), std::nullopt);  // not through the solver
    EXPECT_FALSE(freeAt(schedule, 3));
    EXPECT_FALSE(freeAt(before, 1));  // another schedule: its own state
    EXPECT_TRUE(freeAt(before, 2));
    rules.unplace(schedule, *maths);
    rules.unplace(schedule, *maths);  // not placed: nothing changes
    EXPECT_TRUE(freeAt(schedule, 2));
    EXPECT_FALSE(freeAt(schedule, 3));
    EXPECT_FALSE(schedule.isPlaced(maths->id()));
}

// Built in steps, the index answers as one built at once; a schedule changed between the steps
// is not described by what the steps built, so the next check reads the schedule anew.
TEST_F(OccupancyIndexTest, BuiltInStepsOnlyForAnUnchangedSchedule)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1, ada);
    StudentGroup* other = addOtherGroup(QStringLiteral("B"));
    GroupLecture* sport = addGroupLecture(QStringLiteral("Sport"), 1, ada, other);
    GroupLecture* art = addGroupLecture(
        QStringLiteral("Art"), ClusterSolver::kPlacementsPerStep + 1, addProfessor(QStringLiteral("Bea")), other);
    Schedule schedule;
    schedule.assign(*adaptersOf(*maths)[0], at(1, 9), std::nullopt);
    int day = 0;
    for (const SessionPtr& session : adaptersOf(*art))
        schedule.assign(*session, at(day++ % 5, 14), std::nullopt);
    const SessionPtr teachersOther = adaptersOf(*sport)[0];

    int steps = 0;
    QCoro::Generator<int> building = rules.indexOccupancySteps(schedule, *school);
    for (auto step = building.begin(); step != building.end(); ++step)
        ++steps;
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(rules.occupancyOf(schedule, *school).blocked(*teachersOther, at(1, 9), nullptr));
    EXPECT_FALSE(rules.checkConflicts(schedule, *teachersOther, at(1, 9), nullptr, *school));

    // Ada's Maths moves to another day while a new build is under way.
    Schedule moved = schedule.copy();
    moved.assign(*adaptersOf(*maths)[0], at(0, 9), std::nullopt);
    QCoro::Generator<int> interrupted = rules.indexOccupancySteps(moved, *school);
    auto step = interrupted.begin();
    ASSERT_NE(step, interrupted.end());
    moved.assign(*adaptersOf(*maths)[0], at(2, 9), std::nullopt);
    while (step != interrupted.end())
        ++step;
    EXPECT_FALSE(rules.checkConflicts(moved, *teachersOther, at(2, 9), nullptr, *school));
    EXPECT_TRUE(rules.checkConflicts(moved, *teachersOther, at(0, 9), nullptr, *school));
}

// An index saved for a schedule serves every fresh copy of it, untouched by what an attempt on
// one copy placed, and no schedule in another state.
TEST_F(OccupancyIndexTest, ASavedIndexServesFreshCopiesOfItsSchedule)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1, ada);
    StudentGroup* other = addOtherGroup(QStringLiteral("B"));
    const SessionPtr sport = adaptersOf(*addGroupLecture(QStringLiteral("Sport"), 1, ada, other))[0];
    const SessionPtr art = adaptersOf(*addGroupLecture(QStringLiteral("Art"), 1, nullptr, other))[0];
    Schedule start;
    start.assign(*adaptersOf(*maths)[0], at(1, 9), std::nullopt);
    rules.occupancyOf(start, *school);
    const std::optional<ClusterSolver::SavedOccupancy> saved = rules.saveOccupancy(start, *school);
    ASSERT_TRUE(saved.has_value());

    // An attempt on one copy places Sport at Monday 10:00, beside Ada's Maths.
    Schedule attempt = start.copy();
    ASSERT_TRUE(rules.restoreOccupancy(*saved, attempt, *school));
    rules.place(attempt, *sport, at(1, 10), std::nullopt);
    EXPECT_FALSE(rules.checkConflicts(attempt, *art, at(1, 10), nullptr, *school));

    // The next copy starts without it; the changed attempt is not in the saved state.
    Schedule next = start.copy();
    ASSERT_TRUE(rules.restoreOccupancy(*saved, next, *school));
    EXPECT_TRUE(rules.checkConflicts(next, *art, at(1, 10), nullptr, *school));
    EXPECT_FALSE(rules.checkConflicts(next, *sport, at(1, 9), nullptr, *school));
    EXPECT_FALSE(rules.restoreOccupancy(*saved, attempt, *school));
}

}  // namespace
}  // namespace kt::solver
