#include <gtest/gtest.h>

#include "kt01/time/weekday_name.h"

// Every screen and check names a day the same way: the weekdays first, then numbered days, so
// that a week of more than seven days never shows two columns of one name.
TEST(WeekdayName, NamesTheWeekThenNumbersTheDaysPastIt)
{
    const struct {
        int day;
        const char* name;
    } cases[] = {{0, "Monday"}, {4, "Friday"}, {6, "Sunday"}, {7, "Day 8"}, {8, "Day 9"}};
    for (const auto& c : cases)
        EXPECT_EQ(kt::weekdayName(c.day), QString::fromUtf8(c.name)) << c.day;
}
