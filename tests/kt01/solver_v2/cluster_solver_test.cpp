/*
 * Checks the verdicts of ClusterSolver on single placements: whether a session may take a slot,
 * which sessions stand in its way, which rooms are left and what a soft wish costs. The tests
 * build lectures in the fixture's school, register their sessions with the solver, write
 * placements into a shared schedule and then put one question to the solver. A refusal is often
 * checked twice, by the returned value and by the rule's label in the last diagnostic line on the
 * console, so that a refusal by another rule does not pass for the expected one. Lengths, wishes
 * and profile limits therefore have to be set before the question they are meant to influence.
 */
#include "kt01/solver_v2/cluster_solver.h"

#include <gtest/gtest.h>

#include "kt01/objects/room.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/wisher.h"
#include "solver_school.h"

namespace kt::solver {
namespace {

// Helpers that turn lectures into solver sessions and keep the questions short. Teacher and group
// are the means of isolating a rule: lessons without an explicit group share the fixture's group
// and so exclude each other in time, while a lesson that must be free of that clash gets a group
// from addOtherGroup.
class ClusterSolverTest : public test::SolverSchoolTest {
protected:
    // A lecture of one session taught by the teacher (in the fixture's group unless another is
    // given), as a cached solver session.
    SessionPtr lessonOf(Professor* teacher, StudentGroup* group = nullptr)
    {
        // The running number gives the lectures of one test different names: L1, L2 and so on.
        GroupLecture* lecture = addGroupLecture(QStringLiteral("L%1").arg(++m_lectures), 1, teacher, group);
        return cached(adaptersOf(*lecture).front());
    }
    // The sessions of a lecture, cached.
    std::vector<SessionPtr> sessionsOf(GroupLecture& lecture)
    {
        std::vector<SessionPtr> sessions = adaptersOf(lecture);
        for (const SessionPtr& session : sessions)
            cached(session);
        return sessions;
    }
    // Registers the session under its own id, by which the solver can match a schedule entry to
    // its session, and returns it so that the call can wrap an expression.
    SessionPtr cached(SessionPtr session)
    {
        solver.cacheSession(session->id(), session);
        return session;
    }
    // Writes to the schedule directly, past the solver and without any rule check. Tests can
    // therefore set up states the rules would refuse, and the solver has to notice a change it did
    // not make itself.
    void put(const SessionPtr& session, const TimeSlot& slot, std::optional<qint64> room = std::nullopt)
    {
        schedule.assign(*session, slot, room);
    }
    // Judges a candidate against the shared schedule without placing it, so a test may ask about
    // the same session repeatedly with nothing to undo. A room matters to the answer when one is
    // passed: the same slot can be allowed without a room and refused with an occupied one.
    bool allowed(const SessionPtr& session, const TimeSlot& slot, const Room* room = nullptr)
    {
        return solver.isConsistent(schedule, *session, slot, room, *school);
    }
    // The label of the diagnostic line of the last rejection.
    QString lastRejection() const
    {
        // Searches from the newest line back. A check that passes does not clear the label, so
        // read it right after a refusal. The solver also stops writing these lines after thirty,
        // as a later test shows, and from then on an older label would be found.
        for (auto it = console.lines().rbegin(); it != console.lines().rend(); ++it) {
            // The prefix is seven UTF-16 units long, which mid(7) cuts off; section then keeps the
            // first word. From "[CS] ✗ Span does not fit d0@900" this leaves "Span".
            if (it->startsWith(QStringLiteral("[CS] ✗ ")))
                return it->mid(7).section(QLatin1Char(' '), 0, 0);
        }
        return {};
    }
    // Every day's 13:00 slot becomes lunch, so that profiles find the morning end there.
    void lunchAtOne()
    {
        // Index 5 is the sixth hour of the default day: 480 + 5 * 60 = 780, which is 13:00. A test
        // that lays its own slots cannot count on that index.
        for (int day = 0; day < masterGrid().getDays(); ++day)
            masterGrid().setSlotType(day, 5, 2);
    }
    // The model session behind a solver session.
    static kt::Session& modelOf(const SessionPtr& session)
    {
        // The cast is unchecked, so pass sessions that came from adaptersOf. The reference reaches
        // the model object itself: a length set through it shows in a solver session that was
        // created and cached earlier.
        return *static_cast<const V1SessionAdapter&>(*session).modelSession();
    }

    // GoogleTest builds a new fixture object for each test, so the session cache, the check count
    // and the index of the schedule start fresh and cannot leak from one test into the next.
    ClusterSolver solver;
    Schedule schedule;
    int m_lectures = 0;
};

// ---- Finding the school's sessions ----

// The school's ids read in steps, one lecture or meeting each, let the solver find what a solver
// reading them at its first search finds: lesson and meeting sessions and group lectures by id.
TEST_F(ClusterSolverTest, TheSchoolsIdsReadInStepsFindWhatASearchReadingThemAtOnceFinds)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1);
    const Meeting* staff = addMeetingWithSessions(QStringLiteral("Staff"), 2);
    // Mixes the kinds of id a search can meet: a group lecture, a lesson session and an id that
    // belongs to nothing; the remaining lesson sessions and the meeting sessions follow below.
    QStringList ids{QString::number(maths->id), QString::number(art->sessions()[0]->id), QStringLiteral("999999")};
    for (const kt::Session* session : maths->sessions())
        ids.append(QString::number(session->id));
    ids.append(staff->sessionIDs);

