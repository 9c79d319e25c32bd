// The solve pipeline of a document with a scripted engine and a scripted cluster search: what it
// collects, the status lines it shows, how the engine and the heuristic share the work, the
// parameters each cluster search gets, the attempts, stop and best requests, and edits made
// while a run searches.
#include "kt01/environment/solve_pipeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QTest>

#include <gtest/gtest.h>

#include "kt01/environment/data_change.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/worker_task.h"
#include "solver_document.h"
#include "support/school_generator.h"

namespace kt {
namespace {

using namespace std::chrono_literals;
using solver::ClusterCoupling;
using test::ClusterPlan;

class SolvePipelineTest : public test::SolverDocumentTest {
protected:
    // Two lectures of the default group, `first` and `second` sessions, taught by two teachers.
    void addTwoLectures(int first = 3, int second = 2)
    {
        addGroupLecture(QStringLiteral("Maths"), first, addProfessor(QStringLiteral("Ada")));
        addGroupLecture(QStringLiteral("Art"), second, addProfessor(QStringLiteral("Bea")));
    }

    // The engine places the first three of five sessions with the status; the heuristic (one
    // cluster of five) then places `heuristicPlaces`. Answers the sessions' ids.
    QStringList runAfterEnginePartial(const QString& status, int heuristicPlaces)
    {
        addTwoLectures();
        open();
        useEngine();
        const QStringList ids = lectiveSessionIds();
        engine.outcome = outcomeFor(ids.mid(0, 3), 5);
        engine.outcome->status = status;
        planClusters({{5}});
        search.placed = [heuristicPlaces](int, const solver::SessionCluster&) { return heuristicPlaces; };
        document->solverServices().uploader = &uploader;
        run(false, QStringLiteral("a.b.c"));
        QCoreApplication::processEvents();
        return ids;
    }

    // Two lectures and an engine whose answer places all five sessions.
    void openWithEnginePlacingAll()
    {
        addTwoLectures();
        open();
        useEngine();
        engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    }

    test::RecordingUploader uploader;

    int countStatus(SessionStatus status) const
    {
        int count = 0;
        for (const QString& id : lectiveSessionIds())
            count += sessionById(id)->getStatus() == status ? 1 : 0;
        return count;
    }
};

TEST_F(SolvePipelineTest, NothingToScheduleWhenEveryLectiveSessionIsFixedOrLocked)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    test::place(*maths->sessions()[0], 0, 0, SessionStatus::fixed);
    maths->sessions()[1]->setStatus(SessionStatus::locked);
    open();
    useEngine();
    run();

    EXPECT_EQ(
        statuses.last(), QStringLiteral("Nothing to schedule — no lesson session is left for the solver to place."));
    EXPECT_DOUBLE_EQ(document->solverState().progress(), 1.0);
    EXPECT_FALSE(document->solverState().stats().has_value());
    EXPECT_EQ(engine.calls, 0);
    EXPECT_FALSE(document->isSolving());
    EXPECT_TRUE(console.contains(QStringLiteral("1 lective → 0 unscheduled session(s)")));
}

// No solver places meetings: a school whose lessons all stay where they are still lacks the
// meeting sessions nobody placed, and the status says so.
TEST_F(SolvePipelineTest, NothingToScheduleNamesTheMeetingSessionsLeftToPlaceByHand)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1);
    test::place(*maths->sessions()[0], 0, 0, SessionStatus::fixed);
    Meeting* staff = addMeetingWithSessions(QStringLiteral("Staff"), 3);
    test::place(*staff->getSessions()[0], 1, 0, SessionStatus::fixed);
    open();
    run();

    EXPECT_EQ(statuses.last(),
        QStringLiteral("Nothing to schedule — no lesson session is left for the solver to place. 2 meeting sessions "
                       "are not placed: no solver places meetings, so place them by hand."));
}

TEST_F(SolvePipelineTest, SessionReachedThroughTwoGroupLecturesIsScheduledOnce)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    GroupLecture* art = addGroupLecture(QStringLiteral("Art"), 1);
    art->addSessionID(QString::number(maths->sessions()[0]->id));
    open();
    planClusters({{3}});
    run();

    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] INFO: 1 duplicate session(s) skipped")));
    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(search.calls[0].clusterSize, 3);
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 3);
}

TEST_F(SolvePipelineTest, EngineOutcomeIsAppliedWithTheStatusSequence)
{
    addTwoLectures();
    open();
    useEngine();
    const QStringList ids = lectiveSessionIds();
    engine.outcome = outcomeFor(ids, 5);
    run();

    const QStringList expected{QStringLiteral("Initializing solver…"),
        QStringLiteral("Collecting sessions to schedule…"), QStringLiteral("Analysing constraints for 5 sessions…"),
        QStringLiteral("Solving timetable…"), QStringLiteral("Applying solver results…"),
        QStringLiteral("5 sessions scheduled.")};
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.05, 0.1, 0.25, 0.95, 1.0}));
    EXPECT_EQ(document->solverState().pendingSessionIds(), ids);
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 5);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 5, 5}));
    EXPECT_FALSE(engine.sawCancel);
    EXPECT_TRUE(console.contains(QStringLiteral("[CPSAT] phase: compile")));
    EXPECT_TRUE(console.contains(QStringLiteral("[CPSAT] OPTIMAL: 5/5 placed")));
    EXPECT_TRUE(search.calls.empty());
}

// The time the user gave the run reaches the engine as the end of that time, counted from the
// run's start: the engine searches until then instead of its own two minutes. Without it the
// engine keeps its own limit.
TEST_F(SolvePipelineTest, TheEngineSearchesUntilTheEndOfTheTimeTheUserGave)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    run();
    EXPECT_EQ(engine.deadline, std::nullopt);

    document->solverServices().timeLimit = 300s;
    const auto before = std::chrono::steady_clock::now();
    run();
    const auto after = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.deadline.has_value());
    EXPECT_GE(*engine.deadline, before + 300s);
    EXPECT_LE(*engine.deadline, after + 300s);
}

// The engine's step is kept while it works, for the progress dialog to name, and ends with the
// pipeline's next status line.
TEST_F(SolvePipelineTest, TheEnginesStepIsKeptWhileItWorks)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    std::optional<SolverPhase> during;
    engine.whileSolving = [&] { during = document->solverState().phase(); };
    run();
    EXPECT_EQ(during, SolverPhase::compiling);
    EXPECT_EQ(document->solverState().phase(), SolverPhase::none);
}

