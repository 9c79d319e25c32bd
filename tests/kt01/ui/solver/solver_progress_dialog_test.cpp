/*
 * Checks the dialog that follows a solver run by changing the fields of a fake run, letting the
 * run report or notify, and reading the dialog's widgets straight afterwards. A test sets the
 * run's state first and reports second, because the report is what brings an open dialog up to
 * date. Where elapsed time or the spinner matters, a manual clock is installed and moved by hand.
 * The buttons are judged by the calls the fake run records. The last two tests save a picture and
 * check that no widget on it is cut off.
 */
#include "kt01/ui/solver/solver_progress_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/solver/busy_spinner.h"
#include "kt01/ui/solver/fake_solver_run.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/utils/clock.h"

namespace kt {
namespace {

using test::FakeAccount;
using test::FakeSolverRun;

// GoogleTest builds a new fixture object for each test, so recorded calls and changed fields do
// not carry over. The run and the account are members, so they outlive the dialogs that the test
// bodies create on them.
class SolverProgressDialogTest : public ::testing::Test {
protected:
    FakeSolverRun run;
    FakeAccount account;

    // Ends the run as the dialog sees it: the flag and the summary are set before report(), so
    // that the refresh finds the final state. The phase, the figures and the moved placements are
    // left as the test set them.
    void finish(SolverSummary summary, double progress = 1.0)
    {
        run.solving = false;
        run.summary = summary;
        run.report(progress, QStringLiteral("Done"));
    }
};

TEST_F(SolverProgressDialogTest, ARunWithoutProgressIsIndeterminate)
{
    // The run is already solving when the dialog is built and nothing has been reported, so the
    // dialog has to read the run's state by itself.
    run.solving = true;
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
    // fraction.
    EXPECT_EQ(dialog.progressBar()->maximum(), 0);
    EXPECT_TRUE(dialog.spinner()->isVisible());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Starting…"));
    EXPECT_TRUE(dialog.getBestButton()->isVisible());
    EXPECT_TRUE(dialog.stopButton()->isVisible());
    EXPECT_FALSE(dialog.solveAgainButton()->isVisible());
    EXPECT_FALSE(dialog.summaryRow()->isVisible());

    run.report(0.25, QStringLiteral("Searching"));
    // The bar counts in thousandths, so a progress of 0.25 stands at 250 of 1000.
    EXPECT_EQ(dialog.progressBar()->maximum(), 1000);
    EXPECT_EQ(dialog.progressBar()->value(), 250);
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Searching"));
}

// The constraint engine reports no fraction while it searches (34 s at 3,000 sessions): the bar
// runs, the spinner turns, the step is named and the time counts, instead of a bar standing at a
// quarter and a still square.
TEST_F(SolverProgressDialogTest, WhileTheEngineSearchesSomethingMovesAndTheStepIsNamed)
{
    // The clock is installed before the dialog exists and, being declared first, is destroyed
    // after it.
    ManualClock clock;
    ScopedClock installed(clock);
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    EXPECT_FALSE(dialog.elapsedLabel()->isVisible());
    // The run starts with the dialog already open. The clock does not move until the 34 seconds
    // below, so they are the whole elapsed time.
    run.solving = true;
    run.report(0.25, QStringLiteral("Solving timetable…"));
    EXPECT_EQ(dialog.progressBar()->maximum(), 1000) << "a fraction of the pipeline's own is shown";

    // Every turn of the loop reports the same fraction and the same text, so a change in the bar
    // or the status can only come from the phase.
    const std::pair<SolverPhase, const char*> phases[] = {
        {SolverPhase::compiling, "Building the timetable model…"},
        {SolverPhase::searching, "Searching for a timetable…"},
        {SolverPhase::firstTimetableFound, "First timetable found — looking for a better one…"},
        {SolverPhase::improving, "Improving the timetable…"},
    };
    for (const auto& [phase, text] : phases) {
        run.phase = phase;
        run.report(0.25, QStringLiteral("Solving timetable…"));
        EXPECT_EQ(dialog.progressBar()->maximum(), 0) << text;
        EXPECT_EQ(dialog.statusLabel()->text(), QString::fromUtf8(text));
    }

    // No report follows the advance: the passing of time alone must bring the label up to date.
    clock.advance(std::chrono::seconds(34));
    EXPECT_TRUE(dialog.elapsedLabel()->isVisible());
    EXPECT_EQ(dialog.elapsedLabel()->text(), QStringLiteral("Elapsed: 0:34"));

    // The turning state and the angle are read through BusySpinner, hence the cast; the assertion
    // ends the test before a null pointer would be used.
    auto* spinner = qobject_cast<BusySpinner*>(dialog.spinner());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isTurning());
    const int before = spinner->angle();
    // Only a change of angle is asked for, not a certain step.
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_NE(spinner->angle(), before);

