#include "kt01/environment/solve_pipeline.h"

#include <exception>
#include <span>

#include <QCoro/QCoroTimer>
#include <QScopeGuard>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_result_upload.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/solver_cpsat/solver_engine.h"
#include "kt01/solver_v2/cluster_splitter.h"
#include "kt01/solver_v2/solver_session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/console.h"
#include "kt01/utils/worker_task.h"

namespace kt {
namespace {

using solver::Schedule;
using solver::SessionCluster;

// Ends a run whose document closed while it waited; the run then touches nothing.
class DocumentClosed : public std::exception {
public:
    const char* what() const noexcept override { return "The document was closed during the solver run"; }
};

QString idText(qint64 id)
{
    return QString::number(id);
}

// The slot at the session's place in its own time collection (else the school's), as the
// solver's time slot: that slot's start and length, every week.
std::optional<solver::TimeSlot> slotOf(const Session& session, const TimeCollection* fallback)
{
    const TimeCollection* timeCollection = session.getTimeCollection() ? session.getTimeCollection() : fallback;
    if (!timeCollection)
        return std::nullopt;
    const KTInterval& interval = timeCollection->getInterval(session.day, session.hour);
    return solver::TimeSlot(session.day, interval.getStartMinutes(), interval.getDurationMinutes());
}

// The placements that stay, collected once per session: a session several lectures share is met
// once per lecture.
class InitialPlacements {
public:
    explicit InitialPlacements(const School& school)
        : m_school(school)
        , m_fallback(school.getTimeCollection())
    {
    }

    // A placement that cannot be read is left out, with a line on the console, instead of
    // failing the run. A lecture's session keeps its room; a meeting's has none for the solver.
    void add(const Session& session, bool withRoom)
    {
        const QString id = idText(session.id);
        if (m_seen.contains(id))
            return;
        m_seen.insert(id);
        try {
            const std::optional<solver::TimeSlot> slot = slotOf(session, m_fallback);
            if (!slot)
                return;
            const Room* room = withRoom ? solver::V1SessionAdapter(m_school, session).assignedRoom() : nullptr;
            m_schedule.assign(id, *slot, room ? std::optional<qint64>(room->id) : std::nullopt);
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("[SOLVER] initial placement of %1 skipped: %2").arg(id, errorText(error)));
        }
    }

    Schedule take() { return std::move(m_schedule); }

private:
    const School& m_school;
    const TimeCollection* m_fallback;
    QSet<QString> m_seen;
    Schedule m_schedule;
};

// The step of the engine's name for it ("compile", "solve").
SolverPhase phaseNamed(const QString& name)
{
    return name == QLatin1String("compile") ? SolverPhase::compiling : SolverPhase::searching;
}

// How many of the cluster's sessions the schedule places.
int placedOf(const SessionCluster& cluster, const Schedule& schedule)
{
    int placed = 0;
    for (const solver::SessionPtr& session : cluster.sessions) {
        if (schedule.isPlaced(session->id()))
            ++placed;
    }
    return placed;
}

}  // namespace

SolvePipeline::SolvePipeline(DataEnvironment& document, std::weak_ptr<int> documentAlive)
    : m_document(document)
    , m_documentAlive(std::move(documentAlive))
    , m_school(&document.school())
{
    if (const std::optional<std::chrono::milliseconds> limit = document.solverServices().timeLimit)
        m_deadline = std::chrono::steady_clock::now() + *limit;
}

QCoro::Task<> SolvePipeline::performSolving(bool isAdmin, std::optional<QString> token)
{
    const SolverPauses pauses = m_document.solverServices().pauses;
    co_await pause(pauses.beforeCollecting);
    m_document.solverState().setSoftSnapshot(_captureSoftSnapshot(*m_school));
    show(appStrings()->solverStatusCollecting(), 0.05);
    co_await pause(pauses.afterStatus);

    Collected collected = collectSessions();
    m_runSessions = std::move(collected.sessions);
    const int count = m_runSessions.size();
    if (count == 0) {
        // Every lesson session is fixed, locked or absent, placed or not, and meetings are no
        // solver's to place: the line claims no placement, and names the meeting sessions left out.
        const QString byHand = SolverResultWriter::byHandText(SolverResultWriter::countUnplacedByHand(*m_school));
        show(appStrings()->solverStatusNothingToSchedule()
                + (byHand.isEmpty() ? QString() : QStringLiteral(" ") + byHand),
            1.0);
        co_return;
    }
    if (cancelRequested()) {
        show(appStrings()->solverStatusInterrupted(), m_document.solverState().progress());
        co_return;
    }
    show(appStrings()->solverStatusAnalysing(count), 0.1);
    co_await pause(pauses.afterStatus);

    const SolverServices& services = m_document.solverServices();
    std::unique_ptr<SolverEngine> engine = services.engine ? services.engine() : nullptr;
    if (engine) {
        QCoro::Task<> solving =
            runEngineWithHeuristicAlongside(*engine, std::move(collected.adapters), isAdmin, std::move(token));
        co_await std::move(solving);
        co_return;
    }
    QCoro::Task<> heuristic = runHeuristic(std::move(collected.adapters), isAdmin, std::move(token), std::nullopt);
    co_await std::move(heuristic);
}

