#include "bound_search.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// Literal visits allowed per literal of the model's constraints, plus a fixed allowance (a few
// milliseconds). One descent through a timetable visits about two per literal, and a large one
// with a solution at the bound needs one; a small tight one a few thousand conflicts (a school of
// 72 sessions 1,600, 2 ms, where CaDiCaL took 11,000 and 0.3 s), and a large tight one as many (a
// school of 1,517 sessions 23 per literal, 0.2 s, where CaDiCaL placed 1,469 in 20 s). A
// timetable with no solution there (a wish that cannot be met, a session that cannot be placed)
// loses that budget: 0.6 s of a 4.5 s solve at 1,446 sessions, less than 0.2 s on most (eight
// times that now). Schools whose teachers want days without gaps, lectures kept to a half-day
// and lecture relations need more, and their need varies from school to school: generated ones
// of 6,000 sessions 94,225 and 250,768 conflicts, of 12,000 sessions 448,473 (1-3 s), found
// within four times the former budget; else they go to an encoding of 18 million clause literals
// and 100 s, or past the encoding's budget to the heuristic. The hard real schools, which have no
// solution at the bound, lose 0.03-0.05 s more to it.
constexpr std::int64_t kWorkPerModelLiteral = 256;
constexpr std::int64_t kWorkAllowance = 4'000'000;
// On a model of up to this many literals the search goes on only while it gets further: once
// kStalledWorkPerModelLiteral has passed since its deepest assignment at a conflict so far, it
// gives up. Such models encode in about a second, and real schools of 800 to 1,400 sessions,
// whose timetables this search does not find, spent the whole budget failing at the same
// sessions (57,000 to 80,000 conflicts, a second and more) before an encoding that completed
// them in a few thousand. Larger models keep the whole budget: their encoding takes tens of
// seconds or exceeds its budget, and a generated school of 6,000 sessions was found at the bound
// after 350 million units of work without getting deeper (of 360 million).
constexpr std::int64_t kLargestModelGivenUpWhenStalled = 1'000'000;
constexpr std::int64_t kStalledWorkPerModelLiteral = 32;
// Nor does such a model get the whole budget: the ones this search solves there need at most 14
// per literal (a generated school of 3,000 sessions with teacher profiles, 5,433 conflicts; a
// tight real one of 1,517 sessions 23), while generated schools whose classes fill their week,
// which it does not solve, kept edging deeper until their full budget was spent: 3,000 sessions
// 74,406 conflicts and 105 per literal, 0.4-0.6 s of the two cores' time beside an encoding of
// 0.9 s, and 2,000 sessions 107 per literal.
constexpr std::int64_t kSmallModelWorkPerModelLiteral = 48;
constexpr std::int64_t kStopCheckWork = 1 << 16;
// Conflicts before the first restart; each restart allows half as many again.
constexpr std::int64_t kFirstRestartConflicts = 32;
// Among the open at-least-ones with the fewest literals left, this many are weighed.
constexpr std::size_t kChoicesWeighed = 16;
// The at-least-ones in the most conflicts, this many, are weighed at every choice besides those.
// Generated schools with teacher profiles kept failing on the same few sessions (a lecture's
// sessions of 41 places each, struck out by their neighbours), which the fewest-literals rule
// reached only once squeezed: with the 64 most conflicted ones also weighed, one of 3,000
// sessions is found at the bound after 9,295 conflicts (before: out of budget after 46,076) and
// one of 12,000 after 79,900 (before: none within 10 million).
constexpr std::size_t kConflictedWeighed = 64;

// 2 * variable, plus 1 for the variable's negation.
using Lit = std::int32_t;

Lit fromRef(int ref)
{
    return ref >= 0 ? 2 * ref : 2 * (-ref - 1) + 1;
}

constexpr std::int32_t kNoConflict = -1;
constexpr std::int32_t kRowConflict = -2;

// A linear constraint as a sum of positive weights over literals that must lie in [lo, hi], with
// the weights of its true and of its false literals so far, and the room these leave.
struct LinearRow {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    std::int64_t total = 0;
    std::int64_t largest = 0;
    std::int64_t sumTrue = 0;
    std::int64_t sumFalse = 0;
    // The room above and below at the last scan: every open literal fits them, so the row needs no
    // scan until one shrinks. A literal made true or false one by one would otherwise rescan a
    // wide sum each time (300,000 Booleans: minutes).
    std::int64_t scannedAbove = std::numeric_limits<std::int64_t>::max();
    std::int64_t scannedBelow = std::numeric_limits<std::int64_t>::max();

    std::int64_t roomAbove() const { return hi - sumTrue; }
    std::int64_t roomBelow() const { return total - sumFalse - lo; }
};

enum Kind : std::uint8_t {
    kAtLeastOne = 1,
    kAtMostOne = 2,
    kExactlyOne = kAtLeastOne | kAtMostOne,
};

// Whether a variable's value makes the model literal (an index, or -index - 1) true.
bool holds(int ref, const std::vector<std::int64_t>& values)
{
    return ref >= 0 ? values[static_cast<std::size_t>(ref)] == 1 : values[static_cast<std::size_t>(-ref - 1)] == 0;
}

__int128 linearValue(const cpsat::LinearConstraintProto& linear, const std::vector<std::int64_t>& values)
{
    __int128 sum = 0;
    for (int i = 0; i < linear.vars_size(); ++i)
        sum += static_cast<__int128>(linear.coeffs(i)) * values[static_cast<std::size_t>(linear.vars(i))];
    return sum;
}

