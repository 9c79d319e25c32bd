#include "pb_encodings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace ktsolver {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// Sums are kept below this, so that no intermediate value of an encoding overflows.
constexpr __int128 kMaxSafeTotal = static_cast<__int128>(1) << 61;
// Binary clauses up to here; above, the product encoding. A timetable's sets (one per teacher,
// group or room and time, and one per session over its starts) hold 10 to 60 literals. The
// product encoding from 9 literals on made fewer clauses, but its row and column variables enter
// every learned clause: tight real schools that were solved in seconds went unsolved. Measured on
// the models of four of them (a limit of 60 s; conflicts to the complete timetable):
//   limit     8: none solved            16: none solved
//   limit    32: 3,497 / 4,672 / 5,515  64: 891 / 15,083 / 5,515 (Vartholomio / Syria / DGS-Pro)
// and, with every session to be placed, Vartholomio in 891 conflicts at 64 against 3,497 at 32
// and Syria solved at 64 and 128 but not at 32. A sequential counter's chain of auxiliary variables
// misled the decisions too.
constexpr std::size_t kPairwiseAtMostOneLimit = 64;
// A sum with more distinct weights than this goes straight to the adder network.
constexpr std::size_t kMostDistinctWeightsForDiagram = 48;
// A totalizer over n inputs counting up to k takes about n * k clauses: a million Booleans with
// half of them true would need half a trillion. Beyond this estimate a cardinality is put on an
// adder network instead, linear in n (weaker propagation, but it fits).
constexpr __int128 kLargestTotalizerEstimate = 20'000'000;
// Raised inside the diagram's construction when it outgrows its node cap.
struct BddTooLarge { };

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    const __int128 sum = static_cast<__int128>(a) + b;
    return static_cast<std::int64_t>(std::clamp<__int128>(sum, kInt64Min, kInt64Max));
}

std::vector<WeightedLit> negatedTerms(const std::vector<WeightedLit>& terms)
{
    std::vector<WeightedLit> result = terms;
    for (WeightedLit& term : result)
        term.lit = -term.lit;
    return result;
}

// The interval memoised BDD of "sum of terms[i..] <= k": nodes are shared between all k of one
// interval, so the diagram stays small for the modest weights timetables use.
class BddAtMost {
public:
    BddAtMost(ClauseSink& sink, std::vector<WeightedLit> terms, std::int64_t maxNodes)
        : m_sink(sink)
        , m_terms(std::move(terms))
        , m_maxNodes(maxNodes)
    {
        m_suffix.assign(m_terms.size() + 1, 0);
        m_memo.resize(m_terms.size());
        for (std::size_t i = m_terms.size(); i-- > 0;)
            m_suffix[i] = m_suffix[i + 1] + m_terms[i].weight;
    }

    Lit root(std::int64_t bound) { return build(bound); }

private:
    struct Node {
        std::int64_t lo;
        std::int64_t hi;
        Lit lit;
    };
    struct Frame {
        std::size_t level;
        std::int64_t bound;
        int stage;
        std::optional<Node> whenFalse;
    };

    std::optional<Node> terminalOrMemo(std::size_t level, std::int64_t bound) const
    {
        if (bound < 0)
            return Node{kInt64Min, -1, m_sink.falseLit()};
        if (m_suffix[level] <= bound)
            return Node{m_suffix[level], kInt64Max, m_sink.trueLit()};
        const auto& memo = m_memo[level];
        auto it = memo.upper_bound(bound);
        if (it == memo.begin())
            return std::nullopt;
        --it;
        if (it->second.hi < bound)
            return std::nullopt;
        return it->second;
    }

