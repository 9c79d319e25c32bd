#include "kt01/solver_v2/decomposition.h"

#include <algorithm>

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

// ---- Graph ----

QCoro::Task<SessionGraph> ConstraintGraphBuilder::build(std::vector<SessionPtr> sessions) const
{
    SessionGraph graph;
    // The document is held against edits while a run decomposes, so each session's resources
    // are read once here instead of once per pair.
    std::vector<EdgeProfile> profiles;
    profiles.reserve(sessions.size());
    for (const SessionPtr& session : sessions) {
        graph.addNode(session, session->isFixed());
        profiles.push_back(EdgeProfile::of(*session));
    }
    // A session listed twice has one node; both entries give its edges to it.
    std::vector<int> nodeOf;
    nodeOf.reserve(sessions.size());
    for (const SessionPtr& session : sessions)
        nodeOf.push_back(graph.indexOf(session->id()).value_or(-1));
    const int n = static_cast<int>(sessions.size());
    WorkPacer pacer(kPairsPerYield);
    for (int i = 0; i < n; ++i) {
        const int a = nodeOf[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < n; ++j) {
            const double w =
                m_calculator.calculate(profiles[static_cast<std::size_t>(i)], profiles[static_cast<std::size_t>(j)]);
            const int b = nodeOf[static_cast<std::size_t>(j)];
            if (w > 0.0 && a >= 0 && b >= 0 && a != b)
                graph.addEdge(a, b, w);
        }
        if (pacer.done(n - i - 1))
            co_await yieldToEventLoop();
    }
    co_return graph;
}

// ---- Louvain ----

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
    const int n = graph.nodeCount();
    if (n == 0)
        co_return std::vector<SessionCluster>{};

    // Communities are numbered by the node that started them (every node starts alone), so the
    // sums live in arrays; a community's label is its first node's label, given at the end.
    std::vector<int> community(static_cast<std::size_t>(n));
    std::vector<double> tot(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        community[static_cast<std::size_t>(i)] = i;
        tot[static_cast<std::size_t>(i)] = graph.degreeAt(i);
    }
    const double m = graph.totalEdgeWeight();
    const double twoMSquared = 2.0 * m * m;

    bool improved = true;
    // The weight from the node into each neighbouring community, and those communities in the
    // order the node's row first meets them (that order breaks ties).
    std::vector<double> kIn(static_cast<std::size_t>(n), 0.0);
    std::vector<char> isMet(static_cast<std::size_t>(n), 0);
    std::vector<int> met;
    std::size_t entriesSinceYield = 0;
    for (int pass = 0; improved && pass < kMaxPasses; ++pass) {
        co_await yieldToEventLoop();
        improved = false;
        for (int i = 0; i < n; ++i) {
            const int current = community[static_cast<std::size_t>(i)];
            const SessionGraph::Row& row = graph.row(i);
            for (const auto& [neighbour, w] : row) {
                const int label = community[static_cast<std::size_t>(neighbour)];
                if (!isMet[static_cast<std::size_t>(label)]) {
                    isMet[static_cast<std::size_t>(label)] = 1;
                    met.push_back(label);
                }
                kIn[static_cast<std::size_t>(label)] += w;
            }
            const double k = graph.degreeAt(i);
            std::optional<int> best;
            double bestGain = 0.0;
            for (const int candidate : met) {
                const double weightIn = kIn[static_cast<std::size_t>(candidate)];
                kIn[static_cast<std::size_t>(candidate)] = 0.0;
                isMet[static_cast<std::size_t>(candidate)] = 0;
                if (candidate == current)
                    continue;
                const double gain =
                    m == 0.0 ? 0.0 : weightIn / m - tot[static_cast<std::size_t>(candidate)] * k / twoMSquared;
                if (gain > bestGain) {
                    best = candidate;
                    bestGain = gain;
                }
            }
            met.clear();
            if (best) {
                tot[static_cast<std::size_t>(current)] -= k;
                tot[static_cast<std::size_t>(*best)] += k;
                community[static_cast<std::size_t>(i)] = *best;
                improved = true;
            }
            // A pass over a dense graph is long: give the event loop its turn by work done.
            entriesSinceYield += row.size() + 1;
            if (entriesSinceYield >= kEntriesPerYield) {
                entriesSinceYield = 0;
                co_await yieldToEventLoop();
            }
        }
    }
    std::vector<qint64> labels(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        labels[static_cast<std::size_t>(i)] = labelOf(graph.idAt(community[static_cast<std::size_t>(i)]));

    std::vector<qint64> order;
    QHash<qint64, std::vector<SessionPtr>> members;
    for (int i = 0; i < n; ++i) {
        const qint64 label = labels[static_cast<std::size_t>(i)];
        auto it = members.find(label);
        if (it == members.end()) {
            order.push_back(label);
            it = members.insert(label, {});
        }
        it->push_back(graph.nodes()[static_cast<std::size_t>(i)].session);
    }
    std::vector<SessionCluster> clusters;
    clusters.reserve(order.size());
    for (const qint64 label : order) {
        SessionCluster cluster;
        cluster.id = label;
        cluster.sessions = members.value(label);
        std::tie(cluster.internalWeight, cluster.externalWeight) = graph.weightsOf(cluster.sessions);
        clusters.push_back(std::move(cluster));
    }
    clusters = enforceMinimumSize(std::move(clusters), graph);
    co_return co_await enforceMaximumSize(std::move(clusters), graph, depth);
}

