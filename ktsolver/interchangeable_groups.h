// Finds the exactly-one groups of a model that every constraint and the objective treat alike
// (interchangeable sessions: swapping the values of the k-th literals of two such groups, for every
// k, turns every solution into a solution of the same cost), so that a search for any solution may
// take the groups of such a class in one order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clause_sink.h"
#include "model_encoder.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

// Classes of at least two indexes of the encoder's exactly-one groups (read from its model and
// the variables it found in each constraint), in index order; the swap of any two neighbours of a class is checked against every constraint touching
// them, so any order of a class's groups is one too. Groups with a negated literal, a hinted
// variable or a variable in another group are left out.
std::vector<std::vector<std::size_t>> interchangeableGroups(const ModelEncoder& encoder);

// Adds to the solver (alone, not to the sink's own solver) the clauses that take each class's
// groups (SAT literals, in the order of their model literals) in order: the true literal of each
// comes no earlier in its group than that of the group before it. Sound for classes found above.
void orderInterchangeableGroups(CaDiCaL::Solver& solver, ClauseSink& sink, const std::vector<std::vector<Lit>>& groups,
    const std::vector<std::vector<std::size_t>>& classes);

// The variables orderInterchangeableGroups makes for these classes, one per place of each pair of
// neighbours: a solver that reserves them together with its formula's grows its tables once.
std::int64_t orderingVariables(
    const std::vector<std::vector<Lit>>& groups, const std::vector<std::vector<std::size_t>>& classes);

}  // namespace ktsolver
