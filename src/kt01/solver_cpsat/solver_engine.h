// The engine surface of a solve run: what the solve pipeline calls to get proposed placements
// from the constraint solver before it falls back to the heuristic solver. CpSatEngine is the
// real one; tests of the pipeline put a scripted engine in its place.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/solver_cpsat/cp_sat_solve_result.h"
#include "kt01/solver_v2/solver_types.h"

namespace kt {

class School;

// The result of one engine run.
struct CpSatOutcome {
    solver::Schedule schedule;  // keyed by session id; rooms are the sessions' current ones
    int placedCount = 0;  // sessions that received a placement
    int totalCount = 0;  // sessions the run had to place
    QString status;  // solver status name of the run that produced the placements
};

class SolverEngine {
public:
    using PhaseCallback = std::function<void(const QString& phase)>;
    using CancelCheck = std::function<bool()>;
    // When the run must have its answer: the end of the time the user gave it.
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~SolverEngine() = default;

    // Proposes placements for the school's open sessions; sessions that cannot be placed are
    // left out. onPhase hears "compile" and "solve". shouldCancel is polled while the solver
    // runs; a stop ends the run with the best placements found so far. onFigures (may be empty)
    // hears the search's figures each time they change once it found a timetable. With a
    // deadline the solver searches until then (what is left of the user's time); without one, for
    // the engine's own limit. Completes with none when there is nothing to place or no solution was
    // found; with an error when the model cannot be built or the solver cannot be run (the caller
    // then falls back to the heuristic solver).
    virtual QCoro::Task<std::optional<CpSatOutcome>> solve(const School& school, PhaseCallback onPhase,
        CancelCheck shouldCancel, SearchFiguresCallback onFigures, std::optional<Deadline> deadline) = 0;
};

}  // namespace kt
