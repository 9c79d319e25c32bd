// The heuristic solver's search engine for one cluster of solver sessions: a number of greedy
// constructions, then forward-checking backtracking in restarts with growing node budgets, and
// when the cluster cannot be completed a top-up and a one-time swapper that improve the best
// partial schedule. The solve pipeline creates one solver per cluster and attempt, awaits
// solve() and, when no schedule comes back, reads the best partial result and the dead end.
// Everything runs on the event-loop thread and yields to it whenever it has held the loop for
// kYieldInterval, in every phase, so a large cluster never freezes the window; the yields change
// nothing in what is computed. The random generators are injectable (runs r >= 1 of the search
// are seeded with r; the greedy phase and the swapper are seeded from the config's seed when it
// has one, else unseeded).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/solver_v2/cluster_solver.h"
#include "kt01/solver_v2/session_graph.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt::solver {

// The randomness of one phase: uniform integers below a bound.
class SolverRandom {
public:
    virtual ~SolverRandom() = default;
    // A uniform integer in [0, bound); bound is at least 1.
    virtual int below(int bound) = 0;
};

// Puts the items in a uniformly random order drawn from random.
template <typename T>
void shuffle(std::vector<T>& items, SolverRandom& random)
{
    for (int length = static_cast<int>(items.size()); length >= 2; --length)
        std::swap(items[static_cast<std::size_t>(length - 1)], items[static_cast<std::size_t>(random.below(length))]);
}

// The default generator: a Mersenne twister, seeded or (without a seed) from the system.
class TwisterRandom : public SolverRandom {
public:
    explicit TwisterRandom(std::optional<quint32> seed);
    int below(int bound) override;

private:
    std::mt19937 m_engine;
};

// Makes the generator of a phase: with a seed for the search runs after the first, and for the
// greedy phase and the swapper when the run has a seed; without one otherwise.
using RandomFactory = std::function<std::unique_ptr<SolverRandom>(std::optional<quint32> seed)>;

// What one greedy attempt did: the sessions it placed and why it stopped.
struct GreedyTrace {
    int placedCount = 0;
    std::optional<QString> failureText;
};

class BacktrackingSolver : public ClusterSolver {
public:
    using ProgressCallback = std::function<void(int placed, int total)>;
    using CancelCheck = std::function<bool()>;

    static constexpr int kDefaultGreedyAttempts = 50;
    static constexpr int kGreedyYieldEvery = 5;
    static constexpr long long kFirstNodeBudget = 50000;
    static constexpr long long kBudgetGrowthBelow = 2000000;
    static constexpr int kCheckpointNodes = 200;
    static constexpr int kTickNodes = 10000;
    static constexpr int kSwapNodeCap = 150000;
    static constexpr int kSingleMoveCap = 12;
    static constexpr int kDoubleMoveCap = 8;
    static constexpr long long kUnsetScore = 1LL << 30;
    static constexpr long long kInconsistentScore = 1LL << 31;
    // The longest the solver keeps the event loop waiting between two yields.
    static constexpr std::chrono::milliseconds kYieldInterval{15};
    // A top-up makes at most this many full rule checks, and goes on this long after a stop.
    static constexpr long long kTopUpChecks = 20000;
    static constexpr std::chrono::milliseconds kTopUpAfterStop{300};

    explicit BacktrackingSolver(RandomFactory randomFactory = {});

    // The node budget of search run `run` (counted from 0): 50000, doubled after each run while
    // below 2000000, so 3200000 from the seventh run on.
    static long long budgetOfRun(int run);
    // The seeds the greedy phase and the swapper draw from for a run seeded with `seed`: two
    // different streams, neither a small number that a search run also uses.
    static quint32 greedySeed(quint32 seed);
    static quint32 swapSeed(quint32 seed);