    ClusterSolver stepped;
    int steps = 0;
    // The generator is lazy: reading starts with begin() and each increment runs on to the next
    // yield. The loop must reach the end before the index can be taken as complete.
    QCoro::Generator<int> indexing = stepped.indexSchoolSteps(*school);
    for (auto step = indexing.begin(); step != indexing.end(); ++step)
        ++steps;
    // Each group lecture twice (its sessions, then itself), each meeting once.
    EXPECT_EQ(steps, 2 * static_cast<int>(school->getGroupLectures().size()) + 1);

    // Never stepped through, so its first findSession has to read the school by itself and
    // supplies the expected answers.
    ClusterSolver atOnce;
    for (const QString& id : ids) {
        const SessionPtr found = stepped.findSession(id, *school);
        const SessionPtr expected = atOnce.findSession(id, *school);
        // Comparing the null state with ASSERT stops the test before toString could be called on a
        // missing session; ids that neither solver knows are skipped by the condition below.
        ASSERT_EQ(found == nullptr, expected == nullptr) << id.toStdString();
        if (expected) {
            EXPECT_EQ(found->toString(), expected->toString()) << id.toStdString();
        }
    }
    // The loop would also pass if both solvers found nothing at all, so these checks fix the
    // answers themselves: null for the unknown id, a meeting for the meeting's id.
    EXPECT_EQ(stepped.findSession(QStringLiteral("999999"), *school), nullptr);
    ASSERT_NE(stepped.findSession(staff->sessionIDs.front(), *school), nullptr);
    EXPECT_TRUE(
        stepped.findSession(staff->sessionIDs.front(), *school)->toString().contains(QStringLiteral("Meeting")));
}

// ---- Blocks ----

TEST_F(ClusterSolverTest, SpanOfABlockNeedsConsecutiveClassSlots)
{
    // Slots are given as start, length and an optional type, where 1 is a break. On day 1 the
    // break fills 09:00 to 10:00; on day 2 the first slot ends at 540 and the next starts at 545,
    // so the two do not touch.
    layDay(1, {{480, 60}, {540, 60, 1}, {600, 60}});
    layDay(2, {{480, 60}, {545, 60}, {605, 60}});
    const SessionPtr single = lessonOf(nullptr);
    const SessionPtr block = lessonOf(nullptr);
    modelOf(block).setLength(2);
    ASSERT_EQ(block->slotLength(), 2);

    // The session is held by reference, so the two lessons above must outlive the table. An empty
    // span means that the block does not fit.
    struct Case {
        const char* what;
        const SessionPtr& session;
        TimeSlot candidate;
        std::optional<TimeSlot> span;
    };
    // Two hours from 08:00 merge into 480 + 120 minutes, while the slot at 15:00 has no successor
    // on its day. A start that matches no slot is not refused here: the candidate comes back
    // unchanged. The same holds for a single lesson on a break, since the slot type matters when a
    // block is extended.
    const std::vector<Case> cases{
        {"two free class slots", block, at(0, 8), TimeSlot(0, 480, 120)},
        {"the day's last class slot", block, at(0, 15), std::nullopt},
        {"a break as second slot", block, at(1, 8), std::nullopt},
        {"a five-minute hole between the slots", block, at(2, 8), std::nullopt},
        {"a start that is no slot's start", block, TimeSlot(0, 500, 60), TimeSlot(0, 500, 60)},
        {"a single slot on a break", single, TimeSlot(1, 540, 60), TimeSlot(1, 540, 60)},
    };
    for (const Case& c : cases) {
        const std::optional<TimeSlot> span = solver.spanOf(*c.session, c.candidate, *school);
        EXPECT_EQ(span.has_value(), c.span.has_value()) << c.what;
        if (span && c.span) {
            EXPECT_EQ(*span, *c.span) << c.what;
        }
    }
    // The missing span reaches isConsistent as a refusal of its own, labelled Span.
    EXPECT_FALSE(allowed(block, at(0, 15)));
    EXPECT_EQ(lastRejection(), QStringLiteral("Span"));
}

// ---- Colliders ----

