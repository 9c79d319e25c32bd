// The constraints of each variable, as the neighbourhoods and the search for interchangeable
// sessions read them: every constraint a variable appears in, once, in increasing order, and an
// empty list for a variable in none.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "flat_lists.h"

namespace kt::test {
namespace {

std::vector<int> listOf(const ktsolver::FlatLists& lists, std::size_t i)
{
    return {lists[i].begin(), lists[i].end()};
}

TEST(FlatListsTest, ConstraintsOfEachVariableOnceAndInOrder)
{
    // Variable 1 twice in constraint 0 and again in 2; variable 3 in none; variable 4, the last,
    // only in the last constraint.
    const std::vector<std::vector<int>> constraintVariables = {{1, 0, 1}, {2, 0}, {1, 2}, {}, {4}};
    const ktsolver::FlatLists of = ktsolver::constraintsOfVariables(constraintVariables, 5);
    ASSERT_EQ(of.size(), 5U);
    EXPECT_EQ(listOf(of, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(listOf(of, 1), (std::vector<int>{0, 2}));
    EXPECT_EQ(listOf(of, 2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(listOf(of, 3).empty());
    EXPECT_EQ(listOf(of, 4), (std::vector<int>{4}));
}

TEST(FlatListsTest, PairsKeepTheOrderTheyCameIn)
{
    const std::vector<std::pair<std::size_t, int>> pairs = {{2, 7}, {0, 5}, {2, 3}, {2, 9}, {0, 1}};
    const ktsolver::FlatLists lists = ktsolver::FlatLists::fromPairs(3, [&pairs](auto&& take) {
        for (const auto& [list, item] : pairs)
            take(list, item);
    });
    ASSERT_EQ(lists.size(), 3U);
    EXPECT_EQ(listOf(lists, 0), (std::vector<int>{5, 1}));
    EXPECT_TRUE(listOf(lists, 1).empty());
    EXPECT_EQ(listOf(lists, 2), (std::vector<int>{7, 3, 9}));
    EXPECT_EQ(ktsolver::FlatLists().size(), 0U);
}

}  // namespace
}  // namespace kt::test