QCoro::Task<> SolvePipeline::runEngineWithHeuristicAlongside(
    SolverEngine& engine, std::vector<solver::SessionPtr> adapters, bool isAdmin, std::optional<QString> token)
{
    m_heuristicSilent = true;
    const bool large = static_cast<int>(adapters.size()) >= kAlongsideFromSessions;
    QCoro::Task<HeuristicSearch> alongside = searchAlongside(adapters);
    EnginePhase phase;
    // Kept until the search beside the engine has ended: it uses this run.
    std::exception_ptr engineError;
    try {
        // On a large school the heuristic decomposes first: the decomposition and the engine's
        // compile, both on this thread, took turns and the heuristic's first placements came
        // seconds later (143 placed at a limit of 3 s on 12,000 sessions instead of 1,291).
        while (large && !m_heuristicDecomposed && !heuristicStopped())
            co_await pause(kAlongsidePoll);
        QCoro::Task<EnginePhase> running = runCpSat(engine);
        phase = co_await std::move(running);
    } catch (...) {
        engineError = std::current_exception();
    }
    if (engineError) {
        co_await dropAlongside(std::move(alongside));
        std::rethrow_exception(engineError);
    }
    using Next = EnginePhase::Next;
    if (phase.next == Next::interrupted || phase.next == Next::continueFromPartial
        || (phase.next == Next::write && !cancelRequested())) {
        co_await dropAlongside(std::move(alongside));
        if (phase.next == Next::write) {
            QCoro::Task<> applying = applyEngineOutcome(*phase.outcome);
            co_await std::move(applying);
        } else if (phase.next == Next::continueFromPartial) {
            adapters = startingFrom(phase.outcome->schedule, std::move(adapters));
            QCoro::Task<> heuristic =
                runHeuristic(std::move(adapters), isAdmin, std::move(token), std::move(phase.outcome));
            co_await std::move(heuristic);
        }
        co_return;
    }
    // Stopped with the best asked for, or ended without a timetable: the heuristic's search has
    // the run now, and the better of the two timetables is written.
    m_heuristicHandedOver = true;
    m_heuristicSilent = false;
    const HeuristicSearch search = co_await std::move(alongside);
    if (search.error)
        std::rethrow_exception(search.error);
    if (!search.searched && !cancelRequested()) {
        QCoro::Task<> heuristic = runHeuristic(std::move(adapters), isAdmin, std::move(token), std::nullopt);
        co_await std::move(heuristic);
        co_return;
    }
    QCoro::Task<> writing = writeHeuristic(search, isAdmin, std::move(token), std::move(phase.outcome));
    co_await std::move(writing);
}

QCoro::Task<SolvePipeline::HeuristicSearch> SolvePipeline::searchAlongside(std::vector<solver::SessionPtr> adapters)
{
    HeuristicSearch search;
    // However it ends, the engine waits no longer for its decomposition.
    const auto decomposed = qScopeGuard([this] { m_heuristicDecomposed = true; });
    try {
        QCoro::Task<bool> waiting = alongsideWanted(static_cast<int>(adapters.size()));
        if (co_await std::move(waiting)) {
            if (m_heuristicSilent)
                Console::print(
                    QStringLiteral("[SOLVER] No engine timetable yet — the classic engine searches alongside"));
            QCoro::Task<HeuristicSearch> searching = searchHeuristic(std::move(adapters));
            search = co_await std::move(searching);
        }
    } catch (...) {
        search.error = std::current_exception();
    }
    co_return search;
}

QCoro::Task<bool> SolvePipeline::alongsideWanted(int sessions)
{
    const qint64 start = Clock::current().now().microsecondsSinceEpoch();
    const auto graceOver = [start] {
        const qint64 elapsed = Clock::current().now().microsecondsSinceEpoch() - start;
        return std::chrono::microseconds(elapsed) >= kAlongsideGrace;
    };
    const auto engineHasTimetable = [this] { return m_document.solverState().searchFigures().has_value(); };
    if (sessions < kAlongsideFromSessions) {
        while (!m_heuristicHandedOver && !heuristicStopped() && !engineHasTimetable() && !graceOver())
            co_await pause(kAlongsidePoll);
    }
    co_return !heuristicStopped() && (m_heuristicHandedOver || !engineHasTimetable());
}