    Node combine(std::size_t level, const Node& whenFalse, const Node& whenTrue)
    {
        const std::int64_t weight = m_terms[level].weight;
        Node node{std::max(whenFalse.lo, saturatingAdd(whenTrue.lo, weight)),
            std::min(whenFalse.hi, saturatingAdd(whenTrue.hi, weight)), 0};
        if (whenFalse.lit == whenTrue.lit) {
            node.lit = whenFalse.lit;
        } else {
            if (++m_nodes > m_maxNodes)
                throw BddTooLarge{};
            node.lit = m_sink.newVar();
            m_sink.addClause({-node.lit, whenFalse.lit});
            m_sink.addClause({-node.lit, -m_terms[level].lit, whenTrue.lit});
        }
        m_memo[level].emplace(node.lo, node);
        return node;
    }

    // Depth-first construction with an explicit stack: the depth is the number of terms, which
    // may be far beyond what the thread's stack allows for recursion. A frame first asks for its
    // "term false" child, then for its "term true" child, then combines both.
    Lit build(std::int64_t bound)
    {
        std::optional<Node> answer;
        std::vector<Frame> stack{{0, bound, 0, std::nullopt}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::size_t level = frame.level;
            const std::int64_t frameBound = frame.bound;
            if (frame.stage == 0) {
                answer = terminalOrMemo(level, frameBound);
                if (answer) {
                    stack.pop_back();
                } else {
                    frame.stage = 1;
                    stack.push_back({level + 1, frameBound, 0, std::nullopt});
                }
            } else if (frame.stage == 1) {
                frame.whenFalse = answer;
                frame.stage = 2;
                stack.push_back({level + 1, frameBound - m_terms[level].weight, 0, std::nullopt});
            } else {
                answer = combine(level, *frame.whenFalse, *answer);
                stack.pop_back();
            }
        }
        return answer->lit;
    }

    ClauseSink& m_sink;
    std::vector<WeightedLit> m_terms;
    std::vector<std::int64_t> m_suffix;
    std::vector<std::map<std::int64_t, Node>> m_memo;
    std::int64_t m_maxNodes;
    std::int64_t m_nodes = 0;
};

// A weighted sum as binary digits through an adder network: the weighted literals are summed bit
// by bit with full and half adders, each output defined as an equivalence, so the digits are
// exact and one network serves every bound on the same sum. Its size grows with the number of
// terms times the bits of the weights, whatever the weights are; it propagates less than a
// diagram, so it serves where a diagram would be too large.
class AdderNetwork {
public:
    explicit AdderNetwork(ClauseSink& sink)
        : m_sink(sink)
    {
    }

    // The digits of the sum, least significant first.
    std::vector<Lit> sumBits(const std::vector<WeightedLit>& terms)
    {
        std::vector<std::vector<Lit>> columns(64);
        for (const WeightedLit& term : terms)
            for (int bit = 0; bit < 63; ++bit)
                if ((term.weight >> bit) & 1)
                    columns[static_cast<std::size_t>(bit)].push_back(term.lit);
        m_sink.requireRoomFor(literalsNeeded(columns));
        std::vector<Lit> bits;
        for (std::size_t bit = 0; bit < columns.size(); ++bit) {
            // A column is worked on as a queue: adder outputs rejoin it at the back.
            std::vector<Lit>& column = columns[bit];
            std::size_t next = 0;
            while (column.size() - next >= 2) {
                const Lit x = column[next++];
                const Lit y = column[next++];
                Lit carry = 0;
                if (column.size() - next >= 1) {
                    const Lit z = column[next++];
                    column.push_back(fullAdderSum(x, y, z));
                    carry = majority(x, y, z);
                } else {
                    column.push_back(halfAdderSum(x, y));
                    carry = both(x, y);
                }
                if (bit + 1 < columns.size())
                    columns[bit + 1].push_back(carry);
            }
            bits.push_back(next < column.size() ? column[next] : m_sink.falseLit());
        }
        return bits;
    }

