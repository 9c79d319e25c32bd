#include "kt01/solver_v2/backtracking_solver.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "kt01/objects/sessions/session.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/time/wisher.h"
#include "solver_school.h"

namespace kt::solver {
namespace {

using test::waitForTask;

// Counts the numbers drawn from the generators it makes, and which seeds they got.
struct DrawLog {
    int draws = 0;
    std::vector<std::optional<quint32>> seeds;
};

class CountingRandom : public SolverRandom {
public:
    CountingRandom(DrawLog& log, std::optional<quint32> seed)
        : m_log(log)
        , m_inner(seed ? seed : std::optional<quint32>(7))
    {
    }
    int below(int bound) override
    {
        ++m_log.draws;
        return m_inner.below(bound);
    }

private:
    DrawLog& m_log;
    TwisterRandom m_inner;
};

RandomFactory countingFactory(DrawLog& log)
{
    return [&log](std::optional<quint32> seed) -> std::unique_ptr<SolverRandom> {
        log.seeds.push_back(seed);
        return std::make_unique<CountingRandom>(log, seed);
    };
}

class BacktrackingSolverTest : public test::SolverSchoolTest {
protected:
    // `count` lectures of one session each in the fixture's group: they all exclude each other.
    std::vector<SessionPtr> lessons(int count)
    {
        std::vector<SessionPtr> sessions;
        for (int i = 0; i < count; ++i) {
            GroupLecture* lecture = addGroupLecture(QStringLiteral("L%1").arg(++m_lectures), 1);
            sessions.push_back(adaptersOf(*lecture).front());
        }
        return sessions;
    }
    // A week of one day with `slotCount` class slots of an hour from 08:00.
    void oneDayOf(int slotCount)
    {
        std::vector<test::IntervalSpec> day;
        for (int i = 0; i < slotCount; ++i)
            day.push_back({480 + 60 * i, 60});
        layDay(0, day);
        for (int d = 1; d < masterGrid().getDays(); ++d)
            layDay(d, {});
    }
    static SessionCluster clusterOf(std::vector<SessionPtr> sessions)
    {
        SessionCluster cluster;
        cluster.sessions = std::move(sessions);
        return cluster;
    }
    std::optional<Schedule> solve(BacktrackingSolver& solver, const std::vector<SessionPtr>& sessions,
        int greedyAttempts = 50, const Schedule& initial = {}, BacktrackingSolver::CancelCheck cancel = {})
    {
        SolverConfig config;
        config.backtrackingTimeout = std::chrono::seconds(60);
        return waitForTask(solver.solve(
            clusterOf(sessions), *school, config, initial, greedyAttempts, {},
            cancel ? std::move(cancel) : [] { return false; }));
    }

