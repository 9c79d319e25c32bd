#include "set_subsumption.h"

#include <algorithm>
#include <utility>

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// The literals of an unconditional at_most_one or exactly_one, or null for any other constraint.
const google::protobuf::RepeatedField<std::int32_t>* unconditionalSet(const cpsat::ConstraintProto& constraint)
{
    if (!constraint.enforcement_literal().empty())
        return nullptr;
    if (constraint.has_at_most_one())
        return &constraint.at_most_one().literals();
    if (constraint.has_exactly_one())
        return &constraint.exactly_one().literals();
    return nullptr;
}

// Every unconditional set with its distinct literals sorted, and for each literal the sets holding it.
class SetIndex {
public:
    explicit SetIndex(const cpsat::CpModelProto& model)
        : m_sets(static_cast<std::size_t>(model.constraints_size()))
        , m_repeats(m_sets.size(), false)
    {
        for (int c = 0; c < model.constraints_size(); ++c) {
            const auto* literals = unconditionalSet(model.constraints(c));
            if (!literals)
                continue;
            std::vector<int>& set = m_sets[static_cast<std::size_t>(c)];
            set.assign(literals->begin(), literals->end());
            std::sort(set.begin(), set.end());
            const auto end = std::unique(set.begin(), set.end());
            m_repeats[static_cast<std::size_t>(c)] = end != set.end();
            set.erase(end, set.end());
            for (const int literal : set)
                m_holders.emplace_back(literal, c);
        }
        std::sort(m_holders.begin(), m_holders.end());
    }

    const std::vector<int>& set(int constraint) const { return m_sets[static_cast<std::size_t>(constraint)]; }
    bool repeats(int constraint) const { return m_repeats[static_cast<std::size_t>(constraint)]; }

    // The sets holding the literal, as a range of (literal, constraint) pairs.
    std::pair<const std::pair<int, int>*, const std::pair<int, int>*> holders(int literal) const
    {
        const auto [first, last] =
            std::equal_range(m_holders.begin(), m_holders.end(), std::pair<int, int>{literal, -1},
                [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        return {m_holders.data() + (first - m_holders.begin()), m_holders.data() + (last - m_holders.begin())};
    }

private:
    std::vector<std::vector<int>> m_sets;
    std::vector<bool> m_repeats;
    std::vector<std::pair<int, int>> m_holders;
};

}  // namespace

std::vector<bool> findSubsumedAtMostOnes(const cpsat::CpModelProto& model, std::int64_t workLimit)
{
    std::vector<bool> subsumed(static_cast<std::size_t>(model.constraints_size()), false);
    const SetIndex index(model);
    std::int64_t work = 0;
    for (int c = 0; c < model.constraints_size(); ++c) {
        const cpsat::ConstraintProto& constraint = model.constraints(c);
        const std::vector<int>& set = index.set(c);
        // A set of one literal costs no clause; one that repeats a literal says more than any superset.
        if (!constraint.has_at_most_one() || set.size() < 2 || index.repeats(c))
            continue;
        // A superset holds every literal, so the rarest literal's holders are the only candidates.
        auto candidates = index.holders(set.front());
        for (const int literal : set) {
            const auto holders = index.holders(literal);
            if (holders.second - holders.first < candidates.second - candidates.first)
                candidates = holders;
        }
        work += static_cast<std::int64_t>(set.size());
        for (auto holder = candidates.first; holder != candidates.second; ++holder) {
            const int other = holder->second;
            const std::vector<int>& larger = index.set(other);
            // Of two identical at-most-one sets the first stays; an exactly-one always does.
            const bool largerEnough = larger.size() > set.size()
                || (larger.size() == set.size() && (model.constraints(other).has_exactly_one() || other < c));
            if (other == c || !largerEnough)
                continue;
            work += static_cast<std::int64_t>(larger.size());
            if (std::includes(larger.begin(), larger.end(), set.begin(), set.end())) {
                subsumed[static_cast<std::size_t>(c)] = true;
                break;
            }
        }
        if (work > workLimit)
            break;
    }
    return subsumed;
}

}  // namespace ktsolver