    // Places the cluster's sessions around the placements of initialSchedule (copied, never
    // changed; none of them is moved). Answers a schedule placing every cluster session with
    // rooms, or none; then bestPartial(), bestPartialCount() and deadEndSession() tell how far
    // it got. Only config.backtrackingTimeout and config.seed are read; a time-out of zero
    // leaves the search out, so only the greedy attempts run.
    QCoro::Task<std::optional<Schedule>> solve(
        const SessionCluster& cluster, const School& school, const SolverConfig& config,
        const Schedule& initialSchedule, int maxGreedyAttempts = kDefaultGreedyAttempts,
        ProgressCallback onProgress = {}, CancelCheck shouldCancel = [] { return false; });

    // How long the solver may keep the event loop waiting (kYieldInterval unless changed).
    void setYieldInterval(std::chrono::milliseconds interval) { m_yield = PeriodicYield(interval); }

    // ---- Outcome ----
    const std::optional<Schedule>& bestPartial() const { return m_bestPartial; }
    int bestPartialCount() const { return m_bestPartialCount; }
    const SessionPtr& deadEndSession() const { return m_deadEndSession; }
    int deadEndDepth() const { return m_deadEndDepth; }
    bool cancelled() const { return m_cancelled; }
    // The last solve proved that the cluster cannot be completed around its seed: a session had
    // no place at all, or the search tried every choice (not a time-out, budget or stop).
    bool provedUnsolvable() const { return m_provedUnsolvable; }
    // The last solve met a session with no place at all around its seed: the search was given up
    // and only the other sessions were placed where they fit.
    bool hadSessionWithoutPlace() const { return m_sessionWithoutPlace; }
    bool nodeLimitHit() const { return m_nodeLimitHit; }
    long long nodeCount() const { return m_nodeCount; }
    int maxDepth() const { return m_maxDepth; }
    // Diagnostics of the last solve: greedy attempts made, the budgets of the search runs in
    // order, and how often the swapper ran.
    int greedyAttemptsRun() const { return m_greedyAttemptsRun; }
    const std::vector<long long>& runBudgets() const { return m_runBudgets; }
    int swapperRuns() const { return m_swapperRuns; }

    // ---- Search model ----
    static std::vector<TimeSlot> getAllTimeSlots(const School& school);
    static QString slotKey(const TimeSlot& slot);

    // Sets the solver up for one cluster (the first steps of solve): the sessions are cached,
    // the ids of the schedule resolved, and slots, domains, peers, spans and relation tables
    // built. False when there is no candidate slot, a session has an empty domain or the run
    // was cancelled while it yielded.
    QCoro::Task<bool> prepare(
        const std::vector<SessionPtr>& sessions, const School& school, const Schedule& schedule,
        ProgressCallback onProgress = {}, CancelCheck shouldCancel = [] { return false; });
    // One forward-checking run over the prepared model with a node budget (0: none) and the
    // generator of run `run`; the schedule is completed in place on success. The time-out counts
    // from `start`, the beginning of the search phase.
    QCoro::Task<bool> searchRun(Schedule& schedule, long long budget, int run, const SolverConfig& config,
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now());
    // One greedy construction over the prepared model.
    QCoro::Task<bool> greedyAttempt(Schedule& schedule, SolverRandom* random, GreedyTrace& trace);

    const std::vector<TimeSlot>& candidateSlots() const { return m_slots; }
    const std::vector<std::vector<int>>& domains() const { return m_domains; }
    const std::vector<std::vector<int>>& groupLecturePeers() const { return m_groupLecturePeers; }
    const std::vector<std::vector<int>>& sameResourcePeers() const { return m_sameResourcePeers; }
    const std::vector<std::vector<int>>& neverSameDayPeers() const { return m_neverSameDayPeers; }

    // An order constraint between two sessions of related lectures.
    struct OrderConstraint {
        int direction;  // +1: the peer may not start later, -1: not earlier
        int peer;
        bool always;  // the equal slot is excluded too (greedy form)
    };
    const std::vector<std::vector<OrderConstraint>>& orderConstraints() const { return m_orderConstraints; }

    // The least-constraining score of slot index c for session v (lower is better).
    long long leastConstrainingScore(int v, int c, const std::vector<int>& unassigned,
        const std::vector<std::vector<int>>& domains, const Schedule& schedule);

