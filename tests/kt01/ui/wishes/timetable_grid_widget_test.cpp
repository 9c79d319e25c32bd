// The wish grid: where days, cells and time labels lie for a given space, what each tap and drag
// reports, and how values look. The widget keeps no state, so every test reads the handlers.
#include "kt01/ui/wishes/timetable_grid_widget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Puts small weeks of slots into a live grid widget and checks its geometry, its reports and its
// painted colours. week() and hours() build a TimeCollection; grid() binds it to the fixture's
// Wisher, installs handlers that each append a line of text to `calls`, and shows the widget.
// send() then feeds mouse events to the day canvas or the time column, and the test compares
// `calls` in order. In the hour-slot weeks a vertical position is 60 pixels of header plus the
// minutes since 08:00 times the scale.
struct Slot {
    int start;
    int duration;
    int type = TimeCollection::kClassSlot;
};

// A collection of the days, each with its slots.
std::unique_ptr<TimeCollection> week(const std::vector<std::vector<Slot>>& days)
{
    auto collection = std::make_unique<TimeCollection>(QStringLiteral("Week"));
    collection->initialize(static_cast<int>(days.size()));
    for (int day = 0; day < static_cast<int>(days.size()); ++day) {
        // Emptied first, so that the day ends up with the listed slots and nothing that
        // initialize() may have put there.
        collection->setNumSlots(day, 0);
        for (const Slot& slot : days[day])
            collection->addSlot(day, slot.start, slot.duration, slot.type);
    }
    return collection;
}

// Days of `perDay` back-to-back hours from 08:00.
std::unique_ptr<TimeCollection> hours(int days, int perDay)
{
    std::vector<Slot> day;
    // With perDay 8 the last slot starts at 480 + 420 = 900, which is 15:00; with perDay 0 each
    // day stays empty.
    for (int slot = 0; slot < perDay; ++slot)
        day.push_back({480 + 60 * slot, 60});
    return week(std::vector<std::vector<Slot>>(days, day));
}

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt's buttons() no longer includes a button once it is released, but a move during a drag
    // still carries it, so only the release reports none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so whatever a handler records during delivery is in
    // `calls` when send() returns.
    QApplication::sendEvent(target, &event);
}

class TimetableGridWidgetTest : public ::testing::Test {
protected:
    TimetableGridWidget& grid(const TimeCollection& collection, QSize size = {1000, 700})
    {
        // The setter takes a non-const pointer, while the tests hold their weeks as const; the
        // cast bridges the two.
        wisher.setTimeCollection(const_cast<TimeCollection*>(&collection));
        TimetableGridHandlers handlers;
        handlers.cellTap = [this](int day, int slot, bool shift, std::optional<QPoint>) {
            calls << QStringLiteral("tap %1,%2%3").arg(day).arg(slot).arg(shift ? QStringLiteral(" shift") : QString());
        };
        handlers.dragStart = [this](int day, int slot) { calls << QStringLiteral("start %1,%2").arg(day).arg(slot); };
        handlers.dragUpdate = [this](int day, int slot) { calls << QStringLiteral("update %1,%2").arg(day).arg(slot); };
        handlers.dragEnd = [this] { calls << QStringLiteral("end"); };
        handlers.timeRowTap = [this](const TimeSlot& row, bool) {
            calls << QStringLiteral("row %1-%2").arg(row.startMinutes()).arg(row.endMinutes());
        };
        handlers.dayHeaderTap = [this](int day, bool) { calls << QStringLiteral("day %1").arg(day); };
        widget = std::make_unique<TimetableGridWidget>(collection, wisher, QSet<CellPosition>{}, std::move(handlers));
        widget->resize(size);
        widget->show();
        // Runs the pending show, resize and layout events, so that rectangles and scroll ranges
        // are settled before the test reads them.
        QCoreApplication::processEvents();
        return *widget;
    }

    ConsoleCapture console;
    Wisher wisher;
    // Members are destroyed in reverse order, so the widget goes before the wisher it was built
    // with.
    std::unique_ptr<TimetableGridWidget> widget;
    QStringList calls;
};

