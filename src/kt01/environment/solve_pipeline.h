// One solver run on one document: collects the movable sessions of the lective group lectures,
// offers them to the CP-SAT engine when one is registered, and otherwise (or when the engine
// fails, finds nothing, or leaves sessions unplaced without proof that no more fit) decomposes
// them into clusters and searches the clusters one after another, retrying the whole up to five
// times; after an engine's partial timetable the search starts from it. The result is written as a pending solution and
// a heuristic result is handed to the uploader. DataEnvironment::runSolver makes one per run.
//
// An engine slow to find its first timetable (a large school, or none within kAlongsideGrace) has
// the heuristic search beside it, silently, so that a stop at any moment hands back at least the
// heuristic's timetable; an engine that ends without a timetable hands its run to that search.
// Once the engine's timetable places as many sessions as the heuristic's best, the heuristic
// ends its retries and leaves the processor to the engine.
//
// Edits while a run searches: the run holds session ids, never model pointers, and resolves them
// again when it writes, skipping sessions deleted meanwhile and sessions fixed or locked since.
// A run whose document is closed stops at its next step without touching it; a run whose
// document was reloaded ends with an error and writes nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/environment/solver_result_writer.h"
#include "kt01/environment/solver_services.h"
#include "kt01/environment/solver_state.h"
#include "kt01/solver_cpsat/solver_engine.h"
#include "kt01/solver_v2/decomposition.h"

namespace kt {

class DataEnvironment;
class GroupLecture;
class School;
class Session;

class SolvePipeline {
public:
    static constexpr int kGlobalAttempts = 5;
    static constexpr double kClusterBandStart = 0.3;
    static constexpr double kClusterBandSpan = 0.6;
    static constexpr int kTimeoutFreeSessions = 35;
    static constexpr std::chrono::milliseconds kTimeoutPerExtraSession{2000};
    // No cluster is searched with more sessions than this: a larger one is split by resource
    // (solver::ClusterSplitter), so that no search gets a time-out above
    // clusterTimeout(kLargestSearchedCluster).
    static constexpr int kLargestSearchedCluster = 300;
    // Strongly coupled clusters are merged up to this many sessions per merged cluster.
    static constexpr int kLargestMergedCluster = kLargestSearchedCluster;
    // A cluster proved unsolvable around the ones before it is searched together with them up
    // to this many sessions: a merged cluster and the one before it.
    static constexpr int kLargestJoinedCluster = 2 * kLargestMergedCluster;
    // How long the engine may go without a timetable before the heuristic searches beside it.
    static constexpr std::chrono::milliseconds kAlongsideGrace{2000};
    // From this many sessions the heuristic searches beside the engine from the start: the
    // engine's compile and set-up alone then take longer than a short time limit (a generated
    // school of 12,000 sessions answered none placed at 1 to 25 s, where the heuristic alone
    // placed 2,400 by 2 s).
    static constexpr int kAlongsideFromSessions = 5000;
    // How often the run looks whether the heuristic is wanted beside the engine.
    static constexpr std::chrono::milliseconds kAlongsidePoll{20};

    SolvePipeline(DataEnvironment& document, std::weak_ptr<int> documentAlive);

    // The run after "Initializing solver…": every status line, the result and the report.
    // Raises on an unexpected error, which the caller reports.
    QCoro::Task<> performSolving(bool isAdmin, std::optional<QString> token);
    // Whether the run wrote a result into the document.
    bool appliedResult() const { return m_appliedResult; }

    // ---- Choosing sessions ----
    static bool isLectiveGroupLecture(const GroupLecture& groupLecture);
    // The group lecture's sessions that are not solver-immovable, placed or not.
    static std::vector<Session*> solvableSessions(const GroupLecture& groupLecture);