template <typename Bounds>
bool inDomain(__int128 value, const Bounds& bounds)
{
    for (int i = 0; i + 1 < bounds.size(); i += 2)
        if (bounds[i] <= value && value <= bounds[i + 1])
            return true;
    return false;
}

// Whether the values satisfy every constraint of the model, checked on the model itself rather
// than on the search's own tables: an optimal answer must never rest on a mistake there.
bool satisfiesModel(const cpsat::CpModelProto& model, const std::vector<std::int64_t>& values)
{
    for (const cpsat::ConstraintProto& constraint : model.constraints()) {
        const bool enforced = std::all_of(constraint.enforcement_literal().begin(),
            constraint.enforcement_literal().end(), [&](int ref) { return holds(ref, values); });
        if (!enforced)
            continue;
        const auto countTrue = [&](const cpsat::BoolArgumentProto& argument) {
            return std::count_if(
                argument.literals().begin(), argument.literals().end(), [&](int ref) { return holds(ref, values); });
        };
        switch (constraint.constraint_case()) {
        case cpsat::ConstraintProto::kBoolOr:
            if (countTrue(constraint.bool_or()) == 0)
                return false;
            break;
        case cpsat::ConstraintProto::kBoolAnd:
            if (countTrue(constraint.bool_and()) != constraint.bool_and().literals_size())
                return false;
            break;
        case cpsat::ConstraintProto::kAtMostOne:
            if (countTrue(constraint.at_most_one()) > 1)
                return false;
            break;
        case cpsat::ConstraintProto::kExactlyOne:
            if (countTrue(constraint.exactly_one()) != 1)
                return false;
            break;
        case cpsat::ConstraintProto::kLinear:
            if (!inDomain(linearValue(constraint.linear(), values), constraint.linear().domain()))
                return false;
            break;
        case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
            break;
        }
    }
    return true;
}

// Chronological backtracking with counter-based propagation: a constraint counts its true and
// false literals, an at-most-one with one true literal makes the others false, an at-least-one
// with one literal left makes it true, a linear row makes false what would pass its upper bound and
// true what its lower bound cannot lose. The next choice is the open at-least-one (a session not
// yet placed, or a slot that one of a few sessions must fill) with the fewest literals left,
// among those the one that took part in the most conflicts, a clause that also holds other
// literals only once none of those is open; unless one of the constraints in the most conflicts
// has fewer literals left per conflict (a clause with other literals counted as holding more
// than any placement clause); its literal is the hinted one, or else the one that takes the fewest literals
// from the at-most-one sets it lies in (the least contended slot). Restarts come after a growing
// number of conflicts, ties then being broken at random.
class BoundSearch {
public:
    BoundSearch(const cpsat::CpModelProto& model, const std::function<bool()>& shouldStop)
        : m_model(model)
        , m_shouldStop(shouldStop)
    {
    }

    BoundSearchResult run()
    {
        if (!load())
            return m_result;
        const auto modelLiterals = static_cast<std::int64_t>(m_lits.size() + m_rowLits.size());
        const bool small = modelLiterals <= kLargestModelGivenUpWhenStalled;
        m_budget = (small ? kSmallModelWorkPerModelLiteral : kWorkPerModelLiteral) * modelLiterals + kWorkAllowance;
        m_stalledBudget = small ? kStalledWorkPerModelLiteral * modelLiterals + kWorkAllowance : m_budget;
        m_result.outcome = search();
        if (m_result.outcome == BoundSearchResult::Outcome::Found)
            fillSolution();
        return m_result;
    }

private:
    bool notApplicable(std::string reason)
    {
        m_result.outcome = BoundSearchResult::Outcome::NotApplicable;
        m_result.reason = std::move(reason);
        return false;
    }

    // Whether the stop came while the constraints are read: asked each time another
    // kStopCheckWork literals were read (or now, when forced). Validation keeps what is read
    // within the encoding's budget of clause literals, but that still takes a second or more.
    bool stoppedWhileLoading(bool now = false)
    {
        const auto loaded = static_cast<std::int64_t>(m_lits.size() + m_rowLits.size());
        if (!now && loaded < m_nextLoadingCheck)
            return false;
        m_nextLoadingCheck = loaded + kStopCheckWork;
        if (!m_shouldStop())
            return false;
        m_result.outcome = BoundSearchResult::Outcome::Stopped;
        return true;
    }

