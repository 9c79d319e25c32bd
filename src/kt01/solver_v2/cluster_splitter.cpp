#include "kt01/solver_v2/cluster_splitter.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "kt01/objects/professor.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/solver_session.h"

namespace kt::solver {
namespace {

// A student group (kind 0) or a teacher (kind 1).
using Resource = std::pair<int, qint64>;
constexpr int kGroup = 0;
constexpr int kTeacher = 1;

// Sessions that go into one part together, by their index in the cluster, and the resources
// any of them uses.
struct Bundle {
    std::vector<std::size_t> members;
    std::vector<Resource> resources;
};

std::vector<qint64> groupIdsOf(const Session& session)
{
    std::vector<qint64> ids;
    for (const StudentGroup* group : session.studentGroups()) {
        if (group)
            ids.push_back(group->id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// What keeps sessions in one bundle: their set of student groups; without a group, their
// teacher; without either, nothing (the session is a bundle of its own).
std::vector<Resource> bundleKeyOf(const Session& session, const std::vector<qint64>& groupIds)
{
    std::vector<Resource> key;
    for (const qint64 id : groupIds)
        key.emplace_back(kGroup, id);
    if (key.empty()) {
        if (const Professor* teacher = session.professor())
            key.emplace_back(kTeacher, teacher->id);
    }
    return key;
}

// The bundles in the order of their first session; a bundle above `largest` is cut into
// consecutive pieces that share its resources.
std::vector<Bundle> bundlesOf(const SessionCluster& cluster, int largest)
{
    std::vector<Bundle> bundles;
    std::map<std::vector<Resource>, std::size_t> byKey;
    for (std::size_t index = 0; index < cluster.sessions.size(); ++index) {
        const Session& session = *cluster.sessions[index];
        const std::vector<qint64> groupIds = groupIdsOf(session);
        const std::vector<Resource> key = bundleKeyOf(session, groupIds);
        std::size_t at = bundles.size();
        if (!key.empty()) {
            const auto [found, added] = byKey.try_emplace(key, bundles.size());
            at = found->second;
        }
        if (at == bundles.size())
            bundles.push_back(Bundle{{}, key});
        Bundle& bundle = bundles[at];
        bundle.members.push_back(index);
        if (const Professor* teacher = session.professor())
            bundle.resources.emplace_back(kTeacher, teacher->id);
    }
    std::vector<Bundle> pieces;
    pieces.reserve(bundles.size());
    for (Bundle& bundle : bundles) {
        std::sort(bundle.resources.begin(), bundle.resources.end());
        bundle.resources.erase(std::unique(bundle.resources.begin(), bundle.resources.end()), bundle.resources.end());
        const std::size_t step = static_cast<std::size_t>(largest);
        for (std::size_t start = 0; start < bundle.members.size(); start += step) {
            const std::size_t end = std::min(bundle.members.size(), start + step);
            pieces.push_back(
                Bundle{std::vector<std::size_t>(bundle.members.begin() + static_cast<std::ptrdiff_t>(start),
                           bundle.members.begin() + static_cast<std::ptrdiff_t>(end)),
                    bundle.resources});
        }
    }
    return pieces;
}

// Which bundles use each resource, so that a resource entering a part raises the count of
// shared resources of exactly those bundles.
std::map<Resource, std::vector<std::size_t>> usersOf(const std::vector<Bundle>& bundles)
{
    std::map<Resource, std::vector<std::size_t>> users;
    for (std::size_t b = 0; b < bundles.size(); ++b) {
        for (const Resource& resource : bundles[b].resources)
            users[resource].push_back(b);
    }
    return users;
}

// The bundles taken so far, and one part being filled: its sessions, its resources and, per
// bundle, how many of those it shares.
class PartFilling {
public:
    PartFilling(const std::vector<Bundle>& bundles, const std::map<Resource, std::vector<std::size_t>>& users)
        : m_bundles(bundles)
        , m_users(users)
        , m_taken(bundles.size(), false)
    {
    }

    bool allTaken() const { return m_firstFree == m_bundles.size(); }

    // The sessions of one part: it starts with the first bundle left, then takes the bundle left
    // that shares the most resources with it (the first met on a tie) while one fits; when none
    // shares any, the first that fits, so that parts stay few.
    std::vector<std::size_t> nextPart(std::size_t largest)
    {
        m_members.clear();
        m_present.clear();
        m_shared.assign(m_bundles.size(), 0);
        for (std::size_t next = m_firstFree; next < m_bundles.size(); next = choose(largest - m_members.size()))
            take(next);
        std::sort(m_members.begin(), m_members.end());
        return m_members;
    }

private:
    void take(std::size_t b)
    {
        const Bundle& bundle = m_bundles[b];
        m_taken[b] = true;
        m_members.insert(m_members.end(), bundle.members.begin(), bundle.members.end());
        for (const Resource& resource : bundle.resources) {
            if (!m_present.insert(resource).second)
                continue;
            for (const std::size_t user : m_users.at(resource))
                ++m_shared[user];
        }
        while (m_firstFree < m_bundles.size() && m_taken[m_firstFree])
            ++m_firstFree;
    }

    // The bundle left that fits the room and shares the most; none (the end) when none fits.
    std::size_t choose(std::size_t room) const
    {
        std::size_t next = m_bundles.size();
        for (std::size_t candidate = m_firstFree; candidate < m_bundles.size(); ++candidate) {
            if (m_taken[candidate] || m_bundles[candidate].members.size() > room)
                continue;
            if (next == m_bundles.size() || m_shared[candidate] > m_shared[next])
                next = candidate;
        }
        return next;
    }

    const std::vector<Bundle>& m_bundles;
    const std::map<Resource, std::vector<std::size_t>>& m_users;
    std::vector<bool> m_taken;
    std::size_t m_firstFree = 0;
    std::vector<std::size_t> m_members;
    std::set<Resource> m_present;
    std::vector<int> m_shared;
};

}  // namespace

std::vector<SessionCluster> ClusterSplitter::split(const SessionCluster& cluster, int largest)
{
    largest = std::max(largest, 1);
    if (cluster.size() <= largest)
        return {cluster};
    const std::vector<Bundle> bundles = bundlesOf(cluster, largest);
    const std::map<Resource, std::vector<std::size_t>> users = usersOf(bundles);
    PartFilling filling(bundles, users);
    std::vector<SessionCluster> parts;
    while (!filling.allTaken()) {
        SessionCluster part;
        part.id = cluster.id * 1000 + static_cast<qint64>(parts.size());
        const std::vector<std::size_t> members = filling.nextPart(static_cast<std::size_t>(largest));
        part.sessions.reserve(members.size());
        for (const std::size_t index : members)
            part.sessions.push_back(cluster.sessions[index]);
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace kt::solver
