#include "kt01/solver_v2/decomposition.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt::solver {

// ---- Edge weights ----

EdgeProfile EdgeProfile::of(const Session& session)
{
    EdgeProfile profile;
    if (const Professor* professor = session.professor())
        profile.professorId = professor->id;
    for (const StudentGroup* group : session.studentGroups()) {
        if (group)
            profile.groupIds.push_back(group->id);
    }
    if (const auto* lecture = dynamic_cast<const LectureSession*>(&session)) {
        if (const Room* room = lecture->preferredRoom())
            profile.preferredRoomId = room->id;
        profile.roomType = lecture->roomType();
        const GroupLecture* groupLecture = lecture->groupLecture();
        const StudentGroup* group = groupLecture ? groupLecture->getGroup() : nullptr;
        if (group && group->getCourse())
            profile.courseId = group->getCourse()->id;
    }
    profile.diverClass = DiverSessionClass::of(session);
    return profile;
}

bool EdgeWeightCalculator::shareProfessor(const EdgeProfile& a, const EdgeProfile& b)
{
    return a.professorId && b.professorId && *a.professorId == *b.professorId;
}

bool EdgeWeightCalculator::shareStudentGroup(const EdgeProfile& a, const EdgeProfile& b)
{
    for (const qint64 id : a.groupIds) {
        if (std::find(b.groupIds.begin(), b.groupIds.end(), id) != b.groupIds.end())
            return true;
    }
    return false;
}

bool EdgeWeightCalculator::shareSpecificRoom(const EdgeProfile& a, const EdgeProfile& b)
{
    return a.preferredRoomId && b.preferredRoomId && *a.preferredRoomId == *b.preferredRoomId;
}

bool EdgeWeightCalculator::sameCourse(const EdgeProfile& a, const EdgeProfile& b)
{
    return a.courseId && b.courseId && *a.courseId == *b.courseId;
}

bool EdgeWeightCalculator::similarRoomType(const EdgeProfile& a, const EdgeProfile& b)
{
    return a.roomType && b.roomType && *a.roomType == *b.roomType;
}

double EdgeWeightCalculator::calculate(const EdgeProfile& a, const EdgeProfile& b) const
{
    double weight = 0.0;
    if (shareProfessor(a, b))
        weight += kProfessor;
    if (shareStudentGroup(a, b))
        weight += kStudentGroup;
    if (shareSpecificRoom(a, b))
        weight += kRoom;
    weight += DiverSessionClass::couplingWeight(a.diverClass, b.diverClass);
    if (sameCourse(a, b))
        weight += kCourse;
    if (similarRoomType(a, b))
        weight += kRoomType;
    return weight;
}

double EdgeWeightCalculator::calculate(const Session& a, const Session& b) const
{
    return calculate(EdgeProfile::of(a), EdgeProfile::of(b));
}

// ---- Pace ----

QCoro::Task<> DecompositionPace::turn()
{
    co_await yieldToEventLoop();
    if (m_shouldStop && m_shouldStop())
        m_stopped = true;
}

// ---- Graph ----

namespace {

// The kinds of key two sessions must share to weigh anything: every term of the edge weight
// needs one of them to be equal on both sides.
enum class KeyKind { professor, group, room, diverGroup, course, roomType };

// For every key, the positions in the session list of the sessions that have it, ascending.
// When the lists hold more pairs than the budget, the largest lists are left out until the rest
// fit: a key that very many sessions share (one room type for the whole school) says little
// about which of them belong together, and its pairs alone would fill memory. A pair that still
// shares another key keeps its full weight.
class SharedKeys {
public:
    SharedKeys(const std::vector<EdgeProfile>& profiles, long long maxPairs)
    {
        for (int i = 0; i < static_cast<int>(profiles.size()); ++i) {
            const EdgeProfile& profile = profiles[static_cast<std::size_t>(i)];
            if (profile.professorId)
                add(KeyKind::professor, *profile.professorId, {}, i);
            for (const qint64 group : profile.groupIds)
                add(KeyKind::group, group, {}, i);
            if (profile.preferredRoomId)
                add(KeyKind::room, *profile.preferredRoomId, {}, i);
            if (profile.diverClass)
                add(KeyKind::diverGroup, profile.diverClass->diverGroupId, {}, i);
            if (profile.courseId)
                add(KeyKind::course, *profile.courseId, {}, i);
            if (profile.roomType)
                add(KeyKind::roomType, 0, *profile.roomType, i);
        }
        keepWithin(maxPairs);
        m_listsOf.resize(profiles.size());
        for (const List& list : m_lists) {
            if (list.kept) {
                for (const int position : list.positions)
                    m_listsOf[static_cast<std::size_t>(position)].push_back(&list.positions);
            }
        }
    }

