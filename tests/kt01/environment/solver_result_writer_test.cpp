// Writing a solver result into a document's sessions and summing the run up: which entries are
// written, what happens to the user's placements the result left out, the final status line, the
// collision pairs and the slot look-ups.
#include "kt01/environment/solver_result_writer.h"

#include <gtest/gtest.h>

#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "solver_document.h"

namespace kt {
namespace {

using solver::Schedule;
using solver::TimeSlot;

class SolverResultWriterTest : public test::SolverDocumentTest {
protected:
    static QString idOf(const Session& session) { return QString::number(session.id); }

    // The run's sessions: every lective session that is neither fixed nor locked.
    SolverRunSessions runSessions() const
    {
        SolverRunSessions sessions;
        for (const QString& id : lectiveSessionIds()) {
            if (!isSolverImmovable(*sessionById(id)))
                sessions.add(id);
        }
        return sessions;
    }

    void snapshot(std::initializer_list<const Session*> sessions)
    {
        SolverSoftSnapshot taken;
        for (const Session* session : sessions)
            taken.insert(idOf(*session), {session->day, session->hour});
        document->solverState().setSoftSnapshot(std::move(taken));
    }
};

TEST_F(SolverResultWriterTest, WritesTheRunsSessionsAsAutolocatedAndLeavesOthersAlone)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 3);
    Room* lab = addRoom(QStringLiteral("Lab"), 90);
    Session& fixed = *maths->sessions()[0];
    test::place(fixed, 0, 0, SessionStatus::fixed);
    Session& withRoom = *maths->sessions()[1];
    Session& plain = *maths->sessions()[2];
    open();
    const SolverRunSessions sessions = runSessions();

    Schedule schedule;
    schedule.assign(idOf(fixed), TimeSlot(3, 600, 60), std::nullopt);  // a seeded placement
    schedule.assign(idOf(withRoom), TimeSlot(1, 540, 60), 90);
    schedule.assign(idOf(plain), TimeSlot(2, 545, 60), std::nullopt);  // no slot starts at 09:05
    const int placed = test::waitForTask(SolverResultWriter(*document, sessions).applyScheduleToV1Sessions(schedule));

    EXPECT_EQ(placed, 1);
    EXPECT_EQ(fixed.getDay(), 0);
    EXPECT_EQ(fixed.getStatus(), SessionStatus::fixed);
    EXPECT_EQ(withRoom.getDay(), 1);
    EXPECT_EQ(withRoom.getHour(), 1);
    EXPECT_EQ(withRoom.getStatus(), SessionStatus::autolocated);
    EXPECT_EQ(withRoom.assignedRoom(), lab);
    EXPECT_FALSE(plain.isScheduled());
    EXPECT_EQ(document->solverState().pendingSessionIds(), QStringList{idOf(withRoom)});
    ASSERT_FALSE(document->changeHistory().empty());
    EXPECT_EQ(document->changeHistory().back().entityType(), QStringLiteral("schedule"));
    EXPECT_EQ(document->changeHistory().back().description(), QStringLiteral("Solver placed 1 session(s)"));
}

// A schedule of 450 placements is written in three slices, the event loop running between them
// and once after them; a turn after which the document is gone ends the writing there, before
// anything becomes the pending solution or is announced.
TEST_F(SolverResultWriterTest, ALargeScheduleIsWrittenInSlicesAndATurnCanEndIt)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 450);
    open();
    Schedule schedule;
    for (const Session* session : maths->sessions())
        schedule.assign(idOf(*session), TimeSlot(0, 480, 60), std::nullopt);

    int turns = 0;
    const int placed = test::waitForTask(
        SolverResultWriter(*document, runSessions()).applyScheduleToV1Sessions(schedule, [&turns] { ++turns; }));
    EXPECT_EQ(placed, 450);
    EXPECT_EQ(turns, 3);

    for (Session* session : maths->sessions())
        unplaceSession(*session);
    document->solverState().clearPendingSolution();
    const std::size_t changes = document->changeHistory().size();
    const auto closed = [] { throw std::runtime_error("closed"); };
    EXPECT_THROW(
        test::waitForTask(SolverResultWriter(*document, runSessions()).applyScheduleToV1Sessions(schedule, closed)),
        std::runtime_error);
    const std::vector<Session*> sessions = maths->sessions();
    const auto written =
        std::count_if(sessions.begin(), sessions.end(), [](const Session* session) { return session->isScheduled(); });
    EXPECT_EQ(written, 200);
    EXPECT_TRUE(document->solverState().pendingSessionIds().isEmpty());
    EXPECT_EQ(document->changeHistory().size(), changes);
}

