/*
 * Exercises the edits of a weekly slot grid: splitting, merging, moving and retyping slots,
 * changing their number, and changing the working days. Each edit is checked in three ways: the
 * slots and types it leaves, the number of notifications, and, for refused edits, that nothing
 * changed at all. Some tests attach an owner whose master collection limits how late a day may
 * end. Others attach a monitor that must have updated its collision table before the collection's
 * own listeners run.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/time_monitor.h"
#include "support/console_capture.h"
#include "time_test_support.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::DaySpec;
using kt::test::makeCollection;
using kt::test::slotsOf;

namespace {

// Two days: day 0 08:00-09:00 class, 09:00-10:00 break, 10:00-11:00 lunch;
// day 1 08:00-09:00 and 09:10-10:00, both class.
class Editing : public ::testing::Test {
protected:
    void SetUp() override
    {
        week = makeCollection({{{480, 60}, {540, 60}, {600, 60}}, {{480, 60}, {550, 50}}}, {{0, 1, 2}, {0, 0}});
        // Added once the grid is built, so the counter holds only what the edits of a test cause.
        week->addListener([this] { ++notifications; });
    }

    std::unique_ptr<TimeCollection> week;
    int notifications = 0;
};

}  // namespace

// A divider 30 minutes into the break at 540 gives 540-570 and 570-600. Both halves keep type 1,
// and the later lunch moves up one index, so the type list has to grow together with the slots.
TEST_F(Editing, InsertSlotDividerSplitsAndCopiesTheType)
{
    week->insertSlotDivider(0, 1, 30);
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 60}, {540, 30}, {570, 30}, {600, 60}}));
    EXPECT_EQ(week->getSlotTypesForDay(0), (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(week->getInterval(0, 2).getDay(), 0);
    EXPECT_EQ(notifications, 1);
}

// The lengths are added up and a gap is not filled: 60 + 50 = 110 minutes from 08:00 end at 09:50,
// not at 10:00. The type of the second slot is lost, so merging the break with the lunch leaves a
// break.
TEST_F(Editing, MergeSlotsKeepsTheFirstStartAndType)
{
    week->mergeSlots(1, 0, 1);  // 08:00-09:00 + 09:10-10:00: the gap is not covered
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 110}}));
    EXPECT_EQ(week->getInterval(1, 0).format(), "Day 1: 08:00-09:50");

    week->mergeSlots(0, 1, 2);
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 60}, {540, 120}}));
    EXPECT_EQ(week->getSlotTypesForDay(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(notifications, 2);
}

// The slot before the divider changes its length, and the ones after it move by the same amount
// and keep theirs. For the last slot nothing follows, and 60 - 55 = 5 minutes is exactly the
// shortest length allowed.
TEST_F(Editing, MoveSlotDividerShiftsLaterSlots)
{
    week->moveSlotDivider(0, 0, 10);
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 70}, {550, 60}, {610, 60}}));
    week->moveSlotDivider(0, 2, -55);  // the last slot down to 5 minutes
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 70}, {550, 60}, {610, 5}}));
    EXPECT_EQ(notifications, 2);
}

// The limit concerns a second lunch slot on the same day only. Giving slot 2 the type 5 frees the
// day's lunch, which is why slot 0 can take it in the next call. Each of the four calls notifies,
// including the first, which changes nothing.
TEST_F(Editing, LunchOncePerDay)
{
    week->setSlotType(0, 2, TimeCollection::kLunchSlot);  // again on the slot that holds it
    week->setSlotType(1, 1, TimeCollection::kLunchSlot);  // another day
    week->setSlotType(0, 2, 5);  // other types are not refused
    week->setSlotType(0, 0, TimeCollection::kLunchSlot);
    EXPECT_EQ(week->getSlotTypesForDay(0), (std::vector<int>{2, 1, 5}));
    EXPECT_EQ(week->getSlotTypesForDay(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(notifications, 4);
}

// All slots move by the same difference, so gaps survive: from 480 to 450 is -30, and the second
// slot goes from 550 to 520. Only the start is limited to one day; the end may reach 1430 + 180 =
// 1610.
TEST_F(Editing, MoveStartShiftsTheWholeDay)
{
    week->moveStart(1, 450);
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{450, 60}, {520, 50}}));
    week->moveStart(0, 1430);  // may run past midnight
    EXPECT_EQ(week->getInterval(0, 2).getEndMinutes(), 1430 + 180);
    EXPECT_EQ(notifications, 2);
}

// Hour and minute only set the stored morning start. The name is kept exactly as given, spaces
// included.
TEST_F(Editing, StartHourMinuteAndName)
{
    week->setStartHour(7);
    week->setStartMinute(45);
    EXPECT_EQ(week->getMorningStart().toString(), "07:45");
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 60}, {550, 50}}));  // the slots stay
    week->setName(QStringLiteral("  Late  "));
    EXPECT_EQ(week->getName(), "  Late  ");
    EXPECT_EQ(week->name(), "  Late  ");
    EXPECT_EQ(notifications, 3);
}

// Switching the flag off leaves the days alone. Switching it on replaces day 1's slots and types
// with those of day 0, while the copied intervals must carry their own day number.
TEST_F(Editing, SetAllEqualCopiesTheFirstDay)
{
    week->setAllEqual(false);
    EXPECT_FALSE(week->isAllEqual());
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 60}, {550, 50}}));

    week->setAllEqual(true);
    EXPECT_EQ(slotsOf(*week, 1), slotsOf(*week, 0));
    EXPECT_EQ(week->getSlotTypesForDay(1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(week->getInterval(1, 2).getDay(), 1);
    EXPECT_EQ(notifications, 2);
}

// A day outside the grid is ignored without an error and without a notification. On a valid day
// the slot goes to the end of the list whatever its start, so the list need not be in order of
// time.
TEST_F(Editing, AddSlotAppendsWithoutChecks)
{
    week->addSlot(-1, 0, 60, 0);
    week->addSlot(2, 0, 60, 0);
    EXPECT_EQ(notifications, 0);
    week->addSlot(1, 300, 3, 1);  // before the others and shorter than any editor allows
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 60}, {550, 50}, {300, 3}}));
    EXPECT_TRUE(week->isBreakSlotAt(1, 2));
    EXPECT_EQ(notifications, 1);
}

// New slots are 60-minute class slots that follow the end of the last one: 550 + 50 = 600, then
// 660. Shrinking drops slots from the end together with their types.
TEST_F(Editing, SetNumSlotsGrowsAndShrinks)
{
    week->setNumSlots(1, 4);
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 60}, {550, 50}, {600, 60}, {660, 60}}));
    EXPECT_EQ(week->getSlotTypesForDay(1), (std::vector<int>{0, 0, 0, 0}));
    week->setNumSlots(0, 1);
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 60}}));
    EXPECT_EQ(week->getSlotTypesForDay(0), (std::vector<int>{0}));
    week->setNumSlots(0, 0);
    week->setNumSlots(0, 2);  // an empty day starts at 08:00
    EXPECT_EQ(slotsOf(*week, 0), (DaySpec{{480, 60}, {540, 60}}));
    week->setNumSlots(0, 2);  // no change still notifies
    EXPECT_EQ(notifications, 5);
}

// The requested number is an upper bound once a master exists. The first day ends at 780 and the
// master at 840, so one slot of 60 minutes fits and the third is not made. With 30 minutes left
// the new slot is shortened, and with less than 5 none is added.
TEST_F(Editing, SetNumSlotsStopsAtTheMasterEnd)
{
    auto master = makeCollection({{{480, 360}}, {{480, 60}}});  // ends at 14:00
    auto other = makeCollection({{{480, 300}}, {{480, 358}}});  // days end 13:00 and 13:58
    kt::test::FakeOwner owner(master.get());
    // The master is reached through the owner, so the owner has to be set before the slots are
    // changed.
    other->setSchool(&owner);

    other->setNumSlots(0, 3);
    EXPECT_EQ(slotsOf(*other, 0), (DaySpec{{480, 300}, {780, 60}}));
    other->setNumSlots(1, 3);  // a 2-minute remainder is below the shortest slot
    EXPECT_EQ(slotsOf(*other, 1), (DaySpec{{480, 358}}));

    auto halfHours = makeCollection({{{480, 330}}, {{480, 60}}});  // ends 13:30
    halfHours->setSchool(&owner);
    halfHours->setNumSlots(0, 4);  // the next slot is cut to the 30 minutes left
    EXPECT_EQ(slotsOf(*halfHours, 0), (DaySpec{{480, 330}, {810, 30}}));
}

// A day without slots is taken as unused and gets none, although one slot per day is asked for.
// The counter is reset first because emptying the day notifies as well.
TEST_F(Editing, SessionsPerDaySkipsEmptyDays)
{
    week->setNumSlots(1, 0);
    notifications = 0;
    week->setSessionsPerDay(1);
    EXPECT_EQ(week->getNumSlots(0), 1);
    EXPECT_EQ(week->getNumSlots(1), 0);
    EXPECT_EQ(notifications, 1);
}

// With the flag for equal days set, one call changes the last slot of each day, even though the
// days differ here, and notifies once. An extension by 0 does nothing and is silent.
TEST_F(Editing, ExtendLastSlotOnEveryDayNotifiesOnce)
{
    ASSERT_TRUE(week->isAllEqual());
    week->extendLastSlot(99, 15);  // the day is not used when all days are equal
    EXPECT_EQ(slotsOf(*week, 0).back(), std::make_pair(600, 75));
    EXPECT_EQ(slotsOf(*week, 1).back(), std::make_pair(550, 65));
    EXPECT_EQ(notifications, 1);

    week->extendLastSlot(0, 0);
    EXPECT_EQ(notifications, 1);

    // The minimum is applied day by day: 75 - 61 = 14 is accepted, while 65 - 61 = 4 is too short,
    // so only day 0 changes.
    week->extendLastSlot(0, -61);  // day 1's slot would fall below 5 minutes and stays
    EXPECT_EQ(slotsOf(*week, 0).back(), std::make_pair(600, 14));
    EXPECT_EQ(slotsOf(*week, 1).back(), std::make_pair(550, 65));
    EXPECT_EQ(notifications, 2);
}

// The first day ends at 780, and 90 more minutes would end at 870, past the master's 840, so 60
// are added.
TEST_F(Editing, ExtendLastSlotIsCappedAtTheMasterEnd)
{
    auto master = makeCollection({{{480, 360}}, {{480, 60}}});  // ends at 14:00
    auto other = makeCollection({{{480, 300}}, {{480, 360}}});
    // Without this the day argument would be ignored, and the calls below could not treat the days
    // separately or reject day 2.
    other->setAllEqual(false);
    kt::test::FakeOwner owner(master.get());
    other->setSchool(&owner);
    int otherNotifications = 0;
    other->addListener([&] { ++otherNotifications; });

    other->extendLastSlot(0, 90);  // 13:00 + 90 runs past 14:00: only 60 minutes are added
    EXPECT_EQ(slotsOf(*other, 0), (DaySpec{{480, 360}}));
    other->extendLastSlot(1, 30);  // already at the master end: unchanged, still notifies
    EXPECT_EQ(slotsOf(*other, 1), (DaySpec{{480, 360}}));
    EXPECT_EQ(otherNotifications, 2);
    EXPECT_THROW(other->extendLastSlot(2, 30), RangeError);
}

// A list of the same length keeps the slots, even when a day is switched off. Another number of
// days discards the old grid and fills each day with eight class slots, so hand-made slots are
// lost.
TEST_F(Editing, WorkingDaysRebuildOnlyOnAnotherLength)
{
    week->setWorkingDays({true, false});
    EXPECT_EQ(slotsOf(*week, 1), (DaySpec{{480, 60}, {550, 50}}));
    EXPECT_EQ(notifications, 0);

    week->setWorkingDays(std::vector<bool>(7, true));
    EXPECT_EQ(week->getDays(), 7);
    EXPECT_EQ(week->getNumSlots(6), 8);
    EXPECT_EQ(week->getSlotTypesForDay(0), std::vector<int>(8, 0));
    EXPECT_EQ(notifications, 1);
}

// Every refused edit: the exact error, no change, nobody told (the collection's listeners, the
// monitor's listeners, the console).
TEST_F(Editing, RefusedEditsChangeNothingAndNotifyNobody)
{
    TimeMonitor monitor;
    auto partner = makeCollection({{{480, 60}}, {{480, 60}}});
    ASSERT_TRUE(monitor.addCollection(week.get()));
    ASSERT_TRUE(monitor.addCollection(partner.get()));
    int monitorNotifications = 0;
    monitor.addListener([&] { ++monitorNotifications; });
    week->setNumSlots(1, 0);  // an empty day for the moveStart case
    // Emptying the day above counts as an edit, so both counters start again here.
    monitorNotifications = 0;
    notifications = 0;

    // The group of exception that a refused edit must throw: bad argument, wrong state of the
    // grid, or range.
    enum class Kind { argument, state, range };
    // The cases sit right at the limits. A 60-minute slot split at 4 or 56 leaves a part of 4
    // minutes, below the minimum of 5, while 0 and 60 are no positions inside the slot and get
    // another message. Day 1 was emptied above, which makes moving its start a question of state.
    const struct {
        const char* message;
        Kind kind;
        std::function<void(TimeCollection&)> edit;
    } cases[] = {
        {"Both resulting slots must be at least 5 minutes", Kind::argument,
            [](auto& c) { c.insertSlotDivider(0, 0, 4); }},
        {"Both resulting slots must be at least 5 minutes", Kind::argument,
            [](auto& c) { c.insertSlotDivider(0, 0, 56); }},
        {"Invalid divider position: 0 (must be between 0 and 60)", Kind::argument,
            [](auto& c) { c.insertSlotDivider(0, 0, 0); }},
        {"Invalid divider position: 60 (must be between 0 and 60)", Kind::argument,
            [](auto& c) { c.insertSlotDivider(0, 0, 60); }},
        {"Invalid slot: 3 (must be 0-2)", Kind::argument, [](auto& c) { c.insertSlotDivider(0, 3, 30); }},
        {"Can only merge adjacent slots (slot2 must be slot1 + 1)", Kind::argument,
            [](auto& c) { c.mergeSlots(0, 0, 2); }},
        {"Invalid slot: 3 (must be 0-2)", Kind::argument, [](auto& c) { c.mergeSlots(0, 1, 3); }},
        {"Invalid day: 2 (must be 0-1)", Kind::argument, [](auto& c) { c.mergeSlots(2, 0, 1); }},
        {"Resulting slot too small (min 5 min)", Kind::argument, [](auto& c) { c.moveSlotDivider(0, 0, -56); }},
        {"Day 0 already has a lunch slot", Kind::state, [](auto& c) { c.setSlotType(0, 0, 2); }},
        {"Invalid slot: -1 (must be 0-2)", Kind::argument, [](auto& c) { c.setSlotType(0, -1, 0); }},
        {"Start time must be between 0 and 1439 minutes", Kind::argument, [](auto& c) { c.moveStart(0, 1440); }},
        {"Start time must be between 0 and 1439 minutes", Kind::argument, [](auto& c) { c.moveStart(0, -1); }},
        {"Cannot move start of day with no slots", Kind::state, [](auto& c) { c.moveStart(1, 480); }},
        {"Invalid day: 9", Kind::argument, [](auto& c) { c.moveStart(9, 480); }},
        {"Start hour must be between 0 and 23", Kind::argument, [](auto& c) { c.setStartHour(24); }},
        {"Start minute must be between 0 and 59", Kind::argument, [](auto& c) { c.setStartMinute(-1); }},
        {"Invalid day: 5 (must be 0-1)", Kind::argument, [](auto& c) { c.setNumSlots(5, 3); }},
        {"Invalid number of slots: -1 (must be 0-288)", Kind::argument, [](auto& c) { c.setNumSlots(0, -1); }},
        {"Invalid number of slots: 289 (must be 0-288)", Kind::argument, [](auto& c) { c.setSessionsPerDay(289); }},
        {"Invalid number of days: 65 (must be 0-64)", Kind::range,
            [](auto& c) { c.setWorkingDays(std::vector<bool>(65)); }},
    };
    // One snapshot serves all cases: since no edit may change anything, each case starts from the
    // same grid.
    const Json before = week->toJson();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture for each case, so the lines belong to this edit alone.
        ConsoleCapture console;
        try {
            c.edit(*week);
            ADD_FAILURE() << "no error";
        } catch (const RangeError& error) {
            EXPECT_EQ(c.kind, Kind::range);
            EXPECT_EQ(error.message(), c.message);
        } catch (const ArgumentError& error) {
            EXPECT_EQ(c.kind, Kind::argument);
            EXPECT_EQ(error.message(), c.message);
        } catch (const StateError& error) {
            EXPECT_EQ(c.kind, Kind::state);
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(week->toJson(), before);
        EXPECT_TRUE(console.lines().isEmpty());
    }
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(monitorNotifications, 0);
}

// A listener on the collection may read the monitor's table, so the table has to be current by the
// time the listener runs. The split turns three slots into four, and a table that had not been
// recomputed would still show three.
TEST_F(Editing, MonitorRecomputesBeforeTheCollectionNotifies)
{
    TimeMonitor monitor;
    auto partner = makeCollection({{{480, 60}}, {{480, 60}}});
    ASSERT_TRUE(monitor.addCollection(partner.get()));
    ASSERT_TRUE(monitor.addCollection(week.get()));  // week is collection 1
    std::vector<std::size_t> seenSlotRows;
    week->addListener([&] { seenSlotRows.push_back((*monitor.getCollisionTable())[1][0][0].size()); });

    ConsoleCapture console;
    week->insertSlotDivider(0, 0, 30);
    EXPECT_EQ(seenSlotRows, std::vector<std::size_t>{4});
    // The halves 480-510 and 510-540 both overlap the partner's slot on day 0, and one pair
    // overlaps on day 1. That makes three pairs, and the reported total is twice that.
    EXPECT_TRUE(console.contains("TimeMonitor: Collision matrix calculated. Total collisions: 6"));

    // Operations that do not recompute leave the table as it was.
    console.clear();
    // Day 0 now has five slots, but the listener still sees four rows, and nothing is printed. The
    // collection notifies all the same.
    week->addSlot(0, 700, 60, 0);
    EXPECT_EQ(seenSlotRows, (std::vector<std::size_t>{4, 4}));
    EXPECT_EQ(console.lines(), QStringList()) << console.lines().join("\n").toStdString();
}
