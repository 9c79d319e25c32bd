/*
 * Checks how time grids are turned into the lists of slots for the web viewer. The table of cases
 * feeds single grids to the extractor and compares the days counted and the slots listed. The
 * tests after it start from a school's export items and check which grids are collected, in what
 * order, and that a shared grid appears once.
 */
#include "kt01/export/extractors/timecollection_extractor.h"

#include <gtest/gtest.h>

#include "kt01/export/web_bundle_school.h"

namespace kt::test {
namespace {

// An expected slot, with start and duration in minutes; the start counts from midnight, so 480 is
// "08:00".
struct SlotRow {
    int start;
    int duration;
    const char* startTime;
    const char* endTime;
};

// The input is a list of slots for each day. The expected number of days can be smaller than that
// list, because days without slots do not count.
struct CollectionCase {
    const char* name;
    std::vector<std::vector<SlotSpec>> days;
    int numberOfDays;
    std::vector<SlotRow> expected;
};

class TimeCollectionSlots : public testing::TestWithParam<CollectionCase> { };

// Slots that several days share are listed once, and each slot's index is its position in the
// sorted list.
TEST_P(TimeCollectionSlots, ListEachDistinctIntervalOfTheWeekOnce)
{
    const CollectionCase& c = GetParam();
    const auto grid = makeTimeGrid(c.days);
    // The grid is made outside a school, so the test sets the id itself; it must come back as
    // text.
    grid->id = 42;
    const TimeCollectionData data = TimeCollectionExtractor::extractTimeCollection(*grid);
    EXPECT_EQ(data.id, QStringLiteral("42"));
    EXPECT_EQ(data.numberOfDays, c.numberOfDays);
    // Stops here on a wrong count, because the loop below reads both lists by the same index.
    ASSERT_EQ(data.timeSlots.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TimeSlotData& slot = data.timeSlots[i];
        EXPECT_EQ(slot.index, static_cast<int>(i));
        EXPECT_EQ(slot.startMinutes, c.expected[i].start);
        EXPECT_EQ(slot.durationMinutes, c.expected[i].duration);
        EXPECT_EQ(slot.startTime, QString::fromLatin1(c.expected[i].startTime));
        EXPECT_EQ(slot.endTime, QString::fromLatin1(c.expected[i].endTime));
    }
}

const std::vector<SlotSpec> kMorning = {{480, 50}, {530, 50}};

// Of seven days three are empty, which leaves 4. The late slot ends at 1410 + 60 = 1470 minutes,
// 30 past midnight, so "00:30". In the sorting case two slots start at 480: the 45-minute one
// comes first although it stands on the second day, and both stay, since they differ in length.
INSTANTIATE_TEST_SUITE_P(Cases, TimeCollectionSlots,
    testing::Values(CollectionCase{"SameSlotsEveryDay", std::vector<std::vector<SlotSpec>>(5, kMorning), 5,
                        {{480, 50, "08:00", "08:50"}, {530, 50, "08:50", "09:40"}}},
        CollectionCase{"EmptyDaysAreNotCounted", {kMorning, {}, kMorning, {}, {}, kMorning, kMorning}, 4,
            {{480, 50, "08:00", "08:50"}, {530, 50, "08:50", "09:40"}}},
        CollectionCase{"EndWrapsPastMidnight", {{{1410, 60}}}, 1, {{1410, 60, "23:30", "00:30"}}},
        CollectionCase{"SortedByStartThenDuration", {{{600, 60}, {480, 60}}, {{480, 45}}}, 2,
            {{480, 45, "08:00", "08:45"}, {480, 60, "08:00", "09:00"}, {600, 60, "10:00", "11:00"}}},
        CollectionCase{"NoDays", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three groups use two grids between them, so one grid is shared and must not be written twice.
// The results are compared by position, which fixes their order too.
TEST(TimeCollectionExtractor, SharedCollectionGivesOneFile)
{
    WebBundleSchool s;
    const auto items = createExportItems(s.school(), {ExportType::studentGroups});
    ASSERT_EQ(items.size(), 3U);
    const auto collections = TimeCollectionExtractor().extractTimeCollections(items);
    ASSERT_EQ(collections.size(), 2U);
    EXPECT_EQ(collections[0].id, QString::number(s.hourly->id));
    EXPECT_EQ(collections[1].id, QString::number(s.evening->id));
    EXPECT_EQ(collections[1].timeSlots.size(), 3U);
}

// Items for teachers must lead to both grids as well, again each once and with the hourly one
// first.
TEST(TimeCollectionExtractor, TeacherBringsTheSchoolGridAndThoseOfItsSessions)
{
    WebBundleSchool s;
    const auto collections =
        TimeCollectionExtractor().extractTimeCollections(createExportItems(s.school(), {ExportType::professors}));
    ASSERT_EQ(collections.size(), 2U);
    EXPECT_EQ(collections[0].id, QString::number(s.hourly->id));
    EXPECT_EQ(collections[1].id, QString::number(s.evening->id));
}

// An item with a null source is passed over: the result is empty and nothing is thrown.
TEST(TimeCollectionExtractor, ItemWithoutSourceGivesNone)
{
    EXPECT_TRUE(
        TimeCollectionExtractor()
            .extractTimeCollections({ExportItem{QStringLiteral("x"), QStringLiteral("x"), ExportType::rooms, nullptr}})
            .empty());
}

}  // namespace
}  // namespace kt::test
