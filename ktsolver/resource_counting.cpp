#include "resource_counting.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <span>
#include <system_error>

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// A family is refined at most this many times (cover, then drop and add groups).
constexpr int kRefinementRounds = 8;
// Families grow no larger than this many groups: an over-full resource is far smaller.
constexpr std::size_t kLargestFamily = 2'000;
// The stop check is asked once per this many seeds.
constexpr int kSeedsBetweenStopChecks = 4;
// The most contended seeds are explored whatever the time: on a loaded machine the time budget can
// pass before the first seed, and the over-full families start there.
constexpr std::size_t kSeedsAlwaysExplored = 16;

int variableOf(int literal)
{
    return literal >= 0 ? literal : -literal - 1;
}

// A literal whose variable's domain rules it out.
bool isFixedFalse(const cpsat::CpModelProto& model, int literal)
{
    const auto& domain = model.variables(variableOf(literal)).domain();
    return domain.size() == 2 && domain[0] == domain[1] && domain[0] == (literal >= 0 ? 0 : 1);
}

struct Capacity {
    std::vector<int> literals;
    std::int64_t capacity = 0;
};

// The literal structure the families are built from: exactly-one groups whose literals occur in
// no other group (so that summing the groups counts each literal once), and capacity constraints.
class Structure {
public:
    explicit Structure(const cpsat::CpModelProto& model)
        : m_groupOf(2 * static_cast<std::size_t>(model.variables_size()), -1)
    {
        std::vector<int> occurrences(static_cast<std::size_t>(model.variables_size()), 0);
        for (const auto& constraint : model.constraints())
            if (constraint.enforcement_literal().empty()
                && constraint.constraint_case() == cpsat::ConstraintProto::kExactlyOne)
                for (const int lit : constraint.exactly_one().literals())
                    ++occurrences[static_cast<std::size_t>(variableOf(lit))];
        for (const auto& constraint : model.constraints()) {
            if (!constraint.enforcement_literal().empty())
                continue;
            switch (constraint.constraint_case()) {
            case cpsat::ConstraintProto::kExactlyOne: {
                const auto& lits = constraint.exactly_one().literals();
                if (std::all_of(lits.begin(), lits.end(),
                        [&](int lit) { return occurrences[static_cast<std::size_t>(variableOf(lit))] == 1; }))
                    groups.emplace_back(lits.begin(), lits.end());
                break;
            }
            case cpsat::ConstraintProto::kAtMostOne: {
                const auto& lits = constraint.at_most_one().literals();
                capacities.push_back({{lits.begin(), lits.end()}, 1});
                break;
            }
            case cpsat::ConstraintProto::kBoolOr:
                // "a or b" is "at most one of (not a, not b)".
                if (constraint.bool_or().literals_size() == 2)
                    capacities.push_back(
                        {{-constraint.bool_or().literals(0) - 1, -constraint.bool_or().literals(1) - 1}, 1});
                break;
            case cpsat::ConstraintProto::kLinear:
                addLinearCapacity(model, constraint.linear());
                break;
            default:
                break;
            }
        }
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (const int lit : groups[g])
                m_groupOf[slotOf(lit)] = static_cast<int>(g);
        indexCapacities();
    }

    // The group holding the literal, or -1.
    int groupOf(int literal) const { return m_groupOf[slotOf(literal)]; }

    // The capacity constraints holding the literal, when a group holds it too; in index order.
    std::span<const int> capacitiesOf(int literal) const
    {
        const std::size_t slot = slotOf(literal);
        return std::span<const int>(m_capacityList)
            .subspan(m_capacityStart[slot], m_capacityStart[slot + 1] - m_capacityStart[slot]);
    }

    // The groups with a literal in the capacity constraint.
    std::set<int> groupsTouching(int capacity) const
    {
        std::set<int> result;
        for (const int lit : capacities[static_cast<std::size_t>(capacity)].literals)
            if (const int group = groupOf(lit); group >= 0)
                result.insert(group);
        return result;
    }

    std::vector<std::vector<int>> groups;
    std::vector<Capacity> capacities;

private:
    // Tables by literal hold both signs of each variable side by side. Vectors, not maps: a
    // timetable has tens of thousands of literals, and the maps' lookups and nodes took most of
    // the counting's time.
    static std::size_t slotOf(int literal)
    {
        return literal >= 0 ? 2 * static_cast<std::size_t>(literal) : 2 * static_cast<std::size_t>(-literal - 1) + 1;
    }

