/*
 * These tests drive a problems panel model together with the widgets that show it: the list model,
 * the panel widget with its badges, chips, search field and countdown, and the rail that holds
 * that widget. Problems, filters, height and check schedule are set on the panel, and the tests
 * read back what the widgets show. In the other direction, clicks, key presses and drags on the
 * widgets are checked by their effect on the panel. Tests that depend on time install a
 * hand-driven clock first, so that the widgets read a fixed moment.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/problems/auto_check_countdown.h"
#include "kt01/ui/problems/count_pill.h"
#include "kt01/ui/problems/problems_list_model.h"
#include "kt01/ui/problems/problems_panel_widget.h"
#include "kt01/ui/problems/problems_rail.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/clock.h"
#include "kt01/validation/problems_panel.h"

using namespace kt;
using namespace std::chrono_literals;

namespace {

// Builds a finding without a source object (the nullptr), so its entity label can come only from
// the type and id given here. Tests that need a named source build the TimetableProblem directly.
TimetableProblem problem(ProblemSeverity severity, const QString& title, const QString& description = {},
    std::optional<QString> entityType = std::nullopt, std::optional<QString> entityId = std::nullopt,
    ProblemType type = ProblemType::none)
{
    ProblemOptions options;
    options.severity = severity;
    options.entityType = std::move(entityType);
    options.entityId = std::move(entityId);
    options.problemType = type;
    return TimetableProblem(title, description, nullptr, options);
}

// The order and the fields are relied on by the tests: errors come first, then warnings, then
// infos, each numbered from 0. Each severity has its own entity type (Session, Professor,
// Lecture), so an entity filter also picks out one severity. Only the warnings lack a description,
// and only the infos lack an id. With 800 errors, for example, row 800 is "Long day 0", the first
// row without a description.
std::vector<TimetableProblem> mixedProblems(int errors, int warnings, int infos)
{
    std::vector<TimetableProblem> list;
    for (int i = 0; i < errors; ++i)
        list.push_back(problem(ProblemSeverity::error, QStringLiteral("Collision %1").arg(i),
            QStringLiteral("Two sessions of 1A share Monday 9:00"), QStringLiteral("Session"), QString::number(i)));
    for (int i = 0; i < warnings; ++i)
        list.push_back(problem(ProblemSeverity::warning, QStringLiteral("Long day %1").arg(i), {},
            QStringLiteral("Professor"), QString::number(i)));
    for (int i = 0; i < infos; ++i)
        list.push_back(problem(ProblemSeverity::info, QStringLiteral("Unplaced lecture %1").arg(i),
            QStringLiteral("Maths has 4 of 5 sessions placed"), QStringLiteral("Lecture")));
    return list;
}

// Counts from one fixed instant and turns milliseconds into microseconds, so at(-240'000) is four
// minutes before at(0).
Timestamp at(qint64 milliseconds)
{
    return Timestamp::fromMicroseconds(1'700'000'000'000'000 + milliseconds * 1000);
}

}  // namespace

// The text shows the time left to the nearest second: at 299'400 ms there are 600 ms left, shown
// as "0:01", and at 299'600 ms there are 400 ms left, shown as "0:00". Progress is not rounded.
// Both stop at the ends of the cycle, so a check long overdue stays at "0:00" and 1.0.
TEST(AutoCheckCountdownTest, TextAndProgressThroughTheCycle)
{
    const Timestamp start = at(0);
    struct Case {
        qint64 elapsedMs;
        const char* text;
        double progress;
    };
    const Case cases[] = {
        {0, "5:00", 0.0}, {53'000, "4:07", 53.0 / 300.0}, {299'400, "0:01", 299.4 / 300.0},
        {299'600, "0:00", 299.6 / 300.0}, {300'000, "0:00", 1.0}, {900'000, "0:00", 1.0},
        {-60'000, "5:00", 0.0},  // a start in the future
    };
    for (const Case& c : cases) {
        // The elapsed time goes in as the current moment and the start stays at at(0); 53'000 ms
        // leave 247 s, which is 4:07.
        EXPECT_EQ(AutoCheckCountdown::textAt(at(c.elapsedMs), start, 300'000ms), c.text) << c.elapsedMs;
        EXPECT_NEAR(AutoCheckCountdown::progressAt(at(c.elapsedMs), start, 300'000ms), c.progress, 1e-9) << c.elapsedMs;
    }
}

TEST(AutoCheckCountdownTest, TicksOnTheWorkspaceClock)
{
    // The clock and its installation are declared before the countdown, so they are destroyed
    // after it and the countdown never outlives the clock it reads.
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    AutoCheckCountdown countdown(at(0), 300'000ms, Qt::blue, Qt::gray);
    EXPECT_EQ(countdown.text(), "5:00");
    EXPECT_EQ(countdown.toolTip(), "5:00");
    // After 61 s there are 239 s left, or 3:59, and the progress is 61 / 300, just over 0.2. No
    // events are processed in between, so the text has to be current without waiting for a turn of
    // the event loop.
    clock.advance(61'000ms);
    EXPECT_EQ(countdown.text(), "3:59");
    EXPECT_GT(countdown.progress(), 0.2);
}

TEST(ProblemsListModelTest, PassesTheModelTesterThroughFilterChanges)
{
    ProblemsPanel panel;
    ProblemsListModel model(&panel);
    // Attached while the model is still empty so that it watches every later change. In Fatal mode
    // a breach of the item model contract, such as rows changing without the matching signals,
    // aborts the run instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    panel.updateProblems(mixedProblems(2, 1, 3));
    EXPECT_EQ(model.rowCount(), 6);
    // The filter names the severities to keep, so the three infos remain out of six rows.
    panel.setSeverityFilter({ProblemSeverity::info});
    EXPECT_EQ(model.rowCount(), 3);
    // The search works on top of the severity filter; both stay set for the clear below.
    panel.setSearchFilter("nothing like this");
    EXPECT_EQ(model.rowCount(), 0);
    // Clearing while the filters already hide every row is an edge case of its own: the panel
    // loses six problems but the model has no rows to remove.
    panel.clearProblems();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ProblemsListModelTest, ValidationNotPerformedReadsAsTheChecklistReminder)
{
    // The problem type decides here, not the texts: the finding's own title and description are
    // replaced by the localized reminder.
    const auto reminder = problem(ProblemSeverity::warning, "own title", "own text", std::nullopt, std::nullopt,
        ProblemType::validationNotPerformed);
    EXPECT_EQ(ProblemsListModel::titleOf(reminder), "Validation Checklist Incomplete");
    EXPECT_EQ(ProblemsListModel::descriptionOf(reminder),
        "The validation checks have not been run. Please verify the timetable before proceeding.");
    // The same severity and texts with the default type keep their own title, so the replacement
    // depends on the type alone.
    const auto plain = problem(ProblemSeverity::warning, "own title", "own text");
    EXPECT_EQ(ProblemsListModel::titleOf(plain), "own title");
}

TEST(ProblemsListModelTest, EntityLabelPrefersTheSourceNameThenTypeAndId)
{
    EXPECT_EQ(ProblemsListModel::entityLabelOf(problem(ProblemSeverity::error, "t", {}, "Room", "12")), "Room 12");
    EXPECT_EQ(ProblemsListModel::entityLabelOf(problem(ProblemSeverity::error, "t", {}, "Room")), "Room");
    EXPECT_EQ(ProblemsListModel::entityLabelOf(problem(ProblemSeverity::error, "t")), "");
    // The source's name wins over the Room 7 in the options, and the spaces around it are trimmed.
    Course lab(QStringLiteral("  Chemistry lab "));
    ProblemOptions options;
    options.severity = ProblemSeverity::error;
    options.entityType = "Room";
    options.entityId = "7";
    EXPECT_EQ(ProblemsListModel::entityLabelOf(TimetableProblem("t", "d", &lab, options)), "Chemistry lab");
    // A name of nothing but spaces counts as no name, so the label falls back to type and id.
    Course unnamed(QStringLiteral("  "));
    EXPECT_EQ(ProblemsListModel::entityLabelOf(TimetableProblem("t", "d", &unnamed, options)), "Room 7");
}

TEST(ProblemsPanelWidgetTest, EmptyStatesTellNoProblemsFromNoMatches)
{
    ProblemsPanel panel;
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(320, 400);
    widget.show();
    EXPECT_TRUE(widget.showsEmptyState());
    EXPECT_EQ(widget.emptyStateText(), "No problems");
    EXPECT_EQ(widget.emptyStateIconName(), "check_circle");
    EXPECT_TRUE(widget.emptyStateShowsIcon());
    // A badge with a count of zero is hidden. isHidden() reads the badge's own state, so the
    // result does not depend on whether its parents are shown.
    for (ProblemSeverity severity : {ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info})
        EXPECT_TRUE(widget.badge(severity)->isHidden());

    panel.updateProblems(mixedProblems(1, 0, 0));
    EXPECT_FALSE(widget.showsEmptyState());
    // The panel still holds one error that the search hides, which is what turns "No problems"
    // into "No matches" with the filter icon.
    panel.setSearchFilter("zzz");
    EXPECT_TRUE(widget.showsEmptyState());
    EXPECT_EQ(widget.emptyStateText(), "No matches");
    EXPECT_EQ(widget.emptyStateIconName(), "filter_alt_off");
}

TEST(ProblemsPanelWidgetTest, ShortParentShowsTheMessageWithoutIcon)
{
    ProblemsPanel panel;
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(320, 150);
    widget.show();
    QCoreApplication::processEvents();
    // The check rests on this: the area around the list must be at most 60 pixels high, or the
    // missing icon would say nothing about short parents. The events processed above let the
    // layout settle first.
    ASSERT_LE(widget.listView()->parentWidget()->height(), 60);
    EXPECT_FALSE(widget.emptyStateShowsIcon());
    EXPECT_EQ(widget.emptyStateText(), "No problems");
}

TEST(ProblemsPanelWidgetTest, HiddenSeverityKeepsAFadedStruckBadgeAndComesBackByClick)
{
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(2, 1, 0));
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(360, 400);
    widget.show();
    CountPill* errors = widget.badge(ProblemSeverity::error);
    EXPECT_EQ(errors->count(), 2);
    EXPECT_FALSE(errors->isStruckThrough());

    // A click on the badge hides its severity. The badge stays in place with its count, so the
    // user can see what is filtered out.
    QTest::mouseClick(errors, Qt::LeftButton);
    EXPECT_TRUE(errors->isStruckThrough());
    // 102 is 40 percent of 255, the faded form of the colour.
    EXPECT_EQ(errors->colour().alpha(), 102);
    EXPECT_FALSE(widget.severityChip(ProblemSeverity::error)->isChecked());
    // Both errors are gone and the single warning is left.
    EXPECT_EQ(widget.listModel()->rowCount(), 1);

    // The chip and the badge act on the same filter, so a severity hidden through one comes back
    // through the other.
    widget.severityChip(ProblemSeverity::error)->click();
    EXPECT_FALSE(errors->isStruckThrough());
    EXPECT_EQ(widget.listModel()->rowCount(), 3);
}

TEST(ProblemsPanelWidgetTest, EntityChipsSelectAndClearTheFilter)
{
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(1, 1, 2));
    ProblemsPanelWidget widget(&panel, {});
    const auto& chips = widget.entityChipButtons();
    // Must be an assert, since the code below indexes the chips up to the last label.
    ASSERT_EQ(chips.size(), 7u);
    const QStringList labels{"All", "Courses", "Groups", "Lectures", "Profs", "Rooms", "Sessions"};
    for (std::size_t i = 0; i < chips.size(); ++i)
        EXPECT_EQ(chips[i]->text(), labels[static_cast<int>(i)]);
    EXPECT_TRUE(chips[0]->isChecked());

    chips[3]->click();  // Lectures
    // The filter holds the entity type "Lecture", not the chip's plural label.
    EXPECT_EQ(panel.entityTypeFilter(), std::optional<QString>("Lecture"));
    EXPECT_TRUE(chips[3]->isChecked());
    EXPECT_FALSE(chips[0]->isChecked());
    // Only the two infos carry the Lecture type; the error is a Session and the warning a
    // Professor.
    EXPECT_EQ(widget.listModel()->rowCount(), 2);

    chips[3]->click();  // again: back to All
    EXPECT_EQ(panel.entityTypeFilter(), std::nullopt);
    EXPECT_TRUE(chips[0]->isChecked());

    chips[0]->click();  // All stays All
    EXPECT_EQ(panel.entityTypeFilter(), std::nullopt);
    EXPECT_TRUE(chips[0]->isChecked());
}

TEST(ProblemsPanelWidgetTest, SearchFieldFiltersAndItsClearButtonEmptiesBoth)
{
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(2, 0, 1));
    // Set before the widget exists, to cover a widget built on a panel that is already being
    // searched.
    panel.setSearchFilter("Unplaced");
    ProblemsPanelWidget widget(&panel, {});
    // Built anew: the field is empty while the model still filters, so clear is offered.
    EXPECT_EQ(widget.searchField()->text(), "");
    EXPECT_TRUE(widget.clearSearchAction()->isVisible());
    // The field is already empty here, so clearing must reach the panel's filter itself and not
    // rely on the field's text changing.
    widget.clearSearchAction()->trigger();
    EXPECT_EQ(panel.searchText(), "");
    EXPECT_FALSE(widget.clearSearchAction()->isVisible());

    // Typing goes the other way, from the field to the panel. The errors are numbered from 0, so
    // only the second of them matches.
    QTest::keyClicks(widget.searchField(), "Collision 1");
    EXPECT_EQ(panel.searchText(), "Collision 1");
    EXPECT_EQ(widget.listModel()->rowCount(), 1);
}

TEST(ProblemsPanelWidgetTest, HeaderDragResizesWithinTheModelLimits)
{
    ProblemsPanel panel;
    panel.setHeight(170);
    ProblemsPanelWidget widget(&panel, {});
    widget.beginHeaderDrag();
    // The offset is vertical and negative upwards: moving the header up by 30 makes the panel
    // taller, from 170 to 200.
    widget.moveHeaderDrag(-30);
    EXPECT_EQ(panel.height(), 200);
    // 200 is the upper limit, so a longer drag upwards changes nothing.
    widget.moveHeaderDrag(-80);
    EXPECT_EQ(panel.height(), 200);
    widget.moveHeaderDrag(40);
    EXPECT_EQ(panel.height(), 160);
}

TEST(ProblemsPanelWidgetTest, HeaderDragWithTheMouse)
{
    ProblemsPanel panel;
    panel.setHeight(170);
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(320, 300);
    widget.show();
    QWidget* header = widget.header();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(100, 20));
    // Built by hand to look like a move during a drag: the move itself names no button, while the
    // left button is among those held. From y = 20 to y = -10 the pointer goes up 30 pixels, above
    // the header's own top edge, and the panel grows from 170 to 200.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, -10), header->mapToGlobal(QPointF(100, -10)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the height can be read on the next line.
    QCoreApplication::sendEvent(header, &move);
    EXPECT_EQ(panel.height(), 200);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(100, -10));
}

TEST(ProblemsPanelWidgetTest, CollapseButtonRunsTheCallback)
{
    ProblemsPanel panel;
    int collapsed = 0;
    // The callback is the widget's way of telling its owner to collapse; in the rail tests the
    // same button closes the rail.
    ProblemsPanelWidget widget(&panel, [&collapsed] { ++collapsed; });
    widget.collapseButton()->click();
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(widget.collapseButton()->toolTip(), "Collapse");
}

TEST(ProblemsPanelWidgetTest, CountdownComesAndGoesWithTheSchedule)
{
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    ProblemsPanel panel;
    ProblemsPanelWidget widget(&panel, {});
    // Without a schedule there is no countdown at all, not just a hidden one. The tests below ask
    // the widget for it again after each change and do not keep the pointer.
    EXPECT_EQ(widget.countdown(), nullptr);
    panel.setAutoCheckSchedule(at(0));
    ASSERT_NE(widget.countdown(), nullptr);
    EXPECT_EQ(widget.countdown()->text(), "5:00");
    // A cycle begun 240 s ago has 60 s of its 300 left.
    panel.setAutoCheckSchedule(at(-240'000));
    EXPECT_EQ(widget.countdown()->text(), "1:00");
    panel.setAutoCheckSchedule(std::nullopt);
    EXPECT_EQ(widget.countdown(), nullptr);
}

TEST(ProblemsPanelWidgetTest, ClickingARowNavigatesToItsFinding)
{
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(1, 1, 0));
    QString navigatedTo;
    // The navigator is set on the class, not on one finding, and the lambda holds a reference to a
    // local string. It therefore has to be taken out again before the test ends.
    TimetableProblem::setNavigator([&navigatedTo](const TimetableProblem& p) { navigatedTo = p.title(); });
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(320, 400);
    widget.show();
    QListView* list = widget.listView();
    // Row 1 is the warning, which follows the single error. visualRect is in viewport coordinates,
    // so the click below goes to the viewport and not to the list.
    const QRect second = list->visualRect(widget.listModel()->index(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // Removed before the expectation, so that no later click can write to a string that no longer
    // exists.
    TimetableProblem::setNavigator({});
    EXPECT_EQ(navigatedTo, "Long day 0");
}

// A check with thousands of findings must not freeze the window while the list measures its
// rows: they are laid out over several turns of the event loop, and end where laying them out
// at once would have put them.
TEST(ProblemsPanelWidgetTest, ALongListIsLaidOutOverSeveralTurnsToTheSameRows)
{
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(800, 600, 600));
    ProblemsPanelWidget widget(&panel, {});
    widget.resize(320, 400);
    widget.show();
    QListView* list = widget.listView();
    const ProblemsListModel* model = widget.listModel();
    ASSERT_EQ(model->rowCount(), 2000);
    const QModelIndex first = model->index(0);
    const QModelIndex last = model->index(model->rowCount() - 1);

    int partialTurns = 0;
    // A row that is not laid out yet has no valid rectangle. The limit of 1000 turns makes a
    // layout that never finishes fail at the assert below instead of hanging the run.
    for (int turn = 0; turn < 1000 && !list->visualRect(last).isValid(); ++turn) {
        QCoreApplication::processEvents();
        // Counts the turns after which the first row has its place and the last does not. More
        // than one such turn shows that the work was really split up.
        partialTurns += list->visualRect(first).isValid() && !list->visualRect(last).isValid() ? 1 : 0;
    }
    ASSERT_TRUE(list->visualRect(last).isValid());
    EXPECT_GT(partialTurns, 1);

    std::vector<QRect> batched;
    for (int row = 0; row < model->rowCount(); ++row)
        batched.push_back(list->visualRect(model->index(row)));
    // Switching to a single pass and laying out at once gives the reference, which must match the
    // rectangles saved from the batched layout row by row.
    list->setLayoutMode(QListView::SinglePass);
    list->doItemsLayout();
    for (int row = 0; row < model->rowCount(); ++row)
        ASSERT_EQ(list->visualRect(model->index(row)), batched[static_cast<std::size_t>(row)]) << "row " << row;
    // Rows with a description are taller than those without: the layout measured each one.
    EXPECT_GT(batched.front().height(), batched[800].height());
}

// The width is kept between 200 and 340: 30 percent of 600 is 180 and becomes 200, and of 1500 is
// 450 and becomes 340. The lower limit holds even for a window of 100, narrower than the rail
// itself.
TEST(ProblemsRailTest, OpenWidthIsThirtyPercentClamped)
{
    const std::pair<int, int> cases[] = {{600, 200}, {1000, 300}, {1500, 340}, {100, 200}};
    for (const auto& [window, width] : cases)
        EXPECT_EQ(ProblemsRail::openWidthFor(window), width) << window;
}

TEST(ProblemsRailTest, FollowsTheWindowWidthAndCollapsesTo44)
{
    // Declared before the window, so it is destroyed after it. The rail belongs to the window as
    // its child and keeps using the panel until then.
    ProblemsPanel panel;
    QWidget window;
    window.resize(1000, 700);
    auto* rail = new ProblemsRail(&panel, &window);
    window.show();
    EXPECT_EQ(rail->width(), 300);
    // A visible widget gets its resize event during this call, so the rail's new width can be read
    // straight away.
    window.resize(1500, 700);
    EXPECT_EQ(rail->width(), 340);
    rail->panelWidget()->collapseButton()->click();
    EXPECT_FALSE(rail->isOpen());
    EXPECT_EQ(rail->width(), 44);
    // Reopening goes back to the width for the current window, 340, not to the 300 of the first
    // size.
    rail->expandButton()->click();
    EXPECT_TRUE(rail->isOpen());
    EXPECT_EQ(rail->width(), 340);
}

TEST(ProblemsRailTest, CollapsedPillsShowOnlyNonZeroCounts)
{
    ProblemsPanel panel;
    ProblemsRail rail(&panel);
    rail.setOpen(false);
    // The pills are indexed by severity: 0 for errors, 1 for warnings, 2 for infos.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rail.pill(i)->isHidden());
    // The middle count is zero on purpose: its pill must stay hidden while those on either side
    // appear.
    panel.updateProblems(mixedProblems(3, 0, 12));
    EXPECT_FALSE(rail.pill(0)->isHidden());
    EXPECT_EQ(rail.pill(0)->text(), "3");
    EXPECT_EQ(rail.pill(0)->colour(), QColor(0xD5402B));
    EXPECT_TRUE(rail.pill(1)->isHidden());
    EXPECT_FALSE(rail.pill(2)->isHidden());
    EXPECT_EQ(rail.pill(2)->text(), "12");
    EXPECT_EQ(rail.pill(2)->colour(), QColor(0x2D72C9));
    EXPECT_EQ(rail.expandButton()->toolTip(), "Expand");
}

// The theme is attached to a widget and the colour is worked out for the widget passed in, so both
// themes can be checked side by side.
TEST(ProblemsRailTest, EdgeColourBlendsBorderTowardsSecondaryText)
{
    QWidget light;
    AppTheme::attach(&light, AppTheme::light());
    // Red: 0xE3 + (0x5A - 0xE3) * 0.4 = 172.2, so 0xAC.
    EXPECT_EQ(ProblemsRail::edgeColour(&light), QColor(0xAC, 0xB1, 0xB9));
    QWidget dark;
    AppTheme::attach(&dark, AppTheme::dark());
    // 0x2C + (0x9A - 0x2C) * 0.4 = 88, 0x31 + (0xA2 - 0x31) * 0.4 = 94.4, 0x3A + (0xAD - 0x3A) * 0.4 = 104
    EXPECT_EQ(ProblemsRail::edgeColour(&dark), QColor(88, 94, 104));
}

// Every entity chip stays in reach: in a rail too narrow for one row they wrap onto the next,
// none is cut at the rail's edge.
TEST(ProblemsRailTest, EntityChipsWrapInsideTheRail)
{
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    // These windows give rails of 200, 340 and 340 pixels, the narrowest and the widest the rail
    // can open to.
    for (const int windowWidth : {600, 1280, 1600}) {
        SCOPED_TRACE(windowWidth);
        ProblemsPanel panel;
        panel.updateProblems(mixedProblems(3, 2, 4));
        QWidget window;
        AppTheme::attach(&window, AppTheme::light());
        window.resize(windowWidth, 752);
        auto* rail = new ProblemsRail(&panel, &window);
        rail->setFixedHeight(752);
        window.show();
        QCoreApplication::processEvents();
        const QRect inside = rail->rect();
        int rows = 0;
        int lastTop = -1;
        for (const QToolButton* chip : rail->panelWidget()->entityChipButtons()) {
            ASSERT_TRUE(chip->isVisible());
            // The chips sit deeper inside the panel widget, so their positions are mapped to the
            // rail before they are compared with its rectangle.
            const QRect box(chip->mapTo(rail, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(inside.contains(box)) << chip->text().toStdString();
            // A new top edge means a new row. This relies on the chips coming in reading order;
            // starting at -1 makes the first chip count as a row.
            if (box.top() != lastTop) {
                ++rows;
                lastTop = box.top();
            }
        }
        EXPECT_GE(rows, rail->width() <= 200 ? 2 : 1);
    }
}

// The checks-not-run reminder at 1280 x 800 is read whole in the open rail in the longer
// languages too: its row is as tall as its title and its whole sentence wrapped at the row's text
// width (the row less its icon column, 12 + 20 + 12, and its arrow column, 8 + 14 + 12).
TEST(ProblemsRailTest, TheChecksNotRunSentenceWrapsWholeInTheRail)
{
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    for (const char* language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        // Held for one turn of the loop and declared before the widgets, so they are built and
        // destroyed in this language. The expected texts below come from appStrings() in the same
        // language.
        test::ScopedAppLanguage chosen(QString::fromLatin1(language));
        ProblemsPanel panel;
        panel.updateProblems({problem(ProblemSeverity::warning, "ignored", "ignored", std::nullopt, std::nullopt,
            ProblemType::validationNotPerformed)});
        QWidget window;
        AppTheme::attach(&window, AppTheme::light());
        window.resize(1280, 752);
        auto* rail = new ProblemsRail(&panel, &window);
        rail->setFixedHeight(752);
        window.show();
        QCoreApplication::processEvents();
        QListView* list = rail->panelWidget()->listView();
        ASSERT_EQ(list->model()->rowCount(), 1);
        const int textWidth = list->viewport()->width() - (12 + 20 + 12) - (8 + 14 + 12);
        // The height of 10000 only leaves room: the text wraps at the width, and the measured
        // height is what it needs. The rail is 340 wide at this window, so the text gets at most
        // 340 - 44 - 34 = 262 pixels.
        const QRect wrap(0, 0, textWidth, 10000);
        const QFontMetrics descriptionFont(TextStyles::bodySmall());
        const int sentence =
            descriptionFont.boundingRect(wrap, Qt::TextWordWrap, appStrings()->validationNotPerformedMessage())
                .height();
        const int title = QFontMetrics(TextStyles::sized(14, 600))
                              .boundingRect(wrap, Qt::TextWordWrap, appStrings()->validationNotPerformedTitle())
                              .height();
        // Makes sure that German and French really test the wrapping: more than two line spacings
        // means at least three lines. English is left out because its sentence may be shorter.
        if (QString::fromLatin1(language) != QStringLiteral("en")) {
            ASSERT_GT(sentence, 2 * descriptionFont.lineSpacing()) << "the sentence takes three lines or more";
        }
        // The row needs 8 above the title, 4 between title and sentence, and 8 below. It may be
        // taller, but not lower, or the sentence would be cut.
        EXPECT_GE(list->visualRect(list->model()->index(0, 0)).height(), 8 + title + 4 + sentence + 8);
        EXPECT_TRUE(
            test::saveScreenshot(*rail, QStringLiteral("problems_rail_not_checked_%1").arg(language), rail->size()));
    }
}

TEST(ProblemsRailTest, ScreenshotAt1280By800)
{
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    ProblemsPanel panel;
    panel.updateProblems(mixedProblems(3, 2, 4));
    QWidget window;
    AppTheme::attach(&window, AppTheme::light());
    window.resize(1280, 752);
    auto* rail = new ProblemsRail(&panel, &window);
    rail->setFixedHeight(752);
    window.show();
    EXPECT_TRUE(test::saveScreenshot(*rail, "problems_rail_1280x800", rail->size()));
    // Compared with a default WidgetFaults, not merely tested for success, so a failure can show
    // what was found.
    EXPECT_EQ(test::clippedWidgets(*rail), test::WidgetFaults());
}

TEST(ProblemsRailTest, Screenshots)
{
    ManualClock clock(at(0));
    ScopedClock installed(clock);
    for (bool dark : {false, true}) {
        ProblemsPanel panel;
        auto problems = mixedProblems(3, 2, 4);
        // The reminder joins the ordinary findings as a third warning, so the pictures and checks
        // cover its longer text as well.
        problems.push_back(problem(ProblemSeverity::warning, "ignored", "ignored", std::nullopt, std::nullopt,
            ProblemType::validationNotPerformed));
        panel.updateProblems(problems);
        // 100 s into the cycle, so with the clock held the countdown stands at 3:20 in each
        // picture.
        panel.setAutoCheckSchedule(at(-100'000));
        QWidget window;
        AppTheme::attach(&window, dark ? AppTheme::dark() : AppTheme::light());
        window.resize(1100, 620);
        auto* rail = new ProblemsRail(&panel, &window);
        // The rail is 330 wide in a window of 1100, so this puts it flush with the right edge.
        rail->move(1100 - 330, 0);
        rail->setFixedHeight(620);
        window.show();
        const QString suffix = dark ? "_dark" : "_light";
        EXPECT_TRUE(test::saveScreenshot(*rail, "problems_rail_open" + suffix, rail->size()));
        EXPECT_EQ(test::clippedWidgets(*rail), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(*rail), test::WidgetFaults());
        // The clipping and contrast checks run again on the collapsed rail, which shows pills and
        // an expand button in place of the panel.
        rail->setOpen(false);
        EXPECT_TRUE(test::saveScreenshot(*rail, "problems_rail_collapsed" + suffix, rail->size()));
        EXPECT_EQ(test::clippedWidgets(*rail), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(*rail), test::WidgetFaults());
    }
}
