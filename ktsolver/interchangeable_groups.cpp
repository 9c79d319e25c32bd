#include "interchangeable_groups.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

#include <cadical.hpp>

#include "flat_lists.h"

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

// Literals looked at while checking swaps, per literal of the model, plus an allowance: the
// check is a help to the search, never worth more than a small share of its time.
constexpr std::int64_t kCheckWorkPerModelLiteral = 64;
constexpr std::int64_t kCheckWorkAllowance = 1'000'000;

using Form = std::vector<std::int64_t>;

// Where a variable stands in a constraint: the constraint, and the part it plays there (a literal of
// the body or of the enforcement, either sign, or a linear term and its coefficient).
struct Occurrence {
    enum class Role : std::int8_t { Literal, NegatedLiteral, Enforcement, NegatedEnforcement, Term, NegatedTerm };

    int constraint = 0;
    Role role = Role::Literal;
    std::int64_t coefficient = 0;

    auto operator<=>(const Occurrence&) const = default;
};

class SwapChecker {
public:
    SwapChecker(const ModelEncoder& encoder)
        : m_model(encoder.model())
        , m_groups(encoder.exactlyOneModelGroups())
        , m_occurrences(
              constraintsOfVariables(encoder.constraintVariables(), static_cast<std::size_t>(m_model.variables_size())))
        , m_places(static_cast<std::size_t>(m_model.variables_size()))
        , m_weight(static_cast<std::size_t>(m_model.variables_size()), 0)
    {
        std::int64_t literals = 0;
        for (const std::vector<int>& variables : encoder.constraintVariables())
            literals += static_cast<std::int64_t>(variables.size());
        indexPlaces();
        m_budget = kCheckWorkAllowance + kCheckWorkPerModelLiteral * literals;
        const cpsat::CpObjectiveProto& objective = m_model.objective();
        for (int i = 0; i < objective.vars_size() && i < objective.coeffs_size(); ++i) {
            const int ref = objective.vars(i);
            if (ref < 0)
                m_negatedInObjective.insert(-ref - 1);
            else
                m_weight[static_cast<std::size_t>(ref)] += objective.coeffs(i);
        }
    }

    bool outOfBudget() const { return m_work > m_budget; }

    // What interchangeable sessions share: the size of their groups and, per literal, its weight,
    // how many constraints hold it and which at-most-one sets (those of a time in which both have
    // a place, for a class, a teacher or a lecture's day): sessions alike in these are nearly
    // always interchangeable, so few swaps are checked in vain.
    Form signatureOf(std::size_t g) const
    {
        Form signature{static_cast<std::int64_t>(m_groups[g].size())};
        for (const int ref : m_groups[g]) {
            const auto var = static_cast<std::size_t>(ref);
            signature.push_back(m_weight[var]);
            signature.push_back(static_cast<std::int64_t>(m_occurrences[var].size()));
            for (const int c : m_occurrences[var]) {
                if (m_model.constraints(c).has_at_most_one())
                    signature.push_back(c);
            }
            signature.push_back(-1);
        }
        return signature;
    }

    // Whether swapping the k-th literals of the two groups, for every k, maps the constraints
    // holding them onto themselves and keeps every literal's weight and domain.
    bool swapIsSymmetry(std::size_t a, std::size_t b)
    {
        const std::vector<int>& first = m_groups[a];
        const std::vector<int>& second = m_groups[b];
        if (first.size() != second.size())
            return false;
        std::unordered_map<int, int> swap;
        for (std::size_t k = 0; k < first.size(); ++k) {
            if (!sameDomain(first[k], second[k])
                || m_weight[static_cast<std::size_t>(first[k])] != m_weight[static_cast<std::size_t>(second[k])]
                || m_negatedInObjective.contains(first[k]) || m_negatedInObjective.contains(second[k]))
                return false;
            swap[first[k]] = second[k];
            swap[second[k]] = first[k];
        }
        const std::vector<int> touched = changedBySwap(first, second);
        std::vector<Form> before;
        std::vector<Form> after;
        const auto same = [](int var) { return var; };
        const auto swapped = [&swap](int var) {
            const auto found = swap.find(var);
            return found == swap.end() ? var : found->second;
        };
        for (const int c : touched) {
            const cpsat::ConstraintProto& constraint = m_model.constraints(c);
            before.push_back(formOf(constraint, same));
            after.push_back(formOf(constraint, swapped));
            if (before.back().empty())
                return false;  // a kind of constraint this check does not read
        }
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        return before == after;
    }

private:
    // Every variable's places in the constraints of a kind the check reads, sorted.
    void indexPlaces()
    {
        const auto place = [this](int ref, int c, Occurrence::Role positive, Occurrence::Role negated,
                               std::int64_t coefficient) {
            const int var = ref >= 0 ? ref : -ref - 1;
            if (var < 0 || var >= m_model.variables_size())
                return;
            m_places[static_cast<std::size_t>(var)].push_back({c, ref >= 0 ? positive : negated, coefficient});
        };
        using Role = Occurrence::Role;
        for (int c = 0; c < m_model.constraints_size(); ++c) {
            const cpsat::ConstraintProto& constraint = m_model.constraints(c);
            for (const int ref : constraint.enforcement_literal())
                place(ref, c, Role::Enforcement, Role::NegatedEnforcement, 0);
            if (const cpsat::BoolArgumentProto* clause = literalsOf(constraint)) {
                for (const int ref : clause->literals())
                    place(ref, c, Role::Literal, Role::NegatedLiteral, 0);
            } else if (constraint.has_linear()) {
                const cpsat::LinearConstraintProto& linear = constraint.linear();
                for (int i = 0; i < linear.vars_size() && i < linear.coeffs_size(); ++i)
                    place(linear.vars(i), c, Role::Term, Role::NegatedTerm, linear.coeffs(i));
            }
        }
        for (std::vector<Occurrence>& places : m_places)
            std::sort(places.begin(), places.end());
    }