    // The digits exceed the bound exactly when, at some digit where the bound has 0, they have 1
    // and hold 1 at every higher 1 digit of the bound.
    static void requireAtMost(ClauseSink& sink, const std::vector<Lit>& bits, std::int64_t bound)
    {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if ((bound >> i) & 1)
                continue;
            std::vector<Lit> clause{-bits[i]};
            for (std::size_t j = i + 1; j < bits.size(); ++j)
                if ((bound >> j) & 1)
                    clause.push_back(-bits[j]);
            sink.addClause(clause);
        }
    }

    // The mirror image: below the bound when, at some 1 digit of the bound, they have 0 and hold 0
    // at every higher 0 digit of the bound.
    static void requireAtLeast(ClauseSink& sink, const std::vector<Lit>& bits, std::int64_t bound)
    {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (!((bound >> i) & 1))
                continue;
            std::vector<Lit> clause{bits[i]};
            for (std::size_t j = i + 1; j < bits.size(); ++j)
                if (!((bound >> j) & 1))
                    clause.push_back(bits[j]);
            sink.addClause(clause);
        }
    }

private:
    // Clause literals of the network over these columns, without guards: the adders that
    // sumBits makes, counted the same way (a full adder's sum and carry take 32 + 18 literals, a
    // half adder's 12 + 7).
    static std::int64_t literalsNeeded(const std::vector<std::vector<Lit>>& columns)
    {
        std::int64_t literals = 0;
        std::int64_t carries = 0;
        for (const std::vector<Lit>& column : columns) {
            std::int64_t waiting = static_cast<std::int64_t>(column.size()) + carries;
            carries = 0;
            while (waiting >= 2) {
                const bool full = waiting >= 3;
                literals += full ? 50 : 19;
                waiting -= full ? 2 : 1;
                ++carries;
            }
        }
        return literals;
    }

    Lit fullAdderSum(Lit x, Lit y, Lit z)
    {
        const Lit s = m_sink.newVar();
        for (int mask = 0; mask < 8; ++mask) {
            // Each of the eight input patterns fixes the parity.
            const Lit a = (mask & 1) ? x : -x;
            const Lit b = (mask & 2) ? y : -y;
            const Lit c = (mask & 4) ? z : -z;
            const bool odd = ((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1)) % 2 == 1;
            m_sink.addClause({-a, -b, -c, odd ? s : -s});
        }
        return s;
    }

    Lit majority(Lit x, Lit y, Lit z)
    {
        const Lit c = m_sink.newVar();
        m_sink.addClause({-x, -y, c});
        m_sink.addClause({-x, -z, c});
        m_sink.addClause({-y, -z, c});
        m_sink.addClause({x, y, -c});
        m_sink.addClause({x, z, -c});
        m_sink.addClause({y, z, -c});
        return c;
    }

    Lit halfAdderSum(Lit x, Lit y)
    {
        const Lit s = m_sink.newVar();
        m_sink.addClause({-x, -y, -s});
        m_sink.addClause({x, y, -s});
        m_sink.addClause({-x, y, s});
        m_sink.addClause({x, -y, s});
        return s;
    }

    Lit both(Lit x, Lit y)
    {
        const Lit c = m_sink.newVar();
        m_sink.addClause({-x, -y, c});
        m_sink.addClause({x, -c});
        m_sink.addClause({y, -c});
        return c;
    }

    ClauseSink& m_sink;
};

// At least i of the left side and j of the right side true: at least i + j of the merged outputs.
void addUpwardMerge(ClauseSink& sink, const std::vector<Lit>& outputs, const std::vector<Lit>& left,
    const std::vector<Lit>& right, std::size_t i, std::size_t j)
{
    std::vector<Lit> clause{outputs[i + j - 1]};
    if (i > 0)
        clause.push_back(-left[i - 1]);
    if (j > 0)
        clause.push_back(-right[j - 1]);
    sink.addClause(clause);
}

// At most i of the left side and j of the right side true: at most i + j of the merged outputs.
void addDownwardMerge(ClauseSink& sink, const std::vector<Lit>& outputs, const std::vector<Lit>& left,
    const std::vector<Lit>& right, std::size_t i, std::size_t j)
{
    std::vector<Lit> clause{-outputs[i + j]};
    if (i < left.size())
        clause.push_back(left[i]);
    if (j < right.size())
        clause.push_back(right[j]);
    sink.addClause(clause);
}

