/*
 * Forwards a cluster's search to the backtracking solver and builds the default set of factories a
 * solver run calls. The solver member keeps its state after a search, so the dead-end text is read
 * after the solve it belongs to.
 */
#include "kt01/environment/solver_services.h"

#include "kt01/solver_cpsat/solver_engine_selector.h"

namespace kt {

QCoro::Task<std::optional<solver::Schedule>> BacktrackingClusterSearch::solve(const solver::SessionCluster& cluster,
    const School& school, const solver::SolverConfig& config, const solver::Schedule& seed, int maxGreedyAttempts,
    solver::BacktrackingSolver::ProgressCallback onProgress, solver::BacktrackingSolver::CancelCheck shouldCancel)
{
    // Cluster, school, config and seed are held by reference across the suspension, so the caller
    // keeps them alive until this task ends.
    QCoro::Task<std::optional<solver::Schedule>> solving = m_solver.solve(
        cluster, school, config, seed, maxGreedyAttempts, std::move(onProgress), std::move(shouldCancel));
    std::optional<solver::Schedule> answer = co_await std::move(solving);
    co_return answer;
}

QString BacktrackingClusterSearch::deadEndText() const
{
    const solver::SessionPtr& session = m_solver.deadEndSession();
    return session ? session->toString() : QStringLiteral("null");
}

SolverServices SolverServices::defaults()
{
    SolverServices services;
    // The selector is asked at each call, not when the defaults are built.
    services.engine = []() -> std::unique_ptr<SolverEngine> { return SolverEngineSelector::instance().engine(); };
    services.clusterSearch = [] { return std::make_unique<BacktrackingClusterSearch>(); };
    // Captures nothing, so the suspended coroutine never reads from a destroyed closure; the
    // decomposer lives in its frame.
    services.decompose = [](std::vector<solver::SessionPtr> sessions,
                             solver::StopCheck shouldStop) -> QCoro::Task<solver::DecompositionResult> {
        const solver::SessionDecomposer decomposer;
        QCoro::Task<solver::DecompositionResult> decomposing =
            decomposer.decompose(std::move(sessions), std::move(shouldStop));
        solver::DecompositionResult result = co_await std::move(decomposing);
        co_return result;
    };
    return services;
}

}  // namespace kt
