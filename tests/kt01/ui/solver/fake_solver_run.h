// A scripted solver state and account for the tests of the toolbar and the solver dialogs.
#pragma once

#include <QStringList>

#include "kt01/ui/solver/account_view.h"
#include "kt01/ui/solver/solver_run_view.h"
#include "kt01/utils/notifier.h"

namespace kt::test {

// Plays the solver for the user interface. Tests set the public fields, which the getters return,
// and read the requests back from calls. Setting a field notifies nobody, so a test must notify
// itself or go through report() when listeners should react.
class FakeSolverRun : public SolverRunView {
public:
    bool solving = false;
    double progress = 0.0;
    QString status;
    SolverPhase phase = SolverPhase::none;
    std::optional<SearchFigures> figures;
    std::optional<SolverSummary> summary;
    std::vector<MovedPlacement> moved;
    bool pending = false;
    // The document has an error that keeps the solver from starting.
    bool blocked = false;
    // What was asked of the run, in order ("best", "cancel", "run:admin:token").
    QStringList calls;
    // What a started run does before it ends (set the outcome); none keeps it going.
    std::function<void(FakeSolverRun&)> onRun;
    Notifier notifier;
    Notifier progressNotifier;

    bool isSolving() const override { return solving; }
    double solverProgress() const override { return progress; }
    QString solverStatusText() const override { return status; }
    // Failure is derived from the text alone: a status of "Error: no rooms" counts as a failed
    // run, "error" does not.
    bool lastRunFailed() const override { return status.startsWith(QStringLiteral("Error: ")); }
    SolverPhase solverPhase() const override { return phase; }
    std::optional<SearchFigures> searchFigures() const override { return figures; }
    std::optional<SolverSummary> lastSolverSummary() const override { return summary; }
    std::vector<MovedPlacement> solverMovedWished() const override { return moved; }
    bool hasPendingSolution() const override { return pending; }
    // This is the only place where blocked counts; runSolver() itself checks solving alone.
    bool canStartRun() const override { return !solving && !blocked; }
    void requestBestSolution() override { calls << QStringLiteral("best"); }
    void cancelSolver() override { calls << QStringLiteral("cancel"); }
    QCoro::Task<> runSolver(bool isAdmin, std::optional<QString> token) override
    {
        // Recorded before the check below, so a request made during a run leaves an entry as well.
        // A user without a token gives "run:user:none".
        calls << QStringLiteral("run:%1:%2").arg(isAdmin ? "admin" : "user", token.value_or(QStringLiteral("none")));
        if (solving)
            co_return;
        solving = true;
        // Only the summary, progress and status are reset; phase, figures, moved placements and
        // the pending flag keep what the test set.
        summary.reset();
        progress = 0.0;
        status = QStringLiteral("Initializing solver…");
        // Listeners see the run as started here, before onRun can change anything.
        notifier.notifyListeners();
        // onRun runs synchronously, and a second notification then reports the end. Without it the
        // coroutine finishes with solving still true, until the test clears the flag.
        if (onRun) {
            onRun(*this);
            solving = false;
            notifier.notifyListeners();
        }
    }
    void applyPendingSolution(
        const std::optional<QSet<QString>>& groupIds, const std::optional<QSet<QString>>& professorIds) override
    {
        // Only two absent sets mean everything. One absent set is recorded as an empty side, for
        // example "apply:|20".
        if (!groupIds && !professorIds) {
            calls << QStringLiteral("apply:all");
        } else {
            QStringList groups = groupIds.value_or(QSet<QString>()).values();
            QStringList professors = professorIds.value_or(QSet<QString>()).values();
            // A QSet has no fixed order, so both lists are sorted to give a stable text. They sort
            // as text: "11" comes before "2".
            groups.sort();
            professors.sort();
            calls
                << QStringLiteral("apply:%1|%2").arg(groups.join(QLatin1Char(',')), professors.join(QLatin1Char(',')));
        }
        pending = false;
        notifier.notifyListeners();
    }
    void discardPendingSolution() override
    {
        calls << QStringLiteral("discard");
        pending = false;
        notifier.notifyListeners();
    }
    Notifier& changes() override { return notifier; }
    Notifier& progressChanges() override { return progressNotifier; }

    // Simulates progress in the middle of a run. Both fields are set before either notifier fires,
    // so listeners of both see the new values; solving is left as it is.
    void report(double fraction, const QString& text)
    {
        progress = fraction;
        status = text;
        progressNotifier.notifyListeners();
        notifier.notifyListeners();
    }
};

// Plays the signed-in account in the same way: fields are set directly, and only signOut()
// notifies by itself.
class FakeAccount : public AccountView {
public:
    bool authenticated = false;
    bool admin = false;
    std::optional<QString> token;
    QString mail;
    bool online = true;
    int signOuts = 0;
    Notifier notifier;

    bool isAuthenticated() const override { return authenticated; }
    bool isAdmin() const override { return admin; }
    std::optional<QString> accessToken() const override { return token; }
    QString email() const override { return mail; }
    bool isOnline() const override { return online; }
    QCoro::Task<> signOut() override
    {
        // Counts each call, even when nobody is signed in. The mail address and the admin flag
        // stay as they were.
        ++signOuts;
        authenticated = false;
        token.reset();
        notifier.notifyListeners();
        co_return;
    }
    Notifier& changes() override { return notifier; }
};

}  // namespace kt::test