TEST_F(SolverResultWriterTest, PlacementWithoutRoomKeepsTheSessionsRoom)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1);
    Room* lab = addRoom(QStringLiteral("Lab"), 90);
    Session& session = *maths->sessions()[0];
    session.setAssignedRoom(lab);
    open();

    Schedule schedule;
    schedule.assign(idOf(session), TimeSlot(0, 480, 60), std::nullopt);
    test::waitForTask(SolverResultWriter(*document, runSessions()).applyScheduleToV1Sessions(schedule));
    EXPECT_EQ(session.assignedRoom(), lab);
}

TEST_F(SolverResultWriterTest, UsersPlacementTheResultLeftOutIsFreedAndListedAsRemoved)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    Room* lab = addRoom(QStringLiteral("Lab"), 90);
    Session& kept = *maths->sessions()[0];
    Session& dropped = *maths->sessions()[1];
    test::place(kept, 0, 1, SessionStatus::free);
    test::place(dropped, 2, 3, SessionStatus::free);
    dropped.setAssignedRoom(lab);
    open();
    snapshot({&kept, &dropped});
    const SolverRunSessions sessions = runSessions();

    Schedule schedule;
    schedule.assign(idOf(kept), TimeSlot(0, 540, 60), std::nullopt);
    SolverResultWriter writer(*document, sessions);
    test::waitForTask(writer.applyScheduleToV1Sessions(schedule));
    test::waitForTask(writer.report(1, 2));

    EXPECT_FALSE(dropped.isScheduled());
    EXPECT_EQ(dropped.getStatus(), SessionStatus::free);
    EXPECT_EQ(dropped.assignedRoom(), nullptr);
    const std::vector<SolverMovedSession> expected{{maths->getDescription(), 2, 3, -1, -1}};
    EXPECT_EQ(document->solverMovedWished(), expected);
    EXPECT_TRUE(document->solverState().statusText().endsWith(
        QStringLiteral(" 1 of your placed session(s) were moved to fit the timetable.")));
}

TEST_F(SolverResultWriterTest, MovedSessionsAreThoseNotBackWhereTheyStood)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    Session& same = *maths->sessions()[0];
    Session& moved = *maths->sessions()[1];
    test::place(same, 0, 1, SessionStatus::free);
    test::place(moved, 1, 1, SessionStatus::free);
    open();
    snapshot({&same, &moved});

    Schedule schedule;
    schedule.assign(idOf(same), TimeSlot(0, 540, 60), std::nullopt);
    schedule.assign(idOf(moved), TimeSlot(4, 780, 60), std::nullopt);
    SolverResultWriter writer(*document, runSessions());
    test::waitForTask(writer.applyScheduleToV1Sessions(schedule));
    test::waitForTask(writer.report(2, 2));

    const std::vector<SolverMovedSession> expected{{maths->getDescription(), 1, 1, 4, 5}};
    EXPECT_EQ(document->solverMovedWished(), expected);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 2, 2}));
    EXPECT_DOUBLE_EQ(document->solverState().progress(), 1.0);
}

// A run that placed every lesson it had to is no complete timetable while meetings wait: the line
// and the figures count the meeting sessions nobody placed, each session once.
TEST_F(SolverResultWriterTest, MeetingSessionsLeftUnplacedAreCountedAndTold)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1);
    Meeting* staff = addMeetingWithSessions(QStringLiteral("Staff"), 2);
    Meeting* board = addMeetingWithSessions(QStringLiteral("Board"), 1);
    // A session both meetings list is one session to place.
    board->sessionIDs.append(staff->sessionIDs.front());
    test::place(*board->getSessions()[0], 2, 2, SessionStatus::fixed);
    open();

    Schedule schedule;
    schedule.assign(idOf(*maths->sessions()[0]), TimeSlot(0, 480, 60), std::nullopt);
    SolverResultWriter writer(*document, runSessions());
    test::waitForTask(writer.applyScheduleToV1Sessions(schedule));
    test::waitForTask(writer.report(1, 1));

    EXPECT_EQ(SolverResultWriter::countUnplacedByHand(*model), 2);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 1, 1, 2}));
    EXPECT_EQ(document->solverState().statusText(),
        QStringLiteral("1 session scheduled. 2 meeting sessions are not placed: no solver places meetings, so "
                       "place them by hand."));
    // One left: the singular.
    test::place(*staff->getSessions()[0], 3, 3, SessionStatus::fixed);
    test::waitForTask(writer.report(1, 1));
    EXPECT_TRUE(document->solverState().statusText().endsWith(
        QStringLiteral("1 meeting session is not placed: no solver places meetings, so place it by hand.")));
}