// The search's figures reach the document as they come: the first timetable, then improvements;
// the run's end clears them with the step.
TEST_F(SolvePipelineTest, TheSearchsFiguresNameTheFirstTimetableAndTheImprovements)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    engine.figures = {{1, 3'000'120, 0}, {2, 1'000'040, 20}, {3, 40, 40}};
    std::vector<std::pair<SolverPhase, std::optional<SearchFigures>>> seen;
    const Subscription listener = document->subscribe([&] {
        const SolverState& state = document->solverState();
        seen.emplace_back(state.phase(), state.searchFigures());
    });
    run();
    const std::vector<std::pair<SolverPhase, std::optional<SearchFigures>>> expected = {
        {SolverPhase::compiling, std::nullopt},
        {SolverPhase::searching, std::nullopt},
        {SolverPhase::firstTimetableFound, SearchFigures{1, 3'000'120, 0}},
        {SolverPhase::improving, SearchFigures{2, 1'000'040, 20}},
        {SolverPhase::improving, SearchFigures{3, 40, 40}},
    };
    // The pipeline's own status lines come before the engine's steps.
    const auto first =
        std::find_if(seen.begin(), seen.end(), [](const auto& step) { return step.first == SolverPhase::compiling; });
    ASSERT_GE(std::distance(first, seen.end()), static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first));
    EXPECT_EQ(document->solverState().phase(), SolverPhase::none);
    EXPECT_FALSE(document->solverState().searchFigures().has_value());
}

TEST_F(SolvePipelineTest, FailingEngineFallsBackToTheHeuristicWithoutAStatusLine)
{
    addTwoLectures();
    open();
    useEngine();
    engine.error = QStringLiteral("model too large");
    planClusters({{5}});
    run();

    EXPECT_TRUE(console.contains(QStringLiteral("[CPSAT] failed (model too large) — falling back to classic engine")));
    EXPECT_FALSE(statuses.join('|').contains(QStringLiteral("model too large")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Decomposing into independent clusters…")));
    EXPECT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(statuses.last(), QStringLiteral("5 sessions scheduled."));
}

TEST_F(SolvePipelineTest, EngineWithoutOutcomeFallsBackWithAConsoleLine)
{
    addTwoLectures();
    open();
    useEngine();
    planClusters({{5}});
    run();

    EXPECT_TRUE(console.contains(QStringLiteral("[CPSAT] no outcome — falling back to classic engine")));
    EXPECT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 5);
}

TEST_F(SolvePipelineTest, StopDuringTheEngineRunWritesNothing)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    engine.whileSolving = [this] { document->cancelSolver(); };
    run();

    EXPECT_EQ(statuses.last(), QStringLiteral("Interrupted by user."));
    EXPECT_TRUE(engine.sawCancel);
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 0);
    EXPECT_FALSE(document->hasPendingSolverSolution());
    EXPECT_FALSE(document->solverState().stats().has_value());
}

TEST_F(SolvePipelineTest, BestRequestDuringTheEngineRunAppliesItsOutcome)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds().mid(0, 4), 5);
    engine.whileSolving = [this] { document->requestBestSolution(); };
    run();

    EXPECT_TRUE(statuses.contains(QStringLiteral("Stopping — applying the best solution found…")));
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 4);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 4, 5}));
}

// An engine timetable that leaves sessions out without proof that no more fit: the heuristic
// starts from it (its sessions prefer the engine's slots) and the better of the two is written.
TEST_F(SolvePipelineTest, HeuristicContinuesFromAnUnprovenEnginePartialAndWritesItsBetterResult)
{
    runAfterEnginePartial(QStringLiteral("FEASIBLE"), 5);

    EXPECT_TRUE(console.contains(QStringLiteral("[CPSAT] 2 session(s) left unplaced — the classic engine continues")));
    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(search.calls[0].preferring, 3);
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 5);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 5, 5}));
    EXPECT_EQ(uploader.calls.size(), 1u);
}

// The engine's timetable is written when the heuristic places no more.
TEST_F(SolvePipelineTest, EnginePartialIsKeptWhenTheContinuingHeuristicPlacesNoMore)
{
    const QStringList ids = runAfterEnginePartial(QStringLiteral("FEASIBLE"), 3);

    EXPECT_EQ(search.calls.size(), static_cast<std::size_t>(SolvePipeline::kGlobalAttempts));
    EXPECT_TRUE(console.contains(QStringLiteral("the CP-SAT timetable (3) is kept")));
    EXPECT_EQ(document->solverState().pendingSessionIds(), ids.mid(0, 3));
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 3, 5}));
    EXPECT_TRUE(uploader.calls.empty());
}

TEST_F(SolvePipelineTest, ProvenEnginePartialIsWrittenWithoutTheHeuristic)
{
    runAfterEnginePartial(QStringLiteral("OPTIMAL"), 5);
    EXPECT_TRUE(search.calls.empty());
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 3);
}

TEST_F(SolvePipelineTest, EnginePartialKeptByTheUserIsWrittenWithoutTheHeuristic)
{
    engine.whileSolving = [this] { document->requestBestSolution(); };
    runAfterEnginePartial(QStringLiteral("FEASIBLE"), 5);
    EXPECT_TRUE(search.calls.empty());
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 3);
}

TEST_F(SolvePipelineTest, BestRequestDuringTheContinuingHeuristicKeepsTheBetterTimetable)
{
    search.whileSearching = [this](int) { document->requestBestSolution(); };
    runAfterEnginePartial(QStringLiteral("FEASIBLE"), 1);

    EXPECT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 3);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 3, 5}));
}

// An engine without a timetable after the grace has the heuristic search beside it, silently;
// the best asked for while it searches hands back the better of the two timetables.
struct AlongsideCase {
    const char* name;
    int enginePlaced;  // -1: the engine has no timetable when stopped
    int heuristicPlaced;
    int written;
};

class SolvePipelineAlongsideTest : public SolvePipelineTest, public ::testing::WithParamInterface<AlongsideCase> { };

TEST_P(SolvePipelineAlongsideTest, BestAskedWhileTheEngineIsSlowKeepsTheBetterTimetable)
{
    const AlongsideCase& c = GetParam();
    ManualClock clock;
    ScopedClock useClock{clock};
    addTwoLectures();
    open();
    useEngine();
    if (c.enginePlaced >= 0) {
        engine.outcome = outcomeFor(lectiveSessionIds().mid(0, c.enginePlaced), 5);
        engine.outcome->status = QStringLiteral("FEASIBLE");
    }
    engine.answerWhen = [] { return false; };
    planClusters({{5}});
    search.placed = [&c](int, const solver::SessionCluster&) { return c.heuristicPlaced; };
    // The stop comes while the heuristic searches its cluster.
    search.whileSearching = [this](int) { document->requestBestSolution(); };
    QCoro::Task<> running = document->runSolver(false, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.calls == 1; }));
    EXPECT_TRUE(search.calls.empty());  // within the grace the engine has the run alone
    clock.advance(SolvePipeline::kAlongsideGrace);
    test::waitForTask(std::move(running));

    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_TRUE(engine.sawCancel);
    EXPECT_TRUE(console.contains(QStringLiteral("the classic engine searches alongside")));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Decomposing into independent clusters…")));
    EXPECT_EQ(countStatus(SessionStatus::autolocated), c.written);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, c.written, 5}));
}