    int m_lectures = 0;
};

TEST_F(BacktrackingSolverTest, CandidateSlotsAreTheDistinctClassSlotsOfAllCollections)
{
    masterGrid().setSlotType(0, 1, 1);
    masterGrid().setSlotType(0, 5, 2);
    std::vector<TimeSlot> candidates = BacktrackingSolver::getAllTimeSlots(*school);
    EXPECT_EQ(candidates.size(), 38u);
    const auto has = [&](const TimeSlot& slot) {
        return std::find(candidates.begin(), candidates.end(), slot) != candidates.end();
    };
    EXPECT_FALSE(has(TimeSlot(0, 540, 60)));
    EXPECT_FALSE(has(TimeSlot(0, 780, 60)));

    // A second week with the same intervals adds only what differs: its class slot where the
    // master has a break, and a slot with the same start but another length.
    auto second = std::make_unique<TimeCollection>(QStringLiteral("Second"));
    second->initialize(5);
    second->setNumSlots(1, 0);
    second->addSlot(1, 480, 45, 0);
    school->addTimeCollection(std::move(second));
    candidates = BacktrackingSolver::getAllTimeSlots(*school);
    EXPECT_EQ(candidates.size(), 41u);
    EXPECT_TRUE(has(TimeSlot(0, 540, 60)));
    EXPECT_TRUE(has(TimeSlot(0, 780, 60)));
    EXPECT_TRUE(has(TimeSlot(1, 480, 45)));
    EXPECT_TRUE(has(TimeSlot(1, 480, 60)));
    EXPECT_EQ(BacktrackingSolver::slotKey(TimeSlot(2, 540, 55)), QStringLiteral("2:540:55"));
}

TEST_F(BacktrackingSolverTest, DomainsKeepSlotsLongEnoughAndBlocksThatFit)
{
    layDay(0, {{480, 60}, {540, 30}, {570, 60}, {630, 10, 1}, {640, 60}});
    for (int d = 1; d < masterGrid().getDays(); ++d)
        layDay(d, {});
    std::vector<SessionPtr> sessions = lessons(2);
    auto& block = *static_cast<const V1SessionAdapter&>(*sessions[1]).modelSession();
    block.setLength(2);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, Schedule())));
    const auto startsOf = [&](int v) {
        std::vector<int> starts;
        for (const int c : solver.domains()[static_cast<std::size_t>(v)])
            starts.push_back(solver.candidateSlots()[static_cast<std::size_t>(c)].startMinute());
        return starts;
    };
    // The single session lasts as long as the shortest slot of its week (10 minutes) here.
    EXPECT_EQ(startsOf(0), (std::vector<int>{480, 540, 570, 640}));
    // The block fits where two class slots follow each other without a break in between.
    EXPECT_EQ(startsOf(1), (std::vector<int>{480, 540}));
}

// A session that Maths and Art both list is a day peer of the own sessions of each; their own
// sessions are not peers of each other.
TEST_F(BacktrackingSolverTest, ASharedSessionIsADayPeerOfEveryLectureListingIt)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1, nullptr, addOtherGroup(QStringLiteral("B")));
    const SessionPtr ownArt = adaptersOf(*art)[0];
    art->addSessionID(QString::number(maths->sessions()[0]->id));
    const std::vector<SessionPtr> sessions{adaptersOf(*maths)[0], adaptersOf(*maths)[1], ownArt};
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, Schedule())));
    ASSERT_EQ(solver.groupLecturePeers().size(), 3u);
    EXPECT_EQ(solver.groupLecturePeers()[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(solver.groupLecturePeers()[1], (std::vector<int>{0}));
    EXPECT_EQ(solver.groupLecturePeers()[2], (std::vector<int>{0}));
}

// The search is given up, but the sessions that have a place are still placed.
TEST_F(BacktrackingSolverTest, ASessionWithoutCandidatesGivesTheSearchUpButNotTheOtherSessions)
{
    std::vector<SessionPtr> sessions = lessons(3);
    auto& model = *static_cast<const V1SessionAdapter&>(*sessions[1]).modelSession();
    auto foreign = std::make_unique<TimeCollection>(QStringLiteral("Foreign"));
    foreign->initialize(1);
    foreign->setNumSlots(0, 0);
    foreign->addSlot(0, 485, 60, 0);
    model.setTimeCollection(foreign.get());

    BacktrackingSolver solver;
    EXPECT_FALSE(solve(solver, sessions).has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("[BT] Session 1 (") + sessions[1]->toString()
        + QStringLiteral(") has empty initial domain — cluster unsolvable")));
    ASSERT_TRUE(solver.deadEndSession());
    EXPECT_EQ(solver.deadEndSession()->id(), sessions[1]->id());
    EXPECT_EQ(solver.deadEndDepth(), 0);
    EXPECT_EQ(solver.greedyAttemptsRun(), 0);
    EXPECT_TRUE(solver.provedUnsolvable());
    EXPECT_TRUE(solver.hadSessionWithoutPlace());
    ASSERT_TRUE(solver.bestPartial());
    EXPECT_EQ(solver.bestPartialCount(), 2);
    EXPECT_TRUE(solver.bestPartial()->isPlaced(sessions[0]->id()));
    EXPECT_FALSE(solver.bestPartial()->isPlaced(sessions[1]->id()));
    EXPECT_TRUE(solver.bestPartial()->isPlaced(sessions[2]->id()));
    model.setTimeCollection(nullptr);
}

