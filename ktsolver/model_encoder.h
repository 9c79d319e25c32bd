// Turns a validated CP-SAT model into clauses: each variable gets an order encoding (a Boolean is
// the one-literal case), each constraint its clause encoding, and the objective becomes a weighted
// sum of SAT literals. Also maps the hint to phases and SAT assignments back to variable values.
// Lives for one solve; reads the model it is given without copying it.
#pragma once

#include <functional>
#include <vector>

#include "clause_sink.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "pb_encodings.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

class ModelEncoder {
public:
    ModelEncoder(const kt::cpsat::CpModelProto& model, ClauseSink& sink);

    // Encodes the variables and every constraint. shouldStop is asked now and then; when it
    // answers true the encoding ends early and encode returns false.
    bool encode(const std::function<bool()>& shouldStop);

    // The objective's linear part as positive-weight SAT terms plus a constant (the offset and
    // the scaling factor stay outside). Its domain, when given, is encoded as a constraint.
    PbSum encodeObjective();

    // Sets the phase of every hinted variable's literals to the hinted value (clamped into the
    // variable's domain): a hint guides the search and never restricts it.
    void applyHint(CaDiCaL::Solver& solver) const;
    // Sets the phases to a complete assignment, e.g. the best solution found so far.
    void applyPhases(CaDiCaL::Solver& solver, const std::vector<std::int64_t>& values) const;

    // One value per model variable, from a SAT assignment.
    std::vector<std::int64_t> decode(const std::function<bool(Lit)>& isTrue) const;

    // The literal lists of the exactly_one constraints without enforcement: exactly one literal of
    // each holds in every solution, which the search uses to move certain cost into its bound.
    const std::vector<std::vector<Lit>>& exactlyOneGroups() const { return m_exactlyOneGroups; }

    int numBooleans() const;
    int numIntegers() const;

private:
    // values[k] are the variable's values in order; orderLits[k-1] is "x >= values[k]".
    struct VariableEncoding {
        std::vector<std::int64_t> values;
        std::vector<Lit> orderLits;
    };

    void encodeVariable(const kt::cpsat::IntegerVariableProto& variable);
    void encodeConstraint(const kt::cpsat::ConstraintProto& constraint);
    Lit literal(std::int64_t ref) const;
    template <typename Literals>
    std::vector<Lit> literals(const Literals& refs) const;
    template <typename Vars, typename Coeffs>
    PbSum linearSum(const Vars& vars, const Coeffs& coeffs) const;
    void setPhases(CaDiCaL::Solver& solver, int variable, std::int64_t value) const;

    const kt::cpsat::CpModelProto& m_model;
    ClauseSink& m_sink;
    std::vector<VariableEncoding> m_variables;
    std::vector<std::vector<Lit>> m_exactlyOneGroups;
};

}  // namespace ktsolver