QCoro::Task<> SolvePipeline::dropAlongside(QCoro::Task<HeuristicSearch> alongside)
{
    m_heuristicDropped->store(true);
    const HeuristicSearch search = co_await std::move(alongside);
    m_heuristicDropped->store(false);
    m_heuristicSilent = false;
    if (!search.error)
        co_return;
    try {
        std::rethrow_exception(search.error);
    } catch (const std::exception& error) {
        // The run goes on without it; the document's own checks still stop the run if it closed.
        Console::print(QStringLiteral("[SOLVER] The search beside the engine ended: ") + errorText(error));
    }
}

std::vector<solver::SessionPtr> SolvePipeline::startingFrom(
    const Schedule& schedule, std::vector<solver::SessionPtr> adapters) const
{
    for (solver::SessionPtr& adapter : adapters) {
        const solver::TimeSlot* slot = schedule.assignments().find(adapter->id());
        const Session* session = slot ? m_school->findSessionById(adapter->id()) : nullptr;
        if (session)
            adapter = std::make_shared<const solver::V1SessionAdapter>(*m_school, *session, *slot);
    }
    return adapters;
}

SolvePipeline::Collected SolvePipeline::collectSessions()
{
    Collected collected;
    int all = 0;
    int lective = 0;
    int duplicates = 0;
    for (const GroupLecture* groupLecture : m_school->getGroupLectures()) {
        ++all;
        if (!isLectiveGroupLecture(*groupLecture))
            continue;
        ++lective;
        for (const Session* session : solvableSessions(*groupLecture)) {
            if (!collected.sessions.add(idText(session->id))) {
                ++duplicates;
                continue;
            }
            collected.adapters.push_back(std::make_shared<const solver::V1SessionAdapter>(*m_school, *session));
        }
    }
    if (duplicates > 0)
        Console::print(QStringLiteral("[SOLVER] INFO: %1 duplicate session(s) skipped (shared across multiple "
                                      "GroupLectures — resources come from V1 SessionResources)")
                           .arg(duplicates));
    Console::print(QStringLiteral("[SOLVER] GLs: %1 total, %2 lective → %3 unscheduled session(s)")
                       .arg(all)
                       .arg(lective)
                       .arg(collected.sessions.size()));
    return collected;
}