    // Once the run ends, the time stands and the spinner goes.
    run.phase = SolverPhase::none;
    finish({0, 3, 3});
    // A label that still counted would read 0:44 after these ten seconds.
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(dialog.elapsedLabel()->text(), QStringLiteral("Elapsed: 0:34"));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isTurning());
}

// The figures the search reports stand under its step while it runs, and go with the run.
TEST_F(SolverProgressDialogTest, TheSearchsFiguresAreShownWhileItRuns)
{
    // Figures follow the program's language, as the application sets it.
    const struct EnglishNumbers {
        // Takes the default locale before the constructor's body replaces it, so the destructor
        // can put it back. The expected texts depend on English grouping and decimal signs.
        QLocale before;
        EnglishNumbers() { QLocale::setDefault(QLocale(QStringLiteral("en"))); }
        ~EnglishNumbers() { QLocale::setDefault(before); }
    } english;
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    run.solving = true;
    run.phase = SolverPhase::searching;
    run.report(0.25, QStringLiteral("Solving timetable…"));
    EXPECT_FALSE(dialog.figuresLabel()->isVisible()) << "nothing found yet, nothing to show";

    run.phase = SolverPhase::improving;
    run.figures = SearchFigures{3, 2'001'250, 1'250};
    run.report(0.25, QStringLiteral("Solving timetable…"));
    EXPECT_TRUE(dialog.figuresLabel()->isVisible());
    EXPECT_EQ(dialog.figuresLabel()->text(),
        QStringLiteral("Timetables found: 3 · cost of the best: 2,001,250 · lower bound: 1,250"));

    // A cost with a fraction is written with two decimals, 12.5 as 12.50, while the whole numbers
    // above have none.
    run.figures = SearchFigures{4, 12.5, 0.25};
    run.report(0.25, QStringLiteral("Solving timetable…"));
    EXPECT_EQ(dialog.figuresLabel()->text(),
        QStringLiteral("Timetables found: 4 · cost of the best: 12.50 · lower bound: 0.25"));

    // finish() does not clear the figures itself, so the label has to go because the run ended.
    finish({0, 3, 3});
    EXPECT_FALSE(dialog.figuresLabel()->isVisible());
}

// elapsedText() is static and needs no dialog, so this test does without the fixture. The cases
// sit around the change of form: 725 is 12 × 60 + 5, 3599 is the last value without hours, and
// 3723 is 3600 + 2 × 60 + 3, where the minutes gain a leading zero.
TEST(SolverProgressDialogElapsed, MinutesAndSecondsThenHours)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00"}, {34, "0:34"}, {725, "12:05"}, {3599, "59:59"}, {3723, "1:02:03"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SolverProgressDialog::elapsedText(seconds), QString::fromUtf8(text)) << seconds;
}

// Without a run the bar keeps its range of 1000 and stands at 0; a maximum of 0 would make it look
// busy.
TEST_F(SolverProgressDialogTest, ARunThatNeverReportedLeavesAnEmptyBar)
{
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    EXPECT_EQ(dialog.progressBar()->maximum(), 1000);
    EXPECT_EQ(dialog.progressBar()->value(), 0);
    EXPECT_FALSE(dialog.spinner()->isVisible());
    EXPECT_FALSE(dialog.canCloseLabel()->isVisible());
}