    // The kept lists that hold the session at that position.
    const std::vector<const std::vector<int>*>& listsOf(int position) const
    {
        return m_listsOf[static_cast<std::size_t>(position)];
    }
    // How many lists were left out, and the pairs they held.
    int leftOut() const { return m_leftOut; }
    long long pairsLeftOut() const { return m_pairsLeftOut; }

private:
    struct List {
        KeyKind kind;
        qint64 key;
        QString text;
        std::vector<int> positions;
        bool kept = true;

        long long pairs() const
        {
            const auto k = static_cast<long long>(positions.size());
            return k * (k - 1) / 2;
        }
    };

    void add(KeyKind kind, qint64 key, const QString& text, int position)
    {
        const auto [it, isNew] =
            m_indexOf.try_emplace(std::tuple<int, qint64, QString>(static_cast<int>(kind), key, text), m_lists.size());
        if (isNew)
            m_lists.push_back(List{kind, key, text, {}});
        std::vector<int>& positions = m_lists[it->second].positions;
        // A session naming one group twice is listed once.
        if (positions.empty() || positions.back() != position)
            positions.push_back(position);
    }

    void keepWithin(long long maxPairs)
    {
        long long pairs = 0;
        for (const List& list : m_lists)
            pairs += list.pairs();
        if (pairs <= maxPairs)
            return;
        // Largest first; among equals the list met first, so that the choice repeats.
        std::vector<std::size_t> order(m_lists.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [this](std::size_t a, std::size_t b) { return m_lists[a].pairs() > m_lists[b].pairs(); });
        for (const std::size_t index : order) {
            if (pairs <= maxPairs)
                break;
            List& list = m_lists[index];
            list.kept = false;
            pairs -= list.pairs();
            m_pairsLeftOut += list.pairs();
            ++m_leftOut;
        }
    }

    std::map<std::tuple<int, qint64, QString>, std::size_t> m_indexOf;
    std::vector<List> m_lists;  // in the order their keys were first met
    std::vector<std::vector<const std::vector<int>*>> m_listsOf;
    int m_leftOut = 0;
    long long m_pairsLeftOut = 0;
};

// The edges of the graph, session by session: the later sessions that share a key with a
// session, each once, in list order so that every row is in the order of the session list. A
// session listed twice has one node; both entries give its edges to it.
class PartnerRows {
public:
    PartnerRows(const SharedKeys& keys, std::vector<int> nodeOf)
        : m_keys(keys)
        , m_nodeOf(std::move(nodeOf))
        , m_lastSeen(m_nodeOf.size(), -1)
    {
    }

    // Every row gets room for all its partners first, memory touched: rows that all grow
    // together would otherwise all move in memory at once, and fresh memory is slow to touch for
    // the first time; both would make long stretches without a turn. Answers the work done.
    long long countRoom(int i, std::vector<std::size_t>& room)
    {
        const long long visited = findPartners(i);
        const int a = m_nodeOf[static_cast<std::size_t>(i)];
        for (const int j : m_partners) {
            const int b = m_nodeOf[static_cast<std::size_t>(j)];
            if (a >= 0 && b >= 0 && a != b) {
                ++room[static_cast<std::size_t>(a)];
                ++room[static_cast<std::size_t>(b)];
            }
        }
        return visited + static_cast<long long>(m_partners.size());
    }

    // Before the edges are added: every session's partners are found again.
    void restart() { std::fill(m_lastSeen.begin(), m_lastSeen.end(), -1); }

    // Adds the edges of session i that weigh above 0; answers the work done, each pair weighed
    // counting `pairUnits`.
    long long addEdges(int i, SessionGraph& graph, const EdgeWeightCalculator& calculator,
        const std::vector<EdgeProfile>& profiles, long long pairUnits)
    {
        const long long visited = findPartners(i);
        const int a = m_nodeOf[static_cast<std::size_t>(i)];
        for (const int j : m_partners) {
            const double w =
                calculator.calculate(profiles[static_cast<std::size_t>(i)], profiles[static_cast<std::size_t>(j)]);
            const int b = m_nodeOf[static_cast<std::size_t>(j)];
            if (w > 0.0 && a >= 0 && b >= 0 && a != b)
                graph.addEdge(a, b, w);
        }
        return visited + pairUnits * static_cast<long long>(m_partners.size());
    }

private:
    // The later sessions that share a key with session i, each once (lastSeen[j] == i once
    // listed), sorted. Answers the list entries visited.
    long long findPartners(int i)
    {
        long long visited = 1;
        m_partners.clear();
        for (const std::vector<int>* list : m_keys.listsOf(i)) {
            const auto later = std::upper_bound(list->begin(), list->end(), i);
            visited += list->end() - later;
            for (auto it = later; it != list->end(); ++it) {
                if (m_lastSeen[static_cast<std::size_t>(*it)] != i) {
                    m_lastSeen[static_cast<std::size_t>(*it)] = i;
                    m_partners.push_back(*it);
                }
            }
        }
        std::sort(m_partners.begin(), m_partners.end());
        return visited;
    }