    // ---- The heuristic's parameters ----
    // 60 s, plus 2 s for every session above 35.
    static std::chrono::milliseconds clusterTimeout(int clusterSize, std::chrono::milliseconds base);
    // 200 when more than 80 % of the sessions are already in the seed, 100 above 50 %, else 50.
    static int greedyAttempts(int seeded, int toSchedule);
    // The priority cluster, the strongly coupled clusters merged in order into clusters of at
    // most kLargestMergedCluster sessions, the weakly coupled ones in their order, then the
    // independent ones; any of them above kLargestSearchedCluster sessions is replaced by its
    // parts, in order.
    static std::vector<solver::SessionCluster> orderClusters(const solver::DecompositionResult& result);

private:
    // Fixed or locked.
    static bool _isSolverImmovable(const Session& session);
    // Where every placed movable session of the lective group lectures stands.
    static SolverSoftSnapshot _captureSoftSnapshot(const School& school);
    // The placements that stay: placed fixed or locked lecture sessions (with their rooms) and
    // placed meeting sessions.
    static solver::Schedule _buildInitialSchedule(const School& school);
    struct Collected {
        std::vector<solver::SessionPtr> adapters;
        SolverRunSessions sessions;
    };
    // How the engine's part of the run ended: the user stopped it without asking for the best,
    // it has no timetable (the heuristic's run follows), a timetable the heuristic continues
    // from, or a timetable to be written.
    struct EnginePhase {
        enum class Next { interrupted, heuristic, continueFromPartial, write };
        Next next = Next::heuristic;
        std::optional<CpSatOutcome> outcome;
    };
    struct AttemptsOutcome {
        std::optional<solver::Schedule> best;
        int bestPlaced = 0;
    };
    // What a heuristic search found: whether it searched at all (not when stopped first), its
    // best schedule over the sessions of its clusters, and the error that ended it, if any.
    struct HeuristicSearch {
        bool searched = false;
        AttemptsOutcome outcome;
        int total = 0;
        std::exception_ptr error;
    };

    Collected collectSessions();
    // The engine's run beside a silent heuristic search, and which of their timetables is kept.
    QCoro::Task<> runEngineWithHeuristicAlongside(
        SolverEngine& engine, std::vector<solver::SessionPtr> adapters, bool isAdmin, std::optional<QString> token);
    QCoro::Task<EnginePhase> runCpSat(SolverEngine& engine);
    // The heuristic beside the engine: it starts once the engine is slow to find a timetable (or
    // has ended without one) and searches silently until the run tells it its part.
    QCoro::Task<HeuristicSearch> searchAlongside(std::vector<solver::SessionPtr> adapters);
    // Waits until the heuristic is wanted beside the engine; false when it is not wanted at all.
    QCoro::Task<bool> alongsideWanted(int sessions);
    // Tells the search beside the engine to stop and waits for it; its result is not used.
    QCoro::Task<> dropAlongside(QCoro::Task<HeuristicSearch> alongside);
    // Writes the engine's timetable in slices, the event loop running between them.
    QCoro::Task<> applyEngineOutcome(const CpSatOutcome& outcome);
    // The adapters, those the schedule places preferring where it places them.
    std::vector<solver::SessionPtr> startingFrom(
        const solver::Schedule& schedule, std::vector<solver::SessionPtr> adapters) const;
    // With the engine's partial timetable, the heuristic starts from it and the better of the two
    // is written (the engine's when they place as many).
    QCoro::Task<> runHeuristic(std::vector<solver::SessionPtr> adapters, bool isAdmin, std::optional<QString> token,
        std::optional<CpSatOutcome> enginePartial);
    // Decomposes the sessions and searches their clusters; stopped first, it has not searched.
    QCoro::Task<HeuristicSearch> searchHeuristic(std::vector<solver::SessionPtr> adapters);
    // Writes the better of the heuristic's schedule and the engine's partial timetable, if any.
    QCoro::Task<> writeHeuristic(const HeuristicSearch& search, bool isAdmin, std::optional<QString> token,
        std::optional<CpSatOutcome> enginePartial);
    QCoro::Task<AttemptsOutcome> runAttempts(
        const std::vector<solver::SessionCluster>& clusters, const solver::Schedule& initial, int total);
    // One attempt: the combined schedule (the initial placements and the clusters'), how many
    // sessions the clusters placed, whether a cluster failed.
    struct AttemptResult {
        solver::Schedule combined;
        int placed = 0;
        bool failed = false;
        bool complete = false;
        // The cluster that failed, and whether the clusters before it left it without a place:
        // it placed nothing, or one of its sessions had no place at all.
        int failedIndex = -1;
        bool failedEmptied = false;
    };
    // After a failed attempt: a cluster left without a place is joined to the cluster before it,
    // so that the next attempt searches both together, unless the two hold more than
    // kLargestSearchedCluster sessions.
    static void joinEmptiedCluster(std::vector<solver::SessionCluster>& order, const AttemptResult& result);
    // Searches the clusters in order around the initial placements until one fails (with time
    // left of what the user gave, or in the last of kGlobalAttempts, on to the last cluster; the
    // first failure is the one told). A cluster proved unsolvable around the ones before it is
    // searched together with them at once (searchWithEarlier); the joined cluster then stays
    // joined in `clusters`.
    QCoro::Task<AttemptResult> runAttempt(
        int attempt, std::vector<solver::SessionCluster>& clusters, const solver::Schedule& initial, int total);
    // The part of the progress bar a search fills.
    struct ProgressBand {
        double start;
        double span;
    };
    // The band of the cluster at `index` of `count`, within the clusters' share of the bar.
    static ProgressBand clusterBand(int index, int count);
    // What one cluster search answered: a schedule placing the whole cluster, or its best
    // partial schedule, whether it proved the cluster unsolvable and where it dead-ended.
    struct ClusterAnswer {
        std::optional<solver::Schedule> complete;
        std::optional<solver::Schedule> partial;
        int partialCount = 0;
        bool provedUnsolvable = false;
        bool sessionWithoutPlace = false;
        QString deadEnd;
    };
    // Searches one cluster around the seed; the time-out bounds the search after the greedy
    // attempts (zero: none).
    QCoro::Task<ClusterAnswer> searchCluster(int attempt, const solver::SessionCluster& cluster,
        const solver::Schedule& seed, int total, ProgressBand band, std::chrono::milliseconds timeout);
    // Cluster `index` cannot be completed around the clusters before it: their choices took its
    // places. Searches it together with the cluster before it, then the two before it, and so
    // on, each time with the earlier members' placements taken back, while the joined cluster
    // stays within kLargestJoinedCluster sessions and each joined search still proves it
    // unsolvable. A joined search makes only the greedy attempts: it pays when it is quick, and
    // a long search of a large joined cluster cost more than the retry it spares. On success the
    // joined cluster replaces its members, the attempt's result takes its placements, and its
    // index is answered; otherwise nothing changes.
    QCoro::Task<std::optional<int>> searchWithEarlier(
        int attempt, std::vector<solver::SessionCluster>& clusters, int index, int total, AttemptResult& result);
    void show(const QString& text, double fraction);
    // A status of the heuristic, shown unless it searches silently beside the engine.
    void showHeuristic(const QString& text, double fraction);
    QCoro::Task<> pause(std::chrono::milliseconds duration);
    // Raises when the document closed or its school was replaced while the run waited.
    void checkDocument() const;
    bool cancelRequested() const;
    // The user's stop, or the run's own stop of the heuristic beside the engine.
    bool heuristicStopped() const;
    // Whether the heuristic searches beside the engine while the engine's timetable so far
    // places at least as many sessions as the heuristic's best: its search then only takes
    // processor time from the engine (on a 1,502-session school a fifth of the engine's search),
    // and a stop would keep the engine's timetable anyway.
    bool engineAheadOfAlongside(int heuristicPlaced) const;
    bool interruptedWithoutBest() const;
    // Whether the user gave the run a time and some of it is left.
    bool timeLeft() const;

