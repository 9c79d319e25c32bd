#include "kt01/validation/checks/check_support.h"

#include <gtest/gtest.h>

#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"

namespace kt {
namespace {

// A finding names its day and the slot's start time, in the user's language; a slot the grid
// lacks is named by its numbers counted from 1.
TEST(CheckSupportTest, WhenTextNamesTheDayAndTheSlotsStart)
{
    TimeCollection week(QStringLiteral("Week"));
    week.setStartHour(8);
    week.setStartMinute(30);
    week.initialize(7);
    struct Case {
        const TimeCollection* grid;
        int day;
        int slot;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {&week, 0, 0, "on Monday at 08:30", "am Montag um 08:30"},
        {&week, 1, 3, "on Tuesday at 11:30", "am Dienstag um 11:30"},
        {&week, 6, 7, "on Sunday at 15:30", "am Sonntag um 15:30"},
        {&week, 2, 8, "on day 3, slot 9", "an Tag 3, Zeitfenster 9"},
        {&week, 7, 0, "on day 8, slot 1", "an Tag 8, Zeitfenster 1"},
        {nullptr, 4, 2, "on day 5, slot 3", "an Tag 5, Zeitfenster 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checks::whenText(c.grid, c.day, c.slot), QString::fromUtf8(c.english)) << c.day << " " << c.slot;
    updateAppStrings(QLocale(QStringLiteral("de")));
    for (const Case& c : cases)
        EXPECT_EQ(checks::whenText(c.grid, c.day, c.slot), QString::fromUtf8(c.german)) << c.day << " " << c.slot;
    updateAppStrings(QLocale(QStringLiteral("en")));
}

}  // namespace
}  // namespace kt
