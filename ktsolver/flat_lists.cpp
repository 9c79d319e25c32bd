/*
 * Lays out the lists in two passes over the same pairs: one counts, the other writes items at the
 * offsets derived from the counts.
 */
#include "flat_lists.h"

#include <algorithm>

namespace ktsolver {

std::vector<std::size_t> FlatLists::startsFromCounts()
{
    // Counts 2, 0, 3 arrive as {0, 2, 0, 3} and become {0, 2, 2, 5}: five items, list 1 empty.
    for (std::size_t list = 1; list < m_starts.size(); ++list)
        m_starts[list] += m_starts[list - 1];
    m_items.resize(m_starts.back());
    return {m_starts.begin(), m_starts.end() - 1};
}

FlatLists constraintsOfVariables(const std::vector<std::vector<int>>& constraintVariables, std::size_t variables)
{
    // A variable twice in one constraint is listed once: the last constraint listed for each.
    std::vector<int> last(variables);
    return FlatLists::fromPairs(variables, [&](auto&& take) {
        // Reset for each pass; otherwise marks left by the counting pass could suppress pairs in
        // the writing pass.
        std::fill(last.begin(), last.end(), -1);
        for (std::size_t c = 0; c < constraintVariables.size(); ++c)
            for (const int var : constraintVariables[c])
                if (int& seen = last[static_cast<std::size_t>(var)]; seen != static_cast<int>(c)) {
                    seen = static_cast<int>(c);
                    take(static_cast<std::size_t>(var), seen);
                }
    });
}

}  // namespace ktsolver