TEST_F(TimetableGridWidgetTest, DaysShareTheWidthAndTheScaleNeverFallsBelowOneAndAHalf)
{
    const auto collection = hours(5, 8);
    const TimetableGridLayout layout = TimetableGridLayout::compute(*collection, {1000, 700});
    // Five days of 172 take 860 of the 1000 pixels; the other 140 are left for the time column.
    EXPECT_DOUBLE_EQ(layout.dayWidth, 172.0);
    EXPECT_DOUBLE_EQ(layout.scale, 1.5);  // 640 / 480 would be 1.33
    EXPECT_DOUBLE_EQ(layout.gridHeight(), 60 + 720);
    TimetableGridWidget& shown = grid(*collection);
    // The canvas keeps the full 60 + 480 * 1.5 = 780 pixels instead of shrinking to the 700 of the
    // window.
    EXPECT_EQ(shown.dayCanvas()->height(), 780);
    EXPECT_TRUE(shown.verticalScroll()->verticalScrollBar()->maximum() > 0);  // 780 > 700: it scrolls
    EXPECT_EQ(shown.cellRect(4, 7), QRectF(4 * 172.0, 60 + 7 * 90.0, 172.0, 90.0));
}

TEST_F(TimetableGridWidgetTest, TenDaysScrollSidewaysBesideAFixedTimeColumn)
{
    const auto collection = hours(10, 8);
    TimetableGridWidget& shown = grid(*collection);
    // Sharing 860 pixels among ten days would give 86 each, so the minimum of 150 applies and the
    // canvas grows to 1500.
    EXPECT_DOUBLE_EQ(shown.gridLayout().dayWidth, 150.0);
    EXPECT_EQ(shown.dayCanvas()->width(), 1500);
    QScrollBar* sideways = shown.horizontalScroll()->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    const QPoint columnBefore = shown.timeColumn()->mapTo(&shown, QPoint());
    sideways->setValue(sideways->maximum());
    // Only the days may move: the time column keeps its place in the widget at the far end of the
    // scroll range, while the canvas origin has gone past the left edge.
    EXPECT_EQ(shown.timeColumn()->mapTo(&shown, QPoint()), columnBefore);
    EXPECT_LT(shown.dayCanvas()->mapTo(&shown, QPoint()).x(), 0);
}

TEST_F(TimetableGridWidgetTest, AWeekWithoutSlotsHasTheDefaultDayFromMidnight)
{
    const auto collection = hours(3, 0);
    const TimetableGridLayout layout = TimetableGridLayout::compute(*collection, {1000, 700});
    EXPECT_EQ(layout.longestDay, 480);
    EXPECT_EQ(TimetableGridWidget::earliestStart(*collection), 0);
    EXPECT_TRUE(grid(*collection).timeLabels().empty());
}

TEST_F(TimetableGridWidgetTest, ValuesLookGoodPossibleOrImpossible)
{
    EXPECT_EQ(WishStyle::of(0).symbol, QStringLiteral("✓"));
    EXPECT_EQ(WishStyle::of(0).cell, QColor(0xFFDCEEDB));
    EXPECT_EQ(WishStyle::of(1).symbol, QStringLiteral("~"));
    EXPECT_EQ(WishStyle::of(2).symbol, QStringLiteral("✕"));
    // Values outside 0 to 2, negative ones included, fall back to the look of 2 instead of going
    // unstyled.
    for (int value : {3, 4, -1}) {
        EXPECT_EQ(WishStyle::of(value).cell, WishStyle::of(2).cell) << value;
        EXPECT_EQ(WishStyle::of(value).symbol, WishStyle::of(2).symbol) << value;
        EXPECT_EQ(WishStyle::of(value).symbolColor, QColor(0xFF9A3329)) << value;
    }
}

TEST_F(TimetableGridWidgetTest, ATapInTheTimeColumnReportsTheMinuteOfItsRow)
{
    const auto collection = hours(5, 8);
    TimetableGridWidget& shown = grid(*collection);
    ASSERT_DOUBLE_EQ(shown.gridLayout().scale, 1.5);
    // Height 90 is (90 - 60) / 1.5 = 20 minutes after 08:00, so the row is the single minute
    // 500-501. Height 150 is exactly 60 minutes, where the 09:00 label answers with its whole
    // slot, 540-600. Height 30 lies in the header and reports nothing.
    send(shown.timeColumn(), QEvent::MouseButtonPress, {60, 90});  // between the 08:00 and 09:00 labels
    send(shown.timeColumn(), QEvent::MouseButtonPress, {60, 150});  // on the 09:00 label
    send(shown.timeColumn(), QEvent::MouseButtonPress, {60, 30});  // the header
    EXPECT_EQ(calls, (QStringList{QStringLiteral("row 500-501"), QStringLiteral("row 540-600")}));
    EXPECT_EQ(shown.timeRowAt(90)->start(), QStringLiteral("08:20"));
}

