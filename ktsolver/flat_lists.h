// A list of ints for each index 0..n-1, all in one array with a start per list: a list per model
// variable costs eight bytes beside its items, where a vector per variable cost 24 bytes, an
// allocation and spare capacity (a school of 3,000 sessions has 70,000 variables).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace ktsolver {

class FlatLists {
public:
    FlatLists() = default;

    // The lists of the (list, item) pairs that eachPair hands its argument, take(list, item), in
    // the order it hands them. eachPair is called twice and must hand the same pairs both times.
    template <typename EachPair>
    static FlatLists fromPairs(std::size_t lists, EachPair&& eachPair)
    {
        FlatLists flat;
        flat.m_starts.assign(lists + 1, 0);
        eachPair([&flat](std::size_t list, int) { ++flat.m_starts[list + 1]; });
        std::vector<std::size_t> next = flat.startsFromCounts();
        eachPair([&flat, &next](std::size_t list, int item) { flat.m_items[next[list]++] = item; });
        return flat;
    }

    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    std::span<const int> operator[](std::size_t list) const
    {
        return {m_items.data() + m_starts[list], m_items.data() + m_starts[list + 1]};
    }

private:
    // Turns the counts in m_starts[list + 1] into starts and makes room for the items; answers
    // where each list's next item goes.
    std::vector<std::size_t> startsFromCounts();

    std::vector<std::size_t> m_starts;
    std::vector<int> m_items;
};

// The constraints each of the variables 0..variables-1 appears in, each once and in increasing
// order, from the variables of each constraint.
FlatLists constraintsOfVariables(const std::vector<std::vector<int>>& constraintVariables, std::size_t variables);

}  // namespace ktsolver