    const SharedKeys& m_keys;
    std::vector<int> m_nodeOf;
    std::vector<int> m_lastSeen;
    std::vector<int> m_partners;
};

}  // namespace

QCoro::Task<SessionGraph> ConstraintGraphBuilder::build(std::vector<SessionPtr> sessions) const
{
    DecompositionPace pace;
    co_return co_await build(std::move(sessions), pace);
}

QCoro::Task<SessionGraph> ConstraintGraphBuilder::build(std::vector<SessionPtr> sessions, DecompositionPace& pace) const
{
    constexpr long long kPairUnits = DecompositionPace::kUnitsPerTurn / kPairsPerYield;
    constexpr long long kProfileUnits = DecompositionPace::kUnitsPerTurn / kProfilesPerYield;
    // An entry of fresh memory costs more than one read.
    constexpr long long kTouchUnits = 4;
    SessionGraph graph;
    // The document is held against edits while a run decomposes, so each session's resources
    // are read once here instead of once per pair.
    std::vector<EdgeProfile> profiles;
    profiles.reserve(sessions.size());
    for (const SessionPtr& session : sessions) {
        graph.addNode(session, session->isFixed());
        profiles.push_back(EdgeProfile::of(*session));
        if (pace.count(kProfileUnits)) {
            co_await pace.turn();
            if (pace.stopped())
                co_return graph;
        }
    }
    std::vector<int> nodeOf;
    nodeOf.reserve(sessions.size());
    for (const SessionPtr& session : sessions)
        nodeOf.push_back(graph.indexOf(session->id()).value_or(-1));
    const SharedKeys keys(profiles, m_maxPairs);
    if (keys.leftOut() > 0)
        Console::print(QStringLiteral("[DECOMPOSER] %1 widely shared key(s) left out of the graph (%2 pairs)")
                           .arg(keys.leftOut())
                           .arg(keys.pairsLeftOut()));
    const int n = static_cast<int>(sessions.size());
    PartnerRows rows(keys, std::move(nodeOf));
    std::vector<std::size_t> room(static_cast<std::size_t>(graph.nodeCount()), 0);
    for (int i = 0; i < n; ++i) {
        if (pace.count(rows.countRoom(i, room))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return graph;
        }
    }
    for (int node = 0; node < graph.nodeCount(); ++node) {
        graph.reserveRow(node, room[static_cast<std::size_t>(node)]);
        if (pace.count(kTouchUnits * static_cast<long long>(room[static_cast<std::size_t>(node)]) + 1)) {
            co_await pace.turn();
            if (pace.stopped())
                co_return graph;
        }
    }
    rows.restart();
    for (int i = 0; i < n; ++i) {
        if (pace.count(rows.addEdges(i, graph, m_calculator, profiles, kPairUnits))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return graph;
        }
    }
    co_return graph;
}

// ---- Louvain ----

namespace {

// Weighs member lists on one graph: the members are marked in an array (a new mark for every
// list) instead of being put in a hash set. The weights of a built graph are whole numbers, so
// the sums do not depend on the order they are added in.
class ClusterWeigher {
public:
    explicit ClusterWeigher(const SessionGraph& graph)
        : m_graph(graph)
        , m_mark(static_cast<std::size_t>(graph.nodeCount()), 0)
    {
    }

    // The node indices of the members (members not in the graph left out, each node once).
    std::vector<int> indicesOf(const std::vector<SessionPtr>& members)
    {
        ++m_current;
        std::vector<int> indices;
        indices.reserve(members.size());
        for (const SessionPtr& member : members) {
            const std::optional<int> index = m_graph.indexOf(member->id());
            if (index && m_mark[static_cast<std::size_t>(*index)] != m_current) {
                m_mark[static_cast<std::size_t>(*index)] = m_current;
                indices.push_back(*index);
            }
        }
        return indices;
    }

