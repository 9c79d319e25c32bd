#include "bound_search.h"

#include <algorithm>
#include <random>

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// Literal visits allowed per literal of the model's constraints, plus a fixed allowance (a few
// milliseconds). A large timetable with a solution at the bound needs one or two descents through
// the model; a small tight one a few thousand conflicts (a school of 72 sessions 1,600, 2 ms,
// where CaDiCaL took 11,000 and 0.3 s); one with none (a wish that cannot be met) loses a few per
// cent of its solve here.
constexpr std::int64_t kWorkPerModelLiteral = 32;
constexpr std::int64_t kWorkAllowance = 4'000'000;
constexpr std::int64_t kStopCheckWork = 1 << 16;
// Conflicts before the first restart; each restart allows half as many again.
constexpr std::int64_t kFirstRestartConflicts = 32;
// Among the open at-least-ones with the fewest literals left, this many are weighed.
constexpr std::size_t kChoicesWeighed = 16;

// 2 * variable, plus 1 for the variable's negation.
using Lit = std::int32_t;

Lit fromRef(int ref)
{
    return ref >= 0 ? 2 * ref : 2 * (-ref - 1) + 1;
}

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
        default:
            return false;
        }
    }
    return true;
}

// Chronological backtracking with counter-based propagation: a constraint counts its true and
// false literals, an at-most-one with one true literal makes the others false, an at-least-one
// with one literal left makes it true. The next choice is the open at-least-one (a session not
// yet placed) with the fewest literals left, among those the one that took part in the most
// conflicts; its literal is the hinted one, or else the one that takes the fewest literals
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
        m_budget = kWorkPerModelLiteral * static_cast<std::int64_t>(m_lits.size()) + kWorkAllowance;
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
        for (const cpsat::ConstraintProto& constraint : m_model.constraints())
            if (!loadConstraint(constraint))
                return false;
        m_begin.push_back(static_cast<std::int32_t>(m_lits.size()));
        indexOccurrences();
        const std::size_t numConstraints = m_kind.size();
        m_numTrue.assign(numConstraints, 0);
        m_numFalse.assign(numConstraints, 0);
        m_weight.assign(numConstraints, 1);
        m_bucketKey.assign(numConstraints, -1);
        m_bucketPosition.assign(numConstraints, -1);
        std::int32_t largest = 0;
        for (const std::int32_t c : m_choices)
            largest = std::max(largest, sizeOf(c));
        m_buckets.resize(static_cast<std::size_t>(largest) + 1);
        for (const std::int32_t c : m_choices)
            refile(c);
        m_preferred.assign(2 * static_cast<std::size_t>(m_numVars), 0);
        const auto& hint = m_model.solution_hint();
        for (int i = 0; i < hint.vars_size() && i < hint.values_size(); ++i)
            m_preferred[static_cast<std::size_t>(2 * hint.vars(i) + (hint.values(i) == 0 ? 1 : 0))] = 1;
        return true;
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
        case cpsat::ConstraintProto::kBoolAnd:
            for (const int ref : constraint.bool_and().literals()) {
                std::vector<Lit> clause = notEnforced;
                clause.push_back(fromRef(ref));
                addConstraint(kAtLeastOne, clause);
            }
            return true;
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
            return notApplicable("a linear constraint");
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

    void indexOccurrences()
    {
        m_occBegin.assign(2 * static_cast<std::size_t>(m_numVars) + 1, 0);
        for (const Lit lit : m_lits)
            ++m_occBegin[static_cast<std::size_t>(lit) + 1];
        for (std::size_t i = 1; i < m_occBegin.size(); ++i)
            m_occBegin[i] += m_occBegin[i - 1];
        m_occ.resize(m_lits.size());
        std::vector<std::int32_t> next(m_occBegin.begin(), m_occBegin.end() - 1);
        for (std::size_t c = 0; c < m_kind.size(); ++c) {
            if (m_kind[c] & kAtLeastOne)
                m_choices.push_back(static_cast<std::int32_t>(c));
            for (std::int32_t k = m_begin[c]; k < m_begin[c + 1]; ++k)
                m_occ[static_cast<std::size_t>(next[static_cast<std::size_t>(m_lits[k])]++)] =
                    static_cast<std::int32_t>(c);
        }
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
        for (std::int32_t k = m_occBegin[occ]; k < m_occBegin[occ + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            m_numTrue[static_cast<std::size_t>(c)] += step;
            if (m_kind[static_cast<std::size_t>(c)] & kAtLeastOne)
                refile(c);
        }
        const auto negated = static_cast<std::size_t>(lit ^ 1);
        for (std::int32_t k = m_occBegin[negated]; k < m_occBegin[negated + 1]; ++k) {
            const std::int32_t c = m_occ[k];
            m_numFalse[static_cast<std::size_t>(c)] += step;
            if (m_kind[static_cast<std::size_t>(c)] & kAtLeastOne)
                refile(c);
        }
        m_work += m_occBegin[occ + 1] - m_occBegin[occ] + m_occBegin[negated + 1] - m_occBegin[negated];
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

    // The constraint found violated, or -1.
    std::int32_t propagate()
    {
        while (m_propagated < m_trail.size()) {
            const Lit lit = m_trail[m_propagated++];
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
        }
        return -1;
    }

    // Level 0: the fixed variables, every objective term at its cheaper value, and the one-literal
    // constraints. False when that alone contradicts the constraints.
    bool assignRoot()
    {
        std::vector<std::int64_t> coefficient(static_cast<std::size_t>(m_numVars), 0);
        const auto& objective = m_model.objective();
        for (int i = 0; i < objective.vars_size(); ++i) {
            const int ref = objective.vars(i);
            const std::int64_t coeff = objective.coeffs(i);
            coefficient[static_cast<std::size_t>(ref >= 0 ? ref : -ref - 1)] += ref >= 0 ? coeff : -coeff;
        }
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
        return propagate() < 0;
    }

    // An open at-least-one with the fewest literals left, the heaviest of the first few such.
    // -1 when none is open.
    std::int32_t chooseConstraint()
    {
        for (std::size_t open = 0; open < m_buckets.size(); ++open) {
            const std::vector<std::int32_t>& bucket = m_buckets[open];
            if (bucket.empty())
                continue;
            const std::size_t looked = std::min(bucket.size(), kChoicesWeighed);
            m_work += static_cast<std::int64_t>(open + looked);
            std::int32_t best = bucket[0];
            for (std::size_t i = 1; i < looked; ++i)
                if (m_weight[static_cast<std::size_t>(bucket[i])] > m_weight[static_cast<std::size_t>(best)])
                    best = bucket[i];
            return best;
        }
        return -1;
    }

    // Files an at-least-one under its number of open literals while none of its literals holds.
    void refile(std::int32_t c)
    {
        const auto index = static_cast<std::size_t>(c);
        const std::int32_t key = m_numTrue[index] > 0 ? -1 : sizeOf(c) - m_numFalse[index];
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
        std::int64_t restartAfter = kFirstRestartConflicts;
        std::int64_t conflictsSinceRestart = 0;
        std::int64_t nextStopCheck = kStopCheckWork;
        for (;;) {
            if (m_work > m_budget)
                return Outcome::OutOfBudget;
            if (m_work >= nextStopCheck) {
                nextStopCheck = m_work + kStopCheckWork;
                if (m_shouldStop())
                    return Outcome::Stopped;
            }
            const std::int32_t conflict = propagate();
            if (conflict >= 0) {
                ++m_result.conflicts;
                ++m_weight[static_cast<std::size_t>(conflict)];
                if (m_decisions.empty())
                    return Outcome::Refuted;
                if (++conflictsSinceRestart >= restartAfter) {
                    undoTo(m_levelStart.front());
                    m_decisions.clear();
                    m_levelStart.clear();
                    conflictsSinceRestart = 0;
                    restartAfter += restartAfter / 2;
                    ++m_restarts;
                    continue;
                }
                // The last decision fails under the ones before it: its opposite holds there.
                const Lit failed = m_decisions.back();
                undoTo(m_levelStart.back());
                m_decisions.pop_back();
                m_levelStart.pop_back();
                assign(failed ^ 1);
                continue;
            }
            const std::int32_t c = chooseConstraint();
            const Lit lit = c >= 0 ? chooseLiteral(c) : chooseFreeLiteral();
            if (lit < 0)
                return Outcome::Found;
            m_levelStart.push_back(m_trail.size());
            m_decisions.push_back(lit);
            assign(lit);
        }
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
            if (holds(objective.vars(i), m_result.values))
                m_result.objectiveSum += objective.coeffs(i);
    }

    const cpsat::CpModelProto& m_model;
    const std::function<bool()>& m_shouldStop;
    BoundSearchResult m_result;
    int m_numVars = 0;
    std::vector<std::int8_t> m_value;
    // The constraints: kind, literals (m_lits[m_begin[c]] up to m_begin[c + 1]) and counters.
    std::vector<std::uint8_t> m_kind;
    std::vector<std::int32_t> m_begin;
    std::vector<Lit> m_lits;
    std::vector<std::int32_t> m_numTrue;
    std::vector<std::int32_t> m_numFalse;
    std::vector<std::int64_t> m_weight;
    // The open at-least-ones by their number of open literals, and where each lies (-1: none).
    std::vector<std::vector<std::int32_t>> m_buckets;
    std::vector<std::int32_t> m_bucketKey;
    std::vector<std::int32_t> m_bucketPosition;
    // The at-least-one constraints, the search's choices.
    std::vector<std::int32_t> m_choices;
    // For each literal, the constraints holding it: m_occ[m_occBegin[lit]] up to m_occBegin[lit + 1].
    std::vector<std::int32_t> m_occBegin;
    std::vector<std::int32_t> m_occ;
    std::vector<std::uint8_t> m_preferred;
    std::vector<Lit> m_trail;
    std::size_t m_propagated = 0;
    // No variable below this one is open.
    int m_firstOpenVariable = 0;
    std::vector<Lit> m_decisions;
    std::vector<std::size_t> m_levelStart;
    std::int64_t m_work = 0;
    std::int64_t m_budget = 0;
    int m_restarts = 0;
    std::mt19937 m_random{20261215};
};

}  // namespace

BoundSearchResult searchAtObjectiveBound(const cpsat::CpModelProto& model, const std::function<bool()>& shouldStop)
{
    return BoundSearch(model, shouldStop).run();
}

}  // namespace ktsolver