SessionCluster LouvainDecomposer::mergeAndRecalculateWeights(
    const std::vector<SessionCluster>& clusters, const SessionGraph& graph)
{
    SessionCluster merged = SessionCluster::merge(clusters);
    std::tie(merged.internalWeight, merged.externalWeight) = graph.weightsOf(merged.sessions);
    return merged;
}

std::vector<SessionCluster> LouvainDecomposer::enforceMinimumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph) const
{
    const auto isLarge = [](const SessionCluster& cluster) { return cluster.size() >= kMinClusterSize; };
    if (std::all_of(clusters.begin(), clusters.end(), isLarge))
        return clusters;
    std::vector<SessionCluster> large;
    std::vector<SessionCluster> small;
    for (SessionCluster& cluster : clusters)
        (isLarge(cluster) ? large : small).push_back(std::move(cluster));
    if (large.empty()) {
        if (small.empty())
            return {};
        return {mergeAndRecalculateWeights(small, graph)};
    }
    for (SessionCluster& smallCluster : small) {
        std::optional<std::size_t> best;
        double bestCoupling = 0.0;
        for (std::size_t l = 0; l < large.size(); ++l) {
            const double coupling = graph.couplingBetween(smallCluster.sessions, large[l].sessions);
            if (coupling > bestCoupling) {
                best = l;
                bestCoupling = coupling;
            }
        }
        if (best) {
            SessionCluster merged = mergeAndRecalculateWeights({large[*best], smallCluster}, graph);
            large.erase(large.begin() + static_cast<std::ptrdiff_t>(*best));
            large.push_back(std::move(merged));
        } else {
            large.push_back(std::move(smallCluster));
        }
    }
    return large;
}

std::vector<SessionCluster> LouvainDecomposer::forceSplit(const SessionCluster& cluster, const SessionGraph& graph)
{
    std::vector<SessionCluster> chunks;
    for (std::size_t start = 0, k = 0; start < cluster.sessions.size(); start += kChunkSize, ++k) {
        SessionCluster chunk;
        chunk.id = cluster.id * 1000 + static_cast<qint64>(k);
        const std::size_t end = std::min(cluster.sessions.size(), start + kChunkSize);
        chunk.sessions.assign(cluster.sessions.begin() + static_cast<std::ptrdiff_t>(start),
            cluster.sessions.begin() + static_cast<std::ptrdiff_t>(end));
        std::tie(chunk.internalWeight, chunk.externalWeight) = graph.weightsOf(chunk.sessions);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

QCoro::Task<std::vector<SessionCluster>> LouvainDecomposer::enforceMaximumSize(
    std::vector<SessionCluster> clusters, const SessionGraph& graph, int depth) const
{
    std::vector<SessionCluster> result;
    for (SessionCluster& cluster : clusters) {
        if (cluster.size() <= kMaxClusterSize) {
            result.push_back(std::move(cluster));
        } else if (depth >= kMaxDepth) {
            for (SessionCluster& chunk : forceSplit(cluster, graph))
                result.push_back(std::move(chunk));
        } else {
            const SessionGraph sub = graph.subgraph(cluster.sessions);
            for (SessionCluster& part : co_await decompose(sub, depth + 1)) {
                if (part.size() > kMaxClusterSize) {
                    for (SessionCluster& chunk : forceSplit(part, graph))
                        result.push_back(std::move(chunk));
                } else {
                    result.push_back(std::move(part));
                }
            }
        }
    }
    co_return result;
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

QCoro::Task<DecompositionResult> SessionDecomposer::decompose(std::vector<SessionPtr> sessions) const
{
    DecompositionResult result;
    if (sessions.empty())
        co_return result;
    const SessionGraph graph = co_await m_builder.build(std::move(sessions));
    std::vector<SessionCluster> clusters = co_await m_louvain.decompose(graph);
    result.priorityCluster = extractMultiGroupSessions(clusters);
    sortByCoupling(std::move(clusters), result);
    co_return result;
}

}  // namespace kt::solver
