// The solver state of one open document as the toolbar and the progress dialog read it. The
// adapter repeats the document's notifications through notifiers of its own, so whoever still
// holds it after the document closed (a progress dialog, a run that is finishing) holds a living
// object: detach() lets go of the document, keeps the last state it showed, and tells the
// listeners once. A detached run is idle, has nothing pending and ignores every operation.
#pragma once

#include <optional>
#include <vector>

#include "kt01/ui/solver/solver_run_view.h"
#include "kt01/utils/notifier.h"

namespace kt {

class DataEnvironment;

class DocumentSolverRun : public SolverRunView {
public:
    // The document must stay alive until detach() or the end of the adapter, whichever is first.
    explicit DocumentSolverRun(DataEnvironment& document);
    ~DocumentSolverRun() override;

    // The document followed, or null once detached.
    DataEnvironment* document() const { return m_document; }
    // Whether the document is still followed and still notifies (a disposed one does not).
    bool isFollowing() const { return m_document && m_documentSubscription.isActive(); }
    void detach();

    bool isSolving() const override;
    double solverProgress() const override;
    QString solverStatusText() const override;
    bool lastRunFailed() const override;
    SolverPhase solverPhase() const override;
    std::optional<SearchFigures> searchFigures() const override;
    std::optional<SolverSummary> lastSolverSummary() const override;
    std::vector<MovedPlacement> solverMovedWished() const override;
    bool hasPendingSolution() const override;
    // Never once detached: there is no document left to solve.
    bool canStartRun() const override;

    void requestBestSolution() override;
    void cancelSolver() override;
    QCoro::Task<> runSolver(bool isAdmin, std::optional<QString> token) override;
    void applyPendingSolution(
        const std::optional<QSet<QString>>& groupIds, const std::optional<QSet<QString>>& professorIds) override;
    void discardPendingSolution() override;

    Notifier& changes() override { return m_changes; }
    Notifier& progressChanges() override { return m_progressChanges; }

private:
    // What a detached run still shows: the document's last state, without a run or a proposal.
    struct LastState {
        double progress = 0.0;
        QString statusText;
        bool failed = false;
        std::optional<SolverSummary> summary;
        std::vector<MovedPlacement> moved;
    };

    DataEnvironment* m_document;
    LastState m_last;
    Notifier m_changes;
    Notifier m_progressChanges;
    Subscription m_documentSubscription;
    Subscription m_progressSubscription;
    Subscription m_pendingSubscription;
};

}  // namespace kt