TEST_F(ClusterSolverTest, CollidersAreTheMovableSessionsInTheWay)
{
    // collidersAt has three kinds of answer: no value when something in the way may not be moved,
    // an empty list when the slot is free, and otherwise the sessions that would have to leave.
    Professor* teacher = addProfessor(QStringLiteral("T"));
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 2, teacher);
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    const SessionPtr other = lessonOf(teacher, addOtherGroup(QStringLiteral("B")));
    put(maths[0], at(0, 8));
    // The ids that may be displaced. An occupant missing from this set blocks the slot instead of
    // being listed.
    const QSet<QString> all{maths[0]->id(), maths[1]->id(), other->id()};

    // The session's own entry is ignored; nothing else overlaps on day 1.
    put(other, at(1, 8));
    auto colliders = solver.collidersAt(*other, at(1, 8), schedule, nullptr, all, *school);
    ASSERT_TRUE(colliders.has_value());
    EXPECT_TRUE(colliders->empty());
    // Removes the entry again so that the next questions meet nothing but the first Maths session
    // on day 0.
    schedule.unassign(*other);

    // The same group lecture on the same day collides whatever the time.
    colliders = solver.collidersAt(*maths[1], at(0, 12), schedule, nullptr, all, *school);
    ASSERT_TRUE(colliders.has_value());
    ASSERT_EQ(colliders->size(), 1u);
    EXPECT_EQ(colliders->front()->id(), maths[0]->id());

    // An overlapping occupant sharing the teacher that may not move blocks the slot.
    colliders = solver.collidersAt(*other, at(0, 8), schedule, nullptr, {other->id()}, *school);
    // Both questions concern the same slot and the same occupant, the first Maths session with the
    // shared teacher. Only the movable set differs: without that session's id there is no value,
    // with it there is one collider.
    EXPECT_FALSE(colliders.has_value());
    colliders = solver.collidersAt(*other, at(0, 8), schedule, nullptr, all, *school);
    ASSERT_TRUE(colliders.has_value());
    EXPECT_EQ(colliders->size(), 1u);
}

// The stranger's id is neither cached nor found in the school, so collidersAt cannot name a
// session to move and gives no value, whereas isConsistent passes over the entry. At 09:00 the
// stranger's hour has just ended; intervals that merely touch do not overlap, and the list is
// empty.
TEST_F(ClusterSolverTest, AnUnknownOverlappingOccupantCannotBeDisplaced)
{
    const SessionPtr lesson = lessonOf(nullptr);
    Schedule withStranger;
    const SessionPtr stranger = std::make_shared<MeetingSession>(*school, 999, QStringLiteral("stranger"));
    withStranger.assign(*stranger, at(0, 8), std::nullopt);
    EXPECT_FALSE(solver.collidersAt(*lesson, at(0, 8), withStranger, nullptr, {}, *school).has_value());
    const auto elsewhere = solver.collidersAt(*lesson, at(0, 9), withStranger, nullptr, {}, *school);
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_TRUE(elsewhere->empty());
    // The rules ignore an id that matches nothing in the school.
    EXPECT_TRUE(solver.isConsistent(withStranger, *lesson, at(0, 8), nullptr, *school));
}

// ---- Rooms ----

