// Clause encodings of cardinality and pseudo-Boolean constraints over SAT literals: at-most-one
// (pairwise or the product encoding), the totalizer for cardinalities, a BDD with interval
// memoisation for weighted sums and an adder network where the BDD would grow too large. Every function writes through a ClauseSink, so enforcement
// guards and the size budget apply to all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "clause_sink.h"

namespace ktsolver {

struct WeightedLit {
    Lit lit = 0;
    std::int64_t weight = 0;
};

// A closed interval of integers; a domain is a sorted list of disjoint intervals.
struct Interval {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
};
using Domain = std::vector<Interval>;

// A weighted sum over distinct SAT variables with positive weights plus a constant: the
// normal form every linear expression is brought into before encoding.
struct PbSum {
    std::vector<WeightedLit> terms;
    __int128 constant = 0;

    __int128 maxValue() const;
};

// Merges terms of the same variable and turns negative weights into positive weights on the
// negated literal. Raises EncodingTooLarge when the weights cannot be summed safely.
PbSum normalizeSum(const std::vector<WeightedLit>& signedTerms, __int128 constant);

// At most one literal true: pairwise for short lists, the product encoding (a grid of row and
// column variables, recursively) for long ones.
void encodeAtMostOne(ClauseSink& sink, const std::vector<Lit>& literals);
// Whether encodeAtMostOne states a set of this many literals pairwise, a clause per pair.
bool atMostOneIsPairwise(std::size_t literals);

// Totalizer over the inputs; output k-1 is true when at least k inputs are true. Outputs stop at
// cap (the last one then means "at least cap"). upward: k inputs force output k-1; downward:
// output k-1 forces k inputs.
std::vector<Lit> buildTotalizer(
    ClauseSink& sink, const std::vector<Lit>& inputs, std::int64_t cap, bool upward, bool downward);

// Weights without common structure can make a decision diagram exponential; beyond this many nodes
// a sum is encoded with an adder network instead.
constexpr std::int64_t kMaxDiagramNodes = 100'000;

// Requires sum <= bound (terms have positive weights): a cardinality encoding for equal weights,
// otherwise a decision diagram of at most maxDiagramNodes nodes, or an adder network when the
// diagram would need more.
void encodeAtMost(ClauseSink& sink, std::vector<WeightedLit> terms, std::int64_t bound,
    std::int64_t maxDiagramNodes = kMaxDiagramNodes);

// The binary digits of a sum (least significant first) through an adder network: exact, and one
// network serves any number of bounds on the same sum.
std::vector<Lit> encodeSumDigits(ClauseSink& sink, const std::vector<WeightedLit>& terms);
// Requires the value of the digits to be at most bound.
void requireDigitsAtMost(ClauseSink& sink, const std::vector<Lit>& digits, std::int64_t bound);

// An upper bound on one sum that only ever tightens (a search asking for ever cheaper solutions).
// A decision diagram propagates best, but its size grows with the bound times the terms: beyond
// diagramLimit the sum's binary digits are built once and every later bound is put on them.
class TighteningUpperBound {
public:
    explicit TighteningUpperBound(std::vector<WeightedLit> terms, std::int64_t diagramLimit = 20'000)
        : m_terms(std::move(terms))
        , m_diagramLimit(diagramLimit)
    {
    }

    // Requires sum <= bound from now on; a bound at or above one already required adds nothing.
    void require(ClauseSink& sink, std::int64_t bound);

private:
    std::vector<WeightedLit> m_terms;
    std::int64_t m_diagramLimit;
    std::vector<Lit> m_digits;
    bool m_bounded = false;
    std::int64_t m_bound = 0;
};

// Requires sum >= bound (terms have positive weights).
void encodeAtLeast(ClauseSink& sink, const std::vector<WeightedLit>& terms, std::int64_t bound);

// Requires the sum's value to lie in the domain.
void encodeSumInDomain(ClauseSink& sink, const PbSum& sum, const Domain& domain);

}  // namespace ktsolver
