/*
 * Checks the two steps that lead from a placed session to the number of axis cells it spans.
 * sessionTimeRange turns day, slot and length into start and end minutes, and axisSpan counts the
 * cells from an index on that fit such a range. Each has its own table of cases, and the last test
 * feeds the result of the first into the second.
 */
#include "kt01/export/session_time_span.h"

#include <gtest/gtest.h>

#include "kt01/export/time_grid_builder.h"
#include "kt01/objects/sessions/meeting_session.h"

namespace kt::test {
namespace {

// Minutes since midnight, the unit of slot starts and of TimeRange: atHour(8, 50) is 530.
constexpr int atHour(int hours, int minutes = 0)
{
    return hours * 60 + minutes;
}

// A stand-by session is the plainest placeable session: it reads its collection directly.
struct PlacedSession {
    // Writes the fields as given, so a case can hold -1 or a slot the grid lacks. The collection
    // is a raw pointer, and the grid's owner has to outlive the call that reads the session.
    PlacedSession(TimeCollection* collection, int day, int slot, int length)
    {
        session.setTimeCollection(collection);
        session.day = day;
        session.hour = slot;
        session.duration = length;
    }
    StandBySession session;
};

struct RangeCase {
    const char* name;
    std::vector<std::vector<SlotSpec>> days;
    int day;
    int slot;
    int length;
    std::optional<TimeRange> expected;
};

class SessionTimeRangeTable : public testing::TestWithParam<RangeCase> { };

TEST_P(SessionTimeRangeTable, GivesTheMinutesOfTheSlotsCovered)
{
    const RangeCase& c = GetParam();
    const auto grid = makeTimeGrid(c.days);
    const PlacedSession placed(grid.get(), c.day, c.slot, c.length);
    EXPECT_EQ(sessionTimeRange(placed.session), c.expected);
}

// The 10:00 slot lasts 50 minutes, so a range ending there must give 650 and not 660, the start of
// the next slot.
const std::vector<SlotSpec> kHourly = {{atHour(8), 60}, {atHour(9), 60}, {atHour(10), 50}, {atHour(11), 60}};
const std::vector<SlotSpec> kWithGaps = {{atHour(8), 45}, {atHour(8, 50), 45}};

// Two slots with a gap run from the first start to the last end: 480 to 530 + 45 = 575. Three
// slots from index 2 of four stop at the last one, 660 + 60 = 720. A day or slot that is negative
// or beyond the grid gives no range.
INSTANTIATE_TEST_SUITE_P(Cases, SessionTimeRangeTable,
    testing::Values(RangeCase{"OneSlot", {kHourly}, 0, 2, 1, TimeRange{600, 650}},
        RangeCase{"TwoSlotsAcrossAGap", {kWithGaps}, 0, 0, 2, TimeRange{480, 575}},
        RangeCase{"RunsPastTheLastSlot", {kHourly}, 0, 2, 3, TimeRange{600, 720}},
        RangeCase{"LengthZeroCountsOne", {kHourly}, 0, 1, 0, TimeRange{540, 600}},
        RangeCase{"SecondDay", {kHourly, kWithGaps}, 1, 1, 1, TimeRange{atHour(8, 50), atHour(9, 35)}},
        RangeCase{"UnplacedDay", {kHourly}, -1, 0, 1, std::nullopt},
        RangeCase{"UnplacedSlot", {kHourly}, 0, -1, 1, std::nullopt},
        RangeCase{"DayTheGridLacks", {kHourly}, 3, 0, 1, std::nullopt},
        RangeCase{"SlotTheGridLacks", {kHourly}, 0, 9, 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionTimeRange, IsNoneWithoutATimeCollection)
{
    const PlacedSession placed(nullptr, 0, 0, 1);
    EXPECT_EQ(sessionTimeRange(placed.session), std::nullopt);
}

struct SpanCase {
    const char* name;
    // Each cell is written as day, start minute and end minute.
    std::vector<AxisCell> axis;
    int index;
    std::optional<TimeRange> range;
    int expected;
};

class AxisSpanTable : public testing::TestWithParam<SpanCase> { };

TEST_P(AxisSpanTable, CountsTheCellsInsideTheRange)
{
    const SpanCase& c = GetParam();
    EXPECT_EQ(axisSpan(c.axis, c.index, c.range), c.expected);
}

const TimeRange kEightToNineThirtyFive{480, 575};

// The cell at the index counts as one untested, then the walk goes on while cells fit. A next cell
// ending at 585 lies past 575 and stops it. A cell starting at 470 stops it too, so the fitting
// cell behind it is not counted. Without a range, or with an index off the axis, the span is 1 and
// not 0.
INSTANTIATE_TEST_SUITE_P(Cases, AxisSpanTable,
    testing::Values(SpanCase{"BothGapCells", {{0, 480, 525}, {0, 530, 575}}, 0, kEightToNineThirtyFive, 2},
        SpanCase{"NextCellEndsLater", {{0, 480, 525}, {0, 525, 585}}, 0, kEightToNineThirtyFive, 1},
        SpanCase{"CellStartingEarlierStopsTheWalk", {{0, 480, 525}, {0, 470, 500}, {0, 530, 575}}, 0,
            kEightToNineThirtyFive, 1},
        SpanCase{"NeverCrossesIntoTheNextDay", {{0, 480, 575}, {1, 480, 525}}, 0, kEightToNineThirtyFive, 1},
        SpanCase{"StartsInTheMiddle", {{0, 420, 480}, {0, 480, 540}, {0, 540, 600}, {0, 600, 660}}, 1,
            TimeRange{480, 600}, 2},
        SpanCase{"StartingCellIsNotTested", {{0, 300, 900}, {0, 480, 525}}, 0, kEightToNineThirtyFive, 2},
        SpanCase{"NoRange", {{0, 480, 525}, {0, 530, 575}}, 0, std::nullopt, 1},
        SpanCase{"IndexBeforeTheAxis", {{0, 480, 525}}, -1, kEightToNineThirtyFive, 1},
        SpanCase{"IndexAfterTheAxis", {{0, 480, 525}}, 1, kEightToNineThirtyFive, 1},
        SpanCase{"EmptyAxis", {}, 0, kEightToNineThirtyFive, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AxisSpan, AnUnplacedSessionSpansOneCell)
{
    const auto grid = makeTimeGrid({kWithGaps});
    const PlacedSession placed(grid.get(), -1, 0, 2);
    EXPECT_EQ(axisSpan({{0, 480, 525}, {0, 530, 575}}, 0, sessionTimeRange(placed.session)), 1);
}

}  // namespace
}  // namespace kt::test
