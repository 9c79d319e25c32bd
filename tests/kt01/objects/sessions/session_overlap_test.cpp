// When two placed sessions meet in time: by wall-clock minutes where a grid gives them, by slot
// ranges over their lengths where none does.
#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/session_overlap.h"
#include "kt01/time/time_collection.h"

namespace kt {
namespace {

TEST(SessionOverlap, WallClockMinutesDecideAcrossGrids)
{
    // 08:00-09:30 in one grid against 09:00-10:00 in another: slot 0 against slot 1.
    TimeCollection longSlots(QStringLiteral("Long"));
    longSlots.initialize(1);
    longSlots.moveSlotDivider(0, 0, 30);
    TimeCollection hourSlots(QStringLiteral("Hours"));
    hourSlots.initialize(1);
    SimpleLectureSession a;
    SimpleLectureSession b;
    a.setTimeCollection(&longSlots);
    b.setTimeCollection(&hourSlots);
    a.setLocation(0, 0);
    b.setLocation(0, 1);
    EXPECT_TRUE(sessionsOverlapInTime(a, b));
    EXPECT_TRUE(sessionsOverlapInTime(b, a));
    // Slot 0 of both grids: 08:00-09:30 against 08:00-09:00.
    b.setLocation(0, 0);
    EXPECT_TRUE(sessionsOverlapInTime(a, b));
    // 08:00-09:30 against 10:00-11:00, and the same slots on another day.
    b.setLocation(0, 2);
    EXPECT_FALSE(sessionsOverlapInTime(a, b));
    b.setLocation(1, 0);
    EXPECT_FALSE(sessionsOverlapInTime(a, b));
}

TEST(SessionOverlap, SlotRangesOverTheirLengthsDecideWithoutAGrid)
{
    struct Case {
        int dayA, hourA, lengthA, dayB, hourB, lengthB;
        bool overlap;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1, 1, false},  // [0, 1) and [1, 2) only touch
        {0, 0, 2, 0, 1, 1, true}, {0, 2, 2, 0, 3, 1, true}, {0, 3, 1, 0, 2, 2, true}, {0, 0, 3, 0, 3, 2, false},
        {0, 0, 2, 1, 1, 1, false},  // another day
    };
    for (const Case& c : cases) {
        SimpleLectureSession a;
        a.setLength(c.lengthA);
        a.setLocation(c.dayA, c.hourA);
        SimpleLectureSession b;
        b.setLength(c.lengthB);
        b.setLocation(c.dayB, c.hourB);
        EXPECT_EQ(sessionsOverlapInTime(a, b), c.overlap)
            << c.hourA << "+" << c.lengthA << " / " << c.hourB << "+" << c.lengthB;
        EXPECT_EQ(sessionsOverlapInTime(b, a), c.overlap);
    }
}

}  // namespace
}  // namespace kt
