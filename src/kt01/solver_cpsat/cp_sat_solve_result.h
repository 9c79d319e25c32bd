// The status and values of one executor run, as the CP-SAT engine reads them.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace kt {

struct CpSatSolveResult {
    // The name of the response's CpSolverStatus: "UNKNOWN", "MODEL_INVALID", "FEASIBLE",
    // "INFEASIBLE" or "OPTIMAL".
    QString status;
    // One value per model variable in variable order; empty when no solution was found.
    std::vector<std::int64_t> values;

    bool isSolved() const { return status == QLatin1String("OPTIMAL") || status == QLatin1String("FEASIBLE"); }
};

}  // namespace kt
