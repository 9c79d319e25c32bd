// The meaning of a CP-SAT model written out plainly: checks an assignment against every
// constraint, computes its objective, and finds the optimum of a small model by enumeration.
// The shim's answers are compared with it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace kt::test {

// A literal at or above 0 names a variable that must be 1; a negative one names variable -literal
// - 1, which must be 0. So -3 holds when variable 2 is 0, the inverse of ModelBuilder::negated.
inline bool literalHolds(int literal, const std::vector<std::int64_t>& values)
{
    return literal >= 0 ? values[static_cast<std::size_t>(literal)] == 1
                        : values[static_cast<std::size_t>(-literal - 1)] == 0;
}

// The domain is a flat list of closed intervals: {0, 1, 5, 5} admits 0, 1 and 5 but not 3. An
// empty list admits nothing. Variable bounds and linear sums are both tested here.
template <typename Bounds>
bool inDomain(std::int64_t value, const Bounds& domain)
{
    for (int i = 0; i + 1 < domain.size(); i += 2)
        if (domain[i] <= value && value <= domain[i + 1])
            return true;
    return false;
}

inline bool constraintHolds(const kt::cpsat::ConstraintProto& constraint, const std::vector<std::int64_t>& values)
{
    // Enforcement literals are a conjunction: one that does not hold switches the constraint off,
    // so it counts as satisfied whatever its body says.
    for (const int literal : constraint.enforcement_literal())
        if (!literalHolds(literal, values))
            return true;
    const auto countTrue = [&](const kt::cpsat::BoolArgumentProto& argument) {
        int count = 0;
        // Counts occurrences, not distinct literals: a true literal listed twice gives 2 and
        // breaks at-most-one and exactly-one.
        for (const int literal : argument.literals())
            count += literalHolds(literal, values) ? 1 : 0;
        return count;
    };
    using C = kt::cpsat::ConstraintProto;
    switch (constraint.constraint_case()) {
    case C::kBoolOr:
        // With no literals the count is 0, so an empty or fails here while an empty and holds
        // below.
        return countTrue(constraint.bool_or()) > 0;
    case C::kBoolAnd:
        return countTrue(constraint.bool_and()) == constraint.bool_and().literals_size();
    case C::kAtMostOne:
        return countTrue(constraint.at_most_one()) <= 1;
    case C::kExactlyOne:
        return countTrue(constraint.exactly_one()) == 1;
    case C::kLinear: {
        std::int64_t sum = 0;
        for (int i = 0; i < constraint.linear().vars_size(); ++i)
            sum += constraint.linear().coeffs(i) * values[static_cast<std::size_t>(constraint.linear().vars(i))];
        return inDomain(sum, constraint.linear().domain());
    }
    case C::CONSTRAINT_NOT_SET:
        return true;
    }
    // A constraint kind without a case above counts as violated, so a model using one has no
    // feasible assignment.
    return false;
}

inline bool isFeasible(const kt::cpsat::CpModelProto& model, const std::vector<std::int64_t>& values)
{
    // The length is checked first because the checks below index values by variable number.
    if (values.size() != static_cast<std::size_t>(model.variables_size()))
        return false;
    for (int i = 0; i < model.variables_size(); ++i)
        if (!inDomain(values[static_cast<std::size_t>(i)], model.variables(i).domain()))
            return false;
    for (const auto& constraint : model.constraints())
        if (!constraintHolds(constraint, values))
            return false;
    return true;
}

inline double objectiveOf(const kt::cpsat::CpModelProto& model, const std::vector<std::int64_t>& values)
{
    const auto& objective = model.objective();
    double sum = objective.offset();
    for (int i = 0; i < objective.vars_size(); ++i)
        sum += static_cast<double>(objective.coeffs(i) * values[static_cast<std::size_t>(objective.vars(i))]);
    // The offset is added before scaling: terms of 3, offset 2 and factor 2 give 10. A factor of
    // 0, the protobuf default when unset, means no scaling.
    return objective.scaling_factor() == 0.0 ? sum : sum * objective.scaling_factor();
}

// The best objective over all feasible assignments, or none when there is none. Only for models
// whose domains multiply to a few thousand assignments.
inline std::optional<double> bruteForceOptimum(const kt::cpsat::CpModelProto& model)
{
    std::vector<std::vector<std::int64_t>> choices;
    for (const auto& variable : model.variables()) {
        std::vector<std::int64_t> values;
        for (int i = 0; i + 1 < variable.domain_size(); i += 2)
            for (std::int64_t v = variable.domain(i); v <= variable.domain(i + 1); ++v)
                values.push_back(v);
        choices.push_back(values);
    }
    std::vector<std::size_t> index(choices.size(), 0);
    std::vector<std::int64_t> values(choices.size());
    std::optional<double> best;
    while (true) {
        for (std::size_t i = 0; i < choices.size(); ++i)
            values[i] = choices[i][index[i]];
        if (isFeasible(model, values)) {
            const double objective = objectiveOf(model, values);
            if (!best || objective < *best)
                best = objective;
        }
        // Steps index like an odometer with the first variable fastest: two Booleans run 00, 10,
        // 01, 11. A digit that reaches its end returns to 0 and carries; a carry past the last
        // digit ends the search. With no variables, the empty assignment is tested once.
        std::size_t i = 0;
        while (i < index.size() && ++index[i] == choices[i].size())
            index[i++] = 0;
        if (i == index.size())
            return best;
    }
}

}  // namespace kt::test
