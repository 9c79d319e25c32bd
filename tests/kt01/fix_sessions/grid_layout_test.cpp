/*
 * Pins the arithmetic of the session grid and the stacking order of its boxes. The plain tests
 * pass sizes, zoom and density to PanelSplit, GridMetrics and steppedZoom and compare the results
 * with values worked out by hand. The fixture tests place real sessions in a week, then cut one
 * into slot runs or sort several through GridStacking. In the stacking test the order of calls
 * matters, because cycle changes the state that the next sorted call reads.
 */
#include "kt01/fix_sessions/grid_layout.h"

#include <gtest/gtest.h>

#include "fix_sessions_fixture.h"

namespace kt::test {
namespace {

TEST(FixSessionsGridLayout, ThePanelSplitFollowsItsSize)
{
    struct Case {
        double width;
        double height;
        double band;
        double list;
        bool narrow;
    };
    // The band is 0.4 of the height, held between 150 and 250. The list is 0.3 of the width with a
    // floor of 110, so a width of 300 gives 110 and not 90.
    const std::vector<Case> cases = {
        {519, 600, 240, 155.7, true}, {520, 600, 240, 156, false},
        {1000, 200, 80, 300, false},  // min(clamp(80, 150, 250), 200 - 120)
        {300, 1000, 250, 110, true}, {800, 100, 150, 240, false},  // H - 120 is not positive: no further limit
    };
    for (const Case& c : cases) {
        const PanelSplit split = PanelSplit::forSize(c.width, c.height);
        EXPECT_DOUBLE_EQ(split.bandHeight, c.band) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(split.sourceListWidth, c.list) << c.width;
        EXPECT_EQ(split.isNarrow, c.narrow) << c.width;
    }
}

TEST(FixSessionsGridLayout, DayColumnsFallBackTo150WhenTooNarrow)
{
    // 72 of the width is set aside first: (500 - 72) / 7 is kept as 61.14, but eight days would
    // get 53.5 each and take 150 instead.
    EXPECT_NEAR(GridMetrics::compute(7, 500, 600, 960, 480, 1.0, GridDensity::comfortable).columnWidth, 61.14, 0.01);
    const GridMetrics eight = GridMetrics::compute(8, 500, 600, 960, 480, 1.0, GridDensity::comfortable);
    EXPECT_DOUBLE_EQ(eight.columnWidth, 150);
    EXPECT_DOUBLE_EQ(eight.totalWidth, 1200);
    // A width of 0 is laid out as if it were 800.
    EXPECT_DOUBLE_EQ(
        GridMetrics::compute(5, 0, 600, 960, 480, 1.0, GridDensity::comfortable).columnWidth, (800.0 - 72) / 5);
}

TEST(FixSessionsGridLayout, PixelsPerMinuteHaveAFloorBeforeZoomAndDensity)
{
    struct Case {
        double height;
        double zoom;
        GridDensity density;
        double perMinute;
    };
    // 70 of the height is set aside, so 1030 leaves 960 for 480 minutes. The floor comes before
    // the factors, so a compact grid can still end at 1.17.
    const std::vector<Case> cases = {
        {550, 1.0, GridDensity::comfortable, 1.0 * 1.5},  // 480 / 480 = 1, raised to 1.5
        {550, 1.0, GridDensity::compact, 1.5 * 0.78}, {550, 2.0, GridDensity::compact, 1.5 * 2 * 0.78},
        {1030, 1.0, GridDensity::comfortable, 2.0},  // 960 / 480
        {1030, 1.0, GridDensity::compact, 2.0 * 0.78},
        {40, 1.0, GridDensity::comfortable, 1.5},  // no vertical room: 1.0, then the floor
    };
    for (const Case& c : cases) {
        const GridMetrics metrics = GridMetrics::compute(5, 800, c.height, 960, 480, c.zoom, c.density);
        EXPECT_DOUBLE_EQ(metrics.pixelsPerMinute, c.perMinute) << c.height << " " << c.zoom;
        EXPECT_DOUBLE_EQ(metrics.totalHeight, 480 * c.perMinute);
    }
}

TEST(FixSessionsGridLayout, ZoomStepsStayWithinHalfAndFourTimes)
{
    double zoom = 1.0;
    zoom = steppedZoom(zoom, -1);
    zoom = steppedZoom(zoom, -1);
    EXPECT_DOUBLE_EQ(zoom, 0.5);
    EXPECT_EQ(zoomText(zoom), QStringLiteral("50%"));
    EXPECT_DOUBLE_EQ(steppedZoom(zoom, -1), 0.5);
    for (int press = 0; press < 20; ++press)
        zoom = steppedZoom(zoom, +1);
    EXPECT_DOUBLE_EQ(zoom, 4.0);
    EXPECT_EQ(zoomText(1.25), QStringLiteral("125%"));
}

using FixSessionsSegments = FixSessionsFixture;

TEST_F(FixSessionsSegments, ASessionIsCutAtBreakSlotsButLunchAndBreakSessionsAreNot)
{
    week->setSlotType(1, 3, TimeCollection::kBreakSlot);
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    maths0.setLength(3);
    maths0.setLocation(1, 2);

    // A run is {first slot, length}. The break at slot 3 is skipped without using up length, so
    // the session covers slots 2, 4 and 5.
    EXPECT_EQ(sessionSegments(maths0, week, false), (std::vector<SlotRun>{{2, 1}, {4, 2}}));
    EXPECT_EQ(sessionSegments(maths0, week, true), (std::vector<SlotRun>{{2, 3}}));
    maths0.setLocation(1, 4);
    EXPECT_EQ(sessionSegments(maths0, week, false), (std::vector<SlotRun>{{4, 3}}));
}

TEST_F(FixSessionsSegments, DoubleClickingCyclesTheStackOfOverlappingBoxes)
{
    Session& fixed = *sessionOf(*groupA, *maths, 0);
    Session& free = *sessionOf(*groupA, *maths, 1);
    Session& elsewhere = *sessionOf(*groupA, *maths, 2);
    place(fixed, 0, 1, SessionStatus::fixed);
    place(free, 0, 1, SessionStatus::free);
    place(elsewhere, 2, 1, SessionStatus::free);
    GridStacking stacking;
    const std::vector<Session*> drawn{&free, &elsewhere, &fixed};

    // Fixed sessions lie under the others by default.
    EXPECT_EQ(stacking.sorted(drawn), (std::vector<Session*>{&fixed, &elsewhere, &free}));
    // The session on day 2 overlaps neither of the others, so it stays out of the group.
    const std::vector<Session*> group = GridStacking::overlapGroup(free, drawn);
    EXPECT_EQ(group, (std::vector<Session*>{&free, &fixed}));

    stacking.cycle(free, group);  // the top box goes to the bottom
    // The key is day and slot; the ids run from bottom to top, as in sorted.
    EXPECT_EQ(stacking.orders().at(QStringLiteral("0_1")), (std::vector<qint64>{free.id, fixed.id}));
    EXPECT_EQ(stacking.sorted(drawn), (std::vector<Session*>{&free, &elsewhere, &fixed}));
    stacking.cycle(fixed, group);
    EXPECT_EQ(stacking.sorted(drawn), (std::vector<Session*>{&fixed, &elsewhere, &free}));
}

}  // namespace
}  // namespace kt::test