INSTANTIATE_TEST_SUITE_P(Stops, SolvePipelineAlongsideTest,
    ::testing::Values(AlongsideCase{"EngineWithoutTimetable", -1, 4, 4}, AlongsideCase{"EnginePlacingFewer", 2, 4, 4},
        AlongsideCase{"EnginePlacingMore", 4, 3, 4}),
    [](const ::testing::TestParamInfo<AlongsideCase>& info) { return std::string(info.param.name); });

// The engine that finds its timetable while the heuristic searches beside it keeps the run: the
// heuristic is told to stop and its schedule is not written.
TEST_F(SolvePipelineTest, EngineTimetableFoundAfterTheGraceIsWrittenAndTheHeuristicStopped)
{
    ManualClock clock;
    ScopedClock useClock{clock};
    openWithEnginePlacingAll();
    engine.answerWhen = [this] { return !search.calls.empty(); };
    planClusters({{5}});
    search.placed = [](int, const solver::SessionCluster&) { return 2; };
    search.waitsForStop = true;
    document->solverServices().uploader = &uploader;
    QCoro::Task<> running = document->runSolver(false, QStringLiteral("a.b.c"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.calls == 1; }));
    clock.advance(SolvePipeline::kAlongsideGrace);
    test::waitForTask(std::move(running));

    ASSERT_EQ(search.calls.size(), 1u);  // stopped, not retried, once the engine had answered
    EXPECT_TRUE(search.calls[0].stopped);
    EXPECT_FALSE(document->solverState().cancelRequested());
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 5);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 5, 5}));
    EXPECT_TRUE(uploader.calls.empty());
}

// The heuristic searching beside a slow engine ends its retries once the engine's first
// timetable (found after the grace) places at least as many sessions as the heuristic's best:
// searching on would only take processor time from the engine. An engine still behind keeps it
// searching.
struct AlongsideYieldCase {
    const char* name;
    int engineUnplaced;
    int heuristicPlaced;
    std::size_t searches;
};

class SolvePipelineAlongsideYieldTest : public SolvePipelineTest,
                                        public ::testing::WithParamInterface<AlongsideYieldCase> { };

TEST_P(SolvePipelineAlongsideYieldTest, TheSearchBesideTheEngineEndsOnceTheEngineIsAhead)
{
    const AlongsideYieldCase& c = GetParam();
    ManualClock clock;
    ScopedClock useClock{clock};
    openWithEnginePlacingAll();
    // One unplaced session costs the weight of a session left out, plus a wish.
    engine.lateFigures = {{1, c.engineUnplaced * 1'000'000.0 + 7, 0}};
    engine.lateFiguresWhen = [this] { return !search.calls.empty(); };
    const QString yielded = QStringLiteral("the search beside it ends");
    engine.answerWhen = [this, yielded] {
        return console.contains(yielded)
            || search.calls.size() >= static_cast<std::size_t>(SolvePipeline::kGlobalAttempts);
    };
    planClusters({{5}});
    search.placed = [&c](int, const solver::SessionCluster&) { return c.heuristicPlaced; };
    QCoro::Task<> running = document->runSolver(false, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.calls == 1; }));
    clock.advance(SolvePipeline::kAlongsideGrace);
    test::waitForTask(std::move(running));

    EXPECT_EQ(search.calls.size(), c.searches);
    EXPECT_EQ(console.contains(yielded), c.searches == 1);
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, SolvePipelineAlongsideYieldTest,
    ::testing::Values(AlongsideYieldCase{"EnginePlacingMore", 1, 3, 1},
        AlongsideYieldCase{"EnginePlacingAsMany", 2, 3, 1},
        AlongsideYieldCase{"EnginePlacingFewer", 3, 3, SolvePipeline::kGlobalAttempts}),
    [](const ::testing::TestParamInfo<AlongsideYieldCase>& info) { return std::string(info.param.name); });

// An engine that ends without a timetable hands the run to the heuristic, which then shows its
// steps as its own run would.
TEST_F(SolvePipelineTest, EngineEndingWithoutTimetableHandsTheRunToTheHeuristic)
{
    addTwoLectures();
    open();
    useEngine();
    planClusters({{5}});
    run();

    EXPECT_TRUE(statuses.contains(QStringLiteral("Decomposing into independent clusters…")));
    EXPECT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 5, 5}));
}

TEST_F(SolvePipelineTest, ClusterSearchesGetTimeOutsByTheirSize)
{
    addGroupLecture(QStringLiteral("L1"), 35);
    addGroupLecture(QStringLiteral("L2"), 36);
    open();
    planClusters({{35}, {36}});
    run();

    ASSERT_EQ(search.calls.size(), 2u);
    EXPECT_EQ(search.calls[0].timeout, 60s);
    EXPECT_EQ(search.calls[1].timeout, 62s);
}

TEST_F(SolvePipelineTest, StronglyCoupledClustersAreSearchedAsOneMergedCluster)
{
    for (int lecture = 0; lecture < 3; ++lecture)
        addGroupLecture(QStringLiteral("L%1").arg(lecture), 40);
    open();
    planClusters({{40, ClusterCoupling::strong}, {40, ClusterCoupling::strong}, {40, ClusterCoupling::strong}});
    run();

    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(search.calls[0].clusterSize, 120);
    EXPECT_EQ(search.calls[0].timeout, 230s);
    EXPECT_TRUE(
        statuses.contains(QStringLiteral("Found 3 clusters — 0 independent, 0 weakly coupled, 3 strongly coupled.")));
}

// Merged whole, the strongly coupled clusters of a large school made one cluster of thousands of
// sessions with a time-out of hours: they are merged in order up to 300 sessions at a time.
TEST_F(SolvePipelineTest, StronglyCoupledClustersAreMergedUpToThreeHundredSessions)
{
    for (int lecture = 0; lecture < 5; ++lecture)
        addGroupLecture(QStringLiteral("L%1").arg(lecture), 100);
    open();
    std::vector<ClusterPlan> plan(5, {100, ClusterCoupling::strong});
    plan[1].size = 90;
    planClusters(plan);
    run();

    ASSERT_EQ(search.calls.size(), 2u);
    EXPECT_EQ(search.calls[0].clusterSize, 290);
    EXPECT_EQ(search.calls[1].clusterSize, 200);
    EXPECT_EQ(search.calls[0].timeout, 570s);
}

