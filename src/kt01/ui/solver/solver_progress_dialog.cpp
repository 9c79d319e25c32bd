/*
 * Builds a modal dialog once and from then on only shows, hides and refills its parts from the
 * state of a SolverRunView. The run's general notifications lead to refresh(), which derives the
 * whole view anew from whether a run is going on; its progress notifications lead to the cheaper
 * refreshProgress(), which touches the bar alone. A one-second timer of the current clock updates
 * the elapsed time during a run. The buttons act on the run, and their effect comes back through
 * the notifications. The run is held by reference and must outlive the dialog.
 */
#include "kt01/ui/solver/solver_progress_dialog.h"

#include <cmath>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/solver/account_view.h"
#include "kt01/ui/solver/busy_spinner.h"
#include "kt01/ui/solver/solver_run_view.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

// Shared by the bar, the summary and the wrapping labels, so that longer text grows downwards and
// leaves the dialog's width alone.
constexpr int kContentWidth = 420;
constexpr int kMovedMaxHeight = 160;
// Name of the dynamic property that links setValueColour() with summaryValueColour().
constexpr const char* kValueColour = "valueColour";
// Progress is shown in thousandths.
constexpr int kBarSteps = 1000;

// Keeps the colour as a property beside the style sheet, because a style sheet is plain text and
// the colour could not be read back from it directly.
void setValueColour(QLabel* label, const QColor& colour)
{
    label->setProperty(kValueColour, colour);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

QWidget* gap(int height, QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

}  // namespace

// Gives an invalid QColor for a label that setValueColour() has not touched yet.
QColor summaryValueColour(const QLabel* value)
{
    return value->property(kValueColour).value<QColor>();
}

const QColor& SolverProgressDialog::green()
{
    static const QColor colour(0x38, 0x8E, 0x3C);
    return colour;
}

const QColor& SolverProgressDialog::orange()
{
    static const QColor colour(0xEF, 0x6C, 0x00);
    return colour;
}

const QColor& SolverProgressDialog::stopOrange()
{
    static const QColor colour(0xFF, 0x98, 0x00);
    return colour;
}

// A negative target day marks a placement that was removed, so the target is not shown. Days and
// slots count from 0 and are shown from 1: day 0, slot 2 reads as 1 and 3.
QString SolverProgressDialog::movedLine(const MovedPlacement& moved)
{
    const auto strings = appStrings();
    if (moved.toDay < 0)
        return strings->solverMovedRemovedItem(moved.label);
    return strings->solverMovedItem(
        moved.label, moved.fromDay + 1, moved.fromSlot + 1, moved.toDay + 1, moved.toSlot + 1);
}

// Minutes are padded only when hours stand before them: 75 seconds give "1:15", 3725 seconds give
// "1:02:05".
QString SolverProgressDialog::elapsedText(qint64 seconds)
{
    const QString secondsPart = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(secondsPart);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secondsPart);
}

// An empty result means there is no phase to name; refresh() then falls back to the run's status
// text.
QString SolverProgressDialog::phaseText(SolverPhase phase)
{
    const auto strings = appStrings();
    switch (phase) {
    case SolverPhase::none:
        return {};
    case SolverPhase::compiling:
        return strings->solverPhaseCompiling();
    case SolverPhase::searching:
        return strings->solverPhaseSearching();
    case SolverPhase::firstTimetableFound:
        return strings->solverPhaseFirstTimetableFound();
    case SolverPhase::improving:
        return strings->solverPhaseImproving();
    }
    // Reached only by a value outside the enumerators. Without a default case above, the compiler
    // can warn when a new phase is not handled.
    return {};
}

// Numbers follow the default locale, so separators may differ between users.
QString SolverProgressDialog::figuresText(const SearchFigures& figures)
{
    const QLocale locale;
    // Objectives are whole numbers unless the model scales them.
    const auto number = [&locale](double value) {
        // A whole value such as 12 is shown without decimals, while 12.5 gets two, as in 12.50.
        const int decimals = value == std::floor(value) ? 0 : 2;
        return locale.toString(value, 'f', decimals);
    };
    return appStrings()->solverProgressDialogSearchFigures(
        figures.solutionsFound, number(figures.objective), number(figures.bound));
}