// Two lessons of different groups and teachers whose sessions name the same room (as an imported
// lesson's fixed room does) never share a period; the greedy search took the first slot for both.
TEST_F(BacktrackingSolverTest, LessonsNamingTheSameRoomTakeDifferentPeriods)
{
    oneDayOf(2);
    Room* lab = addRoom(QStringLiteral("Lab"));
    GroupLecture* first = addGroupLecture(QStringLiteral("Physics"), 1);
    GroupLecture* second = addGroupLecture(QStringLiteral("Chemistry"), 1, nullptr, addOtherGroup(QStringLiteral("B")));
    std::vector<SessionPtr> sessions{adaptersOf(*first).front(), adaptersOf(*second).front()};
    for (const GroupLecture* lecture : {first, second})
        lecture->sessions().front()->roomID = QString::number(lab->id);

    BacktrackingSolver solver;
    const std::optional<Schedule> result = solve(solver, sessions);
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(*result->assignments().find(sessions[0]->id()), *result->assignments().find(sessions[1]->id()));
    for (const SessionPtr& session : sessions)
        EXPECT_EQ(*result->roomAssignments().find(session->id()), std::optional<qint64>(lab->id));
}

TEST_F(BacktrackingSolverTest, ForcedPlacementsAreFoundByTheFirstGreedyAttemptWithoutRandomness)
{
    const std::vector<SessionPtr> sessions = lessons(4);
    // Each lecture can only go to one slot of the week.
    for (int i = 0; i < 4; ++i) {
        Wisher* wisher =
            static_cast<const LectureSession&>(*sessions[static_cast<std::size_t>(i)]).groupLecture()->getWisher();
        for (int d = 0; d < 5; ++d) {
            for (int h = 0; h < 8; ++h)
                wisher->setWish(d, h, d == i && h == i ? WishValue::good : WishValue::impossible);
        }
    }
    DrawLog log;
    BacktrackingSolver solver(countingFactory(log));
    const std::optional<Schedule> result = solve(solver, sessions);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("[BT] Greedy phase succeeded on attempt 1")));
    EXPECT_EQ(log.draws, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*result->assignments().find(sessions[static_cast<std::size_t>(i)]->id()), at(i, 8 + i));
}

TEST_F(BacktrackingSolverTest, BudgetsDoubleUpToTheCeiling)
{
    const std::vector<std::pair<int, long long>> cases{
        {0, 50000}, {1, 100000}, {5, 1600000}, {6, 3200000}, {7, 3200000}, {20, 3200000}};
    for (const auto& [run, budget] : cases)
        EXPECT_EQ(BacktrackingSolver::budgetOfRun(run), budget) << run;
}

// Ten sessions that exclude each other and nine slots: no placement exists, and forward
// checking needs far more than 50000 nodes to prove it.
class PigeonholeTest : public BacktrackingSolverTest {
protected:
    void SetUp() override
    {
        oneDayOf(9);
        sessions = lessons(10);
    }
    std::vector<SessionPtr> sessions;
};

TEST_F(PigeonholeTest, TheNodeAfterTheBudgetStopsTheRunWithoutADeadEnd)
{
    BacktrackingSolver solver;
    std::optional<int> depthAtLastCheckpoint;
    QString sessionAtLastCheckpoint;
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, Schedule(), [&](int, int) {
        if (solver.nodeCount() == 50000) {
            depthAtLastCheckpoint = solver.deadEndDepth();
            sessionAtLastCheckpoint = solver.deadEndSession() ? solver.deadEndSession()->id() : QString();
        }
    })));
    Schedule schedule;
    EXPECT_FALSE(waitForTask(solver.searchRun(schedule, 50000, 0, SolverConfig())));
    EXPECT_TRUE(solver.nodeLimitHit());
    EXPECT_FALSE(solver.cancelled());
    EXPECT_EQ(solver.nodeCount(), 50001);
    EXPECT_TRUE(schedule.isEmpty());
    ASSERT_TRUE(depthAtLastCheckpoint.has_value());
    EXPECT_EQ(solver.deadEndDepth(), *depthAtLastCheckpoint);
    EXPECT_EQ(solver.deadEndSession()->id(), sessionAtLastCheckpoint);
    // Placing the ninth session empties the tenth's domain, so no node ever holds nine.
    EXPECT_EQ(solver.bestPartialCount(), 8);
}