// The priority cluster holds every session of several student groups, however many, and a
// decomposition may give a cluster of any size: none is searched above kLargestSearchedCluster
// sessions, so no search gets a longer time-out than a cluster of that size, and every session
// is searched once.
TEST_F(SolvePipelineTest, ClustersAboveTheLargestSearchedClusterAreSearchedInParts)
{
    const int largest = SolvePipeline::kLargestSearchedCluster;
    addGroupLecture(QStringLiteral("P"), largest - 10);
    addGroupLecture(QStringLiteral("R"), largest + 1);
    // A group of its own, collected last: its sessions end the second cluster and stay in one
    // part of it.
    Course* other = addCourse(QStringLiteral("Year 2"));
    StudentGroup* groupB = addGroup(*other, QStringLiteral("B"));
    const GroupLecture* art = groupLectureOf(*groupB, addLecture(*other, QStringLiteral("Q"), 20)->id);
    open();
    const int total = 2 * largest + 11;
    ASSERT_EQ(lectiveSessionIds().size(), total);
    planClusters({{largest + 10, ClusterCoupling::independent, true}, {largest + 1}});
    run();

    // The two clusters above the limit give two parts at least each.
    EXPECT_GE(search.calls.size(), 4u);
    QStringList searched;
    QStringList artIds;
    for (const Session* session : art->getSessions())
        artIds.append(QString::number(session->id));
    int artCalls = 0;
    for (const test::SearchCall& call : search.calls) {
        EXPECT_LE(call.clusterSize, largest);
        EXPECT_EQ(call.timeout, SolvePipeline::clusterTimeout(call.clusterSize, 60s));
        EXPECT_LE(call.timeout, SolvePipeline::clusterTimeout(largest, 60s));
        searched.append(call.sessionIds);
        artCalls += call.sessionIds.contains(artIds.first()) ? 1 : 0;
        if (call.sessionIds.contains(artIds.first())) {
            for (const QString& id : artIds)
                EXPECT_TRUE(call.sessionIds.contains(id)) << qPrintable(id);
        }
    }
    EXPECT_EQ(artCalls, 1);
    searched.sort();
    QStringList all = lectiveSessionIds();
    all.sort();
    EXPECT_EQ(searched, all);
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), total);
    EXPECT_EQ(statuses.last(), QStringLiteral("%1 sessions scheduled.").arg(total));
}

// Joined, two clusters would pass kLargestSearchedCluster: the one left without a place is
// searched on its own again.
TEST_F(SolvePipelineTest, AClusterLeftWithoutAnyPlaceIsNotJoinedBeyondTheLargestSearchedCluster)
{
    const int before = SolvePipeline::kLargestSearchedCluster - 20;
    addGroupLecture(QStringLiteral("L1"), before);
    addGroupLecture(QStringLiteral("L2"), 21);
    open();
    planClusters({{before}, {21}});
    search.placed = [](int call, const solver::SessionCluster& cluster) { return call == 1 ? 0 : cluster.size(); };
    run();

    std::vector<int> sizes;
    for (const test::SearchCall& call : search.calls)
        sizes.push_back(call.clusterSize);
    EXPECT_EQ(sizes, (std::vector<int>{before, 21, before, 21}));
    EXPECT_FALSE(console.contains(QStringLiteral("had no place left")));
    EXPECT_EQ(statuses.last(), QStringLiteral("%1 sessions scheduled.").arg(before + 21));
}

// A generated school searched as one cluster of more than kLargestSearchedCluster sessions, as a
// decomposition that found nothing to cut would leave it: the real search completes it in parts.
TEST_F(SolvePipelineTest, AGeneratedSchoolInOneLargeClusterIsCompletedInParts)
{
    const int sessions = test::buildGeneratedSchool(*school);
    ASSERT_GT(sessions, SolvePipeline::kLargestSearchedCluster);
    open();
    document->solverServices().clusterSearch = [] { return std::make_unique<BacktrackingClusterSearch>(); };
    document->solverServices().seed = 1;
    planClusters({{sessions}});
    run();

    EXPECT_EQ(statuses.last(), QStringLiteral("%1 sessions scheduled.").arg(sessions));
    EXPECT_EQ(countStatus(SessionStatus::autolocated), sessions);
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Cluster 1: placed")));
    EXPECT_FALSE(console.contains(QStringLiteral("Global retry")));
}

TEST_F(SolvePipelineTest, GreedyAttemptsFollowTheShareAlreadySeeded)
{
    addGroupLecture(QStringLiteral("L1"), 12);
    addGroupLecture(QStringLiteral("L2"), 5);
    addGroupLecture(QStringLiteral("L3"), 3);
    open();
    planClusters({{12}, {5}, {3}});
    run();

    ASSERT_EQ(search.calls.size(), 3u);
    // Seeded 0, 12 and 17 of 20: ratios 0, 0.6 and 0.85.
    EXPECT_EQ(search.calls[0].seeded, 0);
    EXPECT_EQ(search.calls[0].greedy, 50);
    EXPECT_EQ(search.calls[1].seeded, 12);
    EXPECT_EQ(search.calls[1].greedy, 100);
    EXPECT_EQ(search.calls[2].seeded, 17);
    EXPECT_EQ(search.calls[2].greedy, 200);
}

TEST_F(SolvePipelineTest, FixedPlacementsSeedEverySearch)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 4);
    test::place(*maths->sessions()[0], 0, 0, SessionStatus::fixed);
    test::place(*maths->sessions()[1], 0, 1, SessionStatus::locked);
    open();
    planClusters({{2}});
    run();

    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(search.calls[0].seeded, 2);
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Pre-seeded initial schedule: 2 already-placed session(s)")));
    EXPECT_EQ(maths->sessions()[0]->getStatus(), SessionStatus::fixed);
    EXPECT_EQ(maths->sessions()[1]->getStatus(), SessionStatus::locked);
}

// Each of the first four attempts stops at its first failed cluster, so that the retries come
// quickly; the fifth goes on past it and places what it can of the clusters after it.
TEST_F(SolvePipelineTest, FirstFailedClusterEndsEveryAttemptButTheLastOfFive)
{
    addGroupLecture(QStringLiteral("L1"), 4);
    addGroupLecture(QStringLiteral("L2"), 4);
    open();
    planClusters({{4}, {4}});
    search.placed = [](int, const solver::SessionCluster&) { return 3; };
    run();

    std::vector<int> seeded;
    for (const test::SearchCall& call : search.calls)
        seeded.push_back(call.seeded);
    EXPECT_EQ(seeded, (std::vector<int>{0, 0, 0, 0, 0, 3}));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Solving cluster 2 of 2…")));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Retry 4: cluster 2 of 2…")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Retry 5: cluster 2 of 2…")));
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Cluster 0: FAILED (4 sessions unplaced, best partial 3)")));
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Cluster 1: FAILED (4 sessions unplaced, best partial 3)")));
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 6);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 6, 8}));
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("6 session(s) placed (best attempt); 2 ")));
}