    // Internal weight (each member pair once) and external weight, as SessionGraph::weightsOf.
    std::pair<double, double> weigh(const std::vector<SessionPtr>& members)
    {
        const std::vector<int> indices = indicesOf(members);
        double twiceInternal = 0.0;
        double external = 0.0;
        m_units = static_cast<long long>(members.size());
        for (const int index : indices) {
            const SessionGraph::Row& row = m_graph.row(index);
            m_units += static_cast<long long>(row.size());
            for (const auto& [neighbour, w] : row) {
                if (m_mark[static_cast<std::size_t>(neighbour)] == m_current)
                    twiceInternal += w;
                else
                    external += w;
            }
        }
        return {twiceInternal / 2.0, external};
    }

    // The work of the last weighing, in pace units.
    long long units() const { return m_units; }

private:
    const SessionGraph& m_graph;
    std::vector<int> m_mark;
    int m_current = 0;
    long long m_units = 0;
};

// Joins small clusters one by one to the cluster they are most coupled to. The clusters are kept
// in slots with an order key; a merged cluster moves to the end by taking a new key, as if it
// were removed and appended. The weights of a merged cluster follow from the true weights of
// its two parts and the coupling between them: internal a + b + coupling, external
// a + b - 2 x coupling.
class SmallClusterMerger {
public:
    explicit SmallClusterMerger(const SessionGraph& graph)
        : m_graph(graph)
        , m_weigher(graph)
        , m_slotOf(static_cast<std::size_t>(graph.nodeCount()), -1)
    {
    }

    // Appends a cluster that small ones may join. Answers the work done in pace units.
    long long addLarge(SessionCluster cluster)
    {
        const std::pair<double, double> weights = m_weigher.weigh(cluster.sessions);
        const long long units = m_weigher.units();
        addSlot(std::move(cluster), weights);
        return units;
    }

    // Joins the small cluster to the most coupled cluster so far (the first in order on a tie,
    // none without coupling above 0), or keeps it as a cluster of its own at the end. Answers
    // the work done in pace units.
    long long absorb(SessionCluster small)
    {
        const std::pair<double, double> weights = m_weigher.weigh(small.sessions);
        long long units = m_weigher.units();
        const std::vector<int> members = m_weigher.indicesOf(small.sessions);
        m_touched.clear();
        for (const int index : members) {
            const SessionGraph::Row& row = m_graph.row(index);
            units += static_cast<long long>(row.size());
            for (const auto& [neighbour, w] : row) {
                const int slot = m_slotOf[static_cast<std::size_t>(neighbour)];
                if (slot < 0)
                    continue;
                Slot& target = m_slots[static_cast<std::size_t>(slot)];
                if (!target.touched) {
                    target.touched = true;
                    target.coupling = 0.0;
                    m_touched.push_back(slot);
                }
                target.coupling += w;
            }
        }
        std::optional<int> best;
        for (const int slot : m_touched) {
            Slot& candidate = m_slots[static_cast<std::size_t>(slot)];
            candidate.touched = false;
            if (candidate.coupling <= 0.0)
                continue;
            const Slot* current = best ? &m_slots[static_cast<std::size_t>(*best)] : nullptr;
            if (!current || candidate.coupling > current->coupling
                || (candidate.coupling == current->coupling && candidate.order < current->order))
                best = slot;
        }
        if (!best) {
            addSlot(std::move(small), weights);
            return units;
        }
        Slot& target = m_slots[static_cast<std::size_t>(*best)];
        const double coupling = target.coupling;
        target.cluster.sessions.insert(target.cluster.sessions.end(), small.sessions.begin(), small.sessions.end());
        target.internal += weights.first + coupling;
        target.external += weights.second - 2.0 * coupling;
        target.cluster.internalWeight = target.internal;
        target.cluster.externalWeight = target.external;
        target.order = m_nextOrder++;
        for (const int index : members)
            m_slotOf[static_cast<std::size_t>(index)] = *best;
        return units;
    }

    std::vector<SessionCluster> take()
    {
        std::sort(m_slots.begin(), m_slots.end(), [](const Slot& a, const Slot& b) { return a.order < b.order; });
        std::vector<SessionCluster> clusters;
        clusters.reserve(m_slots.size());
        for (Slot& slot : m_slots)
            clusters.push_back(std::move(slot.cluster));
        return clusters;
    }

private:
    struct Slot {
        SessionCluster cluster;  // with its weights as given until it is merged
        double internal = 0.0;  // the true weights on the graph
        double external = 0.0;
        long long order = 0;
        double coupling = 0.0;  // to the small cluster being placed
        bool touched = false;
    };

