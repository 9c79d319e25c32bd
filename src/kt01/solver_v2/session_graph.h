// The weighted session graph the decomposition works on, and the clusters it produces.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>

#include "kt01/solver_v2/solver_session.h"

namespace kt::solver {

struct SessionNode {
    SessionPtr session;
    bool isFixed = false;  // the session's value when the node was built
};

// An undirected weighted graph over sessions: nodes in the order they were added, every edge in
// both rows with the same weight. A graph is filled completely before its totals are read: the
// total weight and the degrees are cached on first use and never invalidated.
class SessionGraph {
public:
    // Neighbour index and weight, in insertion order. The weights are small whole numbers, exact
    // in a float, which halves the entry: where most sessions share a room type every row holds
    // nearly every other session (a school of 3,000 sessions, nine million entries).
    using Row = std::vector<std::pair<int, float>>;

    // A node with an empty row; a session whose id is already present is ignored.
    void addNode(SessionPtr session, bool isFixed);
    // Stores the weight, a whole number, in both rows (indices of addNode order).
    void addEdge(int a, int b, double weight);
    // Makes room in a row for that many entries and touches it, so that filling the row later
    // neither moves it nor waits for fresh memory.
    void reserveRow(int index, std::size_t entries);

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<SessionNode>& nodes() const { return m_nodes; }
    std::vector<SessionPtr> sessions() const;
    std::optional<int> indexOf(const QString& sessionId) const;
    const QString& idAt(int index) const { return m_ids[static_cast<std::size_t>(index)]; }
    const Row& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    // The weight of the edge between the two sessions, 0.0 without one.
    double weight(const QString& a, const QString& b) const;

    // Sum of all row entries divided by 2.
    double totalEdgeWeight() const;
    // Sum of the row of that session; 0.0 for an unknown id.
    double getNodeDegree(const QString& sessionId) const;
    double degreeAt(int index) const;
    int edgeCount() const;

    // The graph over these members (its own index order), with isFixed read anew and this
    // graph's edges between members.
    SessionGraph subgraph(const std::vector<SessionPtr>& members) const;
    // Internal weight (each member pair once) and external weight (members' edges to others).
    std::pair<double, double> weightsOf(const std::vector<SessionPtr>& members) const;
    // The sum of the edges between a member of the first list and a member of the second.
    double couplingBetween(const std::vector<SessionPtr>& a, const std::vector<SessionPtr>& b) const;

private:
    friend class SubgraphCopier;

    QSet<int> indicesOf(const std::vector<SessionPtr>& members) const;

    std::vector<SessionNode> m_nodes;
    std::vector<QString> m_ids;
    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
    mutable std::optional<double> m_totalWeight;
    mutable std::vector<std::optional<double>> m_degrees;
};

// Copies the part of a graph over some members (as SessionGraph::subgraph) one row at a time, so
// that the copy of a large part can be spread over several turns of the event loop. The parent
// graph must outlive the copier and stay unchanged while it copies.
class SubgraphCopier {
public:
    SubgraphCopier(const SessionGraph& parent, const std::vector<SessionPtr>& members);

    bool done() const { return m_next >= m_result.nodeCount(); }
    // Copies the next row; answers the parent entries it visited.
    long long copyRow();
    // The subgraph, once every row is copied.
    SessionGraph take() { return std::move(m_result); }

private:
    const SessionGraph& m_parent;
    SessionGraph m_result;
    std::vector<int> m_localOf;  // the parent's node index to the subgraph's (-1: not a member)
    std::vector<std::optional<int>> m_parentOf;
    int m_next = 0;
};

enum class ClusterCoupling { independent, weak, strong };

// Sessions solved together.
struct SessionCluster {
    qint64 id = 0;  // -1 for the priority cluster
    std::vector<SessionPtr> sessions;
    double internalWeight = 0.0;
    double externalWeight = 0.0;

    int size() const { return static_cast<int>(sessions.size()); }
    // 0.0 independent, below 50.0 weak, else strong.
    ClusterCoupling coupling() const;
    // The first cluster's id, every member in list order and the sums of the weights as given.
    // Raises std::invalid_argument "Cannot merge empty cluster list" for an empty list.
    static SessionCluster merge(const std::vector<SessionCluster>& clusters);

    friend bool operator==(const SessionCluster& a, const SessionCluster& b) { return a.id == b.id; }
};

}  // namespace kt::solver