// With a time the user gave, an attempt goes on past a failed cluster, and the attempts go on
// until the time has passed, not five of them.
TEST_F(SolvePipelineTest, WithATimeLimitTheAttemptsGoOnPastAFailedClusterUntilItPasses)
{
    const QString first = QString::number(addGroupLecture(QStringLiteral("L1"), 4)->sessions()[0]->id);
    addGroupLecture(QStringLiteral("L2"), 4);
    open();
    planClusters({{4}, {4}});
    // The cluster of L1 always leaves one session out; the other is always completed.
    search.placed = [first](int, const solver::SessionCluster& cluster) {
        const bool ofFirst = std::any_of(cluster.sessions.begin(), cluster.sessions.end(),
            [&](const solver::SessionPtr& session) { return session->id() == first; });
        return ofFirst ? 3 : cluster.size();
    };
    document->solverServices().timeLimit = 150ms;
    const auto before = std::chrono::steady_clock::now();
    run();
    const auto took = std::chrono::steady_clock::now() - before;

    EXPECT_GE(took, 150ms);
    // Every attempt searched both clusters, the second around the first's three (the last one
    // may have ended at its first cluster as the time passed).
    ASSERT_GT(search.calls.size(), 2u * SolvePipeline::kGlobalAttempts);
    for (std::size_t call = 0; call < search.calls.size(); ++call) {
        const bool ofFirst = search.calls[call].sessionIds.contains(first);
        EXPECT_EQ(ofFirst, call % 2 == 0) << call;
        EXPECT_EQ(search.calls[call].seeded, ofFirst ? 0 : 3) << call;
    }
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Global retry 6 (time left)")));
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Cluster 0: FAILED (4 sessions unplaced, best partial 3)")));
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 7, 8}));
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("7 session(s) placed (best attempt); 1 ")));
}

// A later cluster that can place nothing around the earlier ones, or has a session without any
// place, had its choices emptied by them: the next attempt searches it together with the cluster
// before it. The parameter: a session had no place, the others were placed.
class SolvePipelineEmptiedTest : public SolvePipelineTest, public ::testing::WithParamInterface<bool> { };

TEST_P(SolvePipelineEmptiedTest, ClusterLeftWithoutAPlaceIsSearchedWithTheOneBeforeItNextTime)
{
    const bool sessionWithoutPlace = GetParam();
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 3);
    addGroupLecture(QStringLiteral("L3"), 4);
    open();
    planClusters({{2}, {3}, {4}});
    // Attempt 1: the second cluster places nothing, or only the sessions that have a place.
    // Attempt 2 (two clusters): the first places only some, which does not join anything.
    // Attempt 3 solves both.
    search.placed = [sessionWithoutPlace](int call, const solver::SessionCluster& cluster) {
        if (call == 1)
            return sessionWithoutPlace ? 2 : 0;
        if (call == 2)
            return 1;
        return cluster.size();
    };
    search.withoutPlace = [sessionWithoutPlace](int call) { return sessionWithoutPlace && call == 1; };
    run();

    ASSERT_EQ(search.calls.size(), 5u);
    EXPECT_EQ(search.calls[2].clusterSize, 5);
    EXPECT_EQ(search.calls[3].clusterSize, 5);
    EXPECT_EQ(search.calls[4].clusterSize, 4);
    EXPECT_TRUE(console.contains(
        QStringLiteral("[SOLVER] Cluster 1 had no place left: the next attempt searches it with cluster 0")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Retry 2: cluster 1 of 2…")));
    EXPECT_EQ(statuses.last(), QStringLiteral("9 sessions scheduled."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolvePipelineEmptiedTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "ASessionHadNoPlace" : "PlacedNothing");
    });

// A cluster proved unsolvable around the clusters before it is searched at once together with
// the one before it, then the two before it: the first joined search that completes replaces
// its members, and a joined search that neither completes nor proves anything leaves the attempt
// as it was. Calls are numbered from 0; the clusters hold 2, 3 and 4 sessions.
struct JoinCase {
    const char* what;
    std::map<int, int> placedByCall;  // a call not listed places its whole cluster
    std::set<int> proving;
    std::vector<int> sizes;
    std::vector<int> seeded;
    std::set<int> joinedCalls;  // searched with the greedy attempts alone
    const char* line;
};

class SolvePipelineJoinTest : public SolvePipelineTest, public ::testing::WithParamInterface<JoinCase> { };

TEST_P(SolvePipelineJoinTest, AClusterProvedUnsolvableIsSearchedWithTheClustersBeforeItInTheSameAttempt)
{
    const JoinCase& c = GetParam();
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 3);
    addGroupLecture(QStringLiteral("L3"), 4);
    open();
    planClusters({{2}, {3}, {4}});
    search.placed = [&c](int call, const solver::SessionCluster& cluster) {
        const auto it = c.placedByCall.find(call);
        return it == c.placedByCall.end() ? cluster.size() : it->second;
    };
    search.proved = [&c](int call) { return c.proving.contains(call); };
    run();

    std::vector<int> sizes;
    std::vector<int> seeded;
    for (std::size_t i = 0; i < search.calls.size(); ++i) {
        const test::SearchCall& call = search.calls[i];
        sizes.push_back(call.clusterSize);
        seeded.push_back(call.seeded);
        EXPECT_EQ(call.timeout == 0ms, c.joinedCalls.contains(static_cast<int>(i))) << "call " << i;
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(seeded, c.seeded);
    EXPECT_TRUE(console.contains(QString::fromUtf8(c.line))) << c.line;
    EXPECT_EQ(statuses.last(), QStringLiteral("9 sessions scheduled."));
}

INSTANTIATE_TEST_SUITE_P(Cases, SolvePipelineJoinTest,
    ::testing::Values(JoinCase{"WithTheOneBefore", {{1, 1}}, {1}, {2, 3, 5, 4}, {0, 2, 0, 5}, {2},
                          "[SOLVER] Clusters 0 to 1 together: placed 5 session(s)"},
        JoinCase{"WithTheTwoBefore", {{2, 0}, {3, 6}}, {2, 3}, {2, 3, 4, 7, 9}, {0, 2, 5, 2, 0}, {3, 4},
            "[SOLVER] Clusters 0 to 2 together: placed 9 session(s)"},
        // The attempt fails on the cluster's own partial; the next one starts from the same order.
        JoinCase{"JoinedSearchEndsWithoutProof", {{1, 1}, {2, 4}}, {1}, {2, 3, 5, 2, 3, 4}, {0, 2, 0, 0, 2, 5}, {2},
            "[SOLVER] Cluster 1: FAILED (3 sessions unplaced, best partial 1)"}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.what); });

