// Builds CP-SAT models for the shim's tests and benchmark with less ceremony than the raw
// protocol-buffer setters: variables by domain, constraints with optional enforcement.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace kt::test {

class ModelBuilder {
public:
    // A variable over the given bounds, listed as pairs; returns its index.
    int variable(std::initializer_list<std::int64_t> domain) { return variable(std::vector<std::int64_t>(domain)); }
    int variable(const std::vector<std::int64_t>& domain)
    {
        auto* variable = m_model.add_variables();
        for (const std::int64_t bound : domain)
            variable->add_domain(bound);
        return m_model.variables_size() - 1;
    }
    int boolean() { return variable({0, 1}); }

    static int negated(int literal) { return -literal - 1; }

    void boolOr(const std::vector<int>& literals, const std::vector<int>& enforcement = {})
    {
        fill(add(enforcement)->mutable_bool_or(), literals);
    }
    void boolAnd(const std::vector<int>& literals, const std::vector<int>& enforcement = {})
    {
        fill(add(enforcement)->mutable_bool_and(), literals);
    }
    void atMostOne(const std::vector<int>& literals, const std::vector<int>& enforcement = {})
    {
        fill(add(enforcement)->mutable_at_most_one(), literals);
    }
    void exactlyOne(const std::vector<int>& literals, const std::vector<int>& enforcement = {})
    {
        fill(add(enforcement)->mutable_exactly_one(), literals);
    }
    void linear(const std::vector<int>& vars, const std::vector<std::int64_t>& coeffs,
        const std::vector<std::int64_t>& domain, const std::vector<int>& enforcement = {})
    {
        auto* linear = add(enforcement)->mutable_linear();
        for (const int var : vars)
            linear->add_vars(var);
        for (const std::int64_t coeff : coeffs)
            linear->add_coeffs(coeff);
        for (const std::int64_t bound : domain)
            linear->add_domain(bound);
    }
    void minimise(const std::vector<int>& vars, const std::vector<std::int64_t>& coeffs, double offset = 0.0)
    {
        auto* objective = m_model.mutable_objective();
        for (const int var : vars)
            objective->add_vars(var);
        for (const std::int64_t coeff : coeffs)
            objective->add_coeffs(coeff);
        objective->set_offset(offset);
    }
    // A Boolean that must hold and costs 1: the objective's trivial bound is then out of reach, so
    // a solve goes past its search at that bound to the encoding and the SAT search.
    void payUnavoidableCost()
    {
        const int paid = boolean();
        boolOr({paid});
        minimise({paid}, {1}, m_model.objective().offset());
    }
    void hint(int var, std::int64_t value)
    {
        m_model.mutable_solution_hint()->add_vars(var);
        m_model.mutable_solution_hint()->add_values(value);
    }

    kt::cpsat::CpModelProto& model() { return m_model; }
    std::string bytes() const { return m_model.SerializeAsString(); }

private:
    kt::cpsat::ConstraintProto* add(const std::vector<int>& enforcement)
    {
        auto* constraint = m_model.add_constraints();
        for (const int literal : enforcement)
            constraint->add_enforcement_literal(literal);
        return constraint;
    }
    static void fill(kt::cpsat::BoolArgumentProto* argument, const std::vector<int>& literals)
    {
        for (const int literal : literals)
            argument->add_literals(literal);
    }

    kt::cpsat::CpModelProto m_model;
};

}  // namespace kt::test
