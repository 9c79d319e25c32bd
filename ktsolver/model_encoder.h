// Turns a validated CP-SAT model into clauses: each variable gets an order encoding (a Boolean is
// the one-literal case), each constraint its clause encoding, and the objective becomes a weighted
// sum of SAT literals. Also maps the hint to phases and SAT assignments back to variable values.
// Lives for one solve; reads the model it is given without copying it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clause_sink.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "pb_encodings.h"
#include "stated_pairs.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

class ModelEncoder {
public:
    ModelEncoder(const kt::cpsat::CpModelProto& model, ClauseSink& sink);

    const kt::cpsat::CpModelProto& model() const { return m_model; }

    // Encodes the variables and every constraint. shouldStop is asked now and then; when it
    // answers true the encoding ends early and encode returns false.
    bool encode(const std::function<bool()>& shouldStop);

    // Requires at least need of the model literals to hold (an implied row, e.g. from counting).
    void addAtLeast(const std::vector<int>& modelLiterals, std::int64_t need);

    // The objective's linear part as positive-weight SAT terms plus a constant (the offset and
    // the scaling factor stay outside). Its domain, when given, is encoded as a constraint.
    PbSum encodeObjective();

    // Sets the phase of every hinted variable's literals to the hinted value (clamped into the
    // variable's domain): a hint guides the search and never restricts it.
    void applyHint(CaDiCaL::Solver& solver) const;
    // The SAT literals that hold exactly when every hinted variable takes its hinted value
    // (clamped into its domain): assumed for a first, short search under the hint.
    std::vector<Lit> hintLiterals() const;
    // The SAT literals that hold exactly when the variable takes the value.
    void appendFixingLiterals(int variable, std::int64_t value, std::vector<Lit>& out) const;
    // The model variable a SAT variable encodes, or -1 for an auxiliary one.
    int modelVariableOf(Lit lit) const;
    // Whether a literal of a model variable's encoding holds when the variables take the values.
    bool holds(Lit lit, const std::vector<std::int64_t>& values) const;
    // The model variables of each constraint (its enforcement literals included), for the
    // neighbourhoods of the search.
    const std::vector<std::vector<int>>& constraintVariables() const { return m_constraintVariables; }
    // Sets the phases to a complete assignment, e.g. the best solution found so far.
    void applyPhases(CaDiCaL::Solver& solver, const std::vector<std::int64_t>& values) const;

    // One value per model variable, from a SAT assignment.
    std::vector<std::int64_t> decode(const std::function<bool(Lit)>& isTrue) const;

    // The literal lists of the exactly_one constraints without enforcement: exactly one literal of
    // each holds in every solution, which the search uses to move certain cost into its bound.
    const std::vector<std::vector<Lit>>& exactlyOneGroups() const { return m_exactlyOneGroups; }
    // The same groups as model literals (a variable index, or -index - 1 for its negation).
    const std::vector<std::vector<int>>& exactlyOneModelGroups() const { return m_exactlyOneModelGroups; }

    std::size_t numVariables() const { return m_firstValue.size() - 1; }
    int numBooleans() const;
    int numIntegers() const;
    // The at_most_one constraints left out because a larger set implies them.
    int numImpliedSets() const { return m_numImpliedSets; }

private:
    // values[k] are the variable's values in order; orderLits[k-1] is "x >= values[k]". A view
    // into the tables below, valid until the next variable is encoded.
    struct VariableEncoding {
        std::span<const std::int64_t> values;
        std::span<const Lit> orderLits;
    };