// Joined with the two clusters before it, the failed cluster would pass kLargestJoinedCluster:
// once the join with the one before it has failed too, the attempt fails as it did.
TEST_F(SolvePipelineTest, AClusterIsNotJoinedBeyondTheLargestJoinedCluster)
{
    const int before = SolvePipeline::kLargestSearchedCluster - 50;
    const int failing = SolvePipeline::kLargestJoinedCluster - 2 * before + 1;
    ASSERT_LE(before + failing, SolvePipeline::kLargestJoinedCluster);
    addGroupLecture(QStringLiteral("L1"), before);
    addGroupLecture(QStringLiteral("L2"), before);
    addGroupLecture(QStringLiteral("L3"), failing);
    open();
    planClusters({{before}, {before}, {failing}});
    search.placed = [](int call, const solver::SessionCluster& cluster) {
        return call == 2 || call == 3 ? 1 : cluster.size();
    };
    search.proved = [](int call) { return call == 2 || call == 3; };
    run();

    std::vector<int> sizes;
    for (const test::SearchCall& call : search.calls)
        sizes.push_back(call.clusterSize);
    EXPECT_EQ(sizes, (std::vector<int>{before, before, failing, before + failing, before, before, failing}));
    EXPECT_TRUE(console.contains(QStringLiteral("searching clusters 1 to 2 together")));
    EXPECT_FALSE(console.contains(QStringLiteral("searching clusters 0 to 2 together")));
    EXPECT_EQ(statuses.last(), QStringLiteral("%1 sessions scheduled.").arg(2 * before + failing));
}

// A week of two days with two periods. Ada teaches Maths to group A and Art to group B; group B
// can only have the second period, and Ada would rather not teach Tuesday's first. Searched
// alone, the Maths cluster takes Monday's first and Tuesday's second period, which leaves both
// Art sessions only Monday's second: one lecture may not meet twice a day, so Art cannot be
// completed around it, and every retry repeats the same choices. Searched together, Art goes
// first and both fit.
TEST_F(SolvePipelineTest, AClusterProvedUnsolvableAroundTheOneBeforeIsSearchedWithItAtOnce)
{
    for (int day = 0; day < masterGrid().getDays(); ++day)
        masterGrid().setNumSlots(day, day < 2 ? 2 : 0);
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    ada->getWisher()->setWish(1, 0, WishValue::possible);
    addGroupLecture(QStringLiteral("Maths"), 2, ada);
    Course* other = addCourse(QStringLiteral("Year 2"));
    StudentGroup* groupB = addGroup(*other, QStringLiteral("B"));
    groupB->getWisher()->setWish(0, 0, WishValue::impossible);
    groupB->getWisher()->setWish(1, 0, WishValue::impossible);
    GroupLecture* art = groupLectureOf(*groupB, addLecture(*other, QStringLiteral("Art"), 2)->id);
    art->addProfessorID(QString::number(ada->id));
    open();
    document->solverServices().clusterSearch = [] { return std::make_unique<BacktrackingClusterSearch>(); };
    planClusters({{2}, {2}});
    run();

    EXPECT_EQ(statuses.last(), QStringLiteral("4 sessions scheduled."));
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 4);
    EXPECT_FALSE(console.contains(QStringLiteral("[SOLVER] Global retry 2/5")));
    std::set<int> artDays;
    for (const Session* session : art->sessions()) {
        EXPECT_EQ(session->getHour(), 1);
        artDays.insert(session->getDay());
    }
    EXPECT_EQ(artDays, (std::set<int>{0, 1}));
}

TEST_F(SolvePipelineTest, ASeededRunGivesEachGlobalRetryItsOwnSeed)
{
    addGroupLecture(QStringLiteral("L1"), 4);
    addGroupLecture(QStringLiteral("L2"), 4);
    open();
    planClusters({{4}, {4}});
    document->solverServices().seed = 40u;
    search.placed = [](int call, const solver::SessionCluster& cluster) { return call < 2 ? 3 : cluster.size(); };
    run();

    // Both clusters of one attempt share its seed; a retry that drew the same numbers would
    // repeat the failed attempt.
    ASSERT_EQ(search.calls.size(), 4u);
    EXPECT_EQ(search.calls[0].randomSeed, 40u);
    EXPECT_EQ(search.calls[1].randomSeed, 41u);
    EXPECT_EQ(search.calls[2].randomSeed, 42u);
    EXPECT_EQ(search.calls[3].randomSeed, 42u);
}

TEST_F(SolvePipelineTest, AnUnseededRunLeavesTheSearchesUnseeded)
{
    addGroupLecture(QStringLiteral("L1"), 3);
    open();
    planClusters({{3}});
    run();

    ASSERT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(search.calls[0].randomSeed, std::nullopt);
}

TEST_F(SolvePipelineTest, RetryThatSolvesEveryClusterEndsTheAttempts)
{
    addGroupLecture(QStringLiteral("L1"), 3);
    open();
    planClusters({{3}});
    search.placed = [](int call, const solver::SessionCluster& cluster) { return call == 0 ? 1 : cluster.size(); };
    run();

    EXPECT_EQ(search.calls.size(), 2u);
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] All clusters solved successfully on attempt 2")));
    EXPECT_EQ(statuses.last(), QStringLiteral("3 sessions scheduled."));
}

TEST_F(SolvePipelineTest, BestRequestAppliesTheBestAttemptIncludingTheInterruptedOne)
{
    addGroupLecture(QStringLiteral("L1"), 4);
    addGroupLecture(QStringLiteral("L2"), 4);
    open();
    planClusters({{4}, {4}});
    // Attempt 1: cluster 1 solved, cluster 2 one session (5 placed). Attempt 2: cluster 1 solved,
    // then "best" while cluster 2 runs, which ends with 2 of 4 (6 placed).
    search.placed = [](int call, const solver::SessionCluster& cluster) {
        if (call == 1)
            return 1;
        if (call == 3)
            return 2;
        return cluster.size();
    };
    search.whileSearching = [this](int call) {
        if (call == 3)
            document->requestBestSolution();
    };
    run();

    EXPECT_EQ(search.calls.size(), 4u);
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 6);
    EXPECT_EQ(document->solverState().stats(), (SolverStats{0, 6, 8}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Stopping — applying the best solution found…")));
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("6 session(s) placed (best attempt); 2 ")));
}