std::vector<Lit> mergeTotalizers(ClauseSink& sink, const std::vector<Lit>& left, std::size_t leftInputs,
    const std::vector<Lit>& right, std::size_t rightInputs, std::int64_t cap, bool upward, bool downward)
{
    const auto size =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(leftInputs + rightInputs), cap));
    std::vector<Lit> outputs(size);
    for (Lit& lit : outputs)
        lit = sink.newVar();
    for (std::size_t i = 0; i <= left.size(); ++i) {
        for (std::size_t j = 0; j <= right.size(); ++j) {
            if (upward && i + j >= 1 && i + j <= size)
                addUpwardMerge(sink, outputs, left, right, i, j);
            if (downward && i + j + 1 <= size)
                addDownwardMerge(sink, outputs, left, right, i, j);
        }
    }
    return outputs;
}

bool allWeightsEqual(const std::vector<WeightedLit>& terms)
{
    return std::all_of(
        terms.begin(), terms.end(), [&](const WeightedLit& term) { return term.weight == terms.front().weight; });
}

// Many unrelated weights make a diagram exponential: building it up to its cap only to give up
// would waste seconds. A cardinality that counts far over many inputs makes a totalizer too large.
bool preferAdder(const std::vector<WeightedLit>& terms, std::int64_t bound)
{
    if (!terms.empty() && allWeightsEqual(terms)) {
        const __int128 count = static_cast<__int128>(bound / terms.front().weight) + 1;
        const __int128 inputs = static_cast<__int128>(terms.size());
        return std::min(count, inputs - count + 1) * inputs > kLargestTotalizerEstimate;
    }
    std::set<std::int64_t> distinctWeights;
    for (const WeightedLit& term : terms)
        distinctWeights.insert(term.weight);
    return distinctWeights.size() > kMostDistinctWeightsForDiagram;
}

std::vector<Lit> literalsOf(const std::vector<WeightedLit>& terms)
{
    std::vector<Lit> literals;
    literals.reserve(terms.size());
    for (const WeightedLit& term : terms)
        literals.push_back(term.lit);
    return literals;
}

__int128 totalWeight(const std::vector<WeightedLit>& terms)
{
    __int128 total = 0;
    for (const WeightedLit& term : terms)
        total += term.weight;
    return total;
}

void encodeCardinalityAtMost(ClauseSink& sink, const std::vector<Lit>& literals, std::int64_t bound)
{
    if (bound == 1) {
        encodeAtMostOne(sink, literals);
        return;
    }
    const std::vector<Lit> outputs = buildTotalizer(sink, literals, bound + 1, true, false);
    sink.addClause({-outputs[static_cast<std::size_t>(bound)]});
}

// The domain shifted by -constant and clipped to the values the sum can take.
Domain reachablePart(const Domain& domain, __int128 constant, __int128 maxValue)
{
    Domain result;
    for (const Interval& interval : domain) {
        const __int128 lo = std::max<__int128>(interval.lo - constant, 0);
        const __int128 hi = std::min<__int128>(interval.hi - constant, maxValue);
        if (lo <= hi)
            result.push_back({static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi)});
    }
    return result;
}

}  // namespace

void encodeAtLeast(ClauseSink& sink, const std::vector<WeightedLit>& terms, std::int64_t bound)
{
    // sum(w * l) >= bound  <=>  sum(w * not l) <= total - bound
    encodeAtMost(sink, negatedTerms(terms), static_cast<std::int64_t>(totalWeight(terms) - bound));
}

__int128 PbSum::maxValue() const
{
    return totalWeight(terms);
}