    bool load()
    {
        m_numVars = m_model.variables_size();
        m_value.assign(static_cast<std::size_t>(m_numVars), -1);
        for (const cpsat::IntegerVariableProto& variable : m_model.variables()) {
            const auto& domain = variable.domain();
            if (domain.empty() || domain[0] < 0 || domain[domain.size() - 1] > 1)
                return notApplicable("an integer variable");
        }
        if (m_model.objective().domain_size() > 0)
            return notApplicable("a domain on the objective");
        reserveConstraints();
        for (const cpsat::ConstraintProto& constraint : m_model.constraints())
            if (!loadConstraint(constraint) || stoppedWhileLoading())
                return false;
        m_begin.push_back(static_cast<std::int32_t>(m_lits.size()));
        if (!indexOccurrences() || stoppedWhileLoading(true))
            return false;
        indexRowOccurrences();
        const std::size_t numConstraints = m_kind.size();
        m_numTrue.assign(numConstraints, 0);
        m_numFalse.assign(numConstraints, 0);
        m_placement.assign(2 * static_cast<std::size_t>(m_numVars), 0);
        for (std::size_t c = 0; c < numConstraints; ++c)
            if (m_kind[c] == kExactlyOne)
                for (std::int32_t k = m_begin[c]; k < m_begin[c + 1]; ++k)
                    m_placement[static_cast<std::size_t>(m_lits[static_cast<std::size_t>(k)])] = 1;
        m_openOther.assign(numConstraints, 0);
        for (std::size_t c = 0; c < numConstraints; ++c)
            for (std::int32_t k = m_begin[c]; k < m_begin[c + 1]; ++k)
                m_openOther[c] += 1 - m_placement[static_cast<std::size_t>(m_lits[static_cast<std::size_t>(k)])];
        m_weight.assign(numConstraints, 1);
        m_bucketKey.assign(numConstraints, -1);
        m_bucketPosition.assign(numConstraints, -1);
        std::int32_t largest = 0;
        for (const std::int32_t c : m_choices)
            largest = std::max(largest, sizeOf(c));
        m_demotedKeys = largest + 1;
        m_buckets.resize(2 * static_cast<std::size_t>(m_demotedKeys));
        for (const std::int32_t c : m_choices)
            refile(c);
        m_preferred.assign(2 * static_cast<std::size_t>(m_numVars), 0);
        // A hinted value is clamped into the Boolean's domain, as the encoder's phases clamp it.
        const auto& hint = m_model.solution_hint();
        for (int i = 0; i < hint.vars_size(); ++i)
            m_preferred[static_cast<std::size_t>(2 * hint.vars(i) + (hint.values(i) >= 1 ? 0 : 1))] = 1;
        return true;
    }

    // The tables at their final size: grown step by step, a model of tens of millions of clause
    // literals (a bool_and under many enforcement literals) spent seconds copying them.
    void reserveConstraints()
    {
        std::size_t constraints = 0;
        std::size_t literals = 0;
        std::size_t rowLiterals = 0;
        for (const cpsat::ConstraintProto& constraint : m_model.constraints()) {
            const auto enforcement = static_cast<std::size_t>(constraint.enforcement_literal_size());
            switch (constraint.constraint_case()) {
            case cpsat::ConstraintProto::kBoolOr:
                constraints += 1;
                literals += enforcement + static_cast<std::size_t>(constraint.bool_or().literals_size());
                break;
            case cpsat::ConstraintProto::kBoolAnd: {
                const auto size = static_cast<std::size_t>(constraint.bool_and().literals_size());
                constraints += size;
                literals += size * (enforcement + 1);
                break;
            }
            case cpsat::ConstraintProto::kAtMostOne:
                constraints += 1;
                literals += static_cast<std::size_t>(constraint.at_most_one().literals_size());
                break;
            case cpsat::ConstraintProto::kExactlyOne:
                constraints += 1;
                literals += static_cast<std::size_t>(constraint.exactly_one().literals_size());
                break;
            case cpsat::ConstraintProto::kLinear:
                rowLiterals += static_cast<std::size_t>(constraint.linear().vars_size());
                break;
            case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
                break;
            }
        }
        m_kind.reserve(constraints);
        m_begin.reserve(constraints + 1);
        m_lits.reserve(literals);
        m_rowLits.reserve(rowLiterals);
        m_rowWeights.reserve(rowLiterals);
    }

    bool loadConstraint(const cpsat::ConstraintProto& constraint)
    {
        std::vector<Lit> notEnforced;
        for (const int ref : constraint.enforcement_literal())
            notEnforced.push_back(fromRef(ref) ^ 1);
        switch (constraint.constraint_case()) {
        case cpsat::ConstraintProto::kBoolOr: {
            std::vector<Lit> clause = notEnforced;
            for (const int ref : constraint.bool_or().literals())
                clause.push_back(fromRef(ref));
            addConstraint(kAtLeastOne, clause);
            return true;
        }
        case cpsat::ConstraintProto::kBoolAnd: {
            // One clause per literal, each holding the enforcement: the product of the two sizes.
            std::vector<Lit> clause = notEnforced;
            clause.push_back(0);
            for (const int ref : constraint.bool_and().literals()) {
                clause.back() = fromRef(ref);
                addConstraint(kAtLeastOne, clause);
                if (stoppedWhileLoading())
                    return false;
            }
            return true;
        }
        case cpsat::ConstraintProto::kAtMostOne:
        case cpsat::ConstraintProto::kExactlyOne: {
            if (!notEnforced.empty())
                return notApplicable("an enforced at_most_one or exactly_one");
            const bool exactlyOne = constraint.has_exactly_one();
            std::vector<Lit> set;
            for (const int ref : exactlyOne ? constraint.exactly_one().literals() : constraint.at_most_one().literals())
                set.push_back(fromRef(ref));
            addConstraint(exactlyOne ? kExactlyOne : kAtMostOne, set);
            return true;
        }
        case cpsat::ConstraintProto::kLinear:
            if (!notEnforced.empty())
                return notApplicable("an enforced linear constraint");
            if (constraint.linear().domain_size() != 2)
                return notApplicable("a linear constraint with gaps in its domain");
            addRow(constraint.linear());
            return true;
        case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
            return true;
        }
        return notApplicable("an unknown constraint");
    }

    void addConstraint(Kind kind, const std::vector<Lit>& lits)
    {
        m_kind.push_back(kind);
        m_begin.push_back(static_cast<std::int32_t>(m_lits.size()));
        m_lits.insert(m_lits.end(), lits.begin(), lits.end());
    }