TEST_F(SolvePipelineTest, StopDuringTheHeuristicWritesNothing)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 3);
    test::place(*maths->sessions()[0], 2, 2, SessionStatus::free);
    open();
    planClusters({{3}});
    search.whileSearching = [this](int) { document->cancelSolver(); };
    run();

    EXPECT_EQ(statuses.last(), QStringLiteral("Interrupted — no changes made to the timetable."));
    EXPECT_EQ(search.calls.size(), 1u);
    EXPECT_EQ(maths->sessions()[0]->getDay(), 2);
    EXPECT_EQ(maths->sessions()[0]->getHour(), 2);
    EXPECT_EQ(countStatus(SessionStatus::autolocated), 0);
    EXPECT_FALSE(document->solverState().stats().has_value());
    EXPECT_FALSE(document->hasPendingSolverSolution());
}

// One search serves every cluster of the run, so that what it reads from the school is read once;
// the run frees it on a worker, stopped or done, so that its tables do not hold the window.
void expectOneSearchFreedOnAWorker(const test::SearchScript& search)
{
    EXPECT_EQ(search.searchesMade, 1);
    for (const test::SearchCall& call : search.calls) {
        EXPECT_EQ(call.search, 0);
        EXPECT_NE(call.freedOn->load(), std::thread::id());
        EXPECT_NE(call.freedOn->load(), std::this_thread::get_id());
    }
}

TEST_F(SolvePipelineTest, OneSearchServesEveryClusterAndIsFreedOnAWorker)
{
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 2);
    addGroupLecture(QStringLiteral("L3"), 2);
    open();
    planClusters({{2}, {2}, {2}});
    run();
    worker_threads::joinAll();

    EXPECT_EQ(search.calls.size(), 3u);
    expectOneSearchFreedOnAWorker(search);
    EXPECT_EQ(statuses.last(), QStringLiteral("6 sessions scheduled."));
}

TEST_F(SolvePipelineTest, ASearchStoppedInItsMiddleIsFreedOnAWorker)
{
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 2);
    open();
    planClusters({{2}, {2}});
    search.whileSearching = [this](int call) {
        if (call == 1)
            document->cancelSolver();
    };
    run();
    worker_threads::joinAll();

    EXPECT_EQ(search.calls.size(), 2u);
    expectOneSearchFreedOnAWorker(search);
}

// A change the document records while the run searches (an edit in another window) may touch
// what the search read from the school: the next cluster gets a search that reads it anew.
TEST_F(SolvePipelineTest, AChangeRecordedInTheRunGivesTheNextClusterANewSearch)
{
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 2);
    addGroupLecture(QStringLiteral("L3"), 2);
    open();
    planClusters({{2}, {2}, {2}});
    search.whileSearching = [this](int call) {
        if (call == 0)
            document->broadcastChange(DataChange(ChangeType::updated, change_entity::professor));
    };
    run();
    worker_threads::joinAll();

    ASSERT_EQ(search.calls.size(), 3u);
    EXPECT_EQ(search.searchesMade, 2);
    EXPECT_EQ(search.calls[0].search, 0);
    EXPECT_EQ(search.calls[1].search, 1);
    EXPECT_EQ(search.calls[2].search, 1);
    EXPECT_EQ(statuses.last(), QStringLiteral("6 sessions scheduled."));
}

TEST_F(SolvePipelineTest, ClusterProgressStaysInItsBandWithoutNotifyingListeners)
{
    addGroupLecture(QStringLiteral("L1"), 2);
    addGroupLecture(QStringLiteral("L2"), 2);
    open();
    planClusters({{2}, {2}});
    std::vector<double> bar;
    const Subscription progress = document->solverState().progressNotifier().subscribe(
        [this, &bar] { bar.push_back(document->solverState().progressNotifier().value()); });
    std::vector<double> notified;
    const Subscription listener =
        document->subscribe([this, &notified] { notified.push_back(document->solverState().progress()); });
    run();

    // The scripted search reports half of its cluster done: 0.3 + 0.15 and 0.6 + 0.15.
    const auto near = [](const std::vector<double>& values, double wanted) {
        return std::any_of(values.begin(), values.end(), [wanted](double v) { return std::abs(v - wanted) < 1e-9; });
    };
    EXPECT_TRUE(near(bar, 0.45));
    EXPECT_TRUE(near(bar, 0.75));
    EXPECT_FALSE(near(notified, 0.45));
    EXPECT_FALSE(near(notified, 0.75));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Solving cluster 2 of 2…")));
}

TEST_F(SolvePipelineTest, SecondRunWhileOneIsInProgressIsIgnored)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    engine.whileSolving = [this] {
        // Runs to its end at once: nothing is started.
        test::waitForTask(document->runSolver(false, std::nullopt));
    };
    run();

    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(statuses.count(QStringLiteral("Initializing solver…")), 1);
    EXPECT_FALSE(document->isSolving());
}

TEST_F(SolvePipelineTest, TheDecompositionIsToldWhenTheRunIsAskedToStop)
{
    addTwoLectures();
    open();
    std::vector<bool> seen;
    document->solverServices().decompose =
        [this, &seen](
            std::vector<solver::SessionPtr>, solver::StopCheck shouldStop) -> QCoro::Task<solver::DecompositionResult> {
        seen.push_back(shouldStop());
        document->cancelSolver();
        seen.push_back(shouldStop());
        co_return solver::DecompositionResult{};
    };
    run();

    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Interrupted — no changes made to the timetable."));
    EXPECT_FALSE(document->hasPendingSolverSolution());
}

TEST_F(SolvePipelineTest, UnexpectedErrorEndsTheRunWithItsStatus)
{
    addTwoLectures();
    open();
    document->solverServices().decompose = [](std::vector<solver::SessionPtr>,
                                               solver::StopCheck) -> QCoro::Task<solver::DecompositionResult> {
        throw std::runtime_error("graph exploded");
    };
    run();

    EXPECT_EQ(statuses.last(), QStringLiteral("Error: graph exploded"));
    EXPECT_DOUBLE_EQ(document->solverState().progress(), 0.2);
    EXPECT_TRUE(console.contains(QStringLiteral("DataEnvironment.runSolver error: graph exploded")));
    EXPECT_FALSE(document->isSolving());
}