TEST_F(TimetableGridWidgetTest, LabelsAndRowsFollowTheCellsWhenSlotsHaveGaps)
{
    // 08:00-09:00, then nothing until 10:00-11:00; a second day of 08:00-08:45.
    const auto collection = week({{{480, 60}, {600, 60}}, {{480, 45}}});
    TimetableGridWidget& shown = grid(*collection);
    const std::vector<TimeColumnLabel> labels = shown.timeLabels();
    ASSERT_EQ(labels.size(), 3u);
    // Labels are ordered by start and then by end, one for each distinct slot, so the 45-minute
    // slot comes before the hour that starts with it.
    EXPECT_EQ(labels[0].slot, TimeSlot::fromMinutes(480, 525));
    EXPECT_EQ(labels[1].slot, TimeSlot::fromMinutes(480, 540));
    EXPECT_DOUBLE_EQ(labels[0].rowTop, labels[1].rowTop);  // both read 08:00 at the same height
    EXPECT_EQ(labels[2].slot, TimeSlot::fromMinutes(600, 660));
    EXPECT_DOUBLE_EQ(labels[2].rowTop, shown.cellRect(0, 1).top());
    // A tap a little below the 10:00 line is in the 10:00 row, not in the gap before it.
    const double y = shown.cellRect(0, 1).top() + 15 * shown.gridLayout().scale;
    EXPECT_EQ(shown.timeRowAt(y), TimeSlot::fromMinutes(615, 616));
}

TEST_F(TimetableGridWidgetTest, HeadersCellsAndDragsReportTheirCells)
{
    const auto collection = hours(5, 8);
    TimetableGridWidget& shown = grid(*collection);
    QWidget* canvas = shown.dayCanvas();
    const QPointF cell13 = shown.cellRect(1, 3).center();
    const QPointF cell35 = shown.cellRect(3, 5).center();
    send(canvas, QEvent::MouseButtonPress, {200, 30});  // Tuesday's header
    send(canvas, QEvent::MouseButtonPress, cell13);
    send(canvas, QEvent::MouseButtonRelease, cell13);
    send(canvas, QEvent::MouseButtonPress, cell13, Qt::RightButton);
    send(canvas, QEvent::MouseButtonPress, cell13);
    send(canvas, QEvent::MouseMove, cell35);
    // Row 7 is the last of eight; a drag that leaves the canvas is held to it instead of losing
    // its cell.
    send(canvas, QEvent::MouseMove, {cell35.x(), 5000});  // past the bottom: the last row
    send(canvas, QEvent::MouseButtonRelease, cell35);
    // The first press and release bring no start or end, so a drag begins with the move and not
    // with the press. That first move gives two reports: the start names the pressed cell 1,3, and
    // the update names the cell under the pointer.
    EXPECT_EQ(calls,
        (QStringList{QStringLiteral("day 1"), QStringLiteral("tap 1,3"), QStringLiteral("tap 1,3"),
            QStringLiteral("start 1,3"), QStringLiteral("update 3,5"), QStringLiteral("update 3,7"),
            QStringLiteral("end")}));
}

TEST_F(TimetableGridWidgetTest, CellsOfEqualValuesStaySeparate)
{
    const auto collection = hours(1, 3);
    TimetableGridWidget& shown = grid(*collection);
    const QImage image = shown.dayCanvas()->grab().toImage();
    const QRect cell = shown.cellRect(0, 0).toRect();
    // Eight pixels below the top edge the cell shows its plain fill, while QRect::bottom() is the
    // last pixel row inside the cell, where the separating line is drawn.
    const QColor inside = image.pixelColor(cell.center().x(), cell.top() + 8);
    const QColor line = image.pixelColor(cell.center().x(), cell.bottom());
    EXPECT_EQ(inside, WishStyle::of(0).cell);
    // Far enough apart in lightness to be seen between two good cells.
    EXPECT_GE(inside.lightness() - line.lightness(), 25) << line.name().toStdString();
}

TEST_F(TimetableGridWidgetTest, AGridWithASelectionLooksRight)
{
    const auto collection = hours(5, 8);
    // Bound here already because the wishes below are set before grid() runs; grid() then binds
    // the same collection again.
    wisher.setTimeCollection(collection.get());
    wisher.setWish(0, 2, 1);
    wisher.setWish(1, 4, 2);
    wisher.setWish(2, 0, 3);
    TimetableGridWidget& shown = grid(*collection, {1000, 600});
    // The block mixes the impossible cell 1,4 with three good ones, so the picture shows the
    // selection over both looks.
    shown.setSelection({{1, 4}, {1, 5}, {2, 4}, {2, 5}});
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("wish_grid_selection"), shown.size()));
    EXPECT_EQ(test::clippedWidgets(shown), test::WidgetFaults());
}

}  // namespace
}  // namespace kt::test