PbSum normalizeSum(const std::vector<WeightedLit>& signedTerms, __int128 constant)
{
    // Sorted by variable and merged: a flat list sorts a sum of a million terms in a fraction of
    // the time a tree of a million nodes takes to build.
    std::vector<std::pair<int, __int128>> signedWeights;
    signedWeights.reserve(signedTerms.size());
    for (const WeightedLit& term : signedTerms) {
        if (term.lit > 0) {
            signedWeights.emplace_back(term.lit, term.weight);
        } else {
            constant += term.weight;  // w * not v = w - w * v
            signedWeights.emplace_back(-term.lit, -static_cast<__int128>(term.weight));
        }
    }
    std::sort(
        signedWeights.begin(), signedWeights.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    PbSum sum;
    sum.constant = constant;
    __int128 total = 0;
    for (std::size_t i = 0; i < signedWeights.size();) {
        const int variable = signedWeights[i].first;
        __int128 weight = 0;
        for (; i < signedWeights.size() && signedWeights[i].first == variable; ++i)
            weight += signedWeights[i].second;
        if (weight == 0)
            continue;
        if (weight > 0) {
            sum.terms.push_back({variable, static_cast<std::int64_t>(std::min(weight, kMaxSafeTotal))});
        } else {
            sum.constant += weight;  // w * v with w < 0 is w + |w| * not v
            sum.terms.push_back({-variable, static_cast<std::int64_t>(std::min(-weight, kMaxSafeTotal))});
        }
        total += weight > 0 ? weight : -weight;
        if (total >= kMaxSafeTotal)
            throw EncodingTooLarge("a linear expression has coefficients too large to sum safely");
    }
    return sum;
}

bool atMostOneIsPairwise(std::size_t literals)
{
    return literals <= kPairwiseAtMostOneLimit;
}

void encodeAtMostOne(ClauseSink& sink, const std::vector<Lit>& literals)
{
    const std::size_t n = literals.size();
    if (atMostOneIsPairwise(n)) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                sink.addClause({-literals[i], -literals[j]});
        return;
    }
    // Literal k sits in row k / columns and column k % columns of a grid and implies both: two
    // true literals share no row or no column, so at most one row and one column is all it takes.
    const auto rows = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    const std::size_t columns = (n + rows - 1) / rows;
    std::vector<Lit> rowHeld(rows);
    std::vector<Lit> columnHeld(columns);
    for (Lit& lit : rowHeld)
        lit = sink.newVar();
    for (Lit& lit : columnHeld)
        lit = sink.newVar();
    for (std::size_t k = 0; k < n; ++k) {
        sink.addClause({-literals[k], rowHeld[k / columns]});
        sink.addClause({-literals[k], columnHeld[k % columns]});
    }
    encodeAtMostOne(sink, rowHeld);
    encodeAtMostOne(sink, columnHeld);
}