    void addSlot(SessionCluster cluster, std::pair<double, double> weights)
    {
        const int slot = static_cast<int>(m_slots.size());
        for (const int index : m_weigher.indicesOf(cluster.sessions))
            m_slotOf[static_cast<std::size_t>(index)] = slot;
        m_slots.push_back(Slot{std::move(cluster), weights.first, weights.second, m_nextOrder++, 0.0, false});
    }

    const SessionGraph& m_graph;
    ClusterWeigher m_weigher;
    std::vector<int> m_slotOf;  // node index -> slot, -1 for sessions not placed yet
    std::vector<Slot> m_slots;
    std::vector<int> m_touched;
    long long m_nextOrder = 0;
};

// Consecutive chunks of a cluster, weighed on the graph.
std::vector<SessionCluster> chunksOf(const SessionCluster& cluster, ClusterWeigher& weigher, long long& units)
{
    std::vector<SessionCluster> chunks;
    for (std::size_t start = 0, k = 0; start < cluster.sessions.size(); start += LouvainDecomposer::kChunkSize, ++k) {
        SessionCluster chunk;
        chunk.id = cluster.id * 1000 + static_cast<qint64>(k);
        const std::size_t end = std::min(cluster.sessions.size(), start + LouvainDecomposer::kChunkSize);
        chunk.sessions.assign(cluster.sessions.begin() + static_cast<std::ptrdiff_t>(start),
            cluster.sessions.begin() + static_cast<std::ptrdiff_t>(end));
        std::tie(chunk.internalWeight, chunk.externalWeight) = weigher.weigh(chunk.sessions);
        units += weigher.units();
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// The cluster as it is when it is within the largest size, else cut into chunks.
void addWithinMaximumSize(
    SessionCluster& cluster, ClusterWeigher& weigher, long long& units, std::vector<SessionCluster>& result)
{
    if (cluster.size() <= LouvainDecomposer::kMaxClusterSize) {
        result.push_back(std::move(cluster));
        return;
    }
    for (SessionCluster& chunk : chunksOf(cluster, weigher, units))
        result.push_back(std::move(chunk));
}

}  // namespace

qint64 LouvainDecomposer::labelOf(const QString& sessionId)
{
    bool numeric = false;
    const qint64 number = sessionId.toLongLong(&numeric);
    if (numeric && number >= 0)
        return number;
    // FNV-1a over the UTF-16 units: stable across runs, unlike a seeded hash; kept negative
    // below -1 so it cannot meet a numeric id or the priority cluster.
    quint64 hash = 14695981039346656037ULL;
    for (const QChar unit : sessionId) {
        hash ^= unit.unicode();
        hash *= 1099511628211ULL;
    }
    return -2 - static_cast<qint64>(hash >> 12);
}

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::decompose(const SessionGraph& graph, int depth) const
{
    DecompositionPace pace;
    co_return co_await decompose(graph, depth, pace);
}

namespace {

// The single-node moves of one decomposition. Communities are numbered by the node that started
// them (every node starts alone), so the sums live in arrays; a community's label is its first
// node's label, given at the end.
class CommunityMoves {
public:
    explicit CommunityMoves(const SessionGraph& graph)
        : m_graph(graph)
        , m_community(static_cast<std::size_t>(graph.nodeCount()))
        , m_tot(static_cast<std::size_t>(graph.nodeCount()))
        , m_kIn(static_cast<std::size_t>(graph.nodeCount()), 0.0)
        , m_isMet(static_cast<std::size_t>(graph.nodeCount()), 0)
    {
    }

    // Node i starts in a community of its own; answers the work done.
    long long start(int i)
    {
        m_community[static_cast<std::size_t>(i)] = i;
        m_tot[static_cast<std::size_t>(i)] = m_graph.degreeAt(i);
        m_sumOfDegrees += m_tot[static_cast<std::size_t>(i)];
        return static_cast<long long>(m_graph.row(i).size()) + 1;
    }

    // Once every node has started: the total edge weight, from the degrees summed (weights are
    // whole numbers, so the sum is exact in any order).
    void started()
    {
        m_m = m_sumOfDegrees / 2.0;
        m_twoMSquared = 2.0 * m_m * m_m;
    }

    // The node leaves its community and joins the one it gains most in, its own included: a
    // move must gain more than staying, or nodes swap back and forth and every pass "improves"
    // (all 100 passes ran on every school). True when it moved.
    bool move(int i)
    {
        const int current = m_community[static_cast<std::size_t>(i)];
        meetNeighbours(i);
        const double k = m_graph.degreeAt(i);
        m_tot[static_cast<std::size_t>(current)] -= k;
        int best = current;
        double bestGain = gainIn(
            current, m_isMet[static_cast<std::size_t>(current)] ? m_kIn[static_cast<std::size_t>(current)] : 0.0, k);
        for (const int candidate : m_met) {
            const double weightIn = m_kIn[static_cast<std::size_t>(candidate)];
            m_kIn[static_cast<std::size_t>(candidate)] = 0.0;
            m_isMet[static_cast<std::size_t>(candidate)] = 0;
            if (candidate == current)
                continue;
            const double gain = gainIn(candidate, weightIn, k);
            if (gain > bestGain) {
                best = candidate;
                bestGain = gain;
            }
        }
        m_met.clear();
        m_tot[static_cast<std::size_t>(best)] += k;
        if (best == current)
            return false;
        m_community[static_cast<std::size_t>(i)] = best;
        return true;
    }

    const std::vector<int>& community() const { return m_community; }

private:
    // The weight from the node into each neighbouring community, and those communities in the
    // order the node's row first meets them (that order breaks ties).
    void meetNeighbours(int i)
    {
        for (const auto& [neighbour, w] : m_graph.row(i)) {
            const int label = m_community[static_cast<std::size_t>(neighbour)];
            if (!m_isMet[static_cast<std::size_t>(label)]) {
                m_isMet[static_cast<std::size_t>(label)] = 1;
                m_met.push_back(label);
            }
            m_kIn[static_cast<std::size_t>(label)] += w;
        }
    }

    double gainIn(int candidate, double weightIn, double k) const
    {
        return m_m == 0.0 ? 0.0 : weightIn / m_m - m_tot[static_cast<std::size_t>(candidate)] * k / m_twoMSquared;
    }

    const SessionGraph& m_graph;
    std::vector<int> m_community;
    std::vector<double> m_tot;
    std::vector<double> m_kIn;
    std::vector<char> m_isMet;
    std::vector<int> m_met;
    double m_sumOfDegrees = 0.0;
    double m_m = 0.0;
    double m_twoMSquared = 0.0;
};

// Clusters by label in the order of their first node, members in node order; clusterOf gets
// each node's cluster.
std::vector<SessionCluster> clustersOfCommunities(
    const SessionGraph& graph, const std::vector<int>& community, std::vector<int>& clusterOf)
{
    const int n = graph.nodeCount();
    clusterOf.assign(static_cast<std::size_t>(n), -1);
    QHash<qint64, int> clusterOfLabel;
    std::vector<SessionCluster> clusters;
    for (int i = 0; i < n; ++i) {
        const qint64 label = LouvainDecomposer::labelOf(graph.idAt(community[static_cast<std::size_t>(i)]));
        auto it = clusterOfLabel.find(label);
        if (it == clusterOfLabel.end()) {
            it = clusterOfLabel.insert(label, static_cast<int>(clusters.size()));
            SessionCluster cluster;
            cluster.id = label;
            clusters.push_back(std::move(cluster));
        }
        clusterOf[static_cast<std::size_t>(i)] = *it;
        clusters[static_cast<std::size_t>(*it)].sessions.push_back(graph.nodes()[static_cast<std::size_t>(i)].session);
    }
    return clusters;
}

// Adds node i's row to the internal weight (twice, halved at the end) or the external weight of
// its cluster; answers the work done.
long long addRowWeights(
    const SessionGraph& graph, int i, const std::vector<int>& clusterOf, std::vector<SessionCluster>& clusters)
{
    const int own = clusterOf[static_cast<std::size_t>(i)];
    SessionCluster& cluster = clusters[static_cast<std::size_t>(own)];
    const SessionGraph::Row& row = graph.row(i);
    for (const auto& [neighbour, w] : row) {
        if (clusterOf[static_cast<std::size_t>(neighbour)] == own)
            cluster.internalWeight += w;
        else
            cluster.externalWeight += w;
    }
    return static_cast<long long>(row.size()) + 1;
}

}  // namespace

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::decompose(
    const SessionGraph& graph, int depth, DecompositionPace& pace) const
{
    const int n = graph.nodeCount();
    if (n == 0)
        co_return std::vector<SessionCluster>{};

    CommunityMoves moves(graph);
    for (int i = 0; i < n; ++i) {
        if (pace.count(moves.start(i))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::vector<SessionCluster>{};
        }
    }
    moves.started();

    bool improved = true;
    for (int pass = 0; improved && pass < kMaxPasses; ++pass) {
        co_await pace.turn();
        if (pace.stopped())
            co_return std::vector<SessionCluster>{};
        improved = false;
        for (int i = 0; i < n; ++i) {
            improved = moves.move(i) || improved;
            // A pass over a dense graph is long: give the event loop its turn by work done.
            if (pace.count(static_cast<long long>(graph.row(i).size()) + 1)) {
                co_await pace.turn();
                if (pace.stopped())
                    co_return std::vector<SessionCluster>{};
            }
        }
    }

    std::vector<int> clusterOf;
    std::vector<SessionCluster> clusters = clustersOfCommunities(graph, moves.community(), clusterOf);
    // Internal and external weights of every cluster in one walk over the rows.
    for (int i = 0; i < n; ++i) {
        if (pace.count(addRowWeights(graph, i, clusterOf, clusters))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::vector<SessionCluster>{};
        }
    }
    for (SessionCluster& cluster : clusters)
        cluster.internalWeight /= 2.0;
    clusters = co_await enforceMinimumSize(std::move(clusters), graph, pace);
    if (pace.stopped())
        co_return std::vector<SessionCluster>{};
    co_return co_await enforceMaximumSize(std::move(clusters), graph, depth, pace);
}

SessionCluster LouvainDecomposer::mergeAndRecalculateWeights(
    const std::vector<SessionCluster>& clusters, const SessionGraph& graph)
{
    SessionCluster merged = SessionCluster::merge(clusters);
    std::tie(merged.internalWeight, merged.externalWeight) = ClusterWeigher(graph).weigh(merged.sessions);
    return merged;
}

namespace {

// The clusters of at least the minimum size and the smaller ones, both in list order. When
// there is nothing to merge, `clusters` holds the answer and there are none.
struct SizeClasses {
    std::vector<SessionCluster> large;
    std::vector<SessionCluster> small;
};

std::optional<SizeClasses> classify(std::vector<SessionCluster>& clusters, const SessionGraph& graph)
{
    const auto isLarge = [](const SessionCluster& cluster) {
        return cluster.size() >= LouvainDecomposer::kMinClusterSize;
    };
    if (std::all_of(clusters.begin(), clusters.end(), isLarge))
        return std::nullopt;
    SizeClasses classes;
    for (SessionCluster& cluster : clusters)
        (isLarge(cluster) ? classes.large : classes.small).push_back(std::move(cluster));
    clusters.clear();
    if (!classes.large.empty())
        return classes;
    // No cluster to join: the small ones become one.
    if (!classes.small.empty())
        clusters.push_back(LouvainDecomposer::mergeAndRecalculateWeights(classes.small, graph));
    return std::nullopt;
}

}  // namespace

std::vector<SessionCluster> LouvainDecomposer::enforceMinimumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph) const
{
    std::optional<SizeClasses> classes = classify(clusters, graph);
    if (!classes)
        return clusters;
    SmallClusterMerger merger(graph);
    for (SessionCluster& cluster : classes->large)
        merger.addLarge(std::move(cluster));
    for (SessionCluster& cluster : classes->small)
        merger.absorb(std::move(cluster));
    return merger.take();
}

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::enforceMinimumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph, DecompositionPace& pace) const
{
    std::optional<SizeClasses> classes = classify(clusters, graph);
    if (!classes)
        co_return clusters;
    SmallClusterMerger merger(graph);
    for (SessionCluster& cluster : classes->large) {
        if (pace.count(merger.addLarge(std::move(cluster)))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::vector<SessionCluster>{};
        }
    }
    for (SessionCluster& cluster : classes->small) {
        if (pace.count(merger.absorb(std::move(cluster)))) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::vector<SessionCluster>{};
        }
    }
    co_return merger.take();
}

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::enforceMaximumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph, int depth) const
{
    DecompositionPace pace;
    co_return co_await enforceMaximumSize(std::move(clusters), graph, depth, pace);
}

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::enforceMaximumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph, int depth, DecompositionPace& pace) const
{
    std::vector<SessionCluster> result;
    ClusterWeigher weigher(graph);
    for (SessionCluster& cluster : clusters) {
        long long units = 1;
        if (cluster.size() <= kMaxClusterSize || depth >= kMaxDepth) {
            addWithinMaximumSize(cluster, weigher, units, result);
        } else {
            QCoro::Task<std::optional<std::vector<SessionCluster>>> subdividing =
                subdivide(cluster, graph, depth, pace);
            std::optional<std::vector<SessionCluster>> parts = co_await std::move(subdividing);
            if (!parts)
                co_return std::vector<SessionCluster>{};
            for (SessionCluster& part : *parts)
                addWithinMaximumSize(part, weigher, units, result);
        }
        if (pace.count(units)) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::vector<SessionCluster>{};
        }
    }
    co_return result;
}