// A cancel asked at the first checkpoint is noticed at the next poll: the next checkpoint when
// yields are out of reach (a yield that falls due polls as well, sooner on a slow machine), the
// checkpoint node's own candidate checks when every check may yield.
TEST_F(PigeonholeTest, ACancelIsNoticedAtTheNextPoll)
{
    const struct {
        std::chrono::milliseconds yieldInterval;
        int nodesRun;
    } cases[] = {
        {std::chrono::hours(1), 2 * BacktrackingSolver::kCheckpointNodes},
        {std::chrono::milliseconds(0), BacktrackingSolver::kCheckpointNodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yieldInterval.count());
        BacktrackingSolver solver;
        solver.setYieldInterval(c.yieldInterval);
        bool cancelRequested = false;
        ASSERT_TRUE(waitForTask(solver.prepare(
            sessions, *school, Schedule(), [&](int, int) { cancelRequested = true; },
            [&] { return cancelRequested; })));
        Schedule schedule;
        EXPECT_FALSE(waitForTask(solver.searchRun(schedule, 0, 0, SolverConfig())));
        EXPECT_TRUE(solver.cancelled());
        EXPECT_FALSE(solver.nodeLimitHit());
        EXPECT_EQ(solver.nodeCount(), c.nodesRun);
    }
}

TEST_F(PigeonholeTest, TheSwapperRunsOnceAfterARunOutOfBudgetAndEndsTheRestarts)
{
    DrawLog log;
    BacktrackingSolver solver(countingFactory(log));
    EXPECT_FALSE(solve(solver, sessions, 1).has_value());
    EXPECT_EQ(solver.greedyAttemptsRun(), 1);
    EXPECT_EQ(solver.runBudgets(), std::vector<long long>{50000});
    EXPECT_EQ(solver.swapperRuns(), 1);
    EXPECT_TRUE(console.contains(QStringLiteral("[BT] Retry 1 topped up: 9/10")));
    EXPECT_TRUE(console.contains(QStringLiteral("[SWAP] start: 9/10 placed")));
    EXPECT_EQ(solver.bestPartialCount(), 9);
    ASSERT_TRUE(solver.bestPartial().has_value());
    EXPECT_EQ(solver.bestPartial()->assignedCount(), 9);
    // Run 0 of the search draws nothing; only the greedy phase and the swapper had generators.
    EXPECT_EQ(std::count(log.seeds.begin(), log.seeds.end(), std::nullopt), 2);
}

TEST_F(PigeonholeTest, ASeededRunDrawsOnlyFromSeededGeneratorsAndRepeatsItself)
{
    SolverConfig config;
    config.seed = 5;
    const auto bestPartialOf = [&](DrawLog& log) {
        BacktrackingSolver solver(countingFactory(log));
        EXPECT_FALSE(waitForTask(solver.solve(clusterOf(sessions), *school, config, Schedule(), 20)).has_value());
        EXPECT_EQ(solver.swapperRuns(), 1);
        return solver.bestPartial() ? solver.bestPartial()->toJson() : Json();
    };
    DrawLog first;
    DrawLog second;
    const Json firstPartial = bestPartialOf(first);
    EXPECT_EQ(bestPartialOf(second), firstPartial);
    EXPECT_EQ(second.draws, first.draws);
    EXPECT_GT(first.draws, 0);
    EXPECT_EQ(std::count(first.seeds.begin(), first.seeds.end(), std::nullopt), 1)
        << "only the generator the solver is built with is unseeded; the run replaces it";
    EXPECT_NE(std::find(first.seeds.begin(), first.seeds.end(), BacktrackingSolver::greedySeed(5)), first.seeds.end());
    EXPECT_NE(std::find(first.seeds.begin(), first.seeds.end(), BacktrackingSolver::swapSeed(5)), first.seeds.end());
    EXPECT_NE(BacktrackingSolver::greedySeed(5), BacktrackingSolver::swapSeed(5));
}