TEST_F(ClusterSolverTest, AvailableRoomsFollowCapacityTypeAndOccupation)
{
    Room* closed = addRoom(QStringLiteral("Closed"));
    // A capacity of -1 takes the room out of every list below, even for a lecture that asks for no
    // room type.
    closed->numStudents = -1;
    Room* plain = addRoom(QStringLiteral("Plain"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    lab->roomType = QStringLiteral("lab");
    const SessionPtr lesson = lessonOf(nullptr);
    const SessionPtr neighbour = lessonOf(nullptr, addOtherGroup(QStringLiteral("B")));
    const auto names = [&](const std::vector<Room*>& rooms) { return test::namesOf(rooms); };
    CourseLecture* course = static_cast<const LectureSession&>(*lesson).groupLecture()->courseLecture();

    course->lectureType = QString();
    // Built from the school's own list because the comparison is ordered: available rooms must
    // come back in the school's order. An empty lecture type accepts rooms of any type, so Plain
    // and Lab remain.
    QStringList open = names(school->rooms());
    open.removeAll(QStringLiteral("Closed"));
    EXPECT_EQ(names(solver.findAvailableRooms(*lesson, at(0, 8), schedule, *school)), open);
    course->lectureType = QStringLiteral("lab");
    EXPECT_EQ(
        names(solver.findAvailableRooms(*lesson, at(0, 8), schedule, *school)), QStringList{QStringLiteral("Lab")});

    // Another session in the lab at an overlapping time takes it; the session's own entry does not.
    put(lesson, at(0, 8), lab->id);
    EXPECT_EQ(
        names(solver.findAvailableRooms(*lesson, at(0, 8), schedule, *school)), QStringList{QStringLiteral("Lab")});
    // The lab now holds two entries for the same hour, which put allows. The lesson's own entry is
    // ignored, the neighbour's is not, so the lab is lost at 08:00 and free again at 09:00.
    put(neighbour, at(0, 8), lab->id);
    EXPECT_TRUE(solver.findAvailableRooms(*lesson, at(0, 8), schedule, *school).empty());
    EXPECT_EQ(
        names(solver.findAvailableRooms(*lesson, at(0, 9), schedule, *school)), QStringList{QStringLiteral("Lab")});
    EXPECT_EQ(open.size(), 2);
    EXPECT_TRUE(open.contains(plain->name()));
}

// The entry stored for the block is just its first hour, 480 to 540. The solver has to widen it by
// the session's length to 480 to 600, or the room would look free at 09:00. It does become free at
// 10:00.
TEST_F(ClusterSolverTest, ADoublePeriodHoldsItsRoomInItsSecondSlot)
{
    Room* room = addRoom(QStringLiteral("R"));
    const SessionPtr block = lessonOf(nullptr);
    modelOf(block).setLength(2);
    const SessionPtr lesson = lessonOf(nullptr, addOtherGroup(QStringLiteral("B")));
    // Clears the type of both lectures so that occupation alone decides whether the room is
    // listed.
    static_cast<const LectureSession&>(*lesson).groupLecture()->courseLecture()->lectureType = QString();
    static_cast<const LectureSession&>(*block).groupLecture()->courseLecture()->lectureType = QString();
    put(block, at(0, 8), room->id);
    EXPECT_TRUE(solver.findAvailableRooms(*lesson, at(0, 9), schedule, *school).empty());
    EXPECT_EQ(solver.findAvailableRooms(*lesson, at(0, 10), schedule, *school).size(), 1u);
    // Placed the other way round, the block sees the room taken in its second hour.
    Schedule reversed;
    reversed.assign(*lesson, at(0, 9), room->id);
    EXPECT_TRUE(solver.findAvailableRooms(*block, at(0, 8), reversed, *school).empty());
}

// ---- Schedule queries ----

TEST_F(ClusterSolverTest, GapsCountIdleClassSlotsOnly)
{
    // Day 3 runs 480-540, a break until 545, then class slots from 545, 605 and 665.
    layDay(3, {{480, 60}, {540, 5, 1}, {545, 60}, {605, 60}, {665, 60}});
    Professor* teacher = addProfessor(QStringLiteral("T"));
    const SessionPtr first = lessonOf(teacher);
    put(first, TimeSlot(3, 480, 60));
    // The predicate chooses whose sessions form the day. Gaps are counted between the chosen
    // sessions and the candidate on the candidate's own day, which is why the lesson on day 3
    // leaves the empty day 0 at zero.
    const auto mine = [&](const Session& s) { return solver.isProfessor(s, teacher->id); };

    EXPECT_EQ(solver.gapsAfterPlacement(schedule, at(0, 8), mine, *school), 0);
    // Back to back on the default day; a pause over a break slot only; an idle class slot.
    put(lessonOf(teacher), at(0, 8));
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, at(0, 9), mine, *school), 0);
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, TimeSlot(3, 545, 60), mine, *school), 0);
    // Starting at 605 leaves the class slot at 545 idle, which is one gap; the break before it
    // adds none.
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, TimeSlot(3, 605, 60), mine, *school), 1);
    // Two idle hours on the default day are two gaps.
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, at(0, 11), mine, *school), 2);
    // Two idle class slots in a row are two gaps, the break between them none.
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, TimeSlot(3, 665, 60), mine, *school), 2);
    // Filling one of them leaves the other.
    put(lessonOf(teacher), TimeSlot(3, 665, 60));
    // The result is the day's total with the candidate included, not the change it causes: with
    // lessons at 480 and 665 two slots were idle, and taking 545 leaves the one at 605.
    EXPECT_EQ(solver.gapsAfterPlacement(schedule, TimeSlot(3, 545, 60), mine, *school), 1);
}

// The run 3, 4, 5 gives three. Days 4 and 0 count as separate runs, so a run does not continue
// across the end of the week, and their order in the argument does not matter. No days give zero.
TEST_F(ClusterSolverTest, LongestRunOfDays)
{
    EXPECT_EQ(ClusterSolver::maxConsecutiveRun({0, 1, 3, 4, 5}), 3);
    EXPECT_EQ(ClusterSolver::maxConsecutiveRun({4, 0}), 1);
    EXPECT_EQ(ClusterSolver::maxConsecutiveRun({}), 0);
    EXPECT_EQ(ClusterSolver::maxConsecutiveRun({2}), 1);
}

// ---- Hard rules 2 and 3 ----

TEST_F(ClusterSolverTest, AnImpossibleWishForbidsAndAPossibleOneCosts)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    const SessionPtr lesson = lessonOf(teacher);
    // Wishes are addressed by day and slot index, so index 1 is 09:00 and index 2 is 10:00. The
    // first is refused outright; the second stays allowed and costs one point.
    teacher->getWisher()->setWish(0, 1, WishValue::impossible);
    teacher->getWisher()->setWish(0, 2, WishValue::possible);

    EXPECT_FALSE(allowed(lesson, at(0, 9)));
    EXPECT_EQ(lastRejection(), QStringLiteral("Wisher"));
    EXPECT_TRUE(allowed(lesson, at(0, 10)));
    EXPECT_EQ(solver.getWishPenalty(*lesson, at(0, 10), *school), 1);
    EXPECT_EQ(solver.getWishPenalty(*lesson, at(0, 11), *school), 0);
}

