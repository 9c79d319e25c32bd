#include "set_subsumption.h"

#include <algorithm>
#include <span>

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// Every unconditional set with its distinct literals sorted, and for each literal the sets holding
// it (one array of set numbers, cut by literal).
class SetIndex {
public:
    explicit SetIndex(const cpsat::CpModelProto& model)
        : m_sets(static_cast<std::size_t>(model.constraints_size()))
        , m_repeats(m_sets.size(), false)
        , m_offset(static_cast<std::size_t>(model.variables_size()) * 2 + 1, 0)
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
                ++m_offset[slot(literal) + 1];
        }
        for (std::size_t i = 1; i < m_offset.size(); ++i)
            m_offset[i] += m_offset[i - 1];
        m_holders.resize(m_offset.back());
        std::vector<std::size_t> next(m_offset.begin(), m_offset.end() - 1);
        for (int c = 0; c < model.constraints_size(); ++c)
            for (const int literal : m_sets[static_cast<std::size_t>(c)])
                m_holders[next[slot(literal)]++] = c;
    }

    const std::vector<int>& set(int constraint) const { return m_sets[static_cast<std::size_t>(constraint)]; }
    bool repeats(int constraint) const { return m_repeats[static_cast<std::size_t>(constraint)]; }

    // The sets holding the literal, in increasing order.
    std::span<const int> holders(int literal) const
    {
        const std::size_t at = slot(literal);
        return {m_holders.data() + m_offset[at], m_offset[at + 1] - m_offset[at]};
    }

private:
    // Literal v at 2v, its negation (-v - 1) at 2v + 1.
    static std::size_t slot(int literal)
    {
        return literal >= 0 ? static_cast<std::size_t>(literal) * 2 : static_cast<std::size_t>(-literal - 1) * 2 + 1;
    }

    std::vector<std::vector<int>> m_sets;
    std::vector<bool> m_repeats;
    std::vector<std::size_t> m_offset;
    std::vector<int> m_holders;
};

}  // namespace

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
        std::span<const int> candidates = index.holders(set.front());
        for (const int literal : set) {
            const std::span<const int> holders = index.holders(literal);
            if (holders.size() < candidates.size())
                candidates = holders;
        }
        work += static_cast<std::int64_t>(set.size());
        for (const int other : candidates) {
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