QCoro::Task<std::optional<std::vector<SessionCluster>>> LouvainDecomposer::subdivide(
    const SessionCluster& cluster, const SessionGraph& graph, int depth, DecompositionPace& pace) const
{
    SubgraphCopier copier(graph, cluster.sessions);
    while (!copier.done()) {
        if (pace.count(copier.copyRow())) {
            co_await pace.turn();
            if (pace.stopped())
                co_return std::nullopt;
        }
    }
    const SessionGraph sub = copier.take();
    std::vector<SessionCluster> parts = co_await decompose(sub, depth + 1, pace);
    if (pace.stopped())
        co_return std::nullopt;
    co_return parts;
}

// ---- Result ----

int DecompositionResult::totalClusters() const
{
    return (priorityCluster ? 1 : 0)
        + static_cast<int>(independent.size() + weaklyCoupled.size() + stronglyCoupled.size());
}

int DecompositionResult::totalSessions() const
{
    int total = priorityCluster ? priorityCluster->size() : 0;
    for (const auto* list : {&independent, &weaklyCoupled, &stronglyCoupled}) {
        for (const SessionCluster& cluster : *list)
            total += cluster.size();
    }
    return total;
}

QString DecompositionResult::toString() const
{
    return QStringLiteral("DecompositionResult(total: %1 clusters, %2 sessions, priority: %3, independent: %4, "
                          "weakly coupled: %5, strongly coupled: %6)")
        .arg(totalClusters())
        .arg(totalSessions())
        .arg(priorityCluster ? priorityCluster->size() : 0)
        .arg(independent.size())
        .arg(weaklyCoupled.size())
        .arg(stronglyCoupled.size());
}