// A double lesson may not start the period before a slot its group cannot take and run into it.
TEST_F(ClusterSolverTest, ABlockIsJudgedByTheWishesOfEverySlotItHolds)
{
    const SessionPtr block = lessonOf(nullptr);
    modelOf(block).setLength(2);
    // The block at 08:00 covers indexes 0 and 1 and is refused for its second hour, the one at
    // 09:00 for its first. From 10:00 it no longer touches the forbidden slot.
    m_group->getWisher()->setWish(0, 1, WishValue::impossible);
    EXPECT_FALSE(allowed(block, at(0, 8)));
    EXPECT_EQ(lastRejection(), QStringLiteral("Wisher"));
    EXPECT_FALSE(allowed(block, at(0, 9)));
    EXPECT_TRUE(allowed(block, at(0, 10)));
}

// The two hours, 08:00 and 14:00, do not overlap; the shared day alone is the reason for the
// refusal.
TEST_F(ClusterSolverTest, ASecondSessionOfAGroupLectureNeverSharesADay)
{
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 2);
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    put(maths[0], at(0, 8));
    EXPECT_FALSE(allowed(maths[1], at(0, 14)));
    EXPECT_EQ(lastRejection(), QStringLiteral("Conflict"));
    EXPECT_TRUE(allowed(maths[1], at(1, 8)));

    // Main diversification lectures may repeat on a day.
    lecture->courseLecture()->diverRole = DiverRole::main;
    // A solver that has not judged this lecture before, so nothing it read under the former role
    // can affect the answer. The placed session is cached; the other one is passed in directly.
    ClusterSolver fresh;
    fresh.cacheSession(maths[0]->id(), maths[0]);
    EXPECT_TRUE(fresh.isConsistent(schedule, *maths[1], at(0, 14), nullptr, *school));
}

// The placed lesson has a teacher, the fixture's group and a room, and the other lessons share at
// most one of these with it, so each refusal has a single cause. The unrelated lesson clashes only
// when the same room is asked for at the same hour.
TEST_F(ClusterSolverTest, OverlapsClashOnTeacherGroupOrTiedRoom)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    Room* room = addRoom(QStringLiteral("R"));
    const SessionPtr placed = lessonOf(teacher);
    put(placed, at(0, 8), room->id);
    const SessionPtr sameTeacher = lessonOf(teacher, addOtherGroup(QStringLiteral("B")));
    const SessionPtr sameGroup = lessonOf(nullptr);
    const SessionPtr unrelated = lessonOf(nullptr, addOtherGroup(QStringLiteral("C")));

    EXPECT_FALSE(allowed(sameTeacher, at(0, 8)));
    EXPECT_FALSE(allowed(sameGroup, at(0, 8)));
    EXPECT_TRUE(allowed(unrelated, at(0, 8)));
    EXPECT_FALSE(allowed(unrelated, at(0, 8), room));
    EXPECT_TRUE(allowed(unrelated, at(0, 9), room));
    EXPECT_TRUE(allowed(sameTeacher, at(0, 9)));
}

// No id is given as movable, so a clash over the placeholder would make collidersAt return no
// value. A present and empty list shows that no clash was seen at all.
TEST_F(ClusterSolverTest, TheAnyRoomPlaceholderIsNoRoomThatLessonsShare)
{
    Room* any = school->findRoomById(Room::kAnyRoomId);
    ASSERT_NE(any, nullptr);
    const SessionPtr placed = lessonOf(nullptr);
    put(placed, at(0, 8), any->id);
    const SessionPtr unrelated = lessonOf(nullptr, addOtherGroup(QStringLiteral("C")));

    // Lessons that may be held in any room do not wait for one another.
    EXPECT_TRUE(allowed(unrelated, at(0, 8), any));
    const auto colliders = solver.collidersAt(*unrelated, at(0, 8), schedule, any, {}, *school);
    ASSERT_TRUE(colliders.has_value());
    EXPECT_TRUE(colliders->empty());
}

// ---- Profile rules ----

