/*
 * Keeps the executor in a function-local static, created on the first instance() call; setExecutor
 * replaces the one held.
 */
#include "kt01/solver_cpsat/solver_engine_selector.h"

namespace kt {

SolverEngineSelector& SolverEngineSelector::instance()
{
    static SolverEngineSelector selector;
    return selector;
}

void SolverEngineSelector::setExecutor(std::shared_ptr<CpSatExecutor> executor)
{
    m_executor = std::move(executor);
}

}  // namespace kt