TEST_F(SolverProgressDialogTest, SummaryValuesAndTheirColours)
{
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    // The summary gives conflicts, placed and total, in that order: 120 of 125 is 96%, and 125 −
    // 120 leaves 5 unplaced.
    finish({2, 120, 125});
    ASSERT_TRUE(dialog.summaryRow()->isVisible());
    EXPECT_EQ(dialog.placedValue()->text(), QStringLiteral("120/125 (96%)"));
    EXPECT_EQ(dialog.unplacedValue()->text(), QStringLiteral("5"));
    EXPECT_EQ(summaryValueColour(dialog.unplacedValue()), SolverProgressDialog::orange());
    EXPECT_NE(summaryValueColour(dialog.placedValue()), SolverProgressDialog::green());
    EXPECT_EQ(dialog.conflictsValue()->text(), QStringLiteral("2"));
    EXPECT_NE(summaryValueColour(dialog.conflictsValue()), SolverProgressDialog::green());

    // A second result on the same dialog: the colours must be worked out again, and with 40 of 40
    // placed and no conflict all three values turn green.
    finish({0, 40, 40});
    for (const QLabel* value : {dialog.placedValue(), dialog.unplacedValue(), dialog.conflictsValue()})
        EXPECT_EQ(summaryValueColour(value), SolverProgressDialog::green()) << value->text().toStdString();
    // An empty total gives 0 instead of a division by zero. The others round to the nearest whole:
    // 33.3 to 33 and 66.7 to 67.
    EXPECT_EQ(SolverProgressDialog::placedPercentage({0, 0, 0}), 0);
    EXPECT_EQ(SolverProgressDialog::placedPercentage({0, 1, 3}), 33);
    EXPECT_EQ(SolverProgressDialog::placedPercentage({0, 2, 3}), 67);
}

// A run that placed every lesson it had to is not complete while meetings wait to be placed by
// hand: they count among the sessions and the unplaced ones.
TEST_F(SolverProgressDialogTest, MeetingSessionsLeftByHandCountAsUnplaced)
{
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    // The fourth number is the meeting sessions left by hand. It joins the total, 426 + 173 = 599,
    // so 426 placed is 71%, and all 173 count as unplaced although every lesson has its place.
    finish({0, 426, 426, 173});
    EXPECT_EQ(dialog.placedValue()->text(), QStringLiteral("426/599 (71%)"));
    EXPECT_EQ(dialog.unplacedValue()->text(), QStringLiteral("173"));
    EXPECT_EQ(summaryValueColour(dialog.unplacedValue()), SolverProgressDialog::orange());
    EXPECT_NE(summaryValueColour(dialog.placedValue()), SolverProgressDialog::green());
    EXPECT_EQ(dialog.conflictsValue()->text(), QStringLiteral("0"));
    // The values are checked by now; this report only gives the picture its status text.
    run.report(1.0, QStringLiteral("426 session(s) scheduled. ") + appStrings()->solverStatusMeetingsByHand(173));
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("solver_progress_dialog_meetings"), dialog.sizeHint()));
}

