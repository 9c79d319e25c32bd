/*
 * Checks where windows land on a canvas when they are added, maximised, resized, dragged or tiled,
 * and when the canvas itself changes size. A typical test sets the canvas size, adds windows w0,
 * w1 and so on, performs an action and compares rectangles. On the usual 1200 x 800 canvas a new
 * window measures 720 x 560, from which most expected numbers follow. The stacking order,
 * front-most first, is shared state: maximising and dragging change it, and the tilings lay
 * windows out by it. Deferred adds run on a manual clock.
 */
#include "kt01/workspace/canvas_window_manager.h"

#include <QRectF>

#include <gtest/gtest.h>

#include "support/console_capture.h"

namespace kt {
namespace {

class CanvasWindowManagerTest : public ::testing::Test {
protected:
    // Windows "w0", "w1", ... on a canvas of the given size.
    void addWindows(int count, QSizeF canvas = QSizeF(1200, 800))
    {
        // The size has to come first, since a window added to a canvas without one is not placed
        // at once.
        manager.setCanvasSize(canvas);
        for (int i = 0; i < count; ++i)
            manager.addWindow(QStringLiteral("w%1").arg(i));
    }
    WindowGeometry geometry(const QString& id) const
    {
        const auto found = manager.getWindowGeometry(id);
        EXPECT_TRUE(found.has_value()) << id.toStdString();
        // The failed expectation above does not end the test, so a default geometry stands in for
        // a window that was not found.
        return found.value_or(WindowGeometry{});
    }
    QRectF rect(const QString& id) const
    {
        const WindowGeometry g = geometry(id);
        return QRectF(g.position, g.size);
    }

    // The clock and its scope come before the manager, so the manual clock is already in force
    // when the manager is built and still there when it is destroyed.
    ManualClock clock;
    ScopedClock useClock{clock};
    CanvasWindowManager manager;
};

TEST_F(CanvasWindowManagerTest, CentresTheFirstWindowAndCascadesTheOthers)
{
    addWindows(11);
    // Centred: (1200 - 720) / 2 = 240 and (800 - 560) / 2 = 120.
    EXPECT_EQ(rect("w0"), QRectF(240, 120, 720, 560));
    EXPECT_EQ(rect("w1"), QRectF(30, 30, 720, 560));
    // Ten steps of 30 give 300 to the right, which still fits. Downwards only 800 - 560 = 240 is
    // free, and 300 less 240 gives the 60 expected here.
    EXPECT_EQ(rect("w10").topLeft(), QPointF(300, 60));
    EXPECT_EQ(manager.windowZOrder().front(), QStringLiteral("w10"));
    EXPECT_EQ(manager.windowZOrder().back(), QStringLiteral("w0"));
}

TEST_F(CanvasWindowManagerTest, AddingAnExistingWindowOnlyWarns)
{
    addWindows(1);
    int notified = 0;
    // The listener is added after w0, so it would count only a notification from the rejected
    // second add.
    manager.addListener([&] { ++notified; });
    test::ConsoleCapture console;
    manager.addWindow("w0");
    EXPECT_TRUE(console.contains("Window w0 already exists in canvas"));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(manager.windowZOrder().size(), 1u);
}

TEST_F(CanvasWindowManagerTest, AWindowAddedBeforeTheCanvasHasASizeWaitsForTheNextFrame)
{
    test::ConsoleCapture console;
    manager.addWindow("early");
    EXPECT_TRUE(console.contains("Cannot add window early, canvas size not set"));
    EXPECT_FALSE(manager.getWindowGeometry("early"));
    manager.setCanvasSize(QSizeF(1200, 800));
    // The deferred add is due at once but runs only when the clock is moved, so an advance by zero
    // is needed. As the first window placed, it is centred.
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rect("early"), QRectF(240, 120, 720, 560));