TEST_F(BacktrackingSolverTest, BelowEightyPercentTheRestartsGoOnWithoutTheSwapper)
{
    // Twelve sessions for eight slots: the first two runs run out of budget before the third
    // proves the space exhausted.
    oneDayOf(8);
    const std::vector<SessionPtr> sessions = lessons(12);
    DrawLog log;
    BacktrackingSolver solver(countingFactory(log));
    SolverConfig config;
    int checks = 0;
    EXPECT_FALSE(waitForTask(solver.solve(clusterOf(sessions), *school, config, Schedule(), 1, {}, [&] {
        ++checks;
        return false;
    })));
    EXPECT_EQ(solver.swapperRuns(), 0);
    ASSERT_GE(solver.runBudgets().size(), 2u);
    EXPECT_TRUE(console.contains(QStringLiteral("[BT] Retry 1 topped up: 8/12")));
    EXPECT_TRUE(console.contains(QStringLiteral("[BT] Restart 1 (budget 100000 nodes)")));
    for (std::size_t run = 0; run < solver.runBudgets().size(); ++run)
        EXPECT_EQ(solver.runBudgets()[run], BacktrackingSolver::budgetOfRun(static_cast<int>(run)));
    // Runs after the first are seeded with their number.
    for (std::size_t run = 1; run < solver.runBudgets().size(); ++run) {
        EXPECT_NE(std::find(log.seeds.begin(), log.seeds.end(), std::optional<quint32>(static_cast<quint32>(run))),
            log.seeds.end());
    }
    EXPECT_EQ(solver.bestPartialCount(), 8);
    EXPECT_TRUE(solver.provedUnsolvable());
    EXPECT_GT(checks, 0);
}

// Without a time-out the greedy attempts alone run: a cluster they cannot complete is answered
// with their best partial and no search, and nothing is proved.
TEST_F(BacktrackingSolverTest, AZeroTimeOutLeavesTheSearchOut)
{
    oneDayOf(8);
    const std::vector<SessionPtr> sessions = lessons(12);
    BacktrackingSolver solver;
    SolverConfig config;
    config.backtrackingTimeout = std::chrono::milliseconds::zero();
    EXPECT_FALSE(waitForTask(solver.solve(clusterOf(sessions), *school, config, Schedule(), 3)).has_value());
    EXPECT_EQ(solver.greedyAttemptsRun(), 3);
    EXPECT_TRUE(solver.runBudgets().empty());
    EXPECT_EQ(solver.swapperRuns(), 0);
    EXPECT_EQ(solver.bestPartialCount(), 8);
    EXPECT_FALSE(solver.provedUnsolvable());
}

TEST_F(BacktrackingSolverTest, ACancelDuringTheGreedyPhaseSkipsTheSearch)
{
    oneDayOf(9);
    const std::vector<SessionPtr> sessions = lessons(10);
    BacktrackingSolver solver;
    // Only the check before each attempt polls: a yield that fell due on a slow machine would
    // poll as well and move the cancellation into another attempt.
    solver.setYieldInterval(std::chrono::hours(1));
    int polls = 0;
    EXPECT_FALSE(solve(solver, sessions, 50, Schedule(), [&] { return ++polls > 3; }).has_value());
    EXPECT_TRUE(solver.cancelled());
    EXPECT_EQ(solver.greedyAttemptsRun(), 3);
    EXPECT_TRUE(solver.runBudgets().empty());
    EXPECT_EQ(solver.bestPartialCount(), 9);
    // Stopped, it proved nothing.
    EXPECT_FALSE(solver.provedUnsolvable());
}

