// Runs serialised CP-SAT models. The CP-SAT engine holds one executor for the whole process,
// registered at start-up in SolverEngineSelector; the native shim's FfiCpSatExecutor is the one
// implementation.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/solver_cpsat/cp_sat_solve_result.h"

namespace kt {

// The time limit the engine gives a solve when the user gave the run no time of their own.
inline constexpr double kCpSatTimeLimitSeconds = 120.0;

class CpSatExecutor {
public:
    virtual ~CpSatExecutor() = default;

    // Identifies the executor in log lines.
    virtual QString name() const = 0;

    // Solves the serialised CpModelProto within the time limit. shouldCancel is polled on the
    // calling (UI) thread; once it answers true the solver is asked to stop and the run completes
    // with its best answer. onFigures (may be empty) hears on the calling thread each change of
    // the search's figures once it found a solution. Completes with an error when the solver
    // cannot be run.
    virtual QCoro::Task<CpSatSolveResult> solve(QByteArray model, std::function<bool()> shouldCancel,
        double timeLimitSeconds, SearchFiguresCallback onFigures) = 0;
};

}  // namespace kt