    // The sum as positive weights over literals (c x = c + |c| not x for c < 0), its bounds moved
    // by the constant and kept within [-1, total + 1], where they mean the same.
    void addRow(const cpsat::LinearConstraintProto& linear)
    {
        LinearRow row;
        row.begin = static_cast<std::int32_t>(m_rowLits.size());
        __int128 constant = 0;
        for (int i = 0; i < linear.vars_size(); ++i) {
            const std::int64_t coeff = linear.coeffs(i);
            if (coeff == 0)
                continue;
            m_rowLits.push_back(2 * linear.vars(i) + (coeff < 0 ? 1 : 0));
            m_rowWeights.push_back(coeff < 0 ? -coeff : coeff);
            if (coeff < 0)
                constant += coeff;
            row.total += m_rowWeights.back();
            row.largest = std::max(row.largest, m_rowWeights.back());
        }
        row.end = static_cast<std::int32_t>(m_rowLits.size());
        const auto within = [&row](__int128 bound) {
            return static_cast<std::int64_t>(std::clamp<__int128>(bound, -1, static_cast<__int128>(row.total) + 1));
        };
        row.lo = within(linear.domain(0) - constant);
        row.hi = within(linear.domain(1) - constant);
        m_rows.push_back(row);
    }

    // Where each literal's occurrences start in a list grouped by literal (one past the last
    // literal: the total), counted over the literals as they stand.
    std::vector<std::int32_t> occurrenceStarts(const std::vector<Lit>& lits) const
    {
        std::vector<std::int32_t> starts(2 * static_cast<std::size_t>(m_numVars) + 1, 0);
        for (const Lit lit : lits)
            ++starts[static_cast<std::size_t>(lit) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        return starts;
    }

    void indexRowOccurrences()
    {
        m_rowOccBegin = occurrenceStarts(m_rowLits);
        m_rowOcc.resize(m_rowLits.size());
        m_rowOfPosition.resize(m_rowLits.size());
        std::vector<std::int32_t> next(m_rowOccBegin.begin(), m_rowOccBegin.end() - 1);
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            for (std::int32_t p = m_rows[r].begin; p < m_rows[r].end; ++p) {
                m_rowOcc[static_cast<std::size_t>(next[static_cast<std::size_t>(m_rowLits[p])]++)] = p;
                m_rowOfPosition[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(r);
            }
    }

    // False when the stop came meanwhile: on tens of millions of literals the scattered writes
    // take most of a second, which a stop should not wait for.
    bool indexOccurrences()
    {
        m_occBegin = occurrenceStarts(m_lits);
        m_occ.resize(m_lits.size());
        std::vector<std::int32_t> next(m_occBegin.begin(), m_occBegin.end() - 1);
        std::int32_t nextStopCheck = static_cast<std::int32_t>(kStopCheckWork);
        for (std::size_t c = 0; c < m_kind.size(); ++c) {
            if (m_kind[c] & kAtLeastOne)
                m_choices.push_back(static_cast<std::int32_t>(c));
            for (std::int32_t k = m_begin[c]; k < m_begin[c + 1]; ++k)
                m_occ[static_cast<std::size_t>(next[static_cast<std::size_t>(m_lits[k])]++)] =
                    static_cast<std::int32_t>(c);
            if (m_begin[c + 1] >= nextStopCheck) {
                nextStopCheck = m_begin[c + 1] + static_cast<std::int32_t>(kStopCheckWork);
                if (m_shouldStop()) {
                    m_result.outcome = BoundSearchResult::Outcome::Stopped;
                    return false;
                }
            }
        }
        return true;
    }

    // -1 unassigned, 0 false, 1 true.
    int valueOf(Lit lit) const
    {
        const int value = m_value[static_cast<std::size_t>(lit >> 1)];
        return value < 0 ? -1 : value ^ (lit & 1);
    }

    std::int32_t sizeOf(std::int32_t c) const { return m_begin[c + 1] - m_begin[c]; }

    void assign(Lit lit)
    {
        m_value[static_cast<std::size_t>(lit >> 1)] = static_cast<std::int8_t>((lit & 1) ^ 1);
        m_trail.push_back(lit);
        count(lit, +1);
    }

    void count(Lit lit, std::int32_t step)
    {
        const auto occ = static_cast<std::size_t>(lit);
        // Whether the literal set, true or false, is one of the constraints' other literals.
        const std::int32_t otherTrue = step * (1 - m_placement[occ]);
        const auto negated = static_cast<std::size_t>(lit ^ 1);
        const std::int32_t otherFalse = step * (1 - m_placement[negated]);
        for (std::int32_t k = m_occBegin[occ]; k < m_occBegin[occ + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            m_numTrue[static_cast<std::size_t>(c)] += step;
            m_openOther[static_cast<std::size_t>(c)] -= otherTrue;
            if (m_kind[static_cast<std::size_t>(c)] & kAtLeastOne)
                refile(c);
        }
        for (std::int32_t k = m_occBegin[negated]; k < m_occBegin[negated + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            m_numFalse[static_cast<std::size_t>(c)] += step;
            m_openOther[static_cast<std::size_t>(c)] -= otherFalse;
            if (m_kind[static_cast<std::size_t>(c)] & kAtLeastOne)
                refile(c);
        }
        m_work += m_occBegin[occ + 1] - m_occBegin[occ] + m_occBegin[negated + 1] - m_occBegin[negated];
        for (std::int32_t k = m_rowOccBegin[occ]; k < m_rowOccBegin[occ + 1]; ++k) {
            const std::int32_t p = m_rowOcc[k];
            LinearRow& row = m_rows[static_cast<std::size_t>(m_rowOfPosition[p])];
            row.sumTrue += step * m_rowWeights[p];
            // Undone, the row is back in a state that was propagated with this much room.
            if (step < 0)
                row.scannedAbove = std::max(row.scannedAbove, row.roomAbove());
        }
        for (std::int32_t k = m_rowOccBegin[negated]; k < m_rowOccBegin[negated + 1]; ++k) {
            const std::int32_t p = m_rowOcc[k];
            LinearRow& row = m_rows[static_cast<std::size_t>(m_rowOfPosition[p])];
            row.sumFalse += step * m_rowWeights[p];
            if (step < 0)
                row.scannedBelow = std::max(row.scannedBelow, row.roomBelow());
        }
    }

    void undoTo(std::size_t trailSize)
    {
        while (m_trail.size() > trailSize) {
            const Lit lit = m_trail.back();
            m_trail.pop_back();
            count(lit, -1);
            m_value[static_cast<std::size_t>(lit >> 1)] = -1;
            m_firstOpenVariable = std::min(m_firstOpenVariable, lit >> 1);
        }
        m_propagated = std::min(m_propagated, trailSize);
    }

    // False when the row is violated. A literal whose weight exceeds the room left below the
    // upper bound must be false; one whose weight exceeds what the sum can lose and still reach
    // the lower bound must be true.
    bool propagateRow(std::int32_t r)
    {
        LinearRow& row = m_rows[static_cast<std::size_t>(r)];
        const std::int64_t roomAbove = row.roomAbove();
        const std::int64_t roomBelow = row.roomBelow();
        if (roomAbove < 0 || roomBelow < 0)
            return false;
        const bool shrunkAbove = row.largest > roomAbove && roomAbove < row.scannedAbove;
        const bool shrunkBelow = row.largest > roomBelow && roomBelow < row.scannedBelow;
        if (!shrunkAbove && !shrunkBelow)
            return true;
        row.scannedAbove = roomAbove;
        row.scannedBelow = roomBelow;
        m_work += row.end - row.begin;
        for (std::int32_t p = row.begin; p < row.end; ++p) {
            const Lit lit = m_rowLits[p];
            if (valueOf(lit) >= 0)
                continue;
            if (m_rowWeights[p] > roomAbove)
                assign(lit ^ 1);
            else if (m_rowWeights[p] > roomBelow)
                assign(lit);
        }
        return true;
    }

    // The rows holding the literal or its negation; false when one is violated.
    bool propagateRowsOf(Lit lit)
    {
        for (const Lit side : {lit, lit ^ 1}) {
            const auto occ = static_cast<std::size_t>(side);
            for (std::int32_t k = m_rowOccBegin[occ]; k < m_rowOccBegin[occ + 1]; ++k)
                if (!propagateRow(m_rowOfPosition[m_rowOcc[k]]))
                    return false;
        }
        return true;
    }

    // The at-most-one constraints holding the literal just made true: every other literal of
    // each becomes false. The constraint found violated, or kNoConflict.
    std::int32_t propagateAtMostOnes(Lit lit)
    {
        const auto occ = static_cast<std::size_t>(lit);
        for (std::int32_t k = m_occBegin[occ]; k < m_occBegin[occ + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            if (!(m_kind[c] & kAtMostOne))
                continue;
            if (m_numTrue[c] > 1)
                return c;
            if (m_numFalse[c] == sizeOf(c) - 1)
                continue;
            m_work += sizeOf(c);
            for (std::int32_t j = m_begin[c]; j < m_begin[c + 1]; ++j)
                if (m_lits[j] != lit && valueOf(m_lits[j]) < 0)
                    assign(m_lits[j] ^ 1);
        }
        return kNoConflict;
    }

    // The at-least-one constraints holding the negation of the literal just made true: one left
    // with a single open literal makes it true. The constraint found violated, or kNoConflict.
    std::int32_t propagateAtLeastOnes(Lit lit)
    {
        const auto negated = static_cast<std::size_t>(lit ^ 1);
        for (std::int32_t k = m_occBegin[negated]; k < m_occBegin[negated + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            if (!(m_kind[c] & kAtLeastOne) || m_numTrue[c] > 0)
                continue;
            const std::int32_t open = sizeOf(c) - m_numFalse[c];
            if (open == 0)
                return c;
            if (open == 1) {
                m_work += sizeOf(c);
                for (std::int32_t j = m_begin[c]; j < m_begin[c + 1]; ++j)
                    if (valueOf(m_lits[j]) < 0) {
                        assign(m_lits[j]);
                        break;
                    }
            }
        }
        return kNoConflict;
    }

    // The constraint found violated, kRowConflict for a linear row, or kNoConflict.
    std::int32_t propagate()
    {
        while (m_propagated < m_trail.size()) {
            const Lit lit = m_trail[m_propagated++];
            if (const std::int32_t conflict = propagateAtMostOnes(lit); conflict != kNoConflict)
                return conflict;
            if (const std::int32_t conflict = propagateAtLeastOnes(lit); conflict != kNoConflict)
                return conflict;
            if (!propagateRowsOf(lit))
                return kRowConflict;
        }
        return kNoConflict;
    }

    // Level 0: the fixed variables, every objective term at its cheaper value, and the one-literal
    // constraints. False when that alone contradicts the constraints.
    bool assignRoot()
    {
        std::vector<std::int64_t> coefficient(static_cast<std::size_t>(m_numVars), 0);
        const auto& objective = m_model.objective();
        for (int i = 0; i < objective.vars_size(); ++i)
            coefficient[static_cast<std::size_t>(objective.vars(i))] += objective.coeffs(i);
        for (int v = 0; v < m_numVars; ++v) {
            const auto& domain = m_model.variables(v).domain();
            const std::int64_t lo = domain[0];
            const std::int64_t hi = domain[domain.size() - 1];
            const auto var = static_cast<std::size_t>(v);
            if (lo == hi)
                assign(2 * v + (lo == 0 ? 1 : 0));
            else if (coefficient[var] != 0)
                assign(2 * v + (coefficient[var] > 0 ? 1 : 0));
        }
        for (const std::int32_t c : m_choices) {
            if (m_numTrue[c] > 0)
                continue;
            const std::int32_t open = sizeOf(c) - m_numFalse[c];
            if (open == 0)
                return false;
            if (open == 1)
                for (std::int32_t j = m_begin[c]; j < m_begin[c + 1]; ++j)
                    if (valueOf(m_lits[j]) < 0) {
                        assign(m_lits[j]);
                        break;
                    }
        }
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            if (!propagateRow(static_cast<std::int32_t>(r)))
                return false;
        return propagate() == kNoConflict;
    }

    // An open at-least-one with the fewest literals left, the heaviest of the first few such;
    // those with an open literal other than a placement only once no other is open. -1 when none
    // is open.
    std::int32_t chooseConstraint()
    {
        for (std::size_t key = 0; key < m_buckets.size(); ++key) {
            const std::vector<std::int32_t>& bucket = m_buckets[key];
            if (bucket.empty())
                continue;
            const std::size_t looked = std::min(bucket.size(), kChoicesWeighed);
            m_work += static_cast<std::int64_t>(key + looked);
            std::int32_t best = bucket[0];
            for (std::size_t i = 1; i < looked; ++i)
                if (m_weight[static_cast<std::size_t>(bucket[i])] > m_weight[static_cast<std::size_t>(best)])
                    best = bucket[i];
            return moreConflictedThan(best);
        }
        return -1;
    }

    // The open constraint among the most conflicted ones with the fewest open literals per
    // conflict (by their files' keys), or the given one when none has fewer.
    std::int32_t moreConflictedThan(std::int32_t chosen)
    {
        std::int64_t chosenKey = m_bucketKey[static_cast<std::size_t>(chosen)];
        std::int64_t chosenWeight = m_weight[static_cast<std::size_t>(chosen)];
        m_work += static_cast<std::int64_t>(m_conflicted.size());
        for (const std::int32_t c : m_conflicted) {
            const std::int64_t key = m_bucketKey[static_cast<std::size_t>(c)];
            const std::int64_t weight = m_weight[static_cast<std::size_t>(c)];
            if (key >= 0 && key * chosenWeight < chosenKey * weight) {
                chosen = c;
                chosenKey = key;
                chosenWeight = weight;
            }
        }
        return chosen;
    }

    // Counts a conflict on the constraint and keeps it among the most conflicted when it now
    // has more conflicts than the least of them.
    void countConflict(std::int32_t c)
    {
        const std::int64_t weight = ++m_weight[static_cast<std::size_t>(c)];
        if (std::find(m_conflicted.begin(), m_conflicted.end(), c) != m_conflicted.end())
            return;
        if (m_conflicted.size() < kConflictedWeighed) {
            m_conflicted.push_back(c);
            return;
        }
        const auto least =
            std::min_element(m_conflicted.begin(), m_conflicted.end(), [this](std::int32_t a, std::int32_t b) {
                return m_weight[static_cast<std::size_t>(a)] < m_weight[static_cast<std::size_t>(b)];
            });
        if (m_weight[static_cast<std::size_t>(*least)] < weight)
            *least = c;
    }

    // Files an at-least-one under its number of open literals while none of its literals holds,
    // after all the others while one of its open literals is not a placement (a literal of an
    // exactly-one, such as a session's place). A clause that defines a rule's auxiliary variable
    // ("this place makes its teacher busy in the slot") is a choice only in name, and the
    // two-literal ones, always the fewest literals left, were decided first, striking out places
    // before any session was placed; a clause over auxiliary variables only ("the two lectures
    // share one of these days") is better chosen through the places it follows from. A clause
    // over placements alone ("a session covers this slot", once the teacher's day must be
    // unbroken there) is a choice like a session's.
    void refile(std::int32_t c)
    {
        const auto index = static_cast<std::size_t>(c);
        const std::int32_t open = sizeOf(c) - m_numFalse[index];
        const std::int32_t key = m_numTrue[index] > 0 ? -1 : open + (m_openOther[index] > 0 ? m_demotedKeys : 0);
        const std::int32_t old = m_bucketKey[index];
        if (key == old)
            return;
        if (old >= 0) {
            std::vector<std::int32_t>& bucket = m_buckets[static_cast<std::size_t>(old)];
            const std::int32_t moved = bucket.back();
            bucket[static_cast<std::size_t>(m_bucketPosition[index])] = moved;
            m_bucketPosition[static_cast<std::size_t>(moved)] = m_bucketPosition[index];
            bucket.pop_back();
        }
        if (key >= 0) {
            std::vector<std::int32_t>& bucket = m_buckets[static_cast<std::size_t>(key)];
            m_bucketPosition[index] = static_cast<std::int32_t>(bucket.size());
            bucket.push_back(c);
        }
        m_bucketKey[index] = key;
    }

    Lit chooseLiteral(std::int32_t c)
    {
        Lit best = -1;
        std::int64_t bestScore = 0;
        int ties = 0;
        for (std::int32_t j = m_begin[c]; j < m_begin[c + 1]; ++j) {
            const Lit lit = m_lits[j];
            if (valueOf(lit) >= 0)
                continue;
            const std::int64_t score = m_preferred[static_cast<std::size_t>(lit)] ? -1 : takenBy(lit, c);
            if (best < 0 || score < bestScore) {
                best = lit;
                bestScore = score;
                ties = 1;
            } else if (score == bestScore && m_restarts > 0
                && std::uniform_int_distribution<int>(0, ties++)(m_random) == 0) {
                best = lit;
            }
        }
        return best;
    }

    // Once every at-least-one holds, a literal of a variable still open: the hinted one, or else
    // the one in fewer constraints (which are then all at-most-one sets). -1 when all are set.
    Lit chooseFreeLiteral()
    {
        while (m_firstOpenVariable < m_numVars && m_value[static_cast<std::size_t>(m_firstOpenVariable)] >= 0)
            ++m_firstOpenVariable;
        if (m_firstOpenVariable == m_numVars)
            return -1;
        const Lit positive = 2 * m_firstOpenVariable;
        const Lit negative = positive + 1;
        if (m_preferred[static_cast<std::size_t>(positive)] || m_preferred[static_cast<std::size_t>(negative)])
            return m_preferred[static_cast<std::size_t>(positive)] ? positive : negative;
        const auto occurrences = [this](Lit lit) {
            return m_occBegin[static_cast<std::size_t>(lit) + 1] - m_occBegin[static_cast<std::size_t>(lit)];
        };
        return occurrences(positive) < occurrences(negative) ? positive : negative;
    }

    // How many open literals of other at-most-one sets the literal would make false.
    std::int64_t takenBy(Lit lit, std::int32_t chosen)
    {
        std::int64_t taken = 0;
        const auto occ = static_cast<std::size_t>(lit);
        m_work += m_occBegin[occ + 1] - m_occBegin[occ];
        for (std::int32_t k = m_occBegin[occ]; k < m_occBegin[occ + 1]; ++k) {
            const std::int32_t d = m_occ[k];
            if (d != chosen && (m_kind[d] & kAtMostOne))
                taken += sizeOf(d) - m_numTrue[d] - m_numFalse[d] - 1;
        }
        return taken;
    }

    BoundSearchResult::Outcome search()
    {
        using Outcome = BoundSearchResult::Outcome;
        if (!assignRoot())
            return Outcome::Refuted;
        for (;;) {
            if (const std::optional<Outcome> end = outOfWork())
                return *end;
            const std::int32_t conflict = propagate();
            if (conflict != kNoConflict) {
                if (const std::optional<Outcome> end = backtrackFrom(conflict))
                    return *end;
                continue;
            }
            if (!decide())
                return Outcome::Found;
        }
    }

    // The end of the search when its budget is spent or, asked every kStopCheckWork, the stop came.
    std::optional<BoundSearchResult::Outcome> outOfWork()
    {
        if (m_work > m_budget)
            return BoundSearchResult::Outcome::OutOfBudget;
        if (m_work >= m_nextStopCheck) {
            m_nextStopCheck = m_work + kStopCheckWork;
            if (m_shouldStop())
                return BoundSearchResult::Outcome::Stopped;
        }
        return std::nullopt;
    }

    // After a conflict: a restart once enough conflicts have passed since the last one, else the
    // last decision's opposite. The end of the search when it has stalled or no decision is left.
    std::optional<BoundSearchResult::Outcome> backtrackFrom(std::int32_t conflict)
    {
        ++m_result.conflicts;
        if (stalled())
            return BoundSearchResult::Outcome::OutOfBudget;
        if (conflict >= 0)
            countConflict(conflict);
        if (m_decisions.empty())
            return BoundSearchResult::Outcome::Refuted;
        if (++m_conflictsSinceRestart >= m_restartAfter) {
            undoTo(m_levelStart.front());
            m_decisions.clear();
            m_levelStart.clear();
            m_conflictsSinceRestart = 0;
            m_restartAfter += m_restartAfter / 2;
            ++m_restarts;
            return std::nullopt;
        }
        // The last decision fails under the ones before it: its opposite holds there.
        const Lit failed = m_decisions.back();
        undoTo(m_levelStart.back());
        m_decisions.pop_back();
        m_levelStart.pop_back();
        assign(failed ^ 1);
        return std::nullopt;
    }

    // A new decision; false when every constraint is met and no literal is left to decide.
    bool decide()
    {
        const std::int32_t c = chooseConstraint();
        const Lit lit = c >= 0 ? chooseLiteral(c) : chooseFreeLiteral();
        if (lit < 0)
            return false;
        m_levelStart.push_back(m_trail.size());
        m_decisions.push_back(lit);
        assign(lit);
        return true;
    }

    // Whether the search has gone on for its stalled budget without an assignment deeper than
    // the deepest it had at a conflict before.
    bool stalled()
    {
        if (m_trail.size() > m_deepestTrail) {
            m_deepestTrail = m_trail.size();
            m_workAtDeepest = m_work;
            return false;
        }
        return m_work - m_workAtDeepest > m_stalledBudget;
    }

    void fillSolution()
    {
        m_result.values.assign(m_value.begin(), m_value.end());
        if (!satisfiesModel(m_model, m_result.values)) {
            m_result.values.clear();
            notApplicable("its solution failed the check");
            return;
        }
        const auto& objective = m_model.objective();
        m_result.objectiveSum = 0;
        for (int i = 0; i < objective.vars_size(); ++i)
            m_result.objectiveSum += objective.coeffs(i) * m_result.values[static_cast<std::size_t>(objective.vars(i))];
    }

    const cpsat::CpModelProto& m_model;
    const std::function<bool()>& m_shouldStop;
    BoundSearchResult m_result;
    int m_numVars = 0;
    std::vector<std::int8_t> m_value;
    // The constraints: kind, literals (m_lits[m_begin[c]] up to m_begin[c + 1]) and counters.
    // Positions fit 32 bits: validation keeps the constraints' clause literals within the
    // encoding's budget (ModelLimits::maxClauseLiterals), far below.
    std::vector<std::uint8_t> m_kind;
    std::vector<std::int32_t> m_begin;
    std::vector<Lit> m_lits;
    std::vector<std::int32_t> m_numTrue;
    std::vector<std::int32_t> m_numFalse;
    // Whether a literal is one of an exactly-one's (by literal), and the open literals of each
    // constraint that are not.
    std::vector<std::uint8_t> m_placement;
    std::vector<std::int32_t> m_openOther;
    std::vector<std::int64_t> m_weight;
    // The constraints in the most conflicts so far (at most kConflictedWeighed).
    std::vector<std::int32_t> m_conflicted;
    // The open at-least-ones by their number of open literals, those with an open literal other
    // than a placement after the others (that number plus m_demotedKeys), and where each lies (-1: none).
    std::vector<std::vector<std::int32_t>> m_buckets;
    std::int32_t m_demotedKeys = 0;
    std::vector<std::int32_t> m_bucketKey;
    std::vector<std::int32_t> m_bucketPosition;
    // The at-least-one constraints, the search's choices.
    std::vector<std::int32_t> m_choices;
    // For each literal, the constraints holding it: m_occ[m_occBegin[lit]] up to m_occBegin[lit + 1].
    std::vector<std::int32_t> m_occBegin;
    std::vector<std::int32_t> m_occ;
    std::vector<std::uint8_t> m_preferred;
    // The linear constraints: each row's literals and weights (m_rowLits[p], m_rowWeights[p] for
    // p from begin to end), and for each literal the positions holding it.
    std::vector<LinearRow> m_rows;
    std::vector<Lit> m_rowLits;
    std::vector<std::int64_t> m_rowWeights;
    std::vector<std::int32_t> m_rowOfPosition;
    std::vector<std::int32_t> m_rowOccBegin;
    std::vector<std::int32_t> m_rowOcc;
    std::vector<Lit> m_trail;
    std::size_t m_propagated = 0;
    // No variable below this one is open.
    int m_firstOpenVariable = 0;
    std::vector<Lit> m_decisions;
    std::vector<std::size_t> m_levelStart;
    std::int64_t m_work = 0;
    std::int64_t m_budget = 0;
    std::int64_t m_stalledBudget = 0;
    std::int64_t m_nextStopCheck = kStopCheckWork;
    // Conflicts before the next restart, and since the last one.
    std::int64_t m_restartAfter = kFirstRestartConflicts;
    std::int64_t m_conflictsSinceRestart = 0;
    std::size_t m_deepestTrail = 0;
    std::int64_t m_workAtDeepest = 0;
    std::int64_t m_nextLoadingCheck = kStopCheckWork;
    int m_restarts = 0;
    std::mt19937 m_random{20261215};
};

}  // namespace

BoundSearchResult searchAtObjectiveBound(const cpsat::CpModelProto& model, const std::function<bool()>& shouldStop)
{
    return BoundSearch(model, shouldStop).run();
}

BackgroundBoundSearch::BackgroundBoundSearch(const cpsat::CpModelProto& model, std::function<bool()> shouldStop)
    : m_shouldStop(std::move(shouldStop))
{
    try {
        m_thread = std::thread([this, &model] { search(model); });
    } catch (const std::system_error&) {
        search(model);
    }
}

BackgroundBoundSearch::~BackgroundBoundSearch()
{
    m_abandoned = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundBoundSearch::endsWithin(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, wait, [this] { return m_done; });
}

BoundSearchResult& BackgroundBoundSearch::result()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

void BackgroundBoundSearch::search(const cpsat::CpModelProto& model)
{
    BoundSearchResult result;
    // On a thread of its own, an exception would end the host: the search is then left out.
    try {
        result = searchAtObjectiveBound(
            model, [this] { return m_abandoned.load(std::memory_order_relaxed) || m_shouldStop(); });
    } catch (const std::bad_alloc&) {
        result = {};
        result.reason = "more than the memory at hand can hold";
    }
    const std::lock_guard lock(m_mutex);
    m_result = std::move(result);
    m_endedAt = std::chrono::steady_clock::now();
    m_done = true;
    m_found.store(m_result.outcome == BoundSearchResult::Outcome::Found, std::memory_order_release);
    m_ended.notify_all();
}

}  // namespace ktsolver