TEST_F(BacktrackingSolverTest, EveryPlacementGivesTheEventLoopATurnWithoutChangingTheResult)
{
    // Eight sessions for nine slots: the model and the first greedy attempt place them all.
    oneDayOf(9);
    const std::vector<SessionPtr> sessions = lessons(8);
    BacktrackingSolver unhurried;
    unhurried.setYieldInterval(std::chrono::hours(1));
    const std::optional<Schedule> expected = solve(unhurried, sessions, 1);
    ASSERT_TRUE(expected.has_value());

    BacktrackingSolver yielding;
    yielding.setYieldInterval(std::chrono::milliseconds(0));
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    const std::optional<Schedule> result = solve(yielding, sessions, 1);
    ticker.stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_GE(turns, static_cast<int>(sessions.size()));
    EXPECT_EQ(yielding.greedyAttemptsRun(), 1);
    for (const SessionPtr& session : sessions) {
        ASSERT_NE(result->assignments().find(session->id()), nullptr);
        EXPECT_EQ(*result->assignments().find(session->id()), *expected->assignments().find(session->id()));
    }
}

// Each candidate check reads every placed session: around thousands of them, the checks of one
// session's candidates held the window longer than a turn may wait. The loop over the candidates
// gives the event loop its turns too.
TEST_F(BacktrackingSolverTest, EveryCandidateCheckMayGiveTheEventLoopATurn)
{
    oneDayOf(9);
    const std::vector<SessionPtr> sessions = lessons(8);
    BacktrackingSolver yielding;
    yielding.setYieldInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(waitForTask(yielding.prepare(sessions, *school, Schedule())));
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    Schedule schedule;
    GreedyTrace trace;
    ASSERT_TRUE(waitForTask(yielding.greedyAttempt(schedule, nullptr, trace)));
    ticker.stop();
    // Eight placements, and 9 + 8 + ... + 2 candidates checked on the way.
    EXPECT_GE(turns, 44);
}

TEST_F(BacktrackingSolverTest, PreSeededPlacementsConstrainButNeverMove)
{
    oneDayOf(4);
    const std::vector<SessionPtr> seeded = lessons(1);
    const std::vector<SessionPtr> sessions = lessons(3);
    Schedule initial;
    initial.assign(*seeded.front(), at(0, 9), std::nullopt);

    BacktrackingSolver solver;
    const std::optional<Schedule> result = solve(solver, sessions, 50, initial);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result->assignments().find(seeded.front()->id()), at(0, 9));
    for (const SessionPtr& session : sessions) {
        ASSERT_TRUE(result->isPlaced(session->id()));
        EXPECT_NE(*result->assignments().find(session->id()), at(0, 9));
    }
    EXPECT_EQ(initial.assignedCount(), 1);

    // With one more session than free slots the partial keeps the seeded placement.
    const std::vector<SessionPtr> crowded = lessons(1);
    std::vector<SessionPtr> four = sessions;
    four.push_back(crowded.front());
    BacktrackingSolver second;
    EXPECT_FALSE(solve(second, four, 2, initial).has_value());
    ASSERT_TRUE(second.bestPartial().has_value());
    EXPECT_EQ(*second.bestPartial()->assignments().find(seeded.front()->id()), at(0, 9));
    EXPECT_EQ(second.bestPartialCount(), 3);
}

TEST_F(BacktrackingSolverTest, TheTopUpGivesTheScarceSlotToTheMoreConstrainedSession)
{
    oneDayOf(3);
    const std::vector<SessionPtr> sessions = lessons(2);
    // The first session may go to 08:00 or 09:00, the second only to 09:00.
    Wisher* second = static_cast<const LectureSession&>(*sessions[1]).groupLecture()->getWisher();
    second->setWish(0, 0, WishValue::impossible);
    second->setWish(0, 2, WishValue::impossible);
    Wisher* first = static_cast<const LectureSession&>(*sessions[0]).groupLecture()->getWisher();
    first->setWish(0, 2, WishValue::impossible);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, Schedule())));
    Schedule schedule;
    EXPECT_EQ(waitForTask(solver.topUpPartial(schedule)), 2);
    EXPECT_EQ(*schedule.assignments().find(sessions[1]->id()), at(0, 9));
    EXPECT_EQ(*schedule.assignments().find(sessions[0]->id()), at(0, 8));
}