TEST_F(ClusterSolverTest, DailySessionLimitOfATeacher)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setMaxDailySessions(3);
    // Setting the limit must also put the item in force, as an inactive item binds nothing.
    ASSERT_TRUE(profile.isActive(&profile.maxSessionsDayItem()));
    for (int hour : {8, 9, 10})
        put(lessonOf(teacher), at(1, hour));
    const SessionPtr fourth = lessonOf(teacher);

    // Three lessons are on day 1 and a fourth exceeds the limit of 3. Noon is free of overlaps, so
    // no clash can be the cause.
    EXPECT_FALSE(allowed(fourth, at(1, 12)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MaxSessionsDay"));
    EXPECT_TRUE(allowed(fourth, at(2, 12)));

    // An item out of force in its profile binds nothing.
    profile.maxSessionsDayItem().setEnabled(false);
    // The same solver answers differently after the item is switched off, so the profile's state
    // counts at the time of the check.
    EXPECT_TRUE(allowed(fourth, at(1, 12)));
}

// The rules read a teacher's week and a lecture's sessions from the solver's index of the schedule:
// placing, moving and removing through the solver must show at once, as a change made to the
// schedule directly does.
TEST_F(ClusterSolverTest, ProfileRulesSeeEveryPlacementTheSolverMakesOrUndoes)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    profileOf(*teacher).setMaxDailySessions(2);
    // No teacher and another group keep the Maths sessions apart from the teacher's lessons, so
    // the two halves of the test do not affect each other.
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 3, nullptr, addOtherGroup(QStringLiteral("B")));
    lectureProfileOf(*lecture).minDaysBetweenSessionsItem().setValue(2);
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    const SessionPtr first = lessonOf(teacher);
    const SessionPtr second = lessonOf(teacher);
    const SessionPtr third = lessonOf(teacher);

    // With a limit of 2, the third lesson fits on day 1 while one other is there (1 + 1) and not
    // while two are (2 + 1). The verdict must flip after each of the following changes.
    solver.place(schedule, *first, at(1, 8), std::nullopt);
    EXPECT_TRUE(allowed(third, at(1, 12)));
    solver.place(schedule, *second, at(1, 9), std::nullopt);
    EXPECT_FALSE(allowed(third, at(1, 12)));
    // Placing a session that already has a slot moves it. Its old entry on day 1 must stop
    // counting, or the day would still appear full.
    solver.place(schedule, *second, at(2, 9), std::nullopt);  // moved to another day
    EXPECT_TRUE(allowed(third, at(1, 12)));
    put(second, at(1, 10));  // moved back, past the solver
    EXPECT_FALSE(allowed(third, at(1, 12)));
    solver.unplace(schedule, *first);
    EXPECT_TRUE(allowed(third, at(1, 12)));

    // Days 0 and 1 are one day apart and two are required. Once the first session is removed there
    // is nothing left to keep a distance from.
    solver.place(schedule, *maths[0], at(0, 8), std::nullopt);
    EXPECT_FALSE(allowed(maths[1], at(1, 8)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MinDaysBetween"));
    solver.unplace(schedule, *maths[0]);
    EXPECT_TRUE(allowed(maths[1], at(1, 8)));
}

// The validation of the profile counts a day's and a week's load in periods; a limit checked by
// sessions let a teacher with double periods pass it.
TEST_F(ClusterSolverTest, SessionLimitsOfATeacherCountADoublePeriodTwice)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setMaxDailySessions(3);
    const SessionPtr placed = lessonOf(teacher);
    modelOf(placed).setLength(2);
    put(placed, at(1, 8));
    const SessionPtr twoMore = lessonOf(teacher);
    modelOf(twoMore).setLength(2);
    const SessionPtr oneMore = lessonOf(teacher);

    // The placed block counts 2, so another block makes 4 periods against a limit of 3 although it
    // would be only the second session. A single lesson makes exactly 3 and passes.
    EXPECT_FALSE(allowed(twoMore, at(1, 12)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MaxSessionsDay"));
    EXPECT_TRUE(allowed(oneMore, at(1, 12)));

    profile.maxSessionsDayItem().setEnabled(false);
    // Now the week is counted: 2 periods on day 1 and 2 more on day 2 make 4, above 3, while one
    // more makes 3. Day 2 is empty, so no daily load is involved.
    profile.maxSessions = 3;
    EXPECT_FALSE(allowed(twoMore, at(2, 12)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MaxSessions"));
    EXPECT_TRUE(allowed(oneMore, at(2, 12)));
}

// After the lesson at 480, a start at 605 leaves the class slot at 545 idle, one gap too many for
// a limit of 0. A start at 545 leaves just the five-minute break.
TEST_F(ClusterSolverTest, NoGapsAllowsAPauseOverABreak)
{
    layDay(0, {{480, 60}, {540, 5, 1}, {545, 60}, {605, 60}, {665, 60}});
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setMaxGaps(0);
    ASSERT_TRUE(profile.isActive(&profile.maxGapsItem()));
    put(lessonOf(teacher), TimeSlot(0, 480, 60));
    const SessionPtr next = lessonOf(teacher);

    EXPECT_FALSE(allowed(next, TimeSlot(0, 605, 60)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MaxGaps"));
    EXPECT_TRUE(allowed(next, TimeSlot(0, 545, 60)));
}

TEST_F(ClusterSolverTest, WeeklyStayLimit)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setMaxPermanenceHours(20);
    ASSERT_TRUE(profile.isActive(&profile.stayMaxItem()));
    // Each of the four days lasts from 08:00 to 13:00, five hours including the idle time between
    // the lessons. The week thus stands at exactly 20 hours: a lesson inside day 2 adds nothing,
    // an hour on day 4 makes 21.
    for (int day = 0; day < 4; ++day) {
        put(lessonOf(teacher), at(day, 8));
        put(lessonOf(teacher), at(day, 12));
    }
    const SessionPtr next = lessonOf(teacher);
    EXPECT_TRUE(allowed(next, at(2, 10)));
    EXPECT_FALSE(allowed(next, at(4, 10)));
    EXPECT_EQ(lastRejection(), QStringLiteral("WeeklyStayMax"));
}

TEST_F(ClusterSolverTest, LunchPauseInsideTheLunchWindow)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setLunchRangeStart(KTTime::fromMinutes(12 * 60));
    profile.setLunchRangeEnd(KTTime::fromMinutes(14 * 60));
    ASSERT_EQ(school->lunchPause, 45);
    put(lessonOf(teacher), at(0, 12));
    const SessionPtr next = lessonOf(teacher);

    // The window runs from 12:00 to 14:00 and its first hour is taken. A lesson until 13:15 leaves
    // exactly the 45 minutes required, one until 13:30 leaves only 30.
    EXPECT_TRUE(allowed(next, TimeSlot(0, 780, 15)));
    EXPECT_FALSE(allowed(next, TimeSlot(0, 780, 30)));
    EXPECT_EQ(lastRejection(), QStringLiteral("LunchTime"));
}

TEST_F(ClusterSolverTest, FreeDaysLeaveADayFree)
{
    Professor* teacher = addProfessor(QStringLiteral("T"));
    ProfessorProfile& profile = profileOf(*teacher);
    profile.setFreeDays(1);
    ASSERT_TRUE(profile.isActive(&profile.freeDaysItem()));
    // Four of the five days are in use. A lesson on day 4 would leave none free, while more
    // lessons on the days already used keep it free.
    for (int day = 0; day < 4; ++day)
        put(lessonOf(teacher), at(day, 8));
    const SessionPtr next = lessonOf(teacher);
    EXPECT_FALSE(allowed(next, at(4, 9)));
    EXPECT_EQ(lastRejection(), QStringLiteral("FreeDays"));
    for (int day = 0; day < 4; ++day)
        EXPECT_TRUE(allowed(next, at(day, 10))) << day;
}

TEST_F(ClusterSolverTest, DaysBetweenTheSessionsOfALecture)
{
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 2);
    LectureProfile& profile = lectureProfileOf(*lecture);
    profile.minDaysBetweenSessionsItem().setValue(2);
    ASSERT_TRUE(profile.isActive(&profile.minDaysBetweenSessionsItem()));
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    put(maths[0], at(0, 8));
    // One day after the first session is below the minimum of two; a difference of exactly two is
    // enough.
    EXPECT_FALSE(allowed(maths[1], at(1, 8)));
    EXPECT_EQ(lastRejection(), QStringLiteral("MinDaysBetween"));
    EXPECT_TRUE(allowed(maths[1], at(2, 8)));
}

TEST_F(ClusterSolverTest, SessionDistanceCountsAcrossTheEndOfTheWeek)
{
    masterGrid().setSessionsPerDay(6);
    ASSERT_EQ(masterGrid().getWeekTotalSlots(), 30);
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 2);
    LectureProfile& profile = lectureProfileOf(*lecture);
    profile.sessionDistanceItem().setValue(1);
    ASSERT_TRUE(profile.isActive(&profile.sessionDistanceItem()));
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    // With six slots a day, 13:00 on day 4 is slot 4 * 6 + 5 = 29, the last of the 30. Day 0 at
    // 08:00 is slot 0 and follows it directly once the week wraps round, so it is refused. At
    // 09:00 one slot lies between them, which satisfies a distance of 1.
    put(maths[0], at(4, 13));
    EXPECT_FALSE(allowed(maths[1], at(0, 8)));
    EXPECT_EQ(lastRejection(), QStringLiteral("SessionDistance"));
    EXPECT_TRUE(allowed(maths[1], at(0, 9)));
}

TEST_F(ClusterSolverTest, MorningLimitOfALecture)
{
    // The lunch slots have to be in the grid before ensureTimeBoundaries works out the morning
    // end, which is then expected at 13 * 60 = 780.
    lunchAtOne();
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 3);
    LectureProfile& profile = lectureProfileOf(*lecture);
    profile.maxMorningsItem().setValue(2);
    ASSERT_TRUE(profile.isActive(&profile.maxMorningsItem()));
    profile.ensureTimeBoundaries();
    ASSERT_TRUE(profile.getMorningEnd().has_value());
    const int morningEnd = profile.getMorningEnd()->getDayMinute();
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    put(maths[0], at(0, 8));
    put(maths[1], at(1, 8));
    // Two mornings are used up and a start at 09:00 on day 2 would be the third. A start at 14:00
    // lies after the morning end and leaves the count at two.
    EXPECT_FALSE(allowed(maths[2], at(2, 9)));
    EXPECT_EQ(lastRejection(), QStringLiteral("LectureMorningAfternoon"));
    ASSERT_EQ(morningEnd, 13 * 60);
    EXPECT_TRUE(allowed(maths[2], at(2, 14)));
}

TEST_F(ClusterSolverTest, DiagnosticLinesStopAfterThirtyChecks)
{
    const SessionPtr block = lessonOf(nullptr);
    modelOf(block).setLength(2);
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(allowed(block, at(0, 15)));
    // All forty checks are counted, but just thirty leave a line: the cap limits the output, not
    // the checking. The 900 in the text is the start minute, 15 * 60.
    EXPECT_EQ(solver.checkCount(), 40);
    EXPECT_EQ(console.lines().filter(QStringLiteral("[CS] ✗ Span does not fit d0@900")).size(), 30);
}

// ---- Penalties ----

TEST_F(ClusterSolverTest, UnevenHoursPenaltyLooksAtOtherDays)
{
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 2);
    const std::vector<SessionPtr> maths = sessionsOf(*lecture);
    put(maths[0], at(0, 9));
    // The point is charged for the same start hour on a different day. The same day, or another
    // hour, costs nothing.
    EXPECT_EQ(solver.getDesigualPenalty(*maths[1], at(3, 9), schedule, *school), 1);
    EXPECT_EQ(solver.getDesigualPenalty(*maths[1], at(0, 9), schedule, *school), 0);
    EXPECT_EQ(solver.getDesigualPenalty(*maths[1], at(3, 10), schedule, *school), 0);
    // A meeting has no group lecture behind it, and neither penalty applies to it.
    const MeetingSession meeting(*school, 999, QStringLiteral("m"));
    EXPECT_EQ(solver.getDesigualPenalty(meeting, at(3, 9), schedule, *school), 0);
    EXPECT_EQ(solver.getWishPenalty(meeting, at(3, 9), *school), 0);
}

