/*
 * Keeps sessions as nodes of an undirected graph in parallel lists for nodes, ids and rows that
 * share one index, with a hash leading from a session's id to it. Edges are plain row entries, and
 * the sums rely on finding an edge in the rows of both its ends. Nodes come first, then edges,
 * then the totals, which are cached at first read. The copier carries a part of such a graph over
 * row by row, while the cluster functions work only with weights already stored in the clusters.
 */
#include "kt01/solver_v2/session_graph.h"

#include <stdexcept>

namespace kt::solver {

void SessionGraph::addNode(SessionPtr session, bool isFixed)
{
    // The id is copied out first because the session pointer is moved into its node below.
    const QString id = session->id();
    if (m_index.contains(id))
        return;
    // Read before the node is appended, so the count equals the position the node is about to
    // take.
    m_index.insert(id, nodeCount());
    m_ids.push_back(id);
    m_nodes.push_back(SessionNode{std::move(session), isFixed});
    m_rows.emplace_back();
}

// Both indices must already exist, as neither is checked. A pair added twice gets two entries per
// row: the sums count both, while weight() answers with the first.
void SessionGraph::addEdge(int a, int b, double weight)
{
    const auto stored = static_cast<float>(weight);
    m_rows[static_cast<std::size_t>(a)].emplace_back(b, stored);
    m_rows[static_cast<std::size_t>(b)].emplace_back(a, stored);
}

void SessionGraph::reserveRow(int index, std::size_t entries)
{
    Row& row = m_rows[static_cast<std::size_t>(index)];
    // A row with entries is only reserved, since the resize and clear below would wipe them.
    if (!row.empty() || entries <= row.capacity()) {
        row.reserve(entries);
        return;
    }
    // Filled and emptied again: the capacity stays, and its memory has been touched.
    row.resize(entries);
    row.clear();
}

std::vector<SessionPtr> SessionGraph::sessions() const
{
    std::vector<SessionPtr> result;
    result.reserve(m_nodes.size());
    for (const SessionNode& node : m_nodes)
        result.push_back(node.session);
    return result;
}

std::optional<int> SessionGraph::indexOf(const QString& sessionId) const
{
    const auto it = m_index.constFind(sessionId);
    if (it == m_index.constEnd())
        return std::nullopt;
    return *it;
}

double SessionGraph::weight(const QString& a, const QString& b) const
{
    const std::optional<int> from = indexOf(a);
    const std::optional<int> to = indexOf(b);
    if (!from || !to)
        return 0.0;
    // A linear scan, so a look-up costs up to the length of the first session's row.
    for (const auto& [neighbour, w] : row(*from)) {
        if (neighbour == *to)
            return w;
    }
    return 0.0;
}

double SessionGraph::totalEdgeWeight() const
{
    if (!m_totalWeight) {
        double sum = 0.0;
        for (const Row& entries : m_rows) {
            for (const auto& entry : entries)
                sum += entry.second;
        }
        // An edge of weight 3 stands in two rows and adds 6 to the sum, so half of it is 3.
        m_totalWeight = sum / 2.0;
    }
    return *m_totalWeight;
}

double SessionGraph::degreeAt(int index) const
{
    // Growing the cache gives new nodes an empty value; degrees already cached stay as they are.
    if (m_degrees.size() != m_rows.size())
        m_degrees.resize(m_rows.size());
    std::optional<double>& cached = m_degrees[static_cast<std::size_t>(index)];
    if (!cached) {
        double sum = 0.0;
        for (const auto& entry : row(index))
            sum += entry.second;
        cached = sum;
    }
    return *cached;
}

double SessionGraph::getNodeDegree(const QString& sessionId) const
{
    const std::optional<int> index = indexOf(sessionId);
    return index ? degreeAt(*index) : 0.0;
}

int SessionGraph::edgeCount() const
{
    std::size_t entries = 0;
    for (const Row& r : m_rows)
        entries += r.size();
    return static_cast<int>(entries / 2);
}

QSet<int> SessionGraph::indicesOf(const std::vector<SessionPtr>& members) const
{
    // Members unknown to the graph are skipped, and a member listed twice counts once.
    QSet<int> indices;
    indices.reserve(static_cast<qsizetype>(members.size()));
    for (const SessionPtr& member : members) {
        if (const std::optional<int> index = indexOf(member->id()))
            indices.insert(*index);
    }
    return indices;
}

SessionGraph SessionGraph::subgraph(const std::vector<SessionPtr>& members) const
{
    SubgraphCopier copier(*this, members);
    while (!copier.done())
        copier.copyRow();
    return copier.take();
}

SubgraphCopier::SubgraphCopier(const SessionGraph& parent, const std::vector<SessionPtr>& members)
    : m_parent(parent)
    , m_localOf(parent.m_nodes.size(), -1)
{
    // Repeated members are dropped by addNode, so the loops below run to the node count and not to
    // the size of the list.
    for (const SessionPtr& member : members)
        m_result.addNode(member, member->isFixed());
    // Rows are copied through the index map, without a text look-up per entry.
    m_parentOf.reserve(static_cast<std::size_t>(m_result.nodeCount()));
    for (int i = 0; i < m_result.nodeCount(); ++i) {
        // A member the parent does not know stays in the result as a node with an empty row.
        m_parentOf.push_back(parent.indexOf(m_result.idAt(i)));
        if (m_parentOf.back())
            m_localOf[static_cast<std::size_t>(*m_parentOf.back())] = i;
    }
}

long long SubgraphCopier::copyRow()
{
    // Valid only while done() is false, because the index is not checked against the end.
    const int i = m_next++;
    const std::optional<int> parent = m_parentOf[static_cast<std::size_t>(i)];
    if (!parent)
        return 1;
    const SessionGraph::Row& row = m_parent.row(*parent);
    for (const auto& [neighbour, w] : row) {
        const int local = m_localOf[static_cast<std::size_t>(neighbour)];
        // Only this row is written: the opposite entry comes when the neighbour's own row is
        // copied, and addEdge here would store the edge twice. Entries without a positive weight
        // are left out.
        if (local >= 0 && w > 0.0)
            m_result.m_rows[static_cast<std::size_t>(i)].emplace_back(local, w);
    }
    return static_cast<long long>(row.size()) + 1;
}

std::pair<double, double> SessionGraph::weightsOf(const std::vector<SessionPtr>& members) const
{
    const QSet<int> inside = indicesOf(members);
    double twiceInternal = 0.0;
    double external = 0.0;
    // An edge of 4 between two members is met from both ends and gives 8, halved on return; an
    // edge to an outsider is met once.
    for (const int index : inside) {
        for (const auto& [neighbour, w] : row(index)) {
            if (inside.contains(neighbour))
                twiceInternal += w;
            else
                external += w;
        }
    }
    return {twiceInternal / 2.0, external};
}

double SessionGraph::couplingBetween(const std::vector<SessionPtr>& a, const std::vector<SessionPtr>& b) const
{
    const QSet<int> other = indicesOf(b);
    double sum = 0.0;
    // With separate lists an edge is met once, from its end in the first list. If both ends are in
    // both lists it counts twice.
    for (const int index : indicesOf(a)) {
        for (const auto& [neighbour, w] : row(index)) {
            if (other.contains(neighbour))
                sum += w;
        }
    }
    return sum;
}

ClusterCoupling SessionCluster::coupling() const
{
    if (externalWeight == 0.0)
        return ClusterCoupling::independent;
    return externalWeight < 50.0 ? ClusterCoupling::weak : ClusterCoupling::strong;
}

SessionCluster SessionCluster::merge(const std::vector<SessionCluster>& clusters)
{
    if (clusters.empty())
        throw std::invalid_argument("Cannot merge empty cluster list");
    SessionCluster result;
    result.id = clusters.front().id;
    for (const SessionCluster& cluster : clusters) {
        result.sessions.insert(result.sessions.end(), cluster.sessions.begin(), cluster.sessions.end());
        result.internalWeight += cluster.internalWeight;
        // No weight moves from external to internal here, even for edges between the merged
        // clusters.
        result.externalWeight += cluster.externalWeight;
    }
    return result;
}

}  // namespace kt::solver