QCoro::Task<SolvePipeline::EnginePhase> SolvePipeline::runCpSat(SolverEngine& engine)
{
    show(appStrings()->solverStatusSolving(), 0.25);
    std::optional<CpSatOutcome> outcome;
    std::optional<QString> failure;
    const std::weak_ptr<int> alive = m_documentAlive;
    const SolverState* state = &m_document.solverState();
    const SolverEngine::PhaseCallback onPhase = [alive, document = &m_document](const QString& phase) {
        Console::print(QStringLiteral("[CPSAT] phase: ") + phase);
        if (!alive.expired())
            document->updateSolverPhase(phaseNamed(phase));
    };
    const SolverEngine::CancelCheck shouldCancel = [alive, state] {
        return alive.expired() || state->cancelRequested();
    };
    const SearchFiguresCallback onFigures = [alive, document = &m_document](const SearchFigures& figures) {
        if (!alive.expired())
            document->updateSearchFigures(figures);
    };
    try {
        // Started in a statement of its own: no temporary of the call lives across the wait.
        QCoro::Task<std::optional<CpSatOutcome>> solving =
            engine.solve(*m_school, onPhase, shouldCancel, onFigures, m_deadline);
        outcome = co_await std::move(solving);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    checkDocument();
    if (failure) {
        Console::print(QStringLiteral("[CPSAT] failed (%1) — falling back to classic engine").arg(*failure));
        co_return EnginePhase{};
    }
    if (interruptedWithoutBest()) {
        show(appStrings()->solverStatusInterrupted(), m_document.solverState().progress());
        co_return EnginePhase{EnginePhase::Next::interrupted, std::nullopt};
    }
    if (!outcome) {
        Console::print(QStringLiteral("[CPSAT] no outcome — falling back to classic engine"));
        co_return EnginePhase{};
    }
    Console::print(QStringLiteral("[CPSAT] %1: %2/%3 placed (executor: ffi)")
                       .arg(outcome->status)
                       .arg(outcome->placedCount)
                       .arg(outcome->totalCount));
    // A timetable the solver did not prove to be the most it can place, and that the user did not
    // ask to keep as it is: the heuristic continues from it, and the better of the two is kept.
    const bool improvable = outcome->placedCount < outcome->totalCount && outcome->status == QLatin1String("FEASIBLE")
        && !cancelRequested();
    if (improvable) {
        Console::print(QStringLiteral("[CPSAT] %1 session(s) left unplaced — the classic engine continues from it")
                           .arg(outcome->totalCount - outcome->placedCount));
        co_return EnginePhase{EnginePhase::Next::continueFromPartial, std::move(outcome)};
    }
    co_return EnginePhase{EnginePhase::Next::write, std::move(outcome)};
}

QCoro::Task<> SolvePipeline::applyEngineOutcome(const CpSatOutcome& outcome)
{
    SolverResultWriter writer(m_document, m_runSessions);
    QCoro::Task<> applying = writer.applyCpSatOutcome(outcome, [this] { checkDocument(); });
    co_await std::move(applying);
    m_appliedResult = true;
}

QCoro::Task<> SolvePipeline::runHeuristic(std::vector<solver::SessionPtr> adapters, bool isAdmin,
    std::optional<QString> token, std::optional<CpSatOutcome> enginePartial)
{
    QCoro::Task<HeuristicSearch> searching = searchHeuristic(std::move(adapters));
    const HeuristicSearch search = co_await std::move(searching);
    QCoro::Task<> writing = writeHeuristic(search, isAdmin, std::move(token), std::move(enginePartial));
    co_await std::move(writing);
}

QCoro::Task<SolvePipeline::HeuristicSearch> SolvePipeline::searchHeuristic(std::vector<solver::SessionPtr> adapters)
{
    const SolverServices& services = m_document.solverServices();
    showHeuristic(appStrings()->solverStatusDecomposing(), 0.2);
    co_await pause(services.pauses.afterStatus);
    const std::weak_ptr<int> alive = m_documentAlive;
    const SolverState* state = &m_document.solverState();
    // A large school takes a while to decompose: a stop request ends it early.
    const solver::StopCheck shouldStop = [alive, state, dropped = m_heuristicDropped] {
        return alive.expired() || state->cancelRequested() || dropped->load();
    };
    QCoro::Task<solver::DecompositionResult> decomposing = services.decompose(std::move(adapters), shouldStop);
    const solver::DecompositionResult decomposition = co_await std::move(decomposing);
    m_heuristicDecomposed = true;
    checkDocument();
    showHeuristic(appStrings()->solverStatusClusters(decomposition.totalClusters(),
                      static_cast<qint64>(decomposition.independent.size()),
                      static_cast<qint64>(decomposition.weaklyCoupled.size()),
                      static_cast<qint64>(decomposition.stronglyCoupled.size())),
        0.3);
    HeuristicSearch search;
    if (heuristicStopped())
        co_return search;

    const std::vector<SessionCluster> clusters = orderClusters(decomposition);
    const Schedule initial = _buildInitialSchedule(*m_school);
    Console::print(QStringLiteral("[SOLVER] Pre-seeded initial schedule: %1 already-placed session(s)")
                       .arg(initial.assignedCount()));
    for (const SessionCluster& cluster : clusters)
        search.total += cluster.size();
    search.outcome = co_await runAttempts(clusters, initial, search.total);
    search.searched = true;
    // Freed on a worker: its tables of the whole school held the window 30-40 ms on 12,000
    // sessions, and no cluster's search is left for the freeing to slow.
    releaseOnWorker(std::move(m_clusterSearch));
    co_return search;
}

QCoro::Task<> SolvePipeline::writeHeuristic(const HeuristicSearch& search, bool isAdmin, std::optional<QString> token,
    std::optional<CpSatOutcome> enginePartial)
{
    if (interruptedWithoutBest() || (!search.searched && !enginePartial)) {
        show(appStrings()->solverStatusInterruptedNoChanges(), m_document.solverState().progress());
        co_return;
    }
    const AttemptsOutcome& outcome = search.outcome;
    if (enginePartial && enginePartial->placedCount >= outcome.bestPlaced) {
        Console::print(QStringLiteral("[SOLVER] The classic engine placed %1: the CP-SAT timetable (%2) is kept")
                           .arg(outcome.bestPlaced)
                           .arg(enginePartial->placedCount));
        QCoro::Task<> applying = applyEngineOutcome(*enginePartial);
        co_await std::move(applying);
        co_return;
    }
    SolverResultWriter writer(m_document, m_runSessions);
    if (outcome.best && !outcome.best->isEmpty()) {
        show(appStrings()->solverStatusApplying(), 0.95);
        co_await pause(m_document.solverServices().pauses.afterStatus);
        QCoro::Task<int> applying = writer.applyScheduleToV1Sessions(*outcome.best, [this] { checkDocument(); });
        co_await std::move(applying);
        m_appliedResult = true;
        if (isAdmin)
            Console::print(QStringLiteral("[SOLVER] Skipping upload for admin user"));
        else
            SolverResultUpload::start(m_document, token, *outcome.best, outcome.bestPlaced, search.total);
    }
    QCoro::Task<> reporting = writer.report(outcome.bestPlaced, search.total, [this] { checkDocument(); });
    co_await std::move(reporting);
}

QCoro::Task<SolvePipeline::AttemptsOutcome> SolvePipeline::runAttempts(
    const std::vector<SessionCluster>& clusters, const Schedule& initial, int total)
{
    AttemptsOutcome outcome;
    std::vector<SessionCluster> order = clusters;
    // With a time the user gave, the retries go on until it has passed: five attempts of a large
    // school ended after a quarter of a five-minute limit.
    for (int attempt = 0; attempt < kGlobalAttempts || timeLeft(); ++attempt) {
        if (heuristicStopped())
            break;
        if (attempt >= kGlobalAttempts)
            Console::print(QStringLiteral("[SOLVER] Global retry %1 (time left)").arg(attempt + 1));
        else if (attempt > 0)
            Console::print(QStringLiteral("[SOLVER] Global retry %1/%2").arg(attempt + 1).arg(kGlobalAttempts));
        AttemptResult result = co_await runAttempt(attempt, order, initial, total);
        // An attempt that places nothing never becomes the best.
        if (result.placed > outcome.bestPlaced) {
            outcome.bestPlaced = result.placed;
            outcome.best = std::move(result.combined);
        }
        if (!result.complete && engineAheadOfAlongside(outcome.bestPlaced)) {
            Console::print(QStringLiteral("[SOLVER] The CP-SAT timetable places as many as the classic engine's best "
                                          "(%1): the search beside it ends")
                               .arg(outcome.bestPlaced));
            break;
        }
        if (result.failed) {
            if (!heuristicStopped())
                joinEmptiedCluster(order, result);
            continue;
        }
        if (result.complete)
            Console::print(QStringLiteral("[SOLVER] All clusters solved successfully")
                + (attempt > 0 ? QStringLiteral(" on attempt %1").arg(attempt + 1) : QString()));
        break;
    }
    co_return outcome;
}

void SolvePipeline::joinEmptiedCluster(std::vector<SessionCluster>& order, const AttemptResult& result)
{
    // A cluster that could place nothing around the clusters before it, or had a session with no
    // place at all, had its choices emptied by them: searched with the one before it, the next
    // attempt can place both together. Retrying the same order failed the same way five times in
    // a few milliseconds.
    const std::size_t failed = static_cast<std::size_t>(result.failedIndex);
    if (!result.failedEmptied || failed == 0 || failed >= order.size())
        return;
    // Joined beyond the largest searched cluster, the two would get the long time-out that the
    // split keeps every search from.
    if (order[failed - 1].size() + order[failed].size() > kLargestSearchedCluster)
        return;
    Console::print(QStringLiteral("[SOLVER] Cluster %1 had no place left: the next attempt searches it with cluster %2")
                       .arg(failed)
                       .arg(failed - 1));
    order[failed - 1] = SessionCluster::merge({order[failed - 1], order[failed]});
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(failed));
}

