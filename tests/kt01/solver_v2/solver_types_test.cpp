/*
 * Pins down the value types the solver passes around: time slots, the schedule and the default
 * configuration. A schedule keeps a slot and an optional room for each session id, in the order in
 * which the ids were first assigned. Its revision number changes with every edit tested here,
 * which lets other code notice that something derived from it is out of date. The tests edit
 * schedules through assign, unassign and addAll and then read both maps, the JSON text or the
 * revision.
 */
#include "kt01/solver_v2/solver_types.h"

#include <set>

#include <gtest/gtest.h>

#include "solver_fakes.h"

namespace kt::solver {
namespace {

// The end minute is outside the slot. A start of 600 and 45 minutes end at 645, so a slot from 645
// only touches it, while one from 644 shares a minute. Both directions are checked because the
// answer must not depend on the order.
TEST(SolverTimeSlot, TouchingSlotsDoNotOverlap)
{
    const TimeSlot first(3, 600, 45);
    EXPECT_FALSE(first.overlaps(TimeSlot(3, 645, 45)));
    EXPECT_FALSE(TimeSlot(3, 645, 45).overlaps(first));
    EXPECT_TRUE(first.overlaps(TimeSlot(3, 644, 45)));
    EXPECT_TRUE(TimeSlot(3, 644, 45).overlaps(first));
    EXPECT_FALSE(first.overlaps(TimeSlot(2, 600, 45)));  // another day
    EXPECT_TRUE(first.overlaps(TimeSlot(3, 610, 5)));  // inside
}

// Two slots that differ only in their week pattern are one and the same key in a hashed container.
// Code that needs the pattern has to compare it separately.
TEST(SolverTimeSlot, EqualityAndHashIgnoreTheWeekPattern)
{
    const TimeSlot every(1, 480, 60, WeekPattern::everyWeek);
    const TimeSlot odd(1, 480, 60, WeekPattern::oddWeeks);
    EXPECT_EQ(every, odd);
    EXPECT_EQ(qHash(every), qHash(odd));
    EXPECT_NE(every, TimeSlot(1, 480, 50));
    EXPECT_NE(every, TimeSlot(2, 480, 60));
}

// Day 0 is Monday, and minutes count from midnight: 510 is 08:30, and 1380 + 45 = 1425 is 23:45.
// The JSON is compared as text, so the order of its keys matters too.
TEST(SolverTimeSlot, TextAndJson)
{
    EXPECT_EQ(TimeSlot(0, 510, 60).toString(), QStringLiteral("Mon 08:30-09:30"));
    EXPECT_EQ(TimeSlot(6, 1380, 45).toString(), QStringLiteral("Sun 23:00-23:45"));
    EXPECT_EQ(TimeSlot(2, 600, 45, WeekPattern::oddWeeks).toJson().dump(),
        R"({"dayOfWeek":2,"startMinute":600,"durationMinutes":45,"weekPattern":2})");
}

TEST(SolverSchedule, CopiesAreIndependent)
{
    const test::FakeSolverSession a(QStringLiteral("7"));
    const test::FakeSolverSession b(QStringLiteral("8"));
    Schedule original;
    original.assign(a, TimeSlot(0, 480, 60), 3);
    Schedule copy = original.copy();
    copy.assign(b, TimeSlot(1, 480, 60), std::nullopt);
    // Moving a session in the copy is the critical case: the original must keep both its old slot
    // and room 3.
    copy.assign(a, TimeSlot(2, 540, 60), 4);

    EXPECT_EQ(original.assignedCount(), 1);
    EXPECT_EQ(*original.assignments().find(QStringLiteral("7")), TimeSlot(0, 480, 60));
    EXPECT_EQ(*original.roomAssignments().find(QStringLiteral("7")), std::optional<qint64>(3));
    EXPECT_EQ(copy.assignedCount(), 2);
    EXPECT_EQ(copy.softConstraintScore(), 0.0);
}

// Session "1" is assigned again after "2" but stays first in the JSON, since a reassignment
// replaces the value in place. Only after an unassign does it lose its position and go to the end.
TEST(SolverSchedule, ReassignKeepsThePositionAndUnassignRemovesBothEntries)
{
    const test::FakeSolverSession a(QStringLiteral("1"));
    const test::FakeSolverSession b(QStringLiteral("2"));
    Schedule schedule;
    EXPECT_TRUE(schedule.isEmpty());
    schedule.assign(a, TimeSlot(0, 480, 60), 5);
    schedule.assign(b, TimeSlot(0, 540, 60), 6);
    schedule.assign(a, TimeSlot(4, 600, 60), std::nullopt);
    const Json json = schedule.toJson();
    // Rooms are written as strings, and a session without a room keeps its entry with null.
    EXPECT_EQ(json.dump(),
        R"({"assignments":{"1":{"dayOfWeek":4,"startMinute":600,"durationMinutes":60,"weekPattern":2},)"
        R"("2":{"dayOfWeek":0,"startMinute":540,"durationMinutes":60,"weekPattern":2}},)"
        R"("roomAssignments":{"1":null,"2":"6"},"violations":[],"softConstraintScore":0.0})");

    schedule.unassign(a);
    EXPECT_FALSE(schedule.isPlaced(QStringLiteral("1")));
    EXPECT_FALSE(schedule.roomAssignments().contains(QStringLiteral("1")));
    EXPECT_EQ(schedule.assignedCount(), 1);
    schedule.assign(a, TimeSlot(1, 480, 60), 9);  // a new entry goes last
    EXPECT_EQ(schedule.assignments().begin()->first, QStringLiteral("2"));
}

// The entries of the added schedule win as a whole, including an absent room: "1" had room 5 and
// ends up with none. Ids that are only in the receiver stay as they are, and the added schedule is
// not changed.
TEST(SolverSchedule, AddingAnotherScheduleReplacesEntriesOfTheSameId)
{
    Schedule seed;
    seed.assign(QStringLiteral("1"), TimeSlot(0, 480, 60), 5);
    seed.assign(QStringLiteral("2"), TimeSlot(0, 540, 60), 6);
    Schedule found;
    found.assign(QStringLiteral("3"), TimeSlot(1, 480, 60), std::nullopt);
    found.assign(QStringLiteral("1"), TimeSlot(2, 600, 60), std::nullopt);

    seed.addAll(found);
    EXPECT_EQ(seed.assignedCount(), 3);
    EXPECT_EQ(*seed.assignments().find(QStringLiteral("1")), TimeSlot(2, 600, 60));
    // The entry exists and holds an empty room; it is not a missing entry.
    EXPECT_EQ(*seed.roomAssignments().find(QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(*seed.roomAssignments().find(QStringLiteral("2")), std::optional<qint64>(6));
    EXPECT_EQ(seed.assignments().begin()->first, QStringLiteral("1"));  // kept its position
    EXPECT_EQ(found.assignedCount(), 2);
}

// Indexes over a schedule trust its revision: a change must always give a number no other state
// had, and only an unchanged copy may share its original's.
TEST(SolverSchedule, EveryChangeTakesANewRevisionAndACopyKeepsIt)
{
    const test::FakeSolverSession a(QStringLiteral("1"));
    Schedule schedule;
    Schedule other;
    std::set<std::uint64_t> seen{schedule.revision()};
    // True only if the revision was never seen before, across both schedules, because the set
    // keeps every number passed in.
    const auto changed = [&](const Schedule& changedSchedule) {
        return seen.insert(changedSchedule.revision()).second;
    };

    schedule.assign(a, TimeSlot(0, 480, 60), 5);
    EXPECT_TRUE(changed(schedule));
    other.assign(a, TimeSlot(0, 480, 60), 5);  // the same placement in another schedule
    EXPECT_TRUE(changed(other));
    const Schedule copy = schedule.copy();
    EXPECT_EQ(copy.revision(), schedule.revision());
    schedule.assign(a, TimeSlot(0, 480, 60), 5);  // the same again is still a change
    EXPECT_TRUE(changed(schedule));
    schedule.addAll(other);
    EXPECT_TRUE(changed(schedule));
    schedule.unassign(a);
    EXPECT_TRUE(changed(schedule));
    EXPECT_NE(copy.revision(), schedule.revision());
}

// The number of weights is checked as well, so a weight added or removed under another name is
// noticed.
TEST(SolverConfigTest, Defaults)
{
    const SolverConfig config = SolverConfig::defaultConfig();
    EXPECT_EQ(config.minClusterSize, 5);
    EXPECT_EQ(config.maxClusterSize, 50);
    EXPECT_EQ(config.backtrackingTimeout, std::chrono::seconds(60));
    EXPECT_EQ(config.constraintWeights.at(QStringLiteral("professor")), 100);
    EXPECT_EQ(config.constraintWeights.at(QStringLiteral("prerequisite")), 90);
    EXPECT_EQ(config.constraintWeights.at(QStringLiteral("roomType")), 10);
    EXPECT_EQ(config.constraintWeights.size(), 8u);
}

}  // namespace
}  // namespace kt::solver