TEST_F(SolverResultWriterTest, EmptyEngineOutcomeFreesTheUsersPlacementsAndSaysSo)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    Session& placed = *maths->sessions()[0];
    test::place(placed, 3, 3, SessionStatus::free);
    open();
    test::waitForTask(document->validateTimetable());
    document->solverState().setPendingSessionIds({QStringLiteral("earlier")});
    snapshot({&placed});

    CpSatOutcome outcome;
    outcome.totalCount = 2;
    outcome.status = QStringLiteral("FEASIBLE");
    test::waitForTask(SolverResultWriter(*document, runSessions()).applyCpSatOutcome(outcome));

    EXPECT_FALSE(placed.isScheduled());
    // Nothing placed: the pending list is left as it was, but the change is reported.
    EXPECT_EQ(document->solverState().pendingSessionIds(), QStringList{QStringLiteral("earlier")});
    EXPECT_EQ(document->changeHistory().back().description(), QStringLiteral("Solver placed 0 session(s)"));
    EXPECT_TRUE(document->hasUnsavedChanges());
    const auto problems = document->problems();
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
        [](const TimetableProblem& p) { return p.problemType() == ProblemType::validationNotPerformed; }));
    EXPECT_EQ(document->solverMovedWished().size(), 1u);
    EXPECT_EQ(document->solverState().statusText(),
        QStringLiteral("Solver could not find a valid placement for any session. 1 of your placed session(s) were "
                       "moved to fit the timetable."));
}

