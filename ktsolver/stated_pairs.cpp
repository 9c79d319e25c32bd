#include "stated_pairs.h"

#include <algorithm>
#include <utility>

namespace ktsolver {

namespace {

// Earlier sets of one literal looked at, the latest first: a literal in thousands of sets would
// make each set's look at them quadratic. A pair whose earlier set lies beyond is stated again,
// which changes nothing but the clause count.
constexpr int kLongestWalk = 4096;

std::uint64_t bit(std::size_t position)
{
    return std::uint64_t{1} << position;
}

}  // namespace

StatedPairs::HeldPairs StatedPairs::take(const std::vector<Lit>& items)
{
    // Each item's first position holding its literal.
    std::vector<std::size_t>& first = m_first;
    first.resize(items.size());
    bool repeats = false;
    for (std::size_t p = 0; p < items.size(); ++p) {
        first[p] = static_cast<std::size_t>(std::find(items.begin(), items.end(), items[p]) - items.begin());
        repeats = repeats || (first[p] != p && !isConstant(items[p]));
    }
    HeldPairs held{};
    markHeldByEarlierSets(items, first, held);
    markHeldWithConstants(items, held);
    if (repeats)
        markRepeatedPairs(items, first, held);
    record(items, first);
    return held;
}

// Where a literal stands twice, a pair of literals comes again later in the set's order (only its
// first visit states it), and the literal makes a pair with itself, stated once over all sets.
void StatedPairs::markRepeatedPairs(
    const std::vector<Lit>& items, const std::vector<std::size_t>& first, HeldPairs& held)
{
    // Each literal's second position (at its first), or none.
    std::vector<std::size_t>& second = m_second;
    second.assign(items.size(), items.size());
    for (std::size_t p = 0; p < items.size(); ++p)
        if (first[p] != p && second[first[p]] == items.size())
            second[first[p]] = p;
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const std::size_t a = first[i];
            const std::size_t b = first[j];
            // The first visit of two literals is at their first positions; of one with itself,
            // at its first and second.
            const bool firstVisit = a != b ? i == std::min(a, b) && j == std::max(a, b) : i == a && j == second[a];
            if (!firstVisit || (a == b && m_statedTwice.count(items[i])))
                held[i] |= bit(j);
        }
}

// The pairs with the constant, in the set's order. With it false, the pair's clause holds the
// true literal: none is stated, as the sink would drop it. With it true, the pair is stated when a
// set before or a pair before in this one held the same.
void StatedPairs::markHeldWithConstants(const std::vector<Lit>& items, HeldPairs& held)
{
    if (std::none_of(items.begin(), items.end(), [this](Lit lit) { return isConstant(lit); }))
        return;
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[i] == -m_constant || items[j] == -m_constant)
                held[i] |= bit(j);
            else if ((items[i] == m_constant || items[j] == m_constant) && !m_constantPairs.insert(items[i], items[j]))
                held[i] |= bit(j);
        }
}

// Two literals of the set that an earlier set also held: their pair is stated, wherever in the
// set they stand.
void StatedPairs::markHeldByEarlierSets(
    const std::vector<Lit>& items, const std::vector<std::size_t>& first, HeldPairs& held)
{
    std::vector<std::pair<int, std::size_t>>& setAndPosition = m_setAndPosition;
    setAndPosition.clear();
    for (std::size_t p = 0; p < items.size(); ++p) {
        const std::size_t code = codeOf(items[p]);
        if (first[p] != p || isConstant(items[p]) || code >= m_lastOccurrence.size())
            continue;
        int occurrence = m_lastOccurrence[code];
        for (int walked = 0; occurrence >= 0 && walked < kLongestWalk; ++walked) {
            const Occurrence& at = m_occurrences[static_cast<std::size_t>(occurrence)];
            setAndPosition.emplace_back(at.set, p);
            occurrence = at.previous;
        }
    }
    std::sort(setAndPosition.begin(), setAndPosition.end());
    // Row p: the later first positions whose literal shares an earlier set with the literal at p.
    HeldPairs sharing{};
    for (std::size_t begin = 0; begin < setAndPosition.size();) {
        std::size_t end = begin + 1;
        while (end < setAndPosition.size() && setAndPosition[end].first == setAndPosition[begin].first)
            ++end;
        for (std::size_t a = begin; a < end; ++a)
            for (std::size_t b = a + 1; b < end; ++b)
                sharing[setAndPosition[a].second] |= bit(setAndPosition[b].second);
        begin = end;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (sharing[std::min(first[i], first[j])] & bit(std::max(first[i], first[j])))
                held[i] |= bit(j);
}

void StatedPairs::record(const std::vector<Lit>& items, const std::vector<std::size_t>& first)
{
    const int set = m_sets++;
    for (std::size_t p = 0; p < items.size(); ++p) {
        if (isConstant(items[p]))
            continue;
        if (first[p] != p) {
            m_statedTwice.insert(items[p]);
            continue;
        }
        const std::size_t code = codeOf(items[p]);
        if (code >= m_lastOccurrence.size())
            m_lastOccurrence.resize(code + 1, -1);
        m_occurrences.push_back({set, m_lastOccurrence[code]});
        m_lastOccurrence[code] = static_cast<int>(m_occurrences.size() - 1);
    }
}

void StatedPairs::release()
{
    std::vector<int>().swap(m_lastOccurrence);
    std::vector<Occurrence>().swap(m_occurrences);
    std::unordered_set<Lit>().swap(m_statedTwice);
    m_constantPairs.release();
    std::vector<std::size_t>().swap(m_second);
    std::vector<std::size_t>().swap(m_first);
    std::vector<std::pair<int, std::size_t>>().swap(m_setAndPosition);
    m_sets = 0;
}

}  // namespace ktsolver