    // The capacities of each grouped literal, one run per literal in one list: a vector per
    // literal would cost more than the rest of the structure on a model of a million Booleans.
    void indexCapacities()
    {
        m_capacityStart.assign(m_groupOf.size() + 1, 0);
        for (const Capacity& capacity : capacities)
            for (const int lit : capacity.literals)
                if (groupOf(lit) >= 0)
                    ++m_capacityStart[slotOf(lit) + 1];
        for (std::size_t slot = 1; slot < m_capacityStart.size(); ++slot)
            m_capacityStart[slot] += m_capacityStart[slot - 1];
        m_capacityList.resize(m_capacityStart.back());
        std::vector<std::size_t> next(m_capacityStart.begin(), m_capacityStart.end() - 1);
        for (std::size_t c = 0; c < capacities.size(); ++c)
            for (const int lit : capacities[c].literals)
                if (groupOf(lit) >= 0)
                    m_capacityList[next[slotOf(lit)]++] = static_cast<int>(c);
    }

    // A sum of Boolean variables with coefficient 1 and an upper bound is a capacity.
    void addLinearCapacity(const cpsat::CpModelProto& model, const cpsat::LinearConstraintProto& linear)
    {
        for (int i = 0; i < linear.vars_size(); ++i) {
            const auto& domain = model.variables(linear.vars(i)).domain();
            if (linear.coeffs(i) != 1 || domain[0] < 0 || domain[domain.size() - 1] > 1)
                return;
        }
        const std::int64_t upper = linear.domain(linear.domain_size() - 1);
        if (upper < 0 || upper >= linear.vars_size())
            return;
        capacities.push_back({{linear.vars().begin(), linear.vars().end()}, upper});
    }

    std::vector<int> m_groupOf;
    std::vector<std::size_t> m_capacityStart;
    std::vector<int> m_capacityList;
};

struct Cover {
    std::vector<int> family;  // capacity constraints
    std::int64_t capacity = 0;
    std::vector<int> escapes;  // literals of the groups no member covers
    // For each member, the groups whose literals it was chosen to cover.
    std::vector<std::set<int>> coveredGroups;
};

// A capacity constraint as a choice of the greedy cover: the literals it newly covers per unit of
// its capacity, compared exactly; ties by index.
struct CoverCandidate {
    std::int64_t covered;
    std::int64_t capacity;
    int id;
    bool operator<(const CoverCandidate& other) const
    {
        const __int128 mine = static_cast<__int128>(covered) * other.capacity;
        const __int128 theirs = static_cast<__int128>(other.covered) * capacity;
        return mine != theirs ? mine < theirs : id > other.id;
    }
};

// How many of the capacity constraint's literals are still uncovered.
std::int64_t countUncovered(const Structure& structure, int c, const std::map<int, int>& uncovered)
{
    std::int64_t count = 0;
    for (const int lit : structure.capacities[static_cast<std::size_t>(c)].literals)
        count += static_cast<std::int64_t>(uncovered.count(lit));
    return count;
}

// The capacity constraints holding any of the literals, each once.
std::vector<int> capacitiesOfLiterals(const Structure& structure, const std::map<int, int>& groupOfLiteral)
{
    std::vector<int> capacities;
    std::set<int> seen;
    for (const auto& [lit, g] : groupOfLiteral)
        for (const int c : structure.capacitiesOf(lit))
            if (seen.insert(c).second)
                capacities.push_back(c);
    return capacities;
}