    // The constraints the swap of the k-th variables of two groups may change: those holding some
    // variable of either. A constraint that holds each such pair alike (both in the same part, with
    // the same sign or coefficient, or neither), as a class's or a teacher's set of a slot holds two
    // lessons of the class, is its own image and is left out, unless it is of a kind the check does
    // not read (its form is then empty and fails the swap). Comparing only the others, a school of
    // 1,446 sessions checked its swaps in a fraction of the 3.2 s it took rebuilding the large sets
    // and sums every pair of lessons shares.
    std::vector<int> changedBySwap(const std::vector<int>& first, const std::vector<int>& second)
    {
        std::vector<int> changed;
        std::vector<int> unread;
        for (std::size_t k = 0; k < first.size(); ++k) {
            const std::vector<Occurrence>& a = m_places[static_cast<std::size_t>(first[k])];
            const std::vector<Occurrence>& b = m_places[static_cast<std::size_t>(second[k])];
            m_work += static_cast<std::int64_t>(a.size() + b.size());
            std::vector<Occurrence> differ;
            std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(differ));
            for (const Occurrence& occurrence : differ)
                changed.push_back(occurrence.constraint);
            for (const int var : {first[k], second[k]}) {
                for (const int c : m_occurrences[static_cast<std::size_t>(var)]) {
                    if (!literalsOf(m_model.constraints(c)) && !m_model.constraints(c).has_linear())
                        unread.push_back(c);
                }
            }
        }
        changed.insert(changed.end(), unread.begin(), unread.end());
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        return changed;
    }

    // The literals of a constraint over literals (a clause, a conjunction, an at-most-one or an
    // exactly-one); none for another kind.
    static const cpsat::BoolArgumentProto* literalsOf(const cpsat::ConstraintProto& constraint)
    {
        switch (constraint.constraint_case()) {
        case cpsat::ConstraintProto::kBoolOr:
            return &constraint.bool_or();
        case cpsat::ConstraintProto::kBoolAnd:
            return &constraint.bool_and();
        case cpsat::ConstraintProto::kAtMostOne:
            return &constraint.at_most_one();
        case cpsat::ConstraintProto::kExactlyOne:
            return &constraint.exactly_one();
        default:
            return nullptr;
        }
    }

    // The constraint with its variables renamed, in an order-free form; empty for a kind not read.
    template <typename Rename>
    Form formOf(const cpsat::ConstraintProto& constraint, const Rename& rename)
    {
        const auto literal = [&rename](int ref) -> std::int64_t {
            return ref >= 0 ? rename(ref) : -static_cast<std::int64_t>(rename(-ref - 1)) - 1;
        };
        const auto literals = [&](const auto& refs) {
            Form sorted;
            for (const int ref : refs)
                sorted.push_back(literal(ref));
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        };
        Form form{static_cast<std::int64_t>(constraint.constraint_case())};
        const Form enforcement = literals(constraint.enforcement_literal());
        form.push_back(static_cast<std::int64_t>(enforcement.size()));
        form.insert(form.end(), enforcement.begin(), enforcement.end());
        Form body;
        if (const cpsat::BoolArgumentProto* clause = literalsOf(constraint)) {
            body = literals(clause->literals());
        } else if (constraint.has_linear()) {
            const cpsat::LinearConstraintProto& linear = constraint.linear();
            std::vector<std::pair<std::int64_t, std::int64_t>> terms;
            for (int i = 0; i < linear.vars_size() && i < linear.coeffs_size(); ++i)
                terms.emplace_back(rename(linear.vars(i)), linear.coeffs(i));
            std::sort(terms.begin(), terms.end());
            for (const auto& [var, coeff] : terms) {
                body.push_back(var);
                body.push_back(coeff);
            }
            body.insert(body.end(), linear.domain().begin(), linear.domain().end());
        } else {
            return {};
        }
        m_work += static_cast<std::int64_t>(body.size() + enforcement.size());
        form.insert(form.end(), body.begin(), body.end());
        return form;
    }

    bool sameDomain(int a, int b) const
    {
        const auto& first = m_model.variables(a).domain();
        const auto& second = m_model.variables(b).domain();
        return std::equal(first.begin(), first.end(), second.begin(), second.end());
    }

    const cpsat::CpModelProto& m_model;
    const std::vector<std::vector<int>>& m_groups;
    FlatLists m_occurrences;
    std::vector<std::vector<Occurrence>> m_places;
    std::vector<std::int64_t> m_weight;
    std::set<int> m_negatedInObjective;
    std::int64_t m_work = 0;
    std::int64_t m_budget = 0;
};