// Sessions left to place by hand belong to the whole: 38 placed of 40, with 2 by hand, is 38 / 42,
// shown as 90. Rounding is to the nearest whole number, so 199 of 200 already gives 100;
// completeness must therefore be judged by the unplaced count, as refreshSummary() does.
int SolverProgressDialog::placedPercentage(const SolverSummary& summary)
{
    const int all = summary.total + summary.byHand;
    // Nothing to place gives 0 and avoids the division by zero.
    if (all <= 0)
        return 0;
    return static_cast<int>(std::lround(100.0 * summary.placed / all));
}

// The account may be null; solveAgain() then runs without admin rights and without a token. Theme
// colours are read from the parent here and in the build methods, and put into style sheets that
// are not renewed later.
SolverProgressDialog::SolverProgressDialog(SolverRunView& run, AccountView* account, QWidget* parent)
    : QDialog(parent)
    , m_run(run)
    , m_account(account)
{
    setWindowTitle(appStrings()->solverProgressDialogSolver());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(buildTitle());
    column->addSpacing(16);

    m_bar = new QProgressBar(this);
    m_bar->setFixedSize(kContentWidth, 8);
    m_bar->setTextVisible(false);
    m_bar->setStyleSheet(
        QStringLiteral("QProgressBar { border-radius: 4px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 4px; background: %2; }")
            .arg(AppTheme::of(parent).roles.surfaceContainerHighest.name(), AppTheme::of(parent).roles.primary.name()));
    column->addWidget(m_bar);
    column->addSpacing(16);

    // The summary and the gap below it share one container, so hiding the block takes away the
    // spacing too.
    m_summaryBlock = new QWidget(this);
    auto* summaryColumn = new QVBoxLayout(m_summaryBlock);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(0);
    summaryColumn->addWidget(buildSummary());
    summaryColumn->addWidget(gap(12, m_summaryBlock));
    column->addWidget(m_summaryBlock);

    m_status = new QLabel(this);
    m_status->setFont(TextStyles::bodyMedium());
    m_status->setWordWrap(true);
    m_status->setFixedWidth(kContentWidth);
    column->addWidget(m_status);
    m_elapsed = new QLabel(this);
    m_elapsed->setFont(TextStyles::bodySmall());
    m_elapsed->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    m_elapsed->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_elapsed);
    m_figures = new QLabel(this);
    m_figures->setFont(TextStyles::bodySmall());
    m_figures->setWordWrap(true);
    m_figures->setFixedWidth(kContentWidth);
    m_figures->setStyleSheet(m_elapsed->styleSheet());
    m_figures->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_figures);
    column->addWidget(buildMoved());

    // Wrapped for the same reason: the margin above the hint disappears together with it.
    m_canCloseBlock = new QWidget(this);
    auto* canCloseColumn = new QVBoxLayout(m_canCloseBlock);
    canCloseColumn->setContentsMargins(0, 8, 0, 0);
    m_canClose = new QLabel(appStrings()->solverProgressDialogCanClose(), m_canCloseBlock);
    m_canClose->setFont(TextStyles::bodySmall());
    m_canClose->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    canCloseColumn->addWidget(m_canClose);
    column->addWidget(m_canCloseBlock);
    column->addSpacing(16);
    column->addWidget(buildButtons());

    // Subscribed only after all widgets exist, because the callbacks write to them without null
    // checks.
    m_changes = m_run.changes().subscribe([this] { refresh(); });
    m_progress = m_run.progressChanges().subscribe([this] { refreshProgress(); });
    // Brings the view to the run's present state, since no notification need follow the opening.
    refresh();
}

SolverProgressDialog::~SolverProgressDialog() = default;