// One greedy cover of the literals (each mapped to its group) by the candidates, the best first:
// by the literals they newly cover, recounted after each choice, or by those they covered at the
// start. The literals left uncovered are the cover's escapes.
Cover greedyCover(const Structure& structure, const std::map<int, int>& groupOfLiteral,
    const std::vector<int>& candidates, bool recount)
{
    std::map<int, int> uncovered = groupOfLiteral;
    std::priority_queue<CoverCandidate> queue;
    for (const int c : candidates)
        queue.push(
            {countUncovered(structure, c, uncovered), structure.capacities[static_cast<std::size_t>(c)].capacity, c});
    Cover cover;
    while (!queue.empty() && !uncovered.empty()) {
        CoverCandidate best = queue.top();
        queue.pop();
        const std::int64_t now = countUncovered(structure, best.id, uncovered);
        if (now == 0)
            continue;
        if (recount && now != best.covered) {
            best.covered = now;
            queue.push(best);
            continue;
        }
        std::set<int>& covered = cover.coveredGroups.emplace_back();
        for (const int lit : structure.capacities[static_cast<std::size_t>(best.id)].literals) {
            const auto it = uncovered.find(lit);
            if (it != uncovered.end()) {
                covered.insert(it->second);
                uncovered.erase(it);
            }
        }
        cover.family.push_back(best.id);
        cover.capacity += best.capacity;
    }
    for (const auto& [lit, g] : uncovered)
        cover.escapes.push_back(lit);
    return cover;
}

// A set cover of the groups' literals by capacity constraints, as cheap as two greedy orders
// find: the classic one (most newly covered literals per unit of capacity, recounted after each
// choice) and a fixed order by literals covered at the start, which prefers a few wide capacities
// (a daily limit) to the many narrow ones (slots) that together cost more.
Cover coverGroups(const Structure& structure, const std::set<int>& groups)
{
    std::map<int, int> groupOfLiteral;
    for (const int g : groups)
        for (const int lit : structure.groups[static_cast<std::size_t>(g)])
            groupOfLiteral[lit] = g;
    const std::vector<int> candidates = capacitiesOfLiterals(structure, groupOfLiteral);
    Cover recounted = greedyCover(structure, groupOfLiteral, candidates, true);
    Cover fixedOrder = greedyCover(structure, groupOfLiteral, candidates, false);
    const auto cost = [](const Cover& cover) {
        return cover.capacity + static_cast<std::int64_t>(cover.escapes.size());
    };
    return cost(fixedOrder) < cost(recounted) ? fixedOrder : recounted;
}

// Whether a group costs the family at most one more unit of capacity: its literals outside the
// family all lie in one constraint of capacity 1.
bool joinsFamily(const Structure& structure, const std::vector<int>& group, const std::set<int>& familyLiterals)
{
    std::optional<std::set<int>> commonUnits;
    for (const int lit : group) {
        if (familyLiterals.count(lit))
            continue;
        std::set<int> units;
        for (const int c : structure.capacitiesOf(lit))
            if (structure.capacities[static_cast<std::size_t>(c)].capacity == 1
                && (!commonUnits || commonUnits->count(c)))
                units.insert(c);
        if (units.empty())
            return false;
        commonUnits = std::move(units);
    }
    return true;
}

// Groups whose own members (those the family covers for no other group) hold two units of
// capacity or more: such a group never needs a place of the family's. Dropped from groups, unless
// it is the last; true when one was.
bool dropSelfSufficientGroups(const Structure& structure, const Cover& cover, std::set<int>& groups)
{
    std::map<int, std::int64_t> ownCapacity;
    for (std::size_t m = 0; m < cover.family.size(); ++m)
        if (cover.coveredGroups[m].size() == 1)
            ownCapacity[*cover.coveredGroups[m].begin()] +=
                structure.capacities[static_cast<std::size_t>(cover.family[m])].capacity;
    bool dropped = false;
    for (const auto& [g, capacity] : ownCapacity)
        if (capacity >= 2 && groups.size() > 1) {
            groups.erase(g);
            dropped = true;
        }
    return dropped;
}

// Groups the family's literals reach that join it (joinsFamily), up to kLargestFamily groups;
// true when one did.
bool joinReachedGroups(const Structure& structure, const Cover& cover, std::set<int>& groups)
{
    std::set<int> familyLiterals;
    for (const int c : cover.family)
        for (const int lit : structure.capacities[static_cast<std::size_t>(c)].literals)
            familyLiterals.insert(lit);
    bool joined = false;
    for (const int lit : familyLiterals) {
        const int group = structure.groupOf(lit);
        if (group < 0 || groups.count(group) || groups.size() >= kLargestFamily)
            continue;
        if (joinsFamily(structure, structure.groups[static_cast<std::size_t>(group)], familyLiterals)) {
            groups.insert(group);
            joined = true;
        }
    }
    return joined;
}