std::vector<Lit> buildTotalizer(
    ClauseSink& sink, const std::vector<Lit>& inputs, std::int64_t cap, bool upward, bool downward)
{
    if (inputs.size() <= 1)
        return inputs;
    const std::size_t half = inputs.size() / 2;
    const std::vector<Lit> leftInputs(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<Lit> rightInputs(inputs.begin() + static_cast<std::ptrdiff_t>(half), inputs.end());
    const std::vector<Lit> left = buildTotalizer(sink, leftInputs, cap, upward, downward);
    const std::vector<Lit> right = buildTotalizer(sink, rightInputs, cap, upward, downward);
    return mergeTotalizers(sink, left, leftInputs.size(), right, rightInputs.size(), cap, upward, downward);
}

void encodeAtMost(ClauseSink& sink, std::vector<WeightedLit> terms, std::int64_t bound, std::int64_t maxDiagramNodes)
{
    if (bound < 0) {
        sink.addClause({});
        return;
    }
    std::vector<WeightedLit> kept;
    for (const WeightedLit& term : terms) {
        if (term.weight > bound)
            sink.addClause({-term.lit});
        else
            kept.push_back(term);
    }
    if (kept.empty() || totalWeight(kept) <= bound)
        return;
    if (preferAdder(kept, bound)) {
        AdderNetwork::requireAtMost(sink, AdderNetwork(sink).sumBits(kept), bound);
        return;
    }
    if (allWeightsEqual(kept)) {
        encodeCardinalityAtMost(sink, literalsOf(kept), bound / kept.front().weight);
        return;
    }
    std::stable_sort(
        kept.begin(), kept.end(), [](const WeightedLit& a, const WeightedLit& b) { return a.weight > b.weight; });
    try {
        BddAtMost bdd(sink, kept, maxDiagramNodes);
        sink.addClause({bdd.root(bound)});
    } catch (const BddTooLarge&) {
        // The nodes built so far are only implied by nodes nothing requires: they stay harmless.
        AdderNetwork::requireAtMost(sink, AdderNetwork(sink).sumBits(kept), bound);
    }
}

std::vector<Lit> encodeSumDigits(ClauseSink& sink, const std::vector<WeightedLit>& terms)
{
    return AdderNetwork(sink).sumBits(terms);
}

void requireDigitsAtMost(ClauseSink& sink, const std::vector<Lit>& digits, std::int64_t bound)
{
    AdderNetwork::requireAtMost(sink, digits, bound);
}

void TighteningUpperBound::require(ClauseSink& sink, std::int64_t bound)
{
    if (m_bounded && bound >= m_bound)
        return;
    m_bounded = true;
    m_bound = bound;
    if (m_digits.empty()
        && (static_cast<__int128>(bound) + 1) * static_cast<__int128>(m_terms.size()) <= m_diagramLimit) {
        encodeAtMost(sink, m_terms, bound);
        return;
    }
    if (bound < 0) {
        sink.addClause({});
        return;
    }
    if (m_digits.empty())
        m_digits = encodeSumDigits(sink, m_terms);
    requireDigitsAtMost(sink, m_digits, bound);
}

void encodeSumInDomain(ClauseSink& sink, const PbSum& sum, const Domain& domain)
{
    const __int128 maxValue = sum.maxValue();
    const Domain reachable = reachablePart(domain, sum.constant, maxValue);
    if (reachable.empty()) {
        sink.addClause({});
        return;
    }
    const std::int64_t lo = reachable.front().lo;
    const std::int64_t hi = reachable.back().hi;
    // A domain with gaps needs two encodings per gap: diagrams that may each come near their cap
    // (a large sum under a large bound) would be built over and over, one network serves them all.
    const __int128 diagramEstimate = static_cast<__int128>(sum.terms.size()) * (static_cast<__int128>(hi) + 1);
    if (preferAdder(sum.terms, hi) || (lo > 0 && preferAdder(sum.terms, lo))
        || (reachable.size() > 1 && diagramEstimate > kMaxDiagramNodes)) {
        // One network for every bound: the bounds then constrain the same digits, so what they
        // imply together (an odd value of a sum of even weights, say) is seen at once.
        const std::vector<Lit> bits = AdderNetwork(sink).sumBits(sum.terms);
        if (hi < maxValue)
            AdderNetwork::requireAtMost(sink, bits, hi);
        if (lo > 0)
            AdderNetwork::requireAtLeast(sink, bits, lo);
        for (std::size_t i = 0; i + 1 < reachable.size(); ++i) {
            const Lit below = sink.newVar();
            {
                const ClauseSink::Guard guard(sink, {-below});
                AdderNetwork::requireAtMost(sink, bits, reachable[i].hi);
            }
            const ClauseSink::Guard guard(sink, {below});
            AdderNetwork::requireAtLeast(sink, bits, reachable[i + 1].lo);
        }
        return;
    }
    if (hi < maxValue)
        encodeAtMost(sink, sum.terms, hi);
    if (lo > 0)
        encodeAtLeast(sink, sum.terms, lo);
    // Each gap between two intervals: a fresh literal chooses the side the sum lies on.
    for (std::size_t i = 0; i + 1 < reachable.size(); ++i) {
        const Lit below = sink.newVar();
        {
            const ClauseSink::Guard guard(sink, {-below});
            encodeAtMost(sink, sum.terms, reachable[i].hi);
        }
        const ClauseSink::Guard guard(sink, {below});
        encodeAtLeast(sink, sum.terms, reachable[i + 1].lo);
    }
}

}  // namespace ktsolver