    // ---- Repairs ----
    // Places further unplaced cluster sessions where they still fit, those with the fewest places
    // first; answers how many. Bounded by kTopUpChecks and, after a stop, by kTopUpAfterStop.
    QCoro::Task<int> topUpPartial(Schedule& schedule);
    QCoro::Task<bool> trySwapPlace(int v, int depth, Schedule& schedule, QSet<QString> visited);
    // The session a swap places, its room and the room's id.
    struct SwapTarget {
        int v = 0;
        SessionPtr session;
        const Room* room = nullptr;
        std::optional<qint64> roomId;
    };
    // The slots where one collider (singles) or two (doubles) would have to move for the target.
    struct SwapMoves {
        std::vector<std::pair<int, SessionPtr>> singles;
        std::vector<std::pair<int, std::pair<SessionPtr, SessionPtr>>> doubles;
    };
    // Places the target at the first free slot it fits and keeps its rules (true), or collects
    // the moves open to it (none) when none; false when the run stops.
    QCoro::Task<std::optional<bool>> placeOrCollectMoves(
        const SwapTarget& target, int depth, Schedule& schedule, const QSet<QString>& visited, SwapMoves& moves);
    // One collider moved out of the slot and placed again by a deeper swap; true when both are
    // placed, else the schedule is as it was.
    QCoro::Task<bool> trySingleMove(const SwapTarget& target, int depth, Schedule& schedule,
        const QSet<QString>& visited, const std::pair<int, SessionPtr>& move);
    // Two colliders moved out of the slot and placed again by deeper swaps; true when all three
    // are placed, else the schedule is as it was.
    QCoro::Task<bool> tryDoubleMove(const SwapTarget& target, int depth, Schedule& schedule,
        const QSet<QString>& visited, const std::pair<int, std::pair<SessionPtr, SessionPtr>>& move);

    using Domains = std::vector<std::vector<int>>;
    // Removed values of one pruning step, per peer, for the undo.
    using Trail = std::vector<std::pair<int, std::vector<int>>>;

    // Removes the values the placement of v at c excludes from its unassigned peers; false at the
    // first emptied domain. The greedy form also drops equal order keys of "always" relations;
    // the search form records what it removed.
    bool prune(int v, int c, const std::vector<int>& unassigned, Domains& domains, bool greedy, Trail* trail);

private:
    // The full rule checks a top-up may still make, and the moment it saw a stop.
    class TopUpBudget {
    public:
        explicit TopUpBudget(BacktrackingSolver& solver);
        // Counts one check; false once the budget is used up.
        bool check();
        // Used up, or the stop was seen long enough ago.
        bool spent();

    private:
        BacktrackingSolver& m_solver;
        long long m_checks = 0;
        std::optional<std::chrono::steady_clock::time_point> m_stopSeen;
    };

    static QSet<QString> _sessionSlotKeys(const Session& session, const School& school);
    static const Room* _getSessionRoom(const Session& session);
    static bool _matchesPreferredSlot(const Session& session, const TimeSlot& slot);
    QCoro::Task<> _swapperPhase(Schedule& schedule);

    void reset(const School& school, ProgressCallback onProgress, CancelCheck shouldCancel);
    // Gives the event loop a turn when one is due; false once the run is cancelled.
    QCoro::Task<bool> pace();
    // Builds the conflict index of the schedule in steps, the event loop getting its turns
    // between them, unless the index describes it already; false when the run was cancelled.
    QCoro::Task<bool> indexInSteps(const Schedule& schedule);
    // The conflict index of a fresh copy of the cluster's starting schedule: a copy of the one
    // built when the cluster was prepared (11,000 placements took each greedy attempt 50 ms to
    // index anew), else built in steps; false when the run was cancelled.
    QCoro::Task<bool> indexStart(const Schedule& schedule);
    QCoro::Task<std::optional<Domains>> _buildDomains(const Schedule& schedule);
    bool fitsSlot(int v, int c) const;
    QCoro::Task<> _buildSpanRanges();
    QCoro::Task<> buildGroupLecturePeers();
    QCoro::Task<> _buildSameResourcePeers();
    void _precomputeRelationPeers();
    void _noteBest(const Schedule& schedule, int placed, const SessionPtr& stuck);
    int placedOf(const Schedule& schedule) const;