TEST_F(SolverResultWriterTest, FinalTextTable)
{
    struct Case {
        int placed;
        int total;
        std::optional<QString> blocked;
        QString expected;
    };
    const std::vector<Case> cases{
        {12, 12, std::nullopt, QStringLiteral("12 sessions scheduled.")},
        {1, 1, std::nullopt, QStringLiteral("1 session scheduled.")},
        {10, 12, QStringLiteral("Maths-A: Algebra"),
            QStringLiteral("10 session(s) placed (best attempt); 2 could not be placed. First blocked session: "
                           "Maths-A: Algebra")},
        {10, 12, std::nullopt,
            QStringLiteral("10 session(s) placed (best attempt); 2 left unplaced. Each remaining session still has "
                           "free slots — their combination could not be solved. Try Solve again or place some "
                           "manually.")},
        {0, 12, std::nullopt, QStringLiteral("Solver could not find a valid placement for any session.")},
        {0, 0, std::nullopt, QStringLiteral("Solver could not find a valid placement for any session.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SolverResultWriter::resultText(c.placed, c.total, c.blocked), c.expected)
            << c.placed << "/" << c.total;
}

// The line the solver dialog and its notice show is the interface language's, with its plural.
TEST_F(SolverResultWriterTest, FinalTextInTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        int placed;
        const char* expected;
    };
    const Case cases[] = {{"de", 1, "1 Einheit eingeplant."}, {"de", 12, "12 Einheiten eingeplant."},
        {"de", 0, "Der Solver hat für keine Einheit einen gültigen Platz gefunden."}, {"fr", 1, "1 séance planifiée."},
        {"fr", 12, "12 séances planifiées."}};
    for (const Case& c : cases) {
        updateAppStrings(QLocale(QString::fromLatin1(c.language)));
        const QString text = SolverResultWriter::resultText(c.placed, c.placed, std::nullopt);
        updateAppStrings(QLocale(QStringLiteral("en")));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.language << " " << c.placed;
    }
}

TEST_F(SolverResultWriterTest, BlockedSessionIsTheFirstUnplacedOneWithNoRoomAnywhere)
{
    // Every day alternates class and break slots: no two class slots in a row.
    for (int day = 0; day < masterGrid().getDays(); ++day)
        layDay(day, {{480, 60}, {540, 60, 1}, {600, 60}, {660, 60, 1}, {720, 60}});
    GroupLecture* single = addGroupLecture(QStringLiteral("Single"), 1);
    GroupLecture* twice = addGroupLecture(QStringLiteral("Double"), 1);
    twice->sessions()[0]->setLength(2);
    open();

    const std::optional<QString> blocked = SolverResultWriter::firstTrulyStuckSession(*model, lectiveSessionIds());
    EXPECT_EQ(blocked, twice->getDescription());
    EXPECT_NE(blocked, single->getDescription());

    SolverResultWriter writer(*document, runSessions());
    test::waitForTask(writer.report(1, 2));
    EXPECT_EQ(document->solverState().statusText(),
        QStringLiteral("1 session(s) placed (best attempt); 1 could not be placed. First blocked session: ")
            + twice->getDescription());
}

// The blocked-session search of a report reads one teacher's sessions for every question: the
// teacher's placed lessons leave one free class slot, so the single lesson fits and the double
// one after it fits nowhere, whichever of them was asked about first.
TEST_F(SolverResultWriterTest, TheBlockedSearchSeesATeachersLessonsForEveryQuestion)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"), 7);
    const int days = masterGrid().getDays();
    for (int day = 0; day < days; ++day)
        layDay(day, {{480, 60}, {540, 60}, {600, 60}});
    GroupLecture* busy = addGroupLecture(QStringLiteral("Busy"), days * 3, ada, addOtherGroup(QStringLiteral("B")));
    int next = 0;
    for (int day = 0; day < days; ++day) {
        for (int slot = 0; slot < 3; ++slot) {
            if (day == days - 1 && slot == 2)
                continue;
            test::place(*busy->sessions()[static_cast<std::size_t>(next++)], day, slot, SessionStatus::fixed);
        }
    }
    GroupLecture* single = addGroupLecture(QStringLiteral("Single"), 1, ada);
    GroupLecture* twice = addGroupLecture(QStringLiteral("Double"), 1, ada);
    twice->sessions()[0]->setLength(2);
    open();

    for (const bool singleFirst : {true, false}) {
        QStringList ids{QString::number(single->sessions()[0]->id), QString::number(twice->sessions()[0]->id)};
        if (!singleFirst)
            std::swap(ids[0], ids[1]);
        EXPECT_EQ(SolverResultWriter::firstTrulyStuckSession(*model, ids), twice->getDescription()) << singleFirst;
    }
    // Once the teacher's last free slot is taken the single lesson is blocked too.
    test::place(*busy->sessions().back(), days - 1, 2, SessionStatus::fixed);
    EXPECT_EQ(SolverResultWriter::firstTrulyStuckSession(*model, {QString::number(single->sessions()[0]->id)}),
        single->getDescription());
}

// A report gives the event loop a turn before it counts the collisions of the whole timetable; a
// turn after which the document is gone ends the report before any figure is written.
TEST_F(SolverResultWriterTest, AReportGivesTheLoopTurnsAndATurnCanEndIt)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 3);
    open();
    SolverResultWriter writer(*document, runSessions());
    int turns = 0;
    test::waitForTask(writer.report(1, 3, [&turns] { ++turns; }));
    EXPECT_GE(turns, 1);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 1, 3, 0}));

    document->solverState().setStats({});
    document->solverState().setProgress(0.5, QStringLiteral("before"));
    const auto closed = [] { throw std::runtime_error("closed"); };
    EXPECT_THROW(test::waitForTask(writer.report(2, 3, closed)), std::runtime_error);
    EXPECT_EQ(document->solverState().stats(), SolverStats{});
    EXPECT_EQ(document->solverState().statusText(), QStringLiteral("before"));
    EXPECT_FALSE(maths->sessions()[0]->isScheduled());
}

// The report counts the collisions between turns of the event loop, to the figure the whole
// timetable's count gives.
TEST_F(SolverResultWriterTest, AReportCountsTheCollisionsOfTheWholeTimetable)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"), 7);
    Room* lab = addRoom(QStringLiteral("Lab"), 90);
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2, ada);
    GroupLecture* physics = addGroupLecture(QStringLiteral("Physics"), 2, ada, addOtherGroup(QStringLiteral("B")));
    GroupLecture* art = addGroupLecture(
        QStringLiteral("Art"), 1, addProfessor(QStringLiteral("Bea"), 8), addOtherGroup(QStringLiteral("C")));
    test::place(*maths->sessions()[0], 1, 2, SessionStatus::free);
    test::place(*physics->sessions()[0], 1, 2, SessionStatus::free);  // Ada twice on Tuesday
    test::place(*maths->sessions()[1], 3, 0, SessionStatus::free);
    physics->sessions()[1]->setAssignedRoom(lab);
    art->sessions()[0]->setAssignedRoom(lab);
    test::place(*physics->sessions()[1], 3, 0, SessionStatus::free);  // Ada again, and the lab
    test::place(*art->sessions()[0], 3, 0, SessionStatus::free);  // the lab twice on Thursday
    open();
    ASSERT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 3);

    test::waitForTask(SolverResultWriter(*document, runSessions()).report(5, 5));
    EXPECT_EQ(document->solverState().stats(), (SolverStats{3, 5, 5, 0}));
}