    VariableEncoding encodingOf(std::size_t variable) const;
    void reserveVariableTables();
    void encodeVariable(const kt::cpsat::IntegerVariableProto& variable);
    // implied: an at_most_one that a larger set already states, which adds no clause.
    void encodeConstraint(const kt::cpsat::ConstraintProto& constraint, bool implied);
    Lit literal(std::int64_t ref) const;
    template <typename Literals>
    std::vector<Lit> literals(const Literals& refs) const;
    template <typename Vars, typename Coeffs>
    PbSum linearSum(const Vars& vars, const Coeffs& coeffs) const;
    // A linear constraint's sum, where Booleans of one coefficient that share an unconditional
    // at-most-one set count as one literal, their disjunction: sum(set) equals it, and a daily
    // limit or a gap over a teacher's slots becomes a sum over slots instead of over every session
    // that could sit there (a far smaller encoding that also propagates more).
    PbSum linearSumOverSets(const kt::cpsat::LinearConstraintProto& linear);
    // Splits Booleans of one coefficient into parts that each lie inside one at-most-one set.
    std::vector<std::vector<int>> partitionBySets(const std::vector<int>& variables);
    // The literal that holds when one of the variables is true (defined once per variable set).
    Lit disjunctionOf(const std::vector<int>& variables);
    void indexAtMostOneSets();
    // For every Boolean variable, an unconditional exactly_one holding its positive literal (a
    // number counting those constraints), or -1.
    void indexExactlyOneGroups();
    // The items of an unconditional at-most-one set: the literals of one exactly-one group (a
    // session's starts that all cover the slot, or all lie on the day) stand as one, their
    // disjunction, since the group already allows only one of them. A timetable states such a
    // block in the set of every teacher, group and room of the session, and the disjunction is
    // shared by all of them: at 1,000 sessions 47,000 of 124,000 set literals lie in such blocks.
    std::vector<Lit> atMostOneItems(const google::protobuf::RepeatedField<std::int32_t>& refs);
    // An unconditional set's items at most one: pairwise, as encodeAtMostOne states them, but each
    // pair only once over all sets. Sets of a group and of its subgroups, of a teacher and of a
    // class, overlap without one holding the other, and stated set by set the same binary clause
    // came up to four times: a secondary school of 817 sessions 2.1 million pairs, 622,000
    // distinct (the pairs of sets inside larger ones left out, 1.6 million clauses).
    void encodeSetOnce(const std::vector<Lit>& items);
    // Keeps a new disjunction whose variables all lie in one exactly-one group as a block of it.
    void noteBlock(const std::vector<int>& variables);
    // "At most one" of an unconditional exactly-one group, once every constraint is encoded: through
    // its blocks where the other constraints made some (see encode).
    void encodeGroupAtMostOne(std::size_t group);
    void setPhases(CaDiCaL::Solver& solver, int variable, std::int64_t value) const;
    std::int64_t clampedHint(int variable, std::int64_t value) const;

    const kt::cpsat::CpModelProto& m_model;
    ClauseSink& m_sink;
    // Every variable's values, one variable after another, and its order literals (one fewer than
    // its values): variable v's values begin at m_firstValue[v], its order literals at
    // m_firstValue[v] - v; m_firstValue ends with the tables' length. Two vectors per variable
    // took 112 bytes for a Boolean with their allocations, these 28 (6 MB less at 3,000 sessions,
    // held through the whole solve).
    std::vector<std::int64_t> m_values;
    std::vector<Lit> m_orderLits;
    std::vector<std::size_t> m_firstValue{0};
    std::vector<std::vector<Lit>> m_exactlyOneGroups;
    std::vector<std::vector<int>> m_exactlyOneModelGroups;
    std::vector<std::vector<int>> m_constraintVariables;
    // (Boolean variable, constraint index) for every unconditional at_most_one and exactly_one
    // constraint holding the variable's positive literal, sorted; built at the first linear.
    std::vector<std::pair<int, int>> m_setsOfVariable;
    bool m_setsIndexed = false;
    int m_numImpliedSets = 0;
    std::map<std::vector<int>, Lit> m_disjunctions;
    // The item pairs the unconditional sets have stated, while they are encoded.
    StatedPairs m_statedPairs;
    std::vector<int> m_groupOfVariable;
    // Per exactly-one group: the variables (keys of m_disjunctions) of its blocks.
    std::vector<std::vector<const std::vector<int>*>> m_blocksOfGroup;
    // Indexed by SAT variable: the model variable it encodes, or -1, and which of that
    // variable's order literals it is.
    std::vector<int> m_modelVariableOfSat;
    std::vector<std::size_t> m_orderIndexOfSat;
};

}  // namespace ktsolver