    // The deferred add tries once: without a size by then the window stays out.
    CanvasWindowManager other;
    other.addWindow("late");
    clock.advance(std::chrono::milliseconds(16));
    EXPECT_FALSE(other.getWindowGeometry("late"));
}

TEST_F(CanvasWindowManagerTest, MaximiseTogglesExceptOnACompactCanvas)
{
    addWindows(2);
    // Maximising also raises the window to the front. A second call brings back the geometry held
    // before the first.
    manager.maximizeWindow("w0");
    EXPECT_EQ(rect("w0"), QRectF(0, 0, 1200, 800));
    EXPECT_TRUE(geometry("w0").isMaximized);
    EXPECT_EQ(manager.windowZOrder().front(), QStringLiteral("w0"));
    manager.maximizeWindow("w0");
    EXPECT_EQ(rect("w0"), QRectF(240, 120, 720, 560));
    EXPECT_FALSE(geometry("w0").isMaximized);

    // 900 x 600 lies below both compact limits. There a normal window may still be maximised, but
    // a maximised one may not be restored, so the second call leaves w1 filling the canvas.
    manager.setCanvasSize(QSizeF(900, 600));
    EXPECT_TRUE(manager.isCompact());
    EXPECT_TRUE(manager.canToggleMaximize("w1"));
    manager.maximizeWindow("w1");
    EXPECT_FALSE(manager.canToggleMaximize("w1"));
    manager.maximizeWindow("w1");
    EXPECT_TRUE(geometry("w1").isMaximized);
    EXPECT_EQ(rect("w1"), QRectF(0, 0, 900, 600));
    // An id the manager does not know gives false instead of an error.
    EXPECT_FALSE(manager.canToggleMaximize("none"));
}

// Only a canvas below both limits is compact: a 1280 x 800 window or a 1366 x 768 laptop leaves a
// canvas that is narrow or low, never both, and its windows maximise and restore freely.
TEST_F(CanvasWindowManagerTest, ACanvasIsCompactOnlyBelowBothLimits)
{
    struct Case {
        QSizeF size;
        bool compact;
    };
    // The limits are 1000 wide and 700 high, and neither value itself is compact: 999 x 699 is,
    // while 1000 x 699 and 999 x 700 are not.
    for (const Case& c : {Case{{942, 752}, false}, Case{{1028, 668}, false}, Case{{1000, 699}, false},
             Case{{999, 700}, false}, Case{{999, 699}, true}, Case{{565, 525}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << " x " << c.size.height());
        // The static rule and the manager's own answer are checked side by side, so they cannot
        // drift apart.
        EXPECT_EQ(CanvasWindowManager::isCompactSize(c.size), c.compact);
        manager.setCanvasSize(c.size);
        EXPECT_EQ(manager.isCompact(), c.compact);
    }
}

TEST_F(CanvasWindowManagerTest, RestoringClampsThePreviousGeometryIntoTheCanvas)
{
    addWindows(1);
    manager.maximizeWindow("w0");
    // 1000 x 700 is not compact, so the window can be restored. Its old rectangle ends at 960 and
    // 680 and still fits, so it returns unchanged.
    manager.setCanvasSize(QSizeF(1000, 700));
    manager.maximizeWindow("w0");
    EXPECT_EQ(rect("w0"), QRectF(240, 120, 720, 560));
    // The restored window no longer fits below 600: moved up, not off the canvas.
    manager.setCanvasSize(QSizeF(1100, 600));
    // The lowest top edge that fits is 600 - 560 = 40; the horizontal position needs no change.
    EXPECT_EQ(rect("w0"), QRectF(240, 40, 720, 560));
}

TEST_F(CanvasWindowManagerTest, ShrinkingTheCanvasFitsEveryWindow)
{
    addWindows(2);
    manager.maximizeWindow("w1");
    // 720 x 560 exceeds 600 x 500 in both directions, so w0 shrinks to the whole canvas. It fills
    // it without being marked as maximised, while w1 follows the canvas because it is.
    manager.setCanvasSize(QSizeF(600, 500));
    EXPECT_EQ(rect("w1"), QRectF(0, 0, 600, 500));
    EXPECT_EQ(rect("w0"), QRectF(0, 0, 600, 500));
    EXPECT_FALSE(geometry("w0").isMaximized);
}

TEST_F(CanvasWindowManagerTest, ResizeFromEachEdgeKeepsTheOppositeEdge)
{
    // The opposite edge decides the result. Pulling the left edge by -50 moves it to 190 and
    // widens the window to 770, so the right edge stays at 960. Pulling it by 600 would leave a
    // width of 120, so the width is held at 200 and the left edge stops at 960 - 200 = 760.
    struct Case {
        ResizeEdge edge;
        QPointF delta;
        QRectF expected;
    };
    // Start: 720 x 560 at (240, 120) on 1200 x 800.
    const Case cases[] = {
        {ResizeEdge::left, {-50, 0}, {190, 120, 770, 560}},
        {ResizeEdge::left, {600, 0}, {760, 120, 200, 560}},  // held at 200, right edge fixed
        {ResizeEdge::right, {100, 0}, {240, 120, 820, 560}},
        {ResizeEdge::top, {0, -20}, {240, 100, 720, 580}},
        {ResizeEdge::top, {0, 500}, {240, 530, 720, 150}},  // held at 150, bottom edge fixed
        {ResizeEdge::bottom, {0, 500}, {240, 0, 720, 800}},  // canvas height, then pulled inside
        {ResizeEdge::topLeft, {-40, -40}, {200, 80, 760, 600}},
        {ResizeEdge::bottomRight, {10, 10}, {240, 120, 730, 570}},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that each starts from the same centred rectangle and no
        // resize carries over.
        CanvasWindowManager fresh;
        fresh.setCanvasSize(QSizeF(1200, 800));
        fresh.addWindow("w");
        fresh.startResize("w", c.edge);
        fresh.updateResize(c.delta);
        const WindowGeometry g = *fresh.getWindowGeometry("w");
        EXPECT_EQ(QRectF(g.position, g.size), c.expected) << resizeEdgeName(c.edge).toStdString();
    }
}

TEST_F(CanvasWindowManagerTest, SuccessiveResizeUpdatesAccumulate)
{
    addWindows(1);
    manager.startResize("w0", ResizeEdge::left);
    // Each delta counts from the previous update, not from the start: -20 and -30 together move
    // the edge by 50, from 240 to 190.
    manager.updateResize(QPointF(-20, 0));
    manager.updateResize(QPointF(-30, 0));
    EXPECT_EQ(rect("w0"), QRectF(190, 120, 770, 560));
    manager.endResize();
    // After the end of the resize there is no window to act on, so a late update must change
    // nothing.
    manager.updateResize(QPointF(-30, 0));
    EXPECT_EQ(rect("w0"), QRectF(190, 120, 770, 560));
}

TEST_F(CanvasWindowManagerTest, DraggingStaysInsideTheCanvas)
{
    addWindows(2);
    manager.startDrag("w0", QPointF(300, 130));
    EXPECT_EQ(manager.windowZOrder().front(), QStringLiteral("w0"));
    // The position is held within the free room: at most 1200 - 720 = 480 to the right and 0 at
    // the top.
    manager.updateDrag(QPointF(1000, -1000));
    EXPECT_EQ(rect("w0").topLeft(), QPointF(480, 0));
    // Removing the dragged window must also end the drag, so that the next update finds no target
    // and does not move w1 instead.
    manager.removeWindow("w0");
    EXPECT_FALSE(manager.draggingWindowId());
    manager.updateDrag(QPointF(10, 10));
    EXPECT_EQ(rect("w1").topLeft(), QPointF(30, 30));
}

TEST_F(CanvasWindowManagerTest, TilingsLayOutFrontMostFirst)
{
    addWindows(3);
    manager.maximizeWindow("w1");
    // Three windows share the width, 1200 / 3 = 400 each. Tiling also clears the maximised mark,
    // which would otherwise contradict the new size.
    manager.distributeHorizontally();
    // Front-most after maximising is w1, then w2, then w0.
    EXPECT_EQ(rect("w1"), QRectF(0, 0, 400, 800));
    EXPECT_EQ(rect("w2"), QRectF(400, 0, 400, 800));
    EXPECT_EQ(rect("w0"), QRectF(800, 0, 400, 800));
    EXPECT_FALSE(geometry("w1").isMaximized);

    // Tiling does not change the stacking order, so w1 gets the top row and w0 the third.
    manager.distributeVertically();
    EXPECT_EQ(rect("w1"), QRectF(0, 0, 1200, 800.0 / 3));
    EXPECT_EQ(rect("w0"), QRectF(0, 1600.0 / 3, 1200, 800.0 / 3));
}

TEST_F(CanvasWindowManagerTest, GridOfFiveUsesThreeColumnsAndTwoRows)
{
    addWindows(5);
    // Five windows fill a grid of six cells row by row. The fourth starts the second row and the
    // last cell stays empty.
    manager.distributeGrid();
    const auto order = manager.windowZOrder();
    EXPECT_EQ(rect(order[0]), QRectF(0, 0, 400, 400));
    EXPECT_EQ(rect(order[2]), QRectF(800, 0, 400, 400));
    EXPECT_EQ(rect(order[3]), QRectF(0, 400, 400, 400));
    EXPECT_EQ(rect(order[4]), QRectF(400, 400, 400, 400));
}

TEST_F(CanvasWindowManagerTest, MinimumCellsOverlapAtTheFarEdge)
{
    addWindows(8);
    // An equal share would be 1200 / 8 = 150, below the minimum width of 200. Cells are therefore
    // 200 wide, the sixth starts at 1000, and the two after it are held at 1200 - 200 = 1000 as
    // well, on top of it.
    manager.distributeHorizontally();
    const auto order = manager.windowZOrder();
    EXPECT_EQ(rect(order[0]), QRectF(0, 0, 200, 800));
    EXPECT_EQ(rect(order[5]), QRectF(1000, 0, 200, 800));
    EXPECT_EQ(rect(order[7]), QRectF(1000, 0, 200, 800));
}

TEST_F(CanvasWindowManagerTest, ATilingWithOneWindowDoesNothing)
{
    addWindows(1);
    int notified = 0;
    manager.addListener([&] { ++notified; });
    // With a single window each tiling must leave the rectangle as it is and skip the
    // notification.
    manager.distributeGrid();
    manager.distributeVertically();
    manager.distributeHorizontally();
    EXPECT_EQ(rect("w0"), QRectF(240, 120, 720, 560));
    EXPECT_EQ(notified, 0);
}

TEST_F(CanvasWindowManagerTest, AZeroWidthIsIgnored)
{
    addWindows(1);
    test::ConsoleCapture console;
    // One zero dimension is enough to refuse the whole size. The previous canvas stays in force,
    // height included.
    manager.setCanvasSize(QSizeF(0, 500));
    EXPECT_TRUE(console.contains("Invalid canvas size"));
    EXPECT_EQ(manager.canvasSize(), QSizeF(1200, 800));
}

TEST_F(CanvasWindowManagerTest, ACanvasBelowTheMinimumGivesWindowsTheCanvasExtent)
{
    // Smaller than the minimum window of 200 x 150 in both directions. Only containment is checked
    // at first, not an exact position.
    addWindows(2, QSizeF(150, 100));
    for (const QString& id : {QStringLiteral("w0"), QStringLiteral("w1")}) {
        const QRectF r = rect(id);
        EXPECT_GE(r.left(), 0);
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.right(), 150);
        EXPECT_LE(r.bottom(), 100);
    }
    // The minimum size does not fit: a resize gives the window the whole canvas, never more.
    manager.startResize("w0", ResizeEdge::bottomLeft);
    manager.updateResize(QPointF(5, -5));
    EXPECT_EQ(rect("w0"), QRectF(0, 0, 150, 100));
    manager.startDrag("w0", QPointF(1, 1));
    // A window as large as the canvas has no room to move, so the drag is held at the origin.
    manager.updateDrag(QPointF(40, 40));
    EXPECT_EQ(rect("w0"), QRectF(0, 0, 150, 100));
    // Each cell is raised to the whole canvas, so both windows end up on the same rectangle.
    manager.distributeGrid();
    EXPECT_EQ(rect("w0"), QRectF(0, 0, 150, 100));
    EXPECT_EQ(rect("w1"), QRectF(0, 0, 150, 100));
}

TEST_F(CanvasWindowManagerTest, GeometryJsonWritesThePreviousStateOnlyWhenKept)
{
    addWindows(1);
    EXPECT_FALSE(geometry("w0").toJson().contains("previousSize"));
    manager.maximizeWindow("w0");
    const Json json = geometry("w0").toJson();
    // Comparing the dumped text pins the order of the keys and the writing of whole numbers as
    // decimals, such as 0.0.
    EXPECT_EQ(json.dump(),
        R"({"position":{"dx":0.0,"dy":0.0},"size":{"width":1200.0,"height":800.0},"isMaximized":true,)"
        R"("isMinimized":false,"previousPosition":{"dx":240.0,"dy":120.0},"previousSize":{"width":720.0,"height":560.0}})");
}

}  // namespace
}  // namespace kt