TEST_F(SolvePipelineTest, SessionDeletedDuringTheEngineRunIsSkipped)
{
    addTwoLectures();
    open();
    useEngine();
    const QStringList ids = lectiveSessionIds();
    engine.outcome = outcomeFor(ids, 5);
    engine.whileSolving = [this, &ids] { ASSERT_TRUE(model->removeSession(ids[1])); };
    run();

    QStringList expected = ids;
    expected.removeAt(1);
    EXPECT_EQ(document->solverState().pendingSessionIds(), expected);
    EXPECT_EQ(sessionById(ids[1]), nullptr);
    EXPECT_EQ(statuses.last(), QStringLiteral("5 sessions scheduled."));
}

TEST_F(SolvePipelineTest, SessionDeletedDuringTheBacktrackingSearchIsSkipped)
{
    addTwoLectures(4, 3);
    open();
    document->solverServices().clusterSearch = [] { return std::make_unique<BacktrackingClusterSearch>(); };
    const QStringList ids = lectiveSessionIds();
    bool deleted = false;
    const Subscription editor = document->subscribe([&] {
        if (!deleted && document->solverState().statusText().startsWith(QStringLiteral("Solving cluster 1"))) {
            deleted = true;
            model->removeSession(ids[0]);
        }
    });
    run();

    ASSERT_TRUE(deleted);
    EXPECT_FALSE(document->solverState().pendingSessionIds().contains(ids[0]));
    EXPECT_EQ(document->solverState().pendingSessionIds().size(), 6);
    for (const QString& id : ids.mid(1))
        EXPECT_TRUE(sessionById(id)->isScheduled()) << id.toStdString();
}

TEST_F(SolvePipelineTest, SessionFixedDuringTheRunKeepsTheUsersPlace)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 2);
    open();
    useEngine();
    Session* first = maths->sessions()[0];
    engine.outcome = outcomeFor(lectiveSessionIds(), 2);
    engine.whileSolving = [first] { test::place(*first, 4, 7, SessionStatus::fixed); };
    run();

    EXPECT_EQ(first->getDay(), 4);
    EXPECT_EQ(first->getHour(), 7);
    EXPECT_EQ(first->getStatus(), SessionStatus::fixed);
    EXPECT_EQ(document->solverState().pendingSessionIds(), QStringList{QString::number(maths->sessions()[1]->id)});
}

TEST_F(SolvePipelineTest, PendingSolutionListenersHearAFinishedRunThatWroteOne)
{
    addTwoLectures();
    open();
    planClusters({{5}});
    int heard = 0;
    bool solvingWhenHeard = true;
    const Subscription pending = document->solverState().pendingSolutionNotifier().subscribe([&] {
        ++heard;
        solvingWhenHeard = document->isSolving();
    });
    run();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(solvingWhenHeard);

    for (const QString& id : lectiveSessionIds())
        sessionById(id)->setStatus(SessionStatus::fixed);
    run();  // nothing to write
    EXPECT_EQ(heard, 1);
}

TEST_F(SolvePipelineTest, HeuristicResultIsUploadedForNonAdministratorsOnly)
{
    addTwoLectures();
    open();
    planClusters({{5}});
    test::RecordingUploader uploader;
    document->solverServices().uploader = &uploader;

    run(true, QStringLiteral("a.b.c"));
    EXPECT_TRUE(uploader.calls.empty());
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER] Skipping upload for admin user")));

    run(false, std::nullopt);
    EXPECT_TRUE(uploader.calls.empty());
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER-UPLOAD] Skipped — no JWT token provided")));

    run(false, QStringLiteral("a.b.c"));
    QCoreApplication::processEvents();
    ASSERT_EQ(uploader.calls.size(), 1u);
    EXPECT_EQ(uploader.calls[0].token, QStringLiteral("a.b.c"));
    EXPECT_EQ(uploader.calls[0].schoolName, QStringLiteral("Test School"));
    const Json& stats = uploader.calls[0].payload["stats"];
    EXPECT_EQ(stats["sessionsPlaced"], 5);
    EXPECT_EQ(stats["totalSessions"], 5);
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER-UPLOAD] SolverUploadResult(ok, id=stored-1)")));
}

TEST_F(SolvePipelineTest, EngineResultsAreNotUploaded)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    test::RecordingUploader uploader;
    document->solverServices().uploader = &uploader;
    run(false, QStringLiteral("a.b.c"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(uploader.calls.empty());
}

TEST_F(SolvePipelineTest, ReloadedDocumentEndsTheRunWithoutWriting)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    std::unique_ptr<School> handedOver;
    engine.whileSolving = [this, &handedOver] { handedOver = document->handOverSchool(); };
    run();

    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("Error: ")));
    EXPECT_FALSE(document->hasPendingSolverSolution());
    for (const Session* session : handedOver->sessions())
        EXPECT_NE(session->getStatus(), SessionStatus::autolocated);
}

TEST_F(SolvePipelineTest, ClosedDocumentStopsTheRunQuietly)
{
    addTwoLectures();
    open();
    useEngine();
    engine.outcome = outcomeFor(lectiveSessionIds(), 5);
    document->solverServices().pauses.beforeCollecting = 5ms;
    QCoro::Task<> running = document->runSolver(false, std::nullopt);
    document.reset();
    test::waitForTask(std::move(running));

    EXPECT_EQ(engine.calls, 0);
    EXPECT_FALSE(console.contains(QStringLiteral("runSolver error")));
}

struct TimeoutCase {
    int size;
    std::chrono::milliseconds expected;
};

TEST(SolvePipelineParameters, ClusterTimeOutGrowsTwoSecondsPerSessionAboveThirtyFive)
{
    const std::vector<TimeoutCase> cases{{1, 60s}, {35, 60s}, {36, 62s}, {50, 90s}, {120, 230s}};
    for (const TimeoutCase& c : cases)
        EXPECT_EQ(SolvePipeline::clusterTimeout(c.size, 60s), c.expected) << c.size;
}

TEST(SolvePipelineParameters, GreedyAttemptsByTheSeededShare)
{
    struct Case {
        int seeded;
        int toSchedule;
        int expected;
    };
    const std::vector<Case> cases{{90, 100, 200}, {81, 100, 200}, {80, 100, 100}, {60, 100, 100}, {51, 100, 100},
        {50, 100, 50}, {0, 100, 50}, {5, 0, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(SolvePipeline::greedyAttempts(c.seeded, c.toSchedule), c.expected) << c.seeded << "/" << c.toSchedule;
}

TEST(SolvePipelineParameters, RunPausesDefaultToTheirDocumentedLengths)
{
    const SolverPauses pauses = SolverServices::defaults().pauses;
    EXPECT_EQ(pauses.beforeCollecting, 50ms);
    EXPECT_EQ(pauses.afterStatus, 10ms);
    EXPECT_EQ(pauses.beforeCluster, 50ms);
}

}  // namespace
}  // namespace kt
