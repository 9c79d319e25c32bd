// The status and values of one executor run, and the figures of a search under way, as the CP-SAT
// engine reads them.
#pragma once

#include <cstdint>
#include <functional>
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

// What a running search has reached, as the solver reports it: the timetables found so far (each
// better than the one before), the best one's objective and the proven bound below it.
struct SearchFigures {
    int solutionsFound = 0;
    double objective = 0;
    double bound = 0;

    bool operator==(const SearchFigures&) const = default;
};

using SearchFiguresCallback = std::function<void(const SearchFigures&)>;

}  // namespace kt