QWidget* SolverProgressDialog::buildTitle()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new IconLabel(QStringLiteral("auto_awesome"), 24, theme.roles.primary, row));
    layout->addSpacing(8);
    auto* title = new QLabel(appStrings()->solverProgressDialogSolver(), row);
    title->setFont(TextStyles::headline());
    layout->addWidget(title);
    layout->addSpacing(12);
    m_spinner = new BusySpinner(theme.roles.primary, 16, row);
    layout->addWidget(m_spinner);
    layout->addStretch(1);
    return row;
}

// Builds the box with three value labels that stay empty until refreshSummary() fills them.
QWidget* SolverProgressDialog::buildSummary()
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(parentWidget());
    auto* box = new QFrame(this);
    // The name ties the style rule to this frame. QLabel derives from QFrame, so a rule for plain
    // QFrame would also give the labels inside the fill and the rounded corners.
    box->setObjectName(QStringLiteral("summaryRow"));
    box->setFixedWidth(kContentWidth);
    // The fill is half transparent, and QColor::name() leaves out the alpha by default, so the
    // parts are written as rgba.
    const QColor fill = withOpacity(theme.roles.surfaceContainerHighest, 0.5);
    box->setStyleSheet(QStringLiteral("QFrame#summaryRow { background: rgba(%1, %2, %3, %4); border-radius: 8px; }")
                           .arg(fill.red())
                           .arg(fill.green())
                           .arg(fill.blue())
                           .arg(fill.alpha()));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 10, 8, 10);
    grid->setVerticalSpacing(2);
    // Puts a bold value above its caption in the given grid column and returns the value label,
    // the part that changes later. Equal stretch shares the width among the columns.
    const auto column = [&](int index, const QString& caption) {
        auto* value = new QLabel(box);
        QFont bold = TextStyles::bodyMedium();
        bold.setBold(true);
        value->setFont(bold);
        value->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(caption, box);
        label->setFont(TextStyles::bodySmall());
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parentWidget()).textSecondary.name()));
        grid->addWidget(value, 0, index);
        grid->addWidget(label, 1, index);
        grid->setColumnStretch(index, 1);
        return value;
    };
    m_placed = column(0, strings->solverResultsPlacedLabel());
    m_unplaced = column(1, strings->solverResultsUnplacedLabel());
    m_conflicts = column(2, strings->solverResultsConflictsLabel());
    m_summary = box;
    return box;
}

// Lays out the header and the scrolling list of moved placements. The lines themselves are made by
// refreshMoved(), which also owns the stretch at the end of the list.
QWidget* SolverProgressDialog::buildMoved()
{
    m_movedBlock = new QWidget(this);
    auto* column = new QVBoxLayout(m_movedBlock);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    m_movedHeader = new QLabel(m_movedBlock);
    m_movedHeader->setFont(TextStyles::sized(12, 600));
    m_movedHeader->setWordWrap(true);
    m_movedHeader->setFixedWidth(kContentWidth);
    column->addWidget(m_movedHeader);
    column->addSpacing(4);
    m_movedArea = new QScrollArea(m_movedBlock);
    m_movedArea->setFrameShape(QFrame::NoFrame);
    m_movedArea->setWidgetResizable(true);
    m_movedArea->setMaximumHeight(kMovedMaxHeight);
    // A bar that is always there keeps the width for the lines the same whether or not the list
    // exceeds its maximum height.
    m_movedArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_movedArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(m_movedArea);
    m_movedLines = new QVBoxLayout(host);
    m_movedLines->setContentsMargins(0, 0, 8, 0);
    m_movedLines->setSpacing(2);
    m_movedArea->setWidget(host);
    column->addWidget(m_movedArea);
    return m_movedBlock;
}

