/*
 * Records what happens around a solver run. Requests are only flags here: they are raised while a
 * run is in progress and cleared by beginRun().
 */
#include "kt01/environment/solver_state.h"

namespace kt {

void SolverState::beginRun()
{
    m_isSolving = true;
    m_cancelRequested = false;
    m_bestRequested = false;
    m_lastRunFailed = false;
    endEngineStep();
    m_stats.reset();
}

void SolverState::setSearchFigures(const SearchFigures& figures)
{
    m_searchFigures = figures;
    // One solution gives firstTimetableFound; two or more give improving.
    m_phase = figures.solutionsFound > 1 ? SolverPhase::improving : SolverPhase::firstTimetableFound;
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
    // The cancel flag is raised as well, so bestRequested is what tells this stop from a plain
    // cancel.
    m_cancelRequested = true;
    return true;
}

void SolverState::setProgress(double fraction, const std::optional<QString>& statusText)
{
    m_progress = fraction;
    if (statusText)
        m_statusText = *statusText;
    // Notified last, so a listener reading the status line finds the new text.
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