    // The unassigned session a greedy attempt places next: one with a preferred slot before the
    // others, then the fewest values left, the first met on a tie.
    int greedyNext(const std::vector<int>& unassigned, const Domains& domains) const;
    // The unassigned session the search branches on next: the fewest values left; on a tie the
    // first met, or, in a restart, one of the tied drawn evenly.
    int searchNext(const std::vector<int>& unassigned, const Domains& domains);
    // The first slot of the domain, in a random order, where the session fits; none when none
    // does or the search was cancelled meanwhile (m_cancelled tells).
    QCoro::Task<std::optional<int>> _randomSlotConsistent(const Session& session, const Room* room,
        const std::vector<int>& domain, const Schedule& schedule, SolverRandom& random);
    // None also when the run was cancelled meanwhile.
    QCoro::Task<std::optional<int>> _leastConstrainingSlotConsistent(int v, const std::vector<int>& domain,
        const std::vector<int>& unassigned, const Domains& domains, Schedule& schedule);
    QCoro::Task<bool> _backtrackFC(Schedule& schedule, std::vector<int>& unassigned, Domains& domains,
        const SolverConfig& config, std::chrono::steady_clock::time_point start);

    QCoro::Task<> refreshTopped();
    // Tops the best partial schedule up and keeps the result when it places more.
    QCoro::Task<> deliverPartial();
    QCoro::Task<std::optional<Schedule>> maybeSwap();
    QCoro::Task<std::optional<Schedule>> runGreedyPhase(
        const Schedule& work, int maxGreedyAttempts, std::optional<quint32> seed);
    QCoro::Task<std::optional<Schedule>> runSearchPhase(const Schedule& work, const SolverConfig& config);
    QCoro::Task<> assignFinalRooms(Schedule& result);

    RandomFactory m_randomFactory;
    const School* m_school = nullptr;
    std::vector<SessionPtr> m_sessions;
    QHash<QString, int> m_indexOf;
    QSet<QString> m_movableIds;
    std::vector<TimeSlot> m_slots;
    std::vector<int> m_slotDays;
    std::vector<std::vector<char>> m_slotAllowed;  // per session: slot key among its keys
    Domains m_domains;
    Domains m_groupLecturePeers;
    Domains m_sameResourcePeers;
    Domains m_neverSameDayPeers;
    std::vector<std::vector<OrderConstraint>> m_orderConstraints;
    std::vector<long long> m_slotOrderKeys;
    std::vector<std::shared_ptr<const std::vector<int>>> m_spanStarts;
    std::vector<std::shared_ptr<const std::vector<int>>> m_spanEnds;

    int m_maxDepth = 0;
    bool m_cancelled = false;
    bool m_provedUnsolvable = false;
    bool m_sessionWithoutPlace = false;
    long long m_nodeLimit = 0;
    bool m_nodeLimitHit = false;
    std::unique_ptr<SolverRandom> m_restartRandom;
    int m_swapNodes = 0;
    std::unique_ptr<SolverRandom> m_swapRandom;
    std::optional<Schedule> m_bestPartial;
    int m_bestPartialCount = 0;
    SessionPtr m_deadEndSession;
    int m_deadEndDepth = -1;
    int m_lastWipedPeer = -1;
    long long m_nodeCount = 0;
    CancelCheck m_shouldCancel = [] { return false; };
    ProgressCallback m_onProgress;
    PeriodicYield m_yield{kYieldInterval};
    std::optional<SavedOccupancy> m_startOccupancy;

    std::optional<Schedule> m_toppedUp;
    int m_toppedUpCount = 0;
    bool m_swapTried = false;
    int m_greedyAttemptsRun = 0;
    std::vector<long long> m_runBudgets;
    int m_swapperRuns = 0;
};

}  // namespace kt::solver
