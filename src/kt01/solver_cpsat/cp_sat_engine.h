// The constraint-solver engine of a solve run: compiles the school into a CP-SAT model, runs it
// on the registered executor (once more with optional sessions when it is infeasible) and turns
// the answer into a schedule. Rooms are not chosen: a placed session keeps the room it has.
// SolverEngineSelector hands out a new engine per run; the engine shares the executor.
#pragma once

#include <memory>

#include "kt01/solver_cpsat/cp_sat_executor.h"
#include "kt01/solver_cpsat/solver_engine.h"

namespace kt {

struct CompiledModel;

class CpSatEngine : public SolverEngine {
public:
    explicit CpSatEngine(std::shared_ptr<CpSatExecutor> executor)
        : m_executor(std::move(executor))
    {
    }

    const std::shared_ptr<CpSatExecutor>& executor() const { return m_executor; }

    QCoro::Task<std::optional<CpSatOutcome>> solve(
        const School& school, PhaseCallback onPhase, CancelCheck shouldCancel) override;

    // The placements of the decoded values: day, start and length of each chosen candidate,
    // with the session's current room.
    static solver::Schedule scheduleOf(const CompiledModel& model, const std::vector<std::int64_t>& values);

private:
    QCoro::Task<CpSatSolveResult> run(const CompiledModel& model, CancelCheck shouldCancel);

    std::shared_ptr<CpSatExecutor> m_executor;
};

}  // namespace kt