    DataEnvironment& m_document;
    std::weak_ptr<int> m_documentAlive;
    School* m_school;
    SolverRunSessions m_runSessions;
    bool m_appliedResult = false;
    // The end of the time the user gave the run (SolverServices::timeLimit), if any.
    std::optional<SolverEngine::Deadline> m_deadline;
    // The heuristic beside the engine: silent while the engine has the run, stopped when the run
    // no longer needs it (shared with the search's stop checks), and handed the run when the
    // engine ended without a timetable.
    bool m_heuristicSilent = false;
    std::shared_ptr<std::atomic<bool>> m_heuristicDropped = std::make_shared<std::atomic<bool>>(false);
    bool m_heuristicHandedOver = false;
    // The heuristic beside the engine has decomposed its sessions (or will not).
    bool m_heuristicDecomposed = false;

    // The search every cluster of the run is handed, made for the first: the index of the school
    // and the facts of its sessions that it builds serve them all. Made again for each cluster, it
    // read them again and freed them each time: on 12,000 sessions a limit of 3 s then answered
    // 5,300 to 8,500 placed instead of 11,600 to all 11,869, and each freeing held the window
    // 30-40 ms. A change the document records drops it (the count of its records when the search
    // was made tells), and the next cluster gets a new one that reads the school anew.
    std::unique_ptr<ClusterSearch> m_clusterSearch;
    std::size_t m_clusterSearchChanges = 0;
};

}  // namespace kt