QCoro::Task<SolvePipeline::AttemptResult> SolvePipeline::runAttempt(
    int attempt, std::vector<SessionCluster>& clusters, const Schedule& initial, int total)
{
    const SolverServices& services = m_document.solverServices();
    AttemptResult result;
    result.combined = initial.copy();
    int index = 0;
    for (; index < static_cast<int>(clusters.size()); ++index) {
        if (heuristicStopped())
            break;
        const int count = static_cast<int>(clusters.size());
        const ProgressBand band = clusterBand(index, count);
        showHeuristic(attempt == 0 ? appStrings()->solverStatusSolvingCluster(index + 1, count)
                                   : appStrings()->solverStatusRetryCluster(attempt + 1, index + 1, count),
            band.start);
        co_await pause(services.pauses.beforeCluster);

        const SessionCluster& cluster = clusters[static_cast<std::size_t>(index)];
        const int size = cluster.size();
        // Copied whole: adding the placements so far to the initial ones entry by entry held the
        // window 40-85 ms a cluster on 12,000 sessions.
        const Schedule seed = result.combined.copy();
        const std::chrono::milliseconds timeout =
            clusterTimeout(size, solver::SolverConfig::defaultConfig().backtrackingTimeout);
        QCoro::Task<ClusterAnswer> searching = searchCluster(attempt, cluster, seed, total, band, timeout);
        ClusterAnswer answer = co_await std::move(searching);
        if (answer.complete) {
            const int placed = placedOf(cluster, *answer.complete);
            // The answer is the seed with the cluster placed around it: taken whole, where adding
            // it entry by entry held the window 15-25 ms a cluster on 12,000 sessions.
            result.combined = std::move(*answer.complete);
            result.placed += placed;
            Console::print(QStringLiteral("[SOLVER] Cluster %1: placed %2 session(s)").arg(index).arg(placed));
            continue;
        }
        if (answer.provedUnsolvable && index > 0) {
            QCoro::Task<std::optional<int>> joining = searchWithEarlier(attempt, clusters, index, total, result);
            const std::optional<int> joined = co_await std::move(joining);
            if (joined) {
                index = *joined;
                continue;
            }
        }
        if (answer.partial && answer.partialCount > 0) {
            result.combined.addAll(*answer.partial);
            result.placed += answer.partialCount;
        }
        Console::print(QStringLiteral("[SOLVER] search dead-ended on: ") + answer.deadEnd);
        Console::print(QStringLiteral("[SOLVER] Cluster %1: FAILED (%2 sessions unplaced, best partial %3)")
                           .arg(index)
                           .arg(size)
                           .arg(answer.partialCount));
        if (!result.failed) {
            result.failed = true;
            result.failedIndex = index;
            result.failedEmptied = answer.partialCount == 0 || answer.sessionWithoutPlace;
        }
        // With time left, and in the last of the five attempts, the clusters after it are still
        // searched around its partial placement, so that the attempt places what it can instead
        // of leaving them all unplaced: one lesson without any place in an early cluster left
        // nine tenths of a generated school unplaced after every attempt.
        if (!timeLeft() && attempt + 1 < kGlobalAttempts)
            break;
    }
    result.complete = !result.failed && index == static_cast<int>(clusters.size());
    co_return result;
}