// Creates the buttons for both states at once; refresh() shows the first two during a run and the
// other two when it is idle.
QWidget* SolverProgressDialog::buildButtons()
{
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(parentWidget());
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    const auto button = [&](const QString& text, const QString& icon, const QColor& colour) {
        auto* result = new QPushButton(text, row);
        result->setFlat(true);
        // The close button passes an empty name and stays without an icon.
        if (!icon.isEmpty())
            result->setIcon(Icons::icon(icon, 18, colour));
        result->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        layout->addWidget(result);
        return result;
    };
    m_getBest = button(strings->solverProgressDialogGetBest(), QStringLiteral("star"), theme.roles.primary);
    m_stop = button(strings->solverProgressDialogStop(), QStringLiteral("stop"), stopOrange());
    m_solveAgain = button(strings->solverResultsSolveAgain(), QStringLiteral("refresh"), theme.roles.primary);
    m_close = button(strings->close(), QString(), theme.roles.primary);
    connect(m_getBest, &QPushButton::clicked, this, [this] { m_run.requestBestSolution(); });
    // Cancels first and then closes with the rejected result, whereas the close button ends the
    // dialog as accepted.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_run.cancelSolver();
        reject();
    });
    connect(m_solveAgain, &QPushButton::clicked, this, &SolverProgressDialog::solveAgain);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    return row;
}

void SolverProgressDialog::solveAgain()
{
    // Asked again at the click, because the button's enabled state dates from the last refresh().
    if (!m_run.canStartRun())
        return;
    const bool isAdmin = m_account && m_account->isAdmin();
    const std::optional<QString> token = m_account ? m_account->runToken() : std::nullopt;
    // The task is not awaited here. The dialog learns of the run's start and end through its
    // subscriptions, like any other listener.
    runDetached(m_run.runSolver(isAdmin, token), QStringLiteral("SolverProgressDialog.solveAgain"));
}

void SolverProgressDialog::refreshProgress()
{
    const double progress = m_run.solverProgress();
    // The engine gives no fraction while it works: the bar runs instead of standing still.
    if (m_run.isSolving() && (progress == 0.0 || m_run.solverPhase() != SolverPhase::none)) {
        // Equal minimum and maximum make QProgressBar show a busy indicator instead of a value.
        m_bar->setRange(0, 0);
        return;
    }
    // Restores the real range after a busy spell; without it the bar would stay in busy mode. A
    // progress of 0.4274 becomes 427, and values outside 0 to 1 are clamped to the ends.
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * kBarSteps)));
}

// The timer's existence marks a run whose time is being taken, so repeated refreshes during one
// run do not restart the count. Counting begins when this dialog first sees the run as solving,
// and a later run starts again from zero.
void SolverProgressDialog::followRunClock(bool solving)
{
    if (solving && !m_elapsedTick) {
        m_runStart = Clock::current().now();
        m_runSeconds = 0;
        m_elapsedTick = Clock::current().periodic(std::chrono::seconds(1), [this] { refreshElapsed(); });
    } else if (!solving && m_elapsedTick) {
        // The final time is read before the timer goes, because refreshElapsed() measures only
        // while the timer exists. After that the total stands still.
        refreshElapsed();
        m_elapsedTick.reset();
    }
}

void SolverProgressDialog::refreshElapsed()
{
    // Hidden until a run has been seen; after a run the start is kept, so its total stays visible.
    m_elapsed->setVisible(m_runStart.has_value());
    if (!m_runStart)
        return;
    if (m_elapsedTick) {
        const qint64 micros = Clock::current().now().microsecondsSinceEpoch() - m_runStart->microsecondsSinceEpoch();
        // Whole seconds, rounded down: 2,999,999 microseconds count as 2.
        m_runSeconds = micros / 1'000'000;
    }
    m_elapsed->setText(appStrings()->solverProgressDialogElapsed(elapsedText(m_runSeconds)));
}