// ---- Decomposer ----

std::optional<SessionCluster> SessionDecomposer::extractMultiGroupSessions(std::vector<SessionCluster>& clusters)
{
    SessionCluster priority;
    priority.id = kPriorityClusterId;
    std::vector<SessionCluster> remaining;
    for (SessionCluster& cluster : clusters) {
        SessionCluster kept = cluster;
        kept.sessions.clear();
        for (SessionPtr& session : cluster.sessions) {
            if (session->isLectureKind() && session->studentGroups().size() >= 2)
                priority.sessions.push_back(std::move(session));
            else
                kept.sessions.push_back(std::move(session));
        }
        if (!kept.sessions.empty())
            remaining.push_back(std::move(kept));
    }
    clusters = std::move(remaining);
    if (priority.sessions.empty())
        return std::nullopt;
    Console::print(QStringLiteral("[DECOMPOSER] Extracted %1 multi-group session(s) into priority cluster")
                       .arg(priority.sessions.size()));
    return priority;
}

void SessionDecomposer::sortByCoupling(std::vector<SessionCluster> clusters, DecompositionResult& result)
{
    for (SessionCluster& cluster : clusters) {
        switch (cluster.coupling()) {
        case ClusterCoupling::independent:
            result.independent.push_back(std::move(cluster));
            break;
        case ClusterCoupling::weak:
            result.weaklyCoupled.push_back(std::move(cluster));
            break;
        case ClusterCoupling::strong:
            result.stronglyCoupled.push_back(std::move(cluster));
            break;
        }
    }
    std::stable_sort(result.weaklyCoupled.begin(), result.weaklyCoupled.end(),
        [](const SessionCluster& a, const SessionCluster& b) { return a.externalWeight < b.externalWeight; });
}

QCoro::Task<DecompositionResult> SessionDecomposer::decompose(
    std::vector<SessionPtr> sessions, StopCheck shouldStop) const
{
    DecompositionResult result;
    if (sessions.empty())
        co_return result;
    DecompositionPace pace(std::move(shouldStop));
    const SessionGraph graph = co_await m_builder.build(std::move(sessions), pace);
    if (pace.stopped())
        co_return result;
    std::vector<SessionCluster> clusters = co_await m_louvain.decompose(graph, 0, pace);
    if (pace.stopped())
        co_return result;
    result.priorityCluster = extractMultiGroupSessions(clusters);
    sortByCoupling(std::move(clusters), result);
    co_return result;
}

}  // namespace kt::solver
