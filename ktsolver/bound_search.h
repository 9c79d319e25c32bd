// Looks for a solution at the objective's trivial bound (every objective term at its cheaper
// value) by a backtracking search that propagates clauses and one-of sets directly, before the
// model is encoded for the SAT solver. Such a solution is optimal. A timetable with room to spare
// has one (every session placed, every wish met), and the search finds it in a few milliseconds
// where encoding the model takes most of the solve: at 1,000 sessions 400,000 clauses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

struct BoundSearchResult {
    enum class Outcome {
        NotApplicable,  // the model holds what the search does not handle (integers, enforced sets, ...)
        Found,  // values hold a solution at the bound
        Refuted,  // no solution reaches the bound
        OutOfBudget,
        Stopped,
    };

    Outcome outcome = Outcome::NotApplicable;
    // Found: one value per model variable.
    std::vector<std::int64_t> values;
    // Found: the objective's linear sum in that solution (without offset and scaling).
    std::int64_t objectiveSum = 0;
    std::int64_t conflicts = 0;
    // NotApplicable: the first part of the model the search does not handle.
    std::string reason;
};

// Searches a validated model whose variables are all Boolean and whose constraints are bool_or,
// bool_and, and at_most_one, exactly_one and linear (of one interval) without enforcement. The work is bounded by a small
// multiple of the model's size; shouldStop is asked now and then, from the reading of the
// constraints on.
BoundSearchResult searchAtObjectiveBound(const kt::cpsat::CpModelProto& model, const std::function<bool()>& shouldStop);

}  // namespace ktsolver
