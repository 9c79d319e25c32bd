// Splits the sessions of a solve run into clusters solved one after another: a weighted graph of
// how strongly sessions constrain each other, Louvain communities brought within 5..50 sessions,
// a priority cluster of the sessions of several student groups, and the rest sorted by how much
// they are coupled to other clusters. All steps run on the event-loop thread and yield to it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/solver_v2/session_graph.h"

namespace kt::solver {

// What the edge weight of two sessions depends on, read from the document once per session.
struct EdgeProfile {
    std::optional<qint64> professorId;
    std::vector<qint64> groupIds;
    std::optional<qint64> preferredRoomId;
    std::optional<DiverSessionClass> diverClass;
    std::optional<qint64> courseId;  // the course of the group lecture's student group
    std::optional<QString> roomType;

    static EdgeProfile of(const Session& session);
};

// The weight of a pair of sessions: 100 same professor, 100 a common student group, 80 the same
// preferred room, 0/90/100 diversification, 40 the same course, 10 the same room type.
class EdgeWeightCalculator {
public:
    static constexpr double kProfessor = 100.0;
    static constexpr double kStudentGroup = 100.0;
    static constexpr double kRoom = 80.0;
    static constexpr double kCourse = 40.0;
    static constexpr double kRoomType = 10.0;

    double calculate(const Session& a, const Session& b) const;
    double calculate(const EdgeProfile& a, const EdgeProfile& b) const;

    static bool shareProfessor(const EdgeProfile& a, const EdgeProfile& b);
    static bool shareStudentGroup(const EdgeProfile& a, const EdgeProfile& b);
    static bool shareSpecificRoom(const EdgeProfile& a, const EdgeProfile& b);
    static bool sameCourse(const EdgeProfile& a, const EdgeProfile& b);
    static bool similarRoomType(const EdgeProfile& a, const EdgeProfile& b);
};

// Counts the work done since the event loop last had a turn and says when the next one is due:
// after a fixed amount of work, at the end of a step, never on a clock, so that where a run
// yields depends on its input alone and the yields change nothing in what it computes.
class WorkPacer {
public:
    explicit WorkPacer(long long unitsPerTurn)
        : m_unitsPerTurn(unitsPerTurn)
    {
    }
    // Counts a finished step's units; true when the event loop is due a turn, which then starts
    // a new count.
    bool done(long long units)
    {
        m_units += units;
        if (m_units < m_unitsPerTurn)
            return false;
        m_units = 0;
        return true;
    }

private:
    long long m_unitsPerTurn;
    long long m_units = 0;
};

// Whether the run has asked to stop; read at every turn of the event loop.
using StopCheck = std::function<bool()>;

// The pace of one decomposition, shared by its steps so that the work between two turns of the
// event loop is bounded across a step's end too. Work is counted in units of about one adjacency
// entry visited; a step counts its own work in such units. At every turn the stop request is
// read; a stopped decomposition ends at its next turn.
class DecompositionPace {
public:
    // A few milliseconds of work.
    static constexpr long long kUnitsPerTurn = 100000;

    explicit DecompositionPace(StopCheck shouldStop = {})
        : m_shouldStop(std::move(shouldStop))
    {
    }
    // Counts the units; true when a turn is due (then await turn()).
    bool count(long long units) { return m_pacer.done(units); }
    // Gives the event loop its turn and reads the stop request.
    QCoro::Task<> turn();
    bool stopped() const { return m_stopped; }

private:
    WorkPacer m_pacer{kUnitsPerTurn};
    StopCheck m_shouldStop;
    bool m_stopped = false;
};

class ConstraintGraphBuilder {
public:
    // Pairs weighed between two turns of the event loop (a few milliseconds of work): in a
    // school of thousands of sessions every row holds thousands of pairs.
    static constexpr long long kPairsPerYield = 50000;
    // Sessions whose resources are read between two turns.
    static constexpr long long kProfilesPerYield = 1000;

    // The pairs the shared-key lists may hold together: about a few hundred megabytes of graph.
    static constexpr long long kMaxPairs = 6000000;

