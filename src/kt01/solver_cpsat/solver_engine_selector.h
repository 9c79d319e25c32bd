// The process-wide registry of the CP-SAT executor: set once at start-up when the native solver
// shim is found, read by the solve pipeline to decide between the CP-SAT and the heuristic solver.
#pragma once

#include <memory>

#include "kt01/solver_cpsat/cp_sat_engine.h"

namespace kt {

class SolverEngineSelector {
public:
    static SolverEngineSelector& instance();

    // Registers the executor (start-up only; tests may replace or clear it).
    void setExecutor(std::shared_ptr<CpSatExecutor> executor);
    // The registered executor, or null when the solve pipeline must use the heuristic solver.
    std::shared_ptr<CpSatExecutor> executor() const { return m_executor; }
    // A new engine over the registered executor on every read; none without an executor.
    std::unique_ptr<CpSatEngine> engine() const
    {
        return m_executor ? std::make_unique<CpSatEngine>(m_executor) : nullptr;
    }

private:
    std::shared_ptr<CpSatExecutor> m_executor;
};

}  // namespace kt
