#include "kt01/import_export/fet/fet_hour_times.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(FetHourTimesTest, ClockTimesInHourNames)
{
    struct Case {
        const char* name;
        std::optional<FetHourTimes> times;
    };
    const auto at = [](int start, std::optional<int> end = std::nullopt) {
        return std::optional<FetHourTimes>(FetHourTimes{start, end});
    };
    const Case cases[] = {
        // A time alone, in the forms schools write.
        {"08:00", at(480)},
        {"8:00", at(480)},
        {" 7:05 ", at(425)},
        {"8.15", at(495)},
        {"08h15", at(495)},
        {"08:15:00", at(495)},
        {"00:00", at(0)},
        {"23:59", at(1439)},
        // A range: the second time is the end.
        {"08:15-09:10", at(495, 550)},
        {"8:15 - 9:10", at(495, 550)},
        {"08.45-09.30", at(525, 570)},
        {"Pd1 08h00-08h40", at(480, 520)},
        {"12:35-1:30", at(755, 90)},
        {"22:00-24:00", at(1320, 1440)},
        {"9:30 \u2013 10:20", at(570, 620)},
        // A label before the time, or after it.
        {"1\u00AA 08:15 - FP08:15", at(495)},
        {"[1]08:00-08:50", at(480, 530)},
        {"StaffMeeting (07:00-07:10)", at(420, 430)},
        {"12:30 lunch", at(750)},
        {"L1 07:30-08:10", at(450, 490)},
        // A dash followed by no time of the day gives no end.
        {"9:30-10-30", at(570)},
        {"08:00-25:00", at(480)},
        // No time of the day.
        {"25:99", std::nullopt},
        {"12:60", std::nullopt},
        {"8", std::nullopt},
        {"123:45", std::nullopt},
        {"8:5", std::nullopt},
        {"8:055", std::nullopt},
        {"1.10.2024", std::nullopt},
        {"Hour 1", std::nullopt},
        {"1\u00AA SESION", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fetHourTimes(QString::fromUtf8(c.name)), c.times) << c.name;
}

using Slots = std::vector<std::pair<int, int>>;

// The periods of one day for hours of these names, and whether their times were invented.
FetSlotTimes slotsOfNames(std::initializer_list<const char*> names)
{
    QList<std::optional<FetHourTimes>> hours;
    for (const char* name : names)
        hours.append(fetHourTimes(QString::fromUtf8(name)));
    return fetSlotTimes(hours, static_cast<int>(hours.size()));
}

TEST(FetHourTimesTest, HoursTakeTheTimesTheirNamesGive)
{
    struct Case {
        std::initializer_list<const char*> names;
        Slots periods;
    };
    const Case cases[] = {
        // Each hour until the next starts; the last lasts the most common of those lengths.
        {{"08:15", "09:15", "10:30", "11:30", "12:45", "13:45"},
            {{495, 60}, {555, 75}, {630, 60}, {690, 75}, {765, 60}, {825, 60}}},
        {{"08:00", "08:50", "09:40"}, {{480, 50}, {530, 50}, {580, 50}}},
        // Both ends given: the hour lasts until its end, and the gap before the next is no slot.
        {{"08:00-08:45", "08:50-09:35", "10:00-10:40"}, {{480, 45}, {530, 45}, {600, 40}}},
        // A single time without an end lasts an hour.
        {{"09:00"}, {{540, 60}}},
        // Hours on a 12-hour clock continue into the afternoon.
        {{"11:00", "12:10", "01:00", "2:00 - 3:00"}, {{660, 70}, {730, 50}, {780, 60}, {840, 60}}},
        {{"12:25-01:15p", "01:15-02:05p"}, {{745, 50}, {795, 50}}},
        // Hours without a time share the gap between their neighbours.
        {{"Pd4 (09:10-09:50)", "Brk", "Pd5 (10:20-11:00)"}, {{550, 40}, {590, 30}, {620, 40}}},
        {{"07:30", "2nd", "3rd", "09:15"}, {{450, 35}, {485, 35}, {520, 35}, {555, 60}}},
        // Before the first time and after the last, they take the common length.
        {{"Reg", "08:00", "08:40", "09:20"}, {{440, 40}, {480, 40}, {520, 40}, {560, 40}}},
        {{"08:30", "10:30", "(1)", "(3)"}, {{510, 120}, {630, 120}, {750, 120}, {870, 120}}},
    };
    for (const Case& c : cases) {
        const FetSlotTimes times = slotsOfNames(c.names);
        EXPECT_FALSE(times.invented) << *c.names.begin();
        EXPECT_EQ(times.periods, c.periods) << *c.names.begin();
    }
}

TEST(FetHourTimesTest, NamesThatDoNotReadAsOneDayGiveInventedTimes)
{
    const Slots fromEight{{480, 60}, {540, 60}, {600, 60}};
    const std::initializer_list<const char*> cases[] = {
        // No time at all.
        {"1", "2", "3"},
        {"1\u00AA SESION", "RECREO", "2\u00AA SESION"},
        // Not increasing, even on a 12-hour clock (the afternoon would be 21:00).
        {"10:00", "09:00", "11:00"},
        {"08:00", "08:00", "09:00"},
        // Overlapping: an hour ends after the next begins, or ends before it starts.
        {"08:00-09:00", "08:30-09:30", "10:00"},
        {"08:00-07:00", "09:00", "10:00"},
        // Hours without a time that do not fit between their neighbours.
        {"08:00", "Brk", "08:06"},
        // Too early for the hours before the first time, or past midnight after the last.
        {"Reg", "Assembly", "00:30"},
        {"22:00", "23:00", "late"},
    };
    for (const auto& names : cases) {
        const FetSlotTimes times = slotsOfNames(names);
        EXPECT_TRUE(times.invented) << *names.begin();
        EXPECT_EQ(times.periods, fromEight) << *names.begin();
    }
}

TEST(FetHourTimesTest, InventedPeriodsEndByMidnight)
{
    // 16 hours without times fill 08:00 to midnight; 20 share those hours, and none gives one.
    const FetSlotTimes twenty = fetSlotTimes(QList<std::optional<FetHourTimes>>(20), 20);
    ASSERT_EQ(twenty.periods.size(), 20u);
    EXPECT_TRUE(twenty.invented);
    EXPECT_EQ(twenty.periods.front(), (std::pair<int, int>{480, 48}));
    EXPECT_EQ(twenty.periods.back(), (std::pair<int, int>{480 + 19 * 48, 48}));
    // A school without hours has one slot.
    const FetSlotTimes none = fetSlotTimes({}, 1);
    EXPECT_TRUE(none.invented);
    EXPECT_EQ(none.periods, (Slots{{480, 60}}));
}

}  // namespace
}  // namespace kt