QCoro::Task<std::optional<int>> SolvePipeline::searchWithEarlier(
    int attempt, std::vector<SessionCluster>& clusters, int index, int total, AttemptResult& result)
{
    // The failed cluster's band: the joined search goes on from where the progress stands.
    const ProgressBand band = clusterBand(index, static_cast<int>(clusters.size()));
    const auto begin = clusters.begin();
    int size = clusters[static_cast<std::size_t>(index)].size();
    for (int first = index - 1; first >= 0 && !heuristicStopped(); --first) {
        size += clusters[static_cast<std::size_t>(first)].size();
        if (size > kLargestJoinedCluster)
            break;
        const std::vector<SessionCluster> members(begin + first, begin + index + 1);
        const std::span<const SessionCluster> earlier(members.data(), members.size() - 1);
        // The earlier members leave the seed: their places are open to the joined search.
        Schedule seed = result.combined.copy();
        for (const SessionCluster& member : earlier) {
            for (const solver::SessionPtr& session : member.sessions)
                seed.unassign(*session);
        }
        const SessionCluster joined = SessionCluster::merge(members);
        Console::print(QStringLiteral("[SOLVER] Cluster %1 cannot be completed around the clusters before it: "
                                      "searching clusters %2 to %1 together")
                           .arg(index)
                           .arg(first));
        QCoro::Task<ClusterAnswer> searching =
            searchCluster(attempt, joined, seed, total, band, std::chrono::milliseconds::zero());
        const ClusterAnswer answer = co_await std::move(searching);
        if (answer.complete) {
            for (const SessionCluster& member : earlier) {
                result.placed -= placedOf(member, result.combined);
                for (const solver::SessionPtr& session : member.sessions)
                    result.combined.unassign(*session);
            }
            const int placed = placedOf(joined, *answer.complete);
            result.combined.addAll(*answer.complete);
            result.placed += placed;
            clusters.erase(begin + first + 1, begin + index + 1);
            clusters[static_cast<std::size_t>(first)] = joined;
            Console::print(QStringLiteral("[SOLVER] Clusters %1 to %2 together: placed %3 session(s)")
                               .arg(first)
                               .arg(index)
                               .arg(placed));
            co_return first;
        }
        if (!answer.provedUnsolvable)
            break;
    }
    co_return std::nullopt;
}

SolvePipeline::ProgressBand SolvePipeline::clusterBand(int index, int count)
{
    return {kClusterBandStart + kClusterBandSpan * index / count, kClusterBandSpan / count};
}