// Can be called at any time and as often as needed, since it takes everything from the run's
// current state. Results of an earlier run are left out while solving, and search figures are left
// out when idle.
void SolverProgressDialog::refresh()
{
    const bool solving = m_run.isSolving();
    // Must come before refreshElapsed(), which relies on the start time and timer set here.
    followRunClock(solving);
    refreshElapsed();
    m_spinner->setVisible(solving);
    refreshProgress();
    const std::optional<SolverSummary> summary = solving ? std::nullopt : m_run.lastSolverSummary();
    m_summaryBlock->setVisible(summary.has_value());
    if (summary)
        refreshSummary(*summary);
    const QString status = m_run.solverStatusText();
    const std::optional<SearchFigures> figures = solving ? m_run.searchFigures() : std::nullopt;
    m_figures->setVisible(figures.has_value());
    if (figures)
        m_figures->setText(figuresText(*figures));
    const QString phase = solving ? phaseText(m_run.solverPhase()) : QString();
    // The phase wins over the status text during a run; with neither of them, the label says that
    // the solver is starting.
    if (!phase.isEmpty())
        m_status->setText(phase);
    else
        m_status->setText(status.isEmpty() ? appStrings()->solverProgressDialogStarting() : status);
    // An empty list while solving also makes refreshMoved() clear the lines of the previous run.
    const std::vector<MovedPlacement> moved = solving ? std::vector<MovedPlacement>() : m_run.solverMovedWished();
    m_movedBlock->setVisible(!moved.empty());
    refreshMoved(moved);
    // Shown only for an idle run whose progress reached the end, so a run stopped halfway does not
    // bring up the hint.
    m_canCloseBlock->setVisible(!solving && m_run.solverProgress() >= 1.0);
    m_getBest->setVisible(solving);
    m_stop->setVisible(solving);
    m_solveAgain->setVisible(!solving);
    m_solveAgain->setEnabled(m_run.canStartRun());
    m_close->setVisible(!solving);
}

void SolverProgressDialog::refreshSummary(const SolverSummary& summary)
{
    const QColor normal = AppTheme::of(parentWidget()).roles.onSurface;
    const QColor error = AppTheme::of(parentWidget()).roles.error;
    // Meetings' sessions left to place by hand count among the unplaced: the run is not complete.
    const int unplaced = summary.total - summary.placed + summary.byHand;
    // With 38 placed of 40 and 2 by hand, unplaced is 40 - 38 + 2 = 4 and the text reads "38/42
    // (90%)".
    m_placed->setText(QStringLiteral("%1/%2 (%3%)")
                          .arg(summary.placed)
                          .arg(summary.total + summary.byHand)
                          .arg(placedPercentage(summary)));
    // Green depends on the unplaced count and not on the percentage, which rounding can lift to
    // 100 too early.
    setValueColour(m_placed, unplaced == 0 ? green() : normal);
    m_unplaced->setText(QString::number(unplaced));
    setValueColour(m_unplaced, unplaced == 0 ? green() : orange());
    m_conflicts->setText(QString::number(summary.conflicts));
    setValueColour(m_conflicts, summary.conflicts == 0 ? green() : error);
}

void SolverProgressDialog::refreshMoved(const std::vector<MovedPlacement>& moved)
{
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. The
    // stretch item has no widget, and deleting null does nothing. The loop ends when the layout is
    // empty.
    while (QLayoutItem* item = m_movedLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_movedHeader->setText(QStringLiteral("%1 (%2)").arg(appStrings()->solverMovedHeader()).arg(moved.size()));
    for (const MovedPlacement& entry : moved) {
        auto* line = new QLabel(movedLine(entry), m_movedLines->parentWidget());
        line->setFont(TextStyles::bodySmall());
        m_movedLines->addWidget(line);
    }
    // The loop above removed the old stretch as well, so it is added anew; it keeps a short list
    // at the top of the area.
    m_movedLines->addStretch(1);
}

QStringList SolverProgressDialog::movedLines() const
{
    QStringList lines;
    for (int i = 0; i < m_movedLines->count(); ++i) {
        // The closing stretch has no widget; the cast then gives null and the item is skipped.
        if (const auto* label = qobject_cast<QLabel*>(m_movedLines->itemAt(i)->widget()))
            lines << label->text();
    }
    return lines;
}

}  // namespace kt
