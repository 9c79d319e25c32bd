// Shows a solver run on one document while it runs and its outcome afterwards. It keeps no solver
// state: it redraws from the document's solver state whenever that notifies. While a run is going
// something always moves (a turning spinner, a bar that runs while the engine gives no fraction,
// the elapsed time), the engine's step is named with the figures it reports; the user may ask for
// the best solution so far or stop it. Afterwards the dialog shows the summary and the moved
// placements and offers to solve again or close.
#pragma once

#include <memory>

#include <QDialog>
#include <QStringList>

#include "kt01/environment/solver_state.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/notifier.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kt {

class AccountView;
class SolverRunView;
struct MovedPlacement;
struct SolverSummary;

class SolverProgressDialog : public QDialog {
    Q_OBJECT
public:
    // `account` may be null (no account state: runs start as a non-administrator without token).
    // Neither is owned; both must outlive the dialog.
    SolverProgressDialog(SolverRunView& run, AccountView* account, QWidget* parent = nullptr);
    ~SolverProgressDialog() override;

    static const QColor& green();
    static const QColor& orange();
    static const QColor& stopOrange();
    // The line of one moved placement.
    static QString movedLine(const MovedPlacement& moved);
    // Placed ÷ total × 100 rounded; 0 for a total of 0 or less.
    static int placedPercentage(const SolverSummary& summary);
    // "0:34", "12:05", "1:02:03".
    static QString elapsedText(qint64 seconds);
    // The words for the engine's step; empty for none.
    static QString phaseText(SolverPhase phase);
    // "Timetables found: 3 · cost of the best: 2,001,250 · lower bound: 1,250" in the user's locale.
    static QString figuresText(const SearchFigures& figures);

    // Parts the tests read.
    QProgressBar* progressBar() const { return m_bar; }
    QWidget* spinner() const { return m_spinner; }
    QWidget* summaryRow() const { return m_summary; }
    QLabel* placedValue() const { return m_placed; }
    QLabel* unplacedValue() const { return m_unplaced; }
    QLabel* conflictsValue() const { return m_conflicts; }
    QLabel* statusLabel() const { return m_status; }
    // The time since the run began (the run's length once it ended); hidden before a run.
    QLabel* elapsedLabel() const { return m_elapsed; }
    // The constraint search's figures while it runs and has found a timetable; hidden otherwise.
    QLabel* figuresLabel() const { return m_figures; }
    QLabel* movedHeader() const { return m_movedHeader; }
    QScrollArea* movedList() const { return m_movedArea; }
    QStringList movedLines() const;
    QLabel* canCloseLabel() const { return m_canClose; }
    QPushButton* getBestButton() const { return m_getBest; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* solveAgainButton() const { return m_solveAgain; }
    QPushButton* closeButton() const { return m_close; }

private:
    QWidget* buildTitle();
    QWidget* buildSummary();
    QWidget* buildMoved();
    QWidget* buildButtons();
    void refresh();
    void refreshProgress();
    void refreshSummary(const SolverSummary& summary);
    void refreshMoved(const std::vector<MovedPlacement>& moved);
    void followRunClock(bool solving);
    void refreshElapsed();
    void solveAgain();

    SolverRunView& m_run;
    AccountView* m_account;
    Subscription m_changes;
    Subscription m_progress;

    QWidget* m_spinner = nullptr;
    QProgressBar* m_bar = nullptr;
    QWidget* m_summaryBlock = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_placed = nullptr;
    QLabel* m_unplaced = nullptr;
    QLabel* m_conflicts = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_figures = nullptr;
    // Timed on the workspace clock, so tests move it by hand.
    std::optional<Timestamp> m_runStart;
    qint64 m_runSeconds = 0;
    std::unique_ptr<ClockTimer> m_elapsedTick;
    QWidget* m_movedBlock = nullptr;
    QLabel* m_movedHeader = nullptr;
    QScrollArea* m_movedArea = nullptr;
    QVBoxLayout* m_movedLines = nullptr;
    QWidget* m_canCloseBlock = nullptr;
    QLabel* m_canClose = nullptr;
    QPushButton* m_getBest = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_solveAgain = nullptr;
    QPushButton* m_close = nullptr;
};

// The colour a summary value is drawn in (kept as the label's "valueColour" property).
QColor summaryValueColour(const QLabel* value);

}  // namespace kt