QCoro::Task<SolvePipeline::ClusterAnswer> SolvePipeline::searchCluster(int attempt, const SessionCluster& cluster,
    const Schedule& seed, int total, ProgressBand band, std::chrono::milliseconds timeout)
{
    const SolverServices& services = m_document.solverServices();
    solver::SolverConfig config = solver::SolverConfig::defaultConfig();
    config.backtrackingTimeout = timeout;
    if (services.seed)
        config.seed = *services.seed + static_cast<quint32>(attempt);
    const int greedy = greedyAttempts(seed.assignedCount(), total);
    const std::size_t changes = m_document.changeHistory().size();
    if (m_clusterSearch && changes != m_clusterSearchChanges)
        releaseOnWorker(std::move(m_clusterSearch));
    if (!m_clusterSearch) {
        m_clusterSearch = services.clusterSearch();
        m_clusterSearchChanges = changes;
    }
    ClusterSearch& search = *m_clusterSearch;
    const std::weak_ptr<int> alive = m_documentAlive;
    DataEnvironment* document = &m_document;
    // The run outlives its searches, so the progress may ask whether the search is silent.
    const solver::BacktrackingSolver::ProgressCallback onProgress = [this, alive, document, band](int done, int all) {
        if (all == 0 || alive.expired() || m_heuristicSilent)
            return;
        document->updateSolverProgressOnly(band.start + band.span * done / all);
    };
    const solver::BacktrackingSolver::CancelCheck shouldCancel = [alive, document, dropped = m_heuristicDropped] {
        return alive.expired() || document->solverState().cancelRequested() || dropped->load();
    };
    QCoro::Task<std::optional<Schedule>> searching =
        search.solve(cluster, *m_school, config, seed, greedy, onProgress, shouldCancel);
    ClusterAnswer answer;
    answer.complete = co_await std::move(searching);
    checkDocument();
    if (!answer.complete) {
        answer.partialCount = search.bestPartialCount();
        if (search.bestPartial())
            answer.partial = search.bestPartial()->copy();
        answer.provedUnsolvable = search.provedUnsolvable();
        answer.sessionWithoutPlace = search.hadSessionWithoutPlace();
        answer.deadEnd = search.deadEndText();
    }
    // A search stopped in its middle leaves the most to free: 140-150 ms of the window's time on
    // 12,000 sessions.
    if (heuristicStopped())
        releaseOnWorker(std::move(m_clusterSearch));
    co_return answer;
}

// ---- Choosing sessions ----

bool SolvePipeline::isLectiveGroupLecture(const GroupLecture& groupLecture)
{
    try {
        return groupLecture.isLective();
    } catch (const std::exception&) {
        return false;
    }
}

bool SolvePipeline::_isSolverImmovable(const Session& session)
{
    return isSolverImmovable(session);
}

std::vector<Session*> SolvePipeline::solvableSessions(const GroupLecture& groupLecture)
{
    try {
        std::vector<Session*> sessions = groupLecture.getSessions();
        std::erase_if(sessions, [](const Session* session) { return !session || _isSolverImmovable(*session); });
        return sessions;
    } catch (const std::exception&) {
        return {};
    }
}

SolverSoftSnapshot SolvePipeline::_captureSoftSnapshot(const School& school)
{
    SolverSoftSnapshot snapshot;
    for (const GroupLecture* groupLecture : school.getGroupLectures()) {
        if (!isLectiveGroupLecture(*groupLecture))
            continue;
        for (const Session* session : groupLecture->getSessions()) {
            if (session && session->isScheduled() && !_isSolverImmovable(*session))
                snapshot.insert(idText(session->id), {session->day, session->hour});
        }
    }
    return snapshot;
}

Schedule SolvePipeline::_buildInitialSchedule(const School& school)
{
    InitialPlacements initial(school);
    for (const GroupLecture* groupLecture : school.getGroupLectures()) {
        if (!isLectiveGroupLecture(*groupLecture))
            continue;
        for (const Session* session : groupLecture->getSessions()) {
            if (session->isScheduled() && _isSolverImmovable(*session))
                initial.add(*session, true);
        }
    }
    for (const Meeting* meeting : school.meetings()) {
        for (const Session* session : meeting->getSessions()) {
            if (session->isScheduled())
                initial.add(*session, false);
        }
    }
    return initial.take();
}

// ---- The heuristic's parameters ----

std::chrono::milliseconds SolvePipeline::clusterTimeout(int clusterSize, std::chrono::milliseconds base)
{
    if (clusterSize <= kTimeoutFreeSessions)
        return base;
    return base + kTimeoutPerExtraSession * (clusterSize - kTimeoutFreeSessions);
}

int SolvePipeline::greedyAttempts(int seeded, int toSchedule)
{
    const double ratio = toSchedule > 0 ? static_cast<double>(seeded) / toSchedule : 0.0;
    if (ratio > 0.8)
        return 200;
    if (ratio > 0.5)
        return 100;
    return 50;
}