// Grows a family around one capacity constraint: its groups, covered; groups whose own members
// cost more than one unit of capacity leave; groups the family covers entirely, or all but the
// literals of one more unit of capacity, join.
std::pair<std::set<int>, Cover> refineFamily(const Structure& structure, int seed)
{
    std::set<int> groups = structure.groupsTouching(seed);
    Cover cover = coverGroups(structure, groups);
    for (int round = 0; round < kRefinementRounds; ++round) {
        const bool dropped = dropSelfSufficientGroups(structure, cover, groups);
        const bool joined = joinReachedGroups(structure, cover, groups);
        if (!dropped && !joined)
            break;
        cover = coverGroups(structure, groups);
    }
    return {groups, cover};
}

struct CountingSeed {
    double contention;
    int id;
};

// The capacity constraints touching more groups than their capacity, in order of contention:
// every over-full family has a member touching more groups than its capacity, and the most
// contended members are the likeliest to start one.
std::vector<CountingSeed> countingSeeds(const Structure& structure)
{
    std::vector<CountingSeed> seeds;
    for (std::size_t c = 0; c < structure.capacities.size(); ++c) {
        const auto touching = static_cast<double>(structure.groupsTouching(static_cast<int>(c)).size());
        const auto capacity = static_cast<double>(structure.capacities[c].capacity);
        if (touching > capacity)
            seeds.push_back({capacity == 0 ? touching * 2 : touching / capacity, static_cast<int>(c)});
    }
    std::stable_sort(seeds.begin(), seeds.end(),
        [](const CountingSeed& a, const CountingSeed& b) { return a.contention > b.contention; });
    return seeds;
}

}  // namespace

CountingResult findCountingRows(const kt::cpsat::CpModelProto& model, const std::function<bool()>& shouldStop,
    const std::function<bool()>& outOfTime)
{
    CountingResult result;
    const Structure structure(model);
    if (structure.groups.empty() || structure.capacities.empty())
        return result;
    const std::vector<CountingSeed> seeds = countingSeeds(structure);
    std::set<int> explored;  // groups already inside some family
    std::set<std::set<int>> found;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (i % kSeedsBetweenStopChecks == 0 && (shouldStop() || (i >= kSeedsAlwaysExplored && outOfTime())))
            break;
        const std::set<int> touching = structure.groupsTouching(seeds[i].id);
        if (std::all_of(touching.begin(), touching.end(), [&](int g) { return explored.count(g) > 0; }))
            continue;
        auto [groups, cover] = refineFamily(structure, seeds[i].id);
        explored.insert(groups.begin(), groups.end());
        const auto need = static_cast<std::int64_t>(groups.size()) - cover.capacity;
        if (need <= 0 || !found.insert(groups).second)
            continue;
        std::vector<int> escapes;
        for (const int lit : cover.escapes)
            if (!isFixedFalse(model, lit))
                escapes.push_back(lit);
        if (static_cast<std::int64_t>(escapes.size()) < need) {
            result.infeasible = std::to_string(groups.size()) + " exactly-one groups need more places than the "
                + std::to_string(cover.capacity) + " their " + std::to_string(cover.family.size())
                + " capacity constraints offer";
            return result;
        }
        result.rows.push_back({std::move(escapes), need});
    }
    return result;
}

BackgroundCounting::BackgroundCounting(
    const kt::cpsat::CpModelProto& model, std::function<bool()> shouldStop, std::chrono::milliseconds budget)
    : m_shouldStop(std::move(shouldStop))
{
    try {
        m_thread = std::thread([this, &model, budget] { count(model, budget); });
    } catch (const std::system_error&) {
        count(model, budget);
    }
}

BackgroundCounting::~BackgroundCounting()
{
    m_abandoned = true;
    if (m_thread.joinable())
        m_thread.join();
}

const CountingResult& BackgroundCounting::result()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void BackgroundCounting::count(const kt::cpsat::CpModelProto& model, std::chrono::milliseconds budget)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    m_result = findCountingRows(
        model, [this] { return m_abandoned.load(std::memory_order_relaxed) || m_shouldStop(); },
        [end] { return std::chrono::steady_clock::now() >= end; });
    if (m_result.infeasible)
        m_provedInfeasible.store(true, std::memory_order_release);
}

}  // namespace ktsolver