TEST_F(BacktrackingSolverTest, TheSwapperDisplacesABlockerThatFitsElsewhere)
{
    oneDayOf(2);
    const std::vector<SessionPtr> sessions = lessons(2);
    // The second session can only take 08:00, where the first one sits.
    Wisher* second = static_cast<const LectureSession&>(*sessions[1]).groupLecture()->getWisher();
    second->setWish(0, 1, WishValue::impossible);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, Schedule())));
    Schedule schedule;
    schedule.assign(*sessions[0], at(0, 8), std::nullopt);

    // Depth 0 allows no move; depth 1 moves the blocker, which then fits directly.
    EXPECT_FALSE(waitForTask(solver.trySwapPlace(1, 0, schedule, {sessions[1]->id()})));
    EXPECT_EQ(schedule.assignedCount(), 1);
    EXPECT_TRUE(waitForTask(solver.trySwapPlace(1, 1, schedule, {sessions[1]->id()})));
    EXPECT_EQ(*schedule.assignments().find(sessions[1]->id()), at(0, 8));
    EXPECT_EQ(*schedule.assignments().find(sessions[0]->id()), at(0, 9));

    // A blocker already displaced in the chain is never displaced again.
    schedule = Schedule();
    schedule.assign(*sessions[0], at(0, 8), std::nullopt);
    EXPECT_FALSE(waitForTask(solver.trySwapPlace(1, 3, schedule, {sessions[1]->id(), sessions[0]->id()})));
    EXPECT_EQ(*schedule.assignments().find(sessions[0]->id()), at(0, 8));
}

TEST_F(BacktrackingSolverTest, ABlockerOutsideTheClusterCannotBeSwappedAway)
{
    oneDayOf(2);
    const std::vector<SessionPtr> outside = lessons(1);
    const std::vector<SessionPtr> sessions = lessons(1);
    Wisher* wisher = static_cast<const LectureSession&>(*sessions[0]).groupLecture()->getWisher();
    wisher->setWish(0, 1, WishValue::impossible);
    Schedule initial;
    initial.assign(*outside.front(), at(0, 8), std::nullopt);
    BacktrackingSolver solver;
    // The only candidate is taken, so the domain is empty already.
    EXPECT_FALSE(waitForTask(solver.prepare(sessions, *school, initial)));

    wisher->setWish(0, 1, WishValue::good);
    ASSERT_TRUE(waitForTask(solver.prepare(sessions, *school, initial)));
    wisher->setWish(0, 1, WishValue::impossible);
    Schedule schedule = initial.copy();
    EXPECT_FALSE(waitForTask(solver.trySwapPlace(0, 3, schedule, {sessions[0]->id()})));
    EXPECT_EQ(*schedule.assignments().find(outside.front()->id()), at(0, 8));
}

TEST_F(BacktrackingSolverTest, TheFinalRoomPassKeepsAFreeRoomAndFillsTheRest)
{
    oneDayOf(2);
    Room* first = addRoom(QStringLiteral("A-Room"));
    Room* second = addRoom(QStringLiteral("B-Room"));
    const std::vector<SessionPtr> sessions = lessons(2);
    for (const SessionPtr& session : sessions)
        static_cast<const LectureSession&>(*session).groupLecture()->courseLecture()->lectureType = QString();
    auto& tied = *static_cast<const V1SessionAdapter&>(*sessions[0]).modelSession();
    tied.setAssignedRoom(second);

    BacktrackingSolver solver;
    const std::optional<Schedule> result = solve(solver, sessions);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result->roomAssignments().find(sessions[0]->id()), std::optional<qint64>(second->id));
    const std::optional<qint64> other = *result->roomAssignments().find(sessions[1]->id());
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other, school->rooms().front()->id);
    (void)first;
}

}  // namespace
}  // namespace kt::solver
