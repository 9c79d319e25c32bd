// What a document knows about its solver runs: whether one is in progress, the stop and
// best-solution requests, the progress and status line the progress dialog shows, the figures of
// the last completed solve, and the pending solution (the sessions the last applied result placed,
// where the movable sessions stood before the run, and which of them the result moved). Each
// DataEnvironment owns one; the solve pipeline and the pending-solution operations change it.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "kt01/solver_cpsat/cp_sat_solve_result.h"
#include "kt01/solver_v2/keyed_list.h"
#include "kt01/utils/notifier.h"

namespace kt {

// Figures of a completed solve: collision pairs left on the board, sessions placed, sessions the
// run had to place, and the sessions no solver places (meetings') that stand unplaced.
struct SolverStats {
    int collisions = 0;
    int placed = 0;
    int total = 0;
    int byHand = 0;

    friend bool operator==(const SolverStats&, const SolverStats&) = default;
};

// A session the last applied result moved away from where the user had it; toDay and toHour are
// -1 when the result left it unplaced.
struct SolverMovedSession {
    QString desc;
    int fromDay = -1;
    int fromHour = -1;
    int toDay = -1;
    int toHour = -1;

    friend bool operator==(const SolverMovedSession&, const SolverMovedSession&) = default;
};

// Where a session stood when a run started.
struct SnapshotPosition {
    int day = -1;
    int hour = -1;

    friend bool operator==(const SnapshotPosition&, const SnapshotPosition&) = default;
};

// Keyed by session id text, in the order the run met the sessions.
using SolverSoftSnapshot = solver::KeyedList<SnapshotPosition>;

// The step of a run the constraint engine is in, as it reports it. The engine gives no fraction
// of its work, so the progress dialog names the step instead; none while the pipeline reports
// fractions of its own. After the first timetable every better one is an improvement.
enum class SolverPhase { none, compiling, searching, firstTimetableFound, improving };

// An observable fraction: every report notifies, also one that repeats the value.
class ProgressNotifier : public Notifier {
public:
    double value() const { return m_value; }
    void setValue(double fraction)
    {
        m_value = fraction;
        notifyListeners();
    }

private:
    double m_value = 0.0;
};

class SolverState {
public:
    // ---- The run ----
    bool isSolving() const { return m_isSolving; }
    bool cancelRequested() const { return m_cancelRequested; }
    bool bestRequested() const { return m_bestRequested; }
    double progress() const { return m_progress; }
    const QString& statusText() const { return m_statusText; }
    // Whether the last run ended in an error, which its status line then names.
    bool lastRunFailed() const { return m_lastRunFailed; }
    SolverPhase phase() const { return m_phase; }
    // The constraint search's figures while it runs and has found a timetable; none otherwise.
    const std::optional<SearchFigures>& searchFigures() const { return m_searchFigures; }
    // The progress bar's feed: the same fraction, notified on every progress report.
    ProgressNotifier& progressNotifier() { return m_progressNotifier; }
    const ProgressNotifier& progressNotifier() const { return m_progressNotifier; }
    // The summary of the last completed solve; none during a run and after one that ended early.
    const std::optional<SolverStats>& stats() const { return m_stats; }
    const std::optional<SolverStats>& lastSolverSummary() const { return m_stats; }

    // ---- The pending solution ----
    // Ids of the sessions the last applied result placed; a solution is pending while not empty.
    const QStringList& pendingSessionIds() const { return m_pendingSessionIds; }
    bool hasPendingSolution() const { return !m_pendingSessionIds.isEmpty(); }
    // Where every movable lective session stood when the current or last run started.
    const SolverSoftSnapshot& softSnapshot() const { return m_softSnapshot; }
    // The user's placements the last applied result moved.
    const std::vector<SolverMovedSession>& movedWished() const { return m_movedWished; }
    // Notified when a run ends with a solution pending, after isSolving is cleared, so a
    // listener may offer to accept or discard it at once.
    Notifier& pendingSolutionNotifier() { return m_pendingSolutionNotifier; }

    // ---- Changes (the pipeline and the pending-solution operations) ----
    // Sets isSolving and clears both requests, the engine's step and the summary.
    void beginRun();
    void markRunFailed() { m_lastRunFailed = true; }
    void endRun()
    {
        m_isSolving = false;
        endEngineStep();
    }
    void setPhase(SolverPhase phase) { m_phase = phase; }
    // Keeps the figures; the step becomes the first timetable found or an improvement.
    void setSearchFigures(const SearchFigures& figures);
    // The engine's step and figures are over.
    void endEngineStep()
    {
        m_phase = SolverPhase::none;
        m_searchFigures.reset();
    }
    // Only while a run is in progress; false otherwise.
    bool requestCancel();
    bool requestBest();
    // Sets the fraction (and the notifier), and the status line when one is given.
    void setProgress(double fraction, const std::optional<QString>& statusText = std::nullopt);
    void setStats(SolverStats stats) { m_stats = stats; }
    void setPendingSessionIds(QStringList ids) { m_pendingSessionIds = std::move(ids); }
    void setSoftSnapshot(SolverSoftSnapshot snapshot) { m_softSnapshot = std::move(snapshot); }
    void setMovedWished(std::vector<SolverMovedSession> moved) { m_movedWished = std::move(moved); }
    // Empties the pending ids, the snapshot and the moved list.
    void clearPendingSolution();
    // Drops every listener (the document is disposed).
    void dispose();

private:
    bool m_isSolving = false;
    bool m_cancelRequested = false;
    bool m_bestRequested = false;
    double m_progress = 0.0;
    QString m_statusText;
    bool m_lastRunFailed = false;
    SolverPhase m_phase = SolverPhase::none;
    std::optional<SearchFigures> m_searchFigures;
    ProgressNotifier m_progressNotifier;
    std::optional<SolverStats> m_stats;
    QStringList m_pendingSessionIds;
    SolverSoftSnapshot m_softSnapshot;
    std::vector<SolverMovedSession> m_movedWished;
    Notifier m_pendingSolutionNotifier;
};

}  // namespace kt