TEST_F(ClusterSolverTest, ProfilePenaltyForCompactAndBalancedTeachers)
{
    Professor* compact = addProfessor(QStringLiteral("Compact"));
    profileOf(*compact).compactSessions = true;
    Professor* balanced = addProfessor(QStringLiteral("Balanced"));
    profileOf(*balanced).balancedDays = true;
    put(lessonOf(compact), at(0, 9));
    put(lessonOf(compact), at(0, 10));
    put(lessonOf(balanced), at(1, 9));
    put(lessonOf(balanced), at(1, 10));

    const SessionPtr compactNext = lessonOf(compact);
    // The compact teacher is busy from 09:00 to 11:00. A lesson at 11:00 joins on and is free; one
    // at 12:00, or from 07:00 to 08:00, leaves an hour between and costs 1. A day without other
    // lessons has nothing to join and costs nothing.
    EXPECT_EQ(solver.getProfilePenalty(*compactNext, at(0, 11), schedule, *school), 0);
    EXPECT_EQ(solver.getProfilePenalty(*compactNext, at(0, 12), schedule, *school), 1);
    EXPECT_EQ(solver.getProfilePenalty(*compactNext, TimeSlot(0, 420, 60), schedule, *school), 1);
    EXPECT_EQ(solver.getProfilePenalty(*compactNext, at(2, 12), schedule, *school), 0);

    const SessionPtr balancedNext = lessonOf(balanced);
    // Two lessons already lie on day 1, which makes a third there cost 2; the empty day 2 costs
    // nothing.
    EXPECT_EQ(solver.getProfilePenalty(*balancedNext, at(1, 12), schedule, *school), 2);
    EXPECT_EQ(solver.getProfilePenalty(*balancedNext, at(2, 12), schedule, *school), 0);
}

