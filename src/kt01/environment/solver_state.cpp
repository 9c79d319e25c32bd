#include "kt01/environment/solver_state.h"

namespace kt {

void SolverState::beginRun()
{
    m_isSolving = true;
    m_cancelRequested = false;
    m_bestRequested = false;
    m_phase = SolverPhase::none;
    m_stats.reset();
}

bool SolverState::requestCancel()
{
    if (!m_isSolving)
        return false;
    m_cancelRequested = true;
    return true;
}

bool SolverState::requestBest()
{
    if (!m_isSolving)
        return false;
    m_bestRequested = true;
    m_cancelRequested = true;
    return true;
}

void SolverState::setProgress(double fraction, const std::optional<QString>& statusText)
{
    m_progress = fraction;
    if (statusText)
        m_statusText = *statusText;
    m_progressNotifier.setValue(fraction);
}

void SolverState::clearPendingSolution()
{
    m_pendingSessionIds.clear();
    m_softSnapshot = {};
    m_movedWished.clear();
}

void SolverState::dispose()
{
    m_progressNotifier.dispose();
    m_pendingSolutionNotifier.dispose();
}

}  // namespace kt
