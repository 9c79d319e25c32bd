/*
 * Checks that a TimeSlot built from minutes prints as clock times, keeps the exact minutes, and is
 * compared and hashed by them.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "kt01/objects/time_slot.h"

using kt::TimeSlot;

TEST(TimeSlot, FormatsMinutesAsTwoDigitClockTimes)
{
    // 480 / 60 gives 08:00. Hours do not wrap at 24, so 1500 prints as 25:00. A negative start of
    // -30 prints as 00:30 without its sign, though startMinutes still returns -30.
    const struct {
        int start;
        int end;
        const char* range;
    } cases[] = {
        {480, 525, "08:00-08:45"},
        {0, 5, "00:00-00:05"},
        {1439, 1500, "23:59-25:00"},
        {-30, 65, "00:30-01:05"},
    };
    for (const auto& c : cases) {
        const TimeSlot slot = TimeSlot::fromMinutes(c.start, c.end);
        EXPECT_EQ(slot.timeRange(), c.range);
        EXPECT_EQ(slot.startMinutes(), c.start);
        EXPECT_EQ(slot.endMinutes(), c.end);
    }
    const TimeSlot slot = TimeSlot::fromMinutes(480, 525);
    EXPECT_EQ(slot.start(), "08:00");
    EXPECT_EQ(slot.end(), "08:45");
    EXPECT_EQ(slot.toString(), "TimeSlot(08:00-08:45)");
}

TEST(TimeSlot, EqualityAndHashUseTheMinutes)
{
    EXPECT_EQ(TimeSlot::fromMinutes(480, 525), TimeSlot::fromMinutes(480, 525));
    EXPECT_FALSE(TimeSlot::fromMinutes(480, 525) == TimeSlot::fromMinutes(480, 530));
    // Two separate but equal slots collapse into one entry, which needs equal hashes as well as
    // equality.
    const QSet<TimeSlot> distinct{TimeSlot::fromMinutes(480, 525), TimeSlot::fromMinutes(480, 525)};
    EXPECT_EQ(distinct.size(), 1);
}
