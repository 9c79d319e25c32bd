// Which pairs of an at-most-one set stated pairwise an earlier such set has stated already, so
// that a pair several sets hold (a group's set and its subgroup's, a teacher's and a class's) is
// stated once. Found through the earlier sets each literal lies in, which takes memory per literal
// occurrence, where a table of every pair stated took it per pair: generated schools with teacher
// profiles, whose sets share almost no pairs, held millions of them until the search at the
// objective's bound ended their encoding (peak at 6,000 sessions 414-417 -> 343-347 MB, at 12,000
// up to 761 -> 658-662 MB; the same clauses in the same order everywhere).
#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clause_sink.h"
#include "literal_pair_set.h"

namespace ktsolver {

class StatedPairs {
public:
    // The most items a set may have.
    static constexpr std::size_t kLargestSet = 64;
    // Bit j of row i (i < j) set: the pair of items i and j is stated already.
    using HeldPairs = std::array<std::uint64_t, kLargestSet>;

    // constant: the true literal, which a variable fixed at 1 is (at 0, its negation); 0 for none.
    // A pair with the false one is never stated: its clause holds the true literal.
    explicit StatedPairs(Lit constant = 0)
        : m_constant(constant)
    {
    }

    // The pairs of items that earlier sets or earlier pairs of this one (a literal the set holds
    // twice) have stated, in the order for i, for j > i; then the set counts as stated.
    HeldPairs take(const std::vector<Lit>& items);

    // Forgets every set and gives the memory back.
    void release();

private:
    struct Occurrence {
        int set;
        // The literal's occurrence in the set before, or -1.
        int previous;
    };

    static std::size_t codeOf(Lit lit) { return 2 * static_cast<std::size_t>(lit < 0 ? -lit : lit) + (lit < 0); }
    bool isConstant(Lit lit) const { return m_constant != 0 && (lit == m_constant || lit == -m_constant); }
    void markHeldWithConstants(const std::vector<Lit>& items, HeldPairs& held);
    void markRepeatedPairs(const std::vector<Lit>& items, const std::vector<std::size_t>& first, HeldPairs& held);
    void markHeldByEarlierSets(const std::vector<Lit>& items, const std::vector<std::size_t>& first, HeldPairs& held);
    void record(const std::vector<Lit>& items, const std::vector<std::size_t>& first);

    // Per literal (codeOf): its last occurrence, or -1.
    std::vector<int> m_lastOccurrence;
    std::vector<Occurrence> m_occurrences;
    // Literals some set held twice: their pair with themselves is stated.
    std::unordered_set<Lit> m_statedTwice;
    // The constant lies in nearly every set of a neighbourhood, whose variables outside are fixed:
    // followed through its sets, it made each set look at all the sets before. The pairs of the
    // true literal are kept as pairs instead.
    Lit m_constant;
    LiteralPairSet m_constantPairs;
    int m_sets = 0;
    // Scratch of take, kept between sets: a set's look allocates nothing.
    std::vector<std::size_t> m_first;
    std::vector<std::pair<int, std::size_t>> m_setAndPosition;
    std::vector<std::size_t> m_second;
};

}  // namespace ktsolver