TEST_F(ClusterSolverTest, PreferredTimeOfDayInAnyLetterCase)
{
    lunchAtOne();
    GroupLecture* lecture = addGroupLecture(QStringLiteral("Maths"), 1);
    LectureProfile& profile = lectureProfileOf(*lecture);
    profile.preferredTimeOfDay = QStringLiteral("MoRNing");
    profile.ensureTimeBoundaries();
    ASSERT_TRUE(profile.getMorningEnd().has_value());
    const int morningEnd = profile.getMorningEnd()->getDayMinute();
    const SessionPtr lesson = sessionsOf(*lecture).front();
    // A lesson that starts exactly at the morning end already counts as afternoon and costs 3. One
    // that starts an hour earlier and ends at that minute is still morning.
    EXPECT_EQ(solver.getProfilePenalty(*lesson, TimeSlot(0, morningEnd, 60), schedule, *school), 3);
    EXPECT_EQ(solver.getProfilePenalty(*lesson, TimeSlot(0, morningEnd - 60, 60), schedule, *school), 0);
    // Reversing the preference reverses the verdict: the morning hour that was free of charge now
    // costs 3.
    profile.preferredTimeOfDay = QStringLiteral("afternoon");
    EXPECT_EQ(solver.getProfilePenalty(*lesson, TimeSlot(0, morningEnd - 60, 60), schedule, *school), 3);
}

}  // namespace
}  // namespace kt::solver
