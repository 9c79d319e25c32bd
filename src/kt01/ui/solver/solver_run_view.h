// The solver state of one document as the toolbar and the progress dialog see it: whether a run
// is going, its progress and status line, the summary and moved placements of the last run, the
// pending solution, and the operations on the run. The document environment provides it; tests
// give a fake.
#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/environment/solver_state.h"

namespace kt {

class Notifier;

// The figures of the last run: conflicts, sessions placed of those the run had to place, and the
// sessions left to place by hand (meetings', which no solver places).
struct SolverSummary {
    int conflicts = 0;
    int placed = 0;
    int total = 0;
    int byHand = 0;

    bool operator==(const SolverSummary&) const = default;
};

// A placement the last run moved; days and slots count from 0, a negative new day means the
// session could not be placed.
struct MovedPlacement {
    QString label;
    int fromDay = -1;
    int fromSlot = -1;
    int toDay = -1;
    int toSlot = -1;
};

class SolverRunView {
public:
    virtual ~SolverRunView() = default;

    virtual bool isSolving() const = 0;
    // 0.0 to 1.0, of the current or last run.
    virtual double solverProgress() const = 0;
    // Empty before the first report.
    virtual QString solverStatusText() const = 0;
    // The constraint engine's step while it works (it reports no fraction); none otherwise.
    virtual SolverPhase solverPhase() const = 0;
    // The constraint search's figures once it found a timetable; none otherwise.
    virtual std::optional<SearchFigures> searchFigures() const = 0;
    // None while a run is going.
    virtual std::optional<SolverSummary> lastSolverSummary() const = 0;
    virtual std::vector<MovedPlacement> solverMovedWished() const = 0;
    virtual bool hasPendingSolution() const = 0;
    // Whether a run may start now: none is going and the document has no error (a fresh request
    // to check again included): the toolbar's gate for Solve, which "Solve again" obeys too.
    virtual bool canStartRun() const = 0;
    // Whether the last run ended in an error (its status line then names it).
    virtual bool lastRunFailed() const = 0;

    virtual void requestBestSolution() = 0;
    virtual void cancelSolver() = 0;
    // Does nothing while a run is going; never raises.
    virtual QCoro::Task<> runSolver(bool isAdmin, std::optional<QString> token) = 0;
    // Fixes the pending solution for the whole school, or (with ids as decimal text) for the
    // sessions of those groups and professors; the other provisional sessions are freed.
    virtual void applyPendingSolution(
        const std::optional<QSet<QString>>& groupIds = {}, const std::optional<QSet<QString>>& professorIds = {}) = 0;
    // Frees every provisional session.
    virtual void discardPendingSolution() = 0;

    // Told on every change of the state above.
    virtual Notifier& changes() = 0;
    // Told on every progress report, also one that repeats the value.
    virtual Notifier& progressChanges() = 0;
};

}  // namespace kt
