/*
 * Forwards reads and operations to the document while it is attached, and answers from a stored
 * snapshot or with idle defaults afterwards. Notifications of the document, its progress and its
 * pending proposal are passed on through the adapter's own notifiers, so listeners never subscribe
 * to the document itself. The null test on the document pointer decides between the two modes, and
 * detach() is the one step from the first to the second.
 */
#include "kt01/ui/solver/document_solver_run.h"

#include "kt01/environment/data_environment.h"

namespace kt {

DocumentSolverRun::DocumentSolverRun(DataEnvironment& document)
    : m_document(&document)
{
    m_documentSubscription = document.subscribe([this] { m_changes.notifyListeners(); });
    m_progressSubscription =
        document.solverState().progressNotifier().subscribe([this] { m_progressChanges.notifyListeners(); });
    // Told once more when a run ends with a proposal, after the document's own notification.
    m_pendingSubscription =
        document.solverState().pendingSolutionNotifier().subscribe([this] { m_changes.notifyListeners(); });
}

// Members are destroyed in reverse order of declaration, so the subscriptions go before the
// notifiers that their callbacks use.
DocumentSolverRun::~DocumentSolverRun() = default;

void DocumentSolverRun::detach()
{
    // A second call ends here, so listeners are not told again.
    if (!m_document)
        return;
    // The snapshot is taken through the adapter's own getters, which read the document while the
    // pointer is still set. Clearing the pointer first would make them return the empty snapshot.
    m_last.progress = solverProgress();
    m_last.statusText = solverStatusText();
    m_last.failed = lastRunFailed();
    m_last.summary = lastSolverSummary();
    m_last.moved = solverMovedWished();
    m_documentSubscription.reset();
    m_progressSubscription.reset();
    m_pendingSubscription.reset();
    m_document = nullptr;
    // Comes last, so that listeners who read the run in answer already see the detached state.
    m_changes.notifyListeners();
}

bool DocumentSolverRun::isSolving() const
{
    return m_document && m_document->isSolving();
}

double DocumentSolverRun::solverProgress() const
{
    return m_document ? m_document->solverState().progress() : m_last.progress;
}

QString DocumentSolverRun::solverStatusText() const
{
    return m_document ? m_document->solverState().statusText() : m_last.statusText;
}

bool DocumentSolverRun::lastRunFailed() const
{
    return m_document ? m_document->solverState().lastRunFailed() : m_last.failed;
}

SolverPhase DocumentSolverRun::solverPhase() const
{
    // Phase and search figures describe a run in progress, so they are not part of the snapshot
    // and fall back to nothing.
    return m_document ? m_document->solverState().phase() : SolverPhase::none;
}

std::optional<SearchFigures> DocumentSolverRun::searchFigures() const
{
    return m_document ? m_document->solverState().searchFigures() : std::nullopt;
}

std::optional<SolverSummary> DocumentSolverRun::lastSolverSummary() const
{
    if (!m_document)
        return m_last.summary;
    const std::optional<SolverStats>& stats = m_document->solverState().lastSolverSummary();
    if (!stats)
        return std::nullopt;
    // Filled by position: the order must match the fields of SolverSummary.
    return SolverSummary{stats->collisions, stats->placed, stats->total, stats->byHand};
}

std::vector<MovedPlacement> DocumentSolverRun::solverMovedWished() const
{
    if (!m_document)
        return m_last.moved;
    std::vector<MovedPlacement> moved;
    for (const SolverMovedSession& session : m_document->solverMovedWished())
        moved.push_back({session.desc, session.fromDay, session.fromHour, session.toDay, session.toHour});
    return moved;
}

bool DocumentSolverRun::hasPendingSolution() const
{
    return m_document && m_document->hasPendingSolverSolution();
}

bool DocumentSolverRun::canStartRun() const
{
    return m_document && !m_document->isSolving() && !m_document->hasFatalErrors();
}

void DocumentSolverRun::requestBestSolution()
{
    if (m_document)
        m_document->requestBestSolution();
}

void DocumentSolverRun::cancelSolver()
{
    if (m_document)
        m_document->cancelSolver();
}

// Not a coroutine itself: it hands on the document's task, so no coroutine frame here refers to
// this adapter while the run goes on.
QCoro::Task<> DocumentSolverRun::runSolver(bool isAdmin, std::optional<QString> token)
{
    // The run belongs to the document and ends with it; this adapter may go first.
    if (m_document)
        return m_document->runSolver(isAdmin, std::move(token));
    // A task that is finished at once, so a caller can await it as usual. The lambda captures
    // nothing, so its end does not matter to the coroutine.
    return []() -> QCoro::Task<> { co_return; }();
}

void DocumentSolverRun::applyPendingSolution(
    const std::optional<QSet<QString>>& groupIds, const std::optional<QSet<QString>>& professorIds)
{
    if (m_document)
        m_document->applyPendingSolution(groupIds, professorIds);
}

void DocumentSolverRun::discardPendingSolution()
{
    if (m_document)
        m_document->discardPendingSolution();
}

}  // namespace kt