    explicit ConstraintGraphBuilder(EdgeWeightCalculator calculator = {}, long long maxPairs = kMaxPairs)
        : m_calculator(calculator)
        , m_maxPairs(maxPairs)
    {
    }
    // Every pair with a weight above 0 becomes an edge, in both rows in the order of the session
    // list. Only pairs that share a resource or a class can weigh anything, so only those are
    // weighed: the work grows with the edges, not with the square of the sessions. When the
    // lists of sessions sharing a key would hold more than maxPairs pairs, the largest lists
    // are left out (their pairs become edges only through another key they share). Yields after
    // every batch of work, and stops early (with the edges found so far) when asked to.
    QCoro::Task<SessionGraph> build(std::vector<SessionPtr> sessions) const;
    QCoro::Task<SessionGraph> build(std::vector<SessionPtr> sessions, DecompositionPace& pace) const;

private:
    EdgeWeightCalculator m_calculator;
    long long m_maxPairs;
};

class LouvainDecomposer {
public:
    static constexpr int kMaxPasses = 100;
    // Row entries visited between two returns to the event loop within a pass.
    static constexpr std::size_t kEntriesPerYield = 100000;
    static constexpr int kMinClusterSize = 5;
    static constexpr int kMaxClusterSize = 50;
    static constexpr int kMaxDepth = 3;
    static constexpr int kChunkSize = 50;

    // Communities by single-node moves (strict gain, the first community met wins a tie), then
    // small ones merged into their most coupled large one and large ones split again. Every step
    // yields by work done; a stopped run answers no clusters.
    QCoro::Task<std::vector<SessionCluster>> decompose(const SessionGraph& graph, int depth = 0) const;
    QCoro::Task<std::vector<SessionCluster>> decompose(
        const SessionGraph& graph, int depth, DecompositionPace& pace) const;

    // The community label of a session: its id when that is a decimal number, else a stable
    // hash of the id text.
    static qint64 labelOf(const QString& sessionId);

    std::vector<SessionCluster> enforceMinimumSize(
        std::vector<SessionCluster> clusters, const SessionGraph& graph) const;
    QCoro::Task<std::vector<SessionCluster>> enforceMinimumSize(
        std::vector<SessionCluster> clusters, const SessionGraph& graph, DecompositionPace& pace) const;
    QCoro::Task<std::vector<SessionCluster>> enforceMaximumSize(
        std::vector<SessionCluster> clusters, const SessionGraph& graph, int depth) const;
    QCoro::Task<std::vector<SessionCluster>> enforceMaximumSize(
        std::vector<SessionCluster> clusters, const SessionGraph& graph, int depth, DecompositionPace& pace) const;
    // The communities of a cluster above the largest size: its subgraph copied and decomposed
    // one level deeper; none when the run stopped.
    QCoro::Task<std::optional<std::vector<SessionCluster>>> subdivide(
        const SessionCluster& cluster, const SessionGraph& graph, int depth, DecompositionPace& pace) const;
    // The first cluster's id, every member in order, weights recomputed on the graph.
    static SessionCluster mergeAndRecalculateWeights(
        const std::vector<SessionCluster>& clusters, const SessionGraph& graph);
};

struct DecompositionResult {
    std::optional<SessionCluster> priorityCluster;
    std::vector<SessionCluster> independent;
    std::vector<SessionCluster> weaklyCoupled;  // ascending external weight
    std::vector<SessionCluster> stronglyCoupled;

    int totalClusters() const;
    int totalSessions() const;
    QString toString() const;
};

class SessionDecomposer {
public:
    static constexpr qint64 kPriorityClusterId = -1;

    // A stop request ends the decomposition at its next turn with an empty result.
    QCoro::Task<DecompositionResult> decompose(std::vector<SessionPtr> sessions, StopCheck shouldStop = {}) const;

    // Takes the sessions of two or more student groups out of the clusters (in the order met)
    // into the priority cluster; clusters left empty are dropped.
    static std::optional<SessionCluster> extractMultiGroupSessions(std::vector<SessionCluster>& clusters);
    // Files the clusters under their coupling, keeping their order; the weak list is then
    // sorted by external weight, ascending.
    static void sortByCoupling(std::vector<SessionCluster> clusters, DecompositionResult& result);

private:
    ConstraintGraphBuilder m_builder;
    LouvainDecomposer m_louvain;
};

}  // namespace kt::solver
