// The pairs an at-most-one set states: each pair of literals once over all the sets, whichever set
// holds it first, and none with the false literal (its clause always holds), checked against a
// plain set of every pair stated so far on random sets with shared, negated and repeated literals.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "stated_pairs.h"

namespace kt::test {
namespace {

using ktsolver::Lit;
using ktsolver::StatedPairs;

// The positions (i, j), i < j, whose pair the set states.
std::vector<std::pair<std::size_t, std::size_t>> statedBy(StatedPairs& pairs, const std::vector<Lit>& items)
{
    const StatedPairs::HeldPairs held = pairs.take(items);
    std::vector<std::pair<std::size_t, std::size_t>> stated;
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (!(held[i] >> j & 1U))
                stated.emplace_back(i, j);
    return stated;
}

// The same by a set of every pair stated so far, in either order; a pair with the false literal
// (0: none) is never stated, its clause being always true.
std::vector<std::pair<std::size_t, std::size_t>> statedByReference(
    std::set<std::pair<Lit, Lit>>& all, const std::vector<Lit>& items, Lit falseLiteral)
{
    std::vector<std::pair<std::size_t, std::size_t>> stated;
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const bool alwaysTrue = falseLiteral != 0 && (items[i] == falseLiteral || items[j] == falseLiteral);
            if (!alwaysTrue && all.insert(std::minmax(items[i], items[j])).second)
                stated.emplace_back(i, j);
        }
    return stated;
}

using Positions = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(StatedPairsTest, APairSharedWithAnEarlierSetIsStatedOnce)
{
    StatedPairs pairs;
    EXPECT_EQ(statedBy(pairs, {1, 2, 3}), (Positions{{0, 1}, {0, 2}, {1, 2}}));
    // Shares 3 and 1 with the first set (in another order), 4 with none: only the pairs with 4.
    EXPECT_EQ(statedBy(pairs, {3, 4, 1}), (Positions{{0, 1}, {1, 2}}));
    // One literal in common makes no pair in common; -1 is another literal than 1.
    EXPECT_EQ(statedBy(pairs, {2, 5, -1}), (Positions{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(StatedPairsTest, PairsWithTheTrueLiteralOnceAndWithTheFalseOneNever)
{
    // 1 is the true literal, -1 the false one.
    StatedPairs pairs(1);
    EXPECT_EQ(statedBy(pairs, {1, 2, -1}), (Positions{{0, 1}}));
    EXPECT_EQ(statedBy(pairs, {-1, 2, 1, 3}), (Positions{{1, 3}, {2, 3}}));
    EXPECT_EQ(statedBy(pairs, {1, 1, 2}), (Positions{{0, 1}}));
}

TEST(StatedPairsTest, ALiteralTwiceMakesItsPairWithItselfOnce)
{
    StatedPairs pairs;
    // (7, 8), (7, 7); then (8, 7) again, held.
    EXPECT_EQ(statedBy(pairs, {7, 8, 7}), (Positions{{0, 1}, {0, 2}}));
    EXPECT_EQ(statedBy(pairs, {7, 9, 7}), (Positions{{0, 1}}));
    EXPECT_EQ(statedBy(pairs, {9, 9}), (Positions{{0, 1}}));
}

TEST(StatedPairsTest, StatesWhatAPlainSetOfPairsStatesOnRandomSets)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        // Few literals, so that sets overlap in many pairs, and now and then hold one twice.
        const int literals = std::uniform_int_distribution<int>(3, 40)(random);
        std::uniform_int_distribution<int> literal(1, literals);
        std::uniform_int_distribution<std::size_t> size(0, StatedPairs::kLargestSet);
        // Literal 1 is the true literal in half of the rounds.
        const Lit trueLiteral = round % 2 == 0 ? 1 : 0;
        StatedPairs pairs(trueLiteral);
        std::set<std::pair<Lit, Lit>> all;
        for (int set = 0; set < 30; ++set) {
            std::vector<Lit> items(size(random) % 20);
            for (Lit& item : items)
                item = random() % 4 == 0 ? -literal(random) : literal(random);
            if (set % 10 == 9)
                items.resize(StatedPairs::kLargestSet, literal(random));
            ASSERT_EQ(statedBy(pairs, items), statedByReference(all, items, -trueLiteral))
                << "round " << round << ", set " << set;
        }
        pairs.release();
        EXPECT_EQ(statedBy(pairs, {1, 2}), (Positions{{0, 1}})) << "stated again after release";
    }
}

}  // namespace
}  // namespace kt::test
