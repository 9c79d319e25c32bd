// Finds the at-most-one sets a larger set already implies, so the encoder can leave them out. A
// timetable states one set per teacher, group and room at each slot; where a room serves a single
// group, or a subgroup's sessions all belong to its parent group, the smaller set lies inside a
// larger one: at 1,000 sessions a fifth of the set literals, and of the clauses they would cost.
#pragma once

#include <cstdint>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

// The literals of an unconditional at_most_one or exactly_one, or null for any other constraint.
const google::protobuf::RepeatedField<std::int32_t>* unconditionalSet(const kt::cpsat::ConstraintProto& constraint);

// One flag per constraint: true for an unconditional at_most_one whose distinct literals all lie
// in another unconditional at_most_one or exactly_one (of identical sets, the first is kept). A set
// that repeats a literal is never flagged: the repetition forbids that literal, which no superset
// says. The search for supersets stops after about workLimit literal comparisons, flagging less.
std::vector<bool> findSubsumedAtMostOnes(const kt::cpsat::CpModelProto& model, std::int64_t workLimit);

}  // namespace ktsolver