// The groups that may take part: only plain variables, none hinted, none in two groups.
std::vector<bool> eligibleGroups(const cpsat::CpModelProto& model, const std::vector<std::vector<int>>& groups)
{
    std::vector<int> seen(static_cast<std::size_t>(model.variables_size()), 0);
    for (const std::vector<int>& group : groups) {
        for (const int ref : group) {
            if (ref >= 0 && ref < model.variables_size())
                ++seen[static_cast<std::size_t>(ref)];
        }
    }
    std::set<int> hinted(model.solution_hint().vars().begin(), model.solution_hint().vars().end());
    std::vector<bool> eligible;
    eligible.reserve(groups.size());
    for (const std::vector<int>& group : groups) {
        eligible.push_back(group.size() >= 2 && std::all_of(group.begin(), group.end(), [&](int ref) {
            return ref >= 0 && ref < model.variables_size() && seen[static_cast<std::size_t>(ref)] == 1
                && !hinted.contains(ref);
        }));
    }
    return eligible;
}

}  // namespace

std::vector<std::vector<std::size_t>> interchangeableGroups(const ModelEncoder& encoder)
{
    const std::vector<std::vector<int>>& groups = encoder.exactlyOneModelGroups();
    const std::vector<bool> eligible = eligibleGroups(encoder.model(), groups);
    SwapChecker checker(encoder);
    // Groups alike in size, weights and counts of constraints are checked against each other: each
    // joins the first class whose last group it can swap with.
    std::map<Form, std::vector<std::vector<std::size_t>>> bySignature;
    for (std::size_t g = 0; g < groups.size() && !checker.outOfBudget(); ++g) {
        if (!eligible[g])
            continue;
        std::vector<std::vector<std::size_t>>& classes = bySignature[checker.signatureOf(g)];
        const auto joined = std::find_if(classes.begin(), classes.end(),
            [&](const std::vector<std::size_t>& c) { return checker.swapIsSymmetry(c.back(), g); });
        if (joined == classes.end())
            classes.push_back({g});
        else
            joined->push_back(g);
    }
    std::vector<std::vector<std::size_t>> found;
    for (auto& [signature, classes] : bySignature) {
        for (std::vector<std::size_t>& c : classes) {
            if (c.size() >= 2)
                found.push_back(std::move(c));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::int64_t orderingVariables(
    const std::vector<std::vector<Lit>>& groups, const std::vector<std::vector<std::size_t>>& classes)
{
    std::int64_t count = 0;
    for (const std::vector<std::size_t>& c : classes) {
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const std::size_t first = groups[c[i]].size();
            count += static_cast<std::int64_t>(std::min(first == 0 ? 0 : first - 1, groups[c[i + 1]].size()));
        }
    }
    return count;
}

void orderInterchangeableGroups(CaDiCaL::Solver& solver, ClauseSink& sink, const std::vector<std::vector<Lit>>& groups,
    const std::vector<std::vector<std::size_t>>& classes)
{
    const auto clause = [&solver](std::initializer_list<Lit> literals) {
        for (const Lit literal : literals)
            solver.add(literal);
        solver.add(0);
    };
    // Any solution, its groups of a class sorted by their true literal's place, is one too: the
    // next group's true literal may come no earlier than the first's (atMost[k]: the first's true
    // literal is among its first k + 1).
    for (const std::vector<std::size_t>& c : classes) {
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const std::vector<Lit>& first = groups[c[i]];
            const std::vector<Lit>& next = groups[c[i + 1]];
            Lit previous = 0;
            for (std::size_t k = 0; k + 1 < first.size() && k < next.size(); ++k) {
                const Lit atMost = sink.newVar();
                if (k == 0)
                    clause({-atMost, first[0]});
                else
                    clause({-atMost, previous, first[k]});
                clause({-next[k], atMost});
                previous = atMost;
            }
        }
    }
}

}  // namespace ktsolver
