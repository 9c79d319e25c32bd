// The constraint-solver engine of a solve run: compiles the school into a CP-SAT model in which
// every session may stay unplaced at a cost above all else, runs it on the registered executor
// and turns the answer, complete or partial, into a schedule. Rooms are not chosen: a placed session keeps the room it has.
// SolverEngineSelector hands out a new engine per run; the engine shares the executor. The
// compile reads the school on the UI thread in steps, letting the event loop run between them;
// serialising and freeing the model happen on a worker.
#pragma once

#include <memory>
#include <optional>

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

    QCoro::Task<std::optional<CpSatOutcome>> solve(const School& school, PhaseCallback onPhase,
        CancelCheck shouldCancel, SearchFiguresCallback onFigures, std::optional<Deadline> deadline) override;

    // The solver's time limit in seconds: what is left until the deadline (none left: zero), or
    // kCpSatTimeLimitSeconds without one.
    static double timeLimitSeconds(std::optional<Deadline> deadline);

    // The placements of the decoded values: day, start and length of each chosen candidate,
    // with the session's current room.
    static solver::Schedule scheduleOf(const CompiledModel& model, const std::vector<std::int64_t>& values);

private:
    struct ModelSize {
        int variables = 0;
        int constraints = 0;
    };
    static ModelSize sizeOf(const CompiledModel& model);

    // Compiles in steps, giving the event loop a turn every ModelCompiler::kUnitsPerTurn units
    // of work; none when shouldCancel answers true at a turn (the school is then not read again).
    static QCoro::Task<std::optional<CompiledModel>> compile(
        const School& school, bool allowUnplaced, CancelCheck shouldCancel);
    // Serialises the model on a worker and runs it; the model keeps its sessions, not its proto.
    QCoro::Task<CpSatSolveResult> run(CompiledModel& model, CancelCheck shouldCancel, SearchFiguresCallback onFigures,
        std::optional<Deadline> deadline);

    std::shared_ptr<CpSatExecutor> m_executor;
};

}  // namespace kt