TEST_F(SolverProgressDialogTest, MovedPlacementsAreListedAfterTheRun)
{
    // Each entry holds a name, the old day and slot, and the new day and slot, counted from 0: 0,
    // 2, 3, 0 reads as Day 1 slot 3 → Day 4 slot 1. A new place of -1, -1 means the placement was
    // removed.
    run.moved = {{QStringLiteral("Maths 1A"), 0, 2, 3, 0}, {QStringLiteral("Art 2B"), 1, 1, -1, -1}};
    run.solving = true;
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    EXPECT_FALSE(dialog.movedList()->isVisible());
    finish({0, 10, 11});
    ASSERT_TRUE(dialog.movedList()->isVisible());
    EXPECT_EQ(
        dialog.movedHeader()->text(), QStringLiteral("The solver moved these placements to fit the timetable: (2)"));
    EXPECT_EQ(dialog.movedLines(),
        QStringList({QStringLiteral("Maths 1A: Day 1 slot 3 → Day 4 slot 1"),
            QStringLiteral("Art 2B: removed — couldn't fit")}));
    EXPECT_EQ(dialog.movedList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(SolverProgressDialogTest, TheClosingHintNeedsAFinishedRunAtFullProgress)
{
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    // The run is over but stands at half progress, which is not enough for the hint.
    finish({0, 5, 10}, 0.5);
    EXPECT_FALSE(dialog.canCloseLabel()->isVisible());
    finish({0, 10, 10}, 1.0);
    EXPECT_TRUE(dialog.canCloseLabel()->isVisible());
    // Only the solving flag changes here. Notifying directly instead of calling report() keeps the
    // progress at 1.0, so the hint must go because of the flag.
    run.solving = true;
    run.notifier.notifyListeners();
    EXPECT_FALSE(dialog.canCloseLabel()->isVisible());
}

TEST_F(SolverProgressDialogTest, GetBestKeepsTheDialogAndStopClosesIt)
{
    run.solving = true;
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    dialog.getBestButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.stopButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    // Both clicks must reach the run, in this order; closing the dialog does not replace the
    // cancel call.
    EXPECT_EQ(run.calls, QStringList({"best", "cancel"}));
}

TEST_F(SolverProgressDialogTest, SolveAgainUsesTheAccountOrRunsAnonymously)
{
    // Takes the place of a real solve by filling in a full result, three of three placed.
    run.onRun = [](FakeSolverRun& r) {
        r.summary = SolverSummary{0, 3, 3};
        r.progress = 1.0;
    };
    {
        // The inner scope destroys the dialog without an account before the second one is opened
        // on the same run.
        SolverProgressDialog anonymous(run, nullptr);
        anonymous.solveAgainButton()->click();
    }
    account.admin = true;
    account.token = QStringLiteral("tok");
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    dialog.solveAgainButton()->click();
    account.authenticated = true;
    dialog.solveAgainButton()->click();
    // Each entry names the role and the token. Without an account it is a user with none; an admin
    // who is not authenticated still sends none, although "tok" is set; only the authenticated one
    // passes it on.
    EXPECT_EQ(run.calls, QStringList({"run:user:none", "run:admin:none", "run:admin:tok"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.summaryRow()->isVisible());
}

// "Solve again" obeys the toolbar's gate: a document with an error (a fresh request to check
// again included) cannot be solved again from the dialog.
TEST_F(SolverProgressDialogTest, SolveAgainIsDisabledWhileTheDocumentHasAnError)
{
    // The run ends before the dialog is built, so the button's state comes from what the dialog
    // reads at its start.
    finish({0, 3, 3});
    run.blocked = true;
    SolverProgressDialog dialog(run, &account);
    dialog.show();
    EXPECT_TRUE(dialog.solveAgainButton()->isVisible());
    EXPECT_FALSE(dialog.solveAgainButton()->isEnabled());
    // Qt ignores click() on a disabled button, so no call may be recorded.
    dialog.solveAgainButton()->click();
    EXPECT_TRUE(run.calls.isEmpty());

    run.blocked = false;
    // Lifting the block takes effect on an open dialog through this notification.
    run.notifier.notifyListeners();
    EXPECT_TRUE(dialog.solveAgainButton()->isEnabled());
    dialog.solveAgainButton()->click();
    EXPECT_EQ(run.calls, QStringList({"run:user:none"}));
}

TEST_F(SolverProgressDialogTest, ScreenshotOfARunningSearch)
{
    // With a manual clock the picture shows 0:34 on every run of the test.
    ManualClock clock;
    ScopedClock installed(clock);
    SolverProgressDialog dialog(run, &account);
    run.solving = true;
    run.phase = SolverPhase::improving;
    run.figures = SearchFigures{3, 2'001'250, 1'250};
    run.report(0.25, QStringLiteral("Solving timetable…"));
    clock.advance(std::chrono::seconds(34));
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("solver_progress_dialog_running"), dialog.sizeHint()));
    // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
    // each widget at fault.
    EXPECT_EQ(test::clippedWidgets(dialog), test::WidgetFaults());
}

TEST_F(SolverProgressDialogTest, ScreenshotOfAFinishedRun)
{
    run.moved = {{QStringLiteral("Maths 1A"), 0, 2, 3, 0}, {QStringLiteral("Art 2B"), 1, 1, -1, -1}};
    SolverProgressDialog dialog(run, &account);
    finish({1, 120, 125});
    // Replaces the "Done" that finish() reported, with figures that agree with the summary: 120 +
    // 5 = 125.
    run.report(1.0, QStringLiteral("120 session(s) placed; 5 could not be placed."));
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("solver_progress_dialog"), dialog.sizeHint()));
    EXPECT_EQ(test::clippedWidgets(dialog), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