TEST_F(SolverResultWriterTest, CollisionPairsShareATeacherNotJustAGroup)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"), 7);
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1, ada);
    GroupLecture* physics = addGroupLecture(QStringLiteral("Physics"), 1, ada, addOtherGroup(QStringLiteral("B")));
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1, addProfessor(QStringLiteral("Bea"), 8));
    // Maths and Physics share teacher 7; Maths and Art share only group A.
    test::place(*maths->sessions()[0], 1, 2, SessionStatus::free);
    test::place(*physics->sessions()[0], 1, 2, SessionStatus::free);
    test::place(*art->sessions()[0], 1, 2, SessionStatus::free);
    open();
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 1);

    physics->sessions()[0]->setLocation(1, 3);
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 0);
}

// Sessions meeting in a room and with a teacher are one collision, not two; every pair that meets
// in the room counts, and sessions on other days never do.
TEST_F(SolverResultWriterTest, CollisionPairsCountEachPairOnceWhateverItShares)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"), 7);
    Room* lab = addRoom(QStringLiteral("Lab"), 90);
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1, ada);
    GroupLecture* physics = addGroupLecture(QStringLiteral("Physics"), 1, ada, addOtherGroup(QStringLiteral("B")));
    GroupLecture* art = addGroupLecture(
        QStringLiteral("Art"), 1, addProfessor(QStringLiteral("Bea"), 8), addOtherGroup(QStringLiteral("C")));
    for (GroupLecture* lecture : {maths, physics, art}) {
        lecture->sessions()[0]->setAssignedRoom(lab);
        test::place(*lecture->sessions()[0], 1, 2, SessionStatus::free);
    }
    open();
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 3);

    art->sessions()[0]->setLocation(2, 2);
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 1);
}

// Pairs are found through the teachers and rooms they share: a pair sharing a teacher and a room
// is one collision, and a room whose id equals a teacher's id is no shared teacher.
TEST_F(SolverResultWriterTest, CollisionPairsThroughTeachersAndRoomsOfEqualIds)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"), 7);
    Room* lab = addRoom(QStringLiteral("Lab"), 7);
    Room* hall = addRoom(QStringLiteral("Hall"), 8);
    const auto lesson = [&](const char* name, Professor* teacher, Room* room, const char* group) {
        GroupLecture* lecture =
            addGroupLecture(QString::fromLatin1(name), 1, teacher, addOtherGroup(QString::fromLatin1(group)));
        Session& session = *lecture->sessions()[0];
        if (room)
            session.setAssignedRoom(room);
        test::place(session, 1, 2, SessionStatus::free);
        return &session;
    };
    lesson("Maths", ada, lab, "B");
    Session* physics = lesson("Physics", ada, lab, "C");  // teacher and room shared with Maths
    lesson("Art", addProfessor(QStringLiteral("Bea"), 8), nullptr, "D");  // teacher 8, room 8 elsewhere
    lesson("Music", addProfessor(QStringLiteral("Cid"), 9), hall, "E");
    lesson("Drama", addProfessor(QStringLiteral("Dan"), 10), hall, "F");  // the hall shared with Music
    open();
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 2);

    physics->setLocation(1, 3);
    EXPECT_EQ(SolverResultWriter::countBoardCollisionPairs(*model), 1);
}

TEST_F(SolverResultWriterTest, SlotIndexByExactStart)
{
    open();
    const TimeCollection* week = model->getTimeCollection();
    struct Case {
        const TimeCollection* tc;
        int day, start, expected;
    };
    const std::vector<Case> cases{{week, 0, 480, 0}, {week, 2, 720, 4}, {week, 2, 730, -1}, {week, 9, 480, -1},
        {week, -1, 480, -1}, {nullptr, 0, 480, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(SolverResultWriter::findSlotIndex(c.tc, c.day, c.start), c.expected) << c.day << " " << c.start;
}

}  // namespace
}  // namespace kt