std::vector<SessionCluster> SolvePipeline::orderClusters(const solver::DecompositionResult& result)
{
    std::vector<SessionCluster> ordered;
    if (result.priorityCluster)
        ordered.push_back(*result.priorityCluster);
    // Strongly coupled clusters are searched together, in merged clusters of at most
    // kLargestMergedCluster sessions: merged whole, a 3,000-session school became one cluster of
    // 2,952 sessions with a time-out of 98 minutes, whose every greedy attempt failed.
    std::vector<SessionCluster> merging;
    int merged = 0;
    for (const SessionCluster& cluster : result.stronglyCoupled) {
        if (!merging.empty() && merged + cluster.size() > kLargestMergedCluster) {
            ordered.push_back(SessionCluster::merge(merging));
            merging.clear();
            merged = 0;
        }
        merging.push_back(cluster);
        merged += cluster.size();
    }
    if (!merging.empty())
        ordered.push_back(SessionCluster::merge(merging));
    ordered.insert(ordered.end(), result.weaklyCoupled.begin(), result.weaklyCoupled.end());
    ordered.insert(ordered.end(), result.independent.begin(), result.independent.end());
    // The priority cluster holds every session of several student groups, however many: searched
    // whole, thousands of them got a time-out of hours. Its parts are searched in turn instead.
    std::vector<SessionCluster> searched;
    searched.reserve(ordered.size());
    for (const SessionCluster& cluster : ordered) {
        std::vector<SessionCluster> parts = solver::ClusterSplitter::split(cluster, kLargestSearchedCluster);
        searched.insert(searched.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    }
    return searched;
}

// ---- Steps ----

void SolvePipeline::show(const QString& text, double fraction)
{
    // A status of the pipeline's own: the engine's step, if any, is over.
    m_document.solverState().endEngineStep();
    m_document.updateSolverProgress(text, fraction);
}

void SolvePipeline::showHeuristic(const QString& text, double fraction)
{
    if (!m_heuristicSilent)
        show(text, fraction);
}

QCoro::Task<> SolvePipeline::pause(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
    checkDocument();
}

void SolvePipeline::checkDocument() const
{
    if (m_documentAlive.expired())
        throw DocumentClosed();
    if (&m_document.school() != m_school)
        throw StateError(QStringLiteral("The document was reloaded during the solver run"));
}

bool SolvePipeline::timeLeft() const
{
    return m_deadline && std::chrono::steady_clock::now() < *m_deadline;
}

bool SolvePipeline::cancelRequested() const
{
    return m_document.solverState().cancelRequested();
}

bool SolvePipeline::heuristicStopped() const
{
    return cancelRequested() || m_heuristicDropped->load();
}

bool SolvePipeline::engineAheadOfAlongside(int heuristicPlaced) const
{
    if (!m_heuristicSilent || m_heuristicHandedOver)
        return false;
    const std::optional<SearchFigures>& figures = m_document.solverState().searchFigures();
    if (!figures)
        return false;
    // Every unplaced session costs more than all other terms together.
    const auto unplaced = static_cast<qint64>(figures->objective) / ModelCompiler::kNotPlacedWeight;
    return m_runSessions.size() - unplaced >= heuristicPlaced;
}

bool SolvePipeline::interruptedWithoutBest() const
{
    const SolverState& state = m_document.solverState();
    return state.cancelRequested() && !state.bestRequested();
}

// ---- The document's side ----

QCoro::Task<> DataEnvironment::runSolver(bool isAdmin, std::optional<QString> token)
{
    if (m_solverState.isSolving() || m_disposed)
        co_return;
    const std::weak_ptr<int> alive = m_lifetime;
    m_solverState.beginRun();
    updateSolverProgress(appStrings()->solverStatusInitializing(), 0.0);
    bool applied = false;
    std::optional<QString> failure;
    try {
        SolvePipeline pipeline(*this, alive);
        QCoro::Task<> solving = pipeline.performSolving(isAdmin, std::move(token));
        co_await std::move(solving);
        applied = pipeline.appliedResult();
    } catch (const DocumentClosed&) {
        co_return;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (alive.expired())
        co_return;
    if (failure) {
        // No stack trace is kept for C++ errors; the line names the error.
        Console::print(QStringLiteral("DataEnvironment.runSolver error: ") + *failure + QStringLiteral("\n"));
        m_solverState.markRunFailed();
        updateSolverProgress(appStrings()->solverStatusError(*failure), m_solverState.progress());
    }
    m_solverState.endRun();
    notifyListeners();
    if (applied && m_solverState.hasPendingSolution())
        m_solverState.pendingSolutionNotifier().notifyListeners();
}

void DataEnvironment::cancelSolver()
{
    m_solverState.requestCancel();
}

void DataEnvironment::requestBestSolution()
{
    if (m_solverState.requestBest())
        updateSolverProgress(appStrings()->solverStatusApplyingBest(), m_solverState.progress());
}

void DataEnvironment::updateSolverProgress(const QString& text, double fraction)
{
    m_solverState.setProgress(fraction, text);
    notifyListeners();
}

void DataEnvironment::updateSolverPhase(SolverPhase phase)
{
    m_solverState.setPhase(phase);
    notifyListeners();
}

void DataEnvironment::updateSearchFigures(const SearchFigures& figures)
{
    m_solverState.setSearchFigures(figures);
    notifyListeners();
}

void DataEnvironment::updateSolverProgressOnly(double fraction)
{
    m_solverState.setProgress(fraction);
}

}  // namespace kt
