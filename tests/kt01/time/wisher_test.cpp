/*
 * Exercises Wisher, which holds one wish value for each day and slot and takes its shape from a
 * bound TimeCollection. Tests bind a collection, set wishes, edit or replace the collection and
 * then call timeChanged, the step at which the matrix takes the new shape. The wisher is given a
 * raw pointer, so each test holds the owning unique_ptr while the wisher uses it. Warnings and
 * errors are compared as whole console lines, in the order printed.
 */
#include <gtest/gtest.h>

#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "support/console_capture.h"
#include "time_test_support.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::makeCollection;

namespace {

// Day 0: 08:00-09:00, 09:00-10:00, 10:00-11:00; day 1: 08:00-09:00.
std::unique_ptr<TimeCollection> smallWeek()
{
    return makeCollection({{{480, 60}, {540, 60}, {600, 60}}, {{480, 60}}});
}

// A room-like subclass, to check that the reader builds the requested class.
class RoomWisher : public Wisher { };

}  // namespace

TEST(Wisher, ShapedAfterTheCollection)
{
    auto week = smallWeek();
    Wisher wisher;
    EXPECT_TRUE(wisher.getWishes().empty());
    // Without a collection there is no shape to take, so the call must leave the matrix empty and
    // not fail.
    wisher.timeChanged();  // no collection: nothing
    EXPECT_TRUE(wisher.getWishes().empty());

    // Binding alone shapes an empty matrix: three cells for day 0 and one for day 1, each 0, with
    // no timeChanged call.
    wisher.setTimeCollection(week.get());
    EXPECT_EQ(wisher.getTimeCollection(), week.get());
    EXPECT_EQ(wisher.getWishes(), (Wisher::Matrix{{0, 0, 0}, {0}}));
}

TEST(Wisher, GetAndSetWithTheirWarnings)
{
    auto week = smallWeek();
    Wisher wisher;
    wisher.setTimeCollection(week.get());
    int notifications = 0;
    wisher.addListener([&] { ++notifications; });

    wisher.setWish(0, 2, WishValue::impossible);
    wisher.setWish(1, 0, 7);  // values are not validated
    EXPECT_EQ(wisher.getWish(0, 2), 2);
    EXPECT_EQ(wisher.getWish(1, 0), 7);
    EXPECT_EQ(notifications, 2);
    // Reads outside the matrix give 0. The pairs go past each edge: a negative day, a negative
    // slot, day 2 of two days, slot 3 of three, and slot 1 of a day with only slot 0.
    for (const auto& [day, slot] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {1, 1}})
        EXPECT_EQ(wisher.getWish(day, slot), 0) << day << "," << slot;

    // The capture starts after the reads above, so the expected lines cover the refused writes
    // alone.
    ConsoleCapture console;
    wisher.setWish(7, 0, 1);
    wisher.setWish(1, 1, 1);
    Wisher empty;
    empty.setWish(0, 0, 1);
    // The upper end printed is the count minus one. A wisher with no days therefore prints "0--1",
    // from 0 - 1 = -1.
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: Wisher.setWish: Invalid day index 7 (valid range: 0-1)",
            "WARNING: Wisher.setWish: Invalid slot index 1 for day 1 (valid range: 0-0)",
            "WARNING: Wisher.setWish: Invalid day index 0 (valid range: 0--1)"}));
    // Refused writes tell no listener and change no cell: the count stays at the two accepted
    // writes.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(wisher.getWishes(), (Wisher::Matrix{{0, 0, 2}, {7}}));
}

TEST(Wisher, TimeChangedReshapesKeepingTheSharedCellsWithoutNotifying)
{
    // One day grew, one day shrank: the wishes of the cells both shapes have stay.
    const struct {
        // Without an old layout the cells are matched by index. Day 1 growing from one slot to
        // three turns {2} into {2, 0, 0}; day 0 shrinking to one slot keeps its first wish and
        // drops the 2 of slot 2. A day that loses every slot stays as an empty row, so the day
        // indexes hold.
        const char* label;
        int day;
        int slotCount;
        Wisher::Matrix expected;
    } cases[] = {
        {"day 1 grows", 1, 3, {{1, 0, 2}, {2, 0, 0}}},
        {"day 0 shrinks", 0, 1, {{1}, {2}}},
        {"day 1 loses every slot", 1, 0, {{1, 0, 2}, {}}},
    };
    for (const auto& c : cases) {
        auto week = smallWeek();
        Wisher wisher;
        wisher.setTimeCollection(week.get());
        wisher.setWish(0, 0, 1);
        wisher.setWish(0, 2, 2);
        wisher.setWish(1, 0, 2);
        int notifications = 0;
        // Added after the wishes are set, so the count covers the reshape alone.
        wisher.addListener([&] { ++notifications; });
        // The bound collection is edited in place, so the wisher needs no new binding, only the
        // timeChanged call.
        week->setNumSlots(c.day, c.slotCount);
        wisher.timeChanged();
        EXPECT_EQ(wisher.getWishes(), c.expected) << c.label;
        EXPECT_EQ(notifications, 0) << c.label;
    }
}

// The grid's layout before the edit says where each old cell lay: a cell of the new grid takes
// the wish of the old cell of its day that covered its start, and a start no old cell covered is
// good. The small week holds day 0: 8:00 Possible, 9:00 Impossible, 10:00 Possible; day 1: 8:00
// Impossible.
TEST(Wisher, TimeChangedAfterAnEditKeepsEveryWishAtItsTime)
{
    // Matching by time differs from matching by index. A cell starting at 510 lies inside the old
    // 480-540 cell and takes its 1. The merged cell starts at 540, so it takes 2 and the wish of
    // 600 is dropped. With 8:00 removed the row is {2, 1}, where matching by index would give {1,
    // 2}. The old cell 600-660 does not cover its own end, so a cell starting at 660 gets 0.
    const struct {
        const char* label;
        std::vector<test::DaySpec> after;
        Wisher::Matrix expected;
    } cases[] = {
        {"8:00 split at 8:30", {{{480, 30}, {510, 30}, {540, 60}, {600, 60}}, {{480, 60}}}, {{1, 1, 2, 1}, {2}}},
        {"9:00 and 10:00 merged", {{{480, 60}, {540, 120}}, {{480, 60}}}, {{1, 2}, {2}}},
        {"8:00 removed", {{{540, 60}, {600, 60}}, {{480, 60}}}, {{2, 1}, {2}}},
        {"a slot before the day and one after it",
            {{{420, 60}, {480, 60}, {540, 60}, {600, 60}, {660, 60}}, {{480, 60}}}, {{0, 1, 2, 1, 0}, {2}}},
        {"a new day", {{{480, 60}, {540, 60}, {600, 60}}, {{480, 60}}, {{480, 60}}}, {{1, 2, 1}, {2}, {0}}},
        {"a day gone", {{{480, 60}, {540, 60}, {600, 60}}}, {{1, 2, 1}}},
    };
    for (const auto& c : cases) {
        auto before = smallWeek();
        Wisher wisher;
        wisher.setTimeCollection(before.get());
        wisher.setWish(0, 0, 1);
        wisher.setWish(0, 1, 2);
        wisher.setWish(0, 2, 1);
        wisher.setWish(1, 0, 2);
        int notifications = 0;
        wisher.addListener([&] { ++notifications; });
        auto after = makeCollection(c.after);
        // The new collection is bound before the reshape, and the wishes must survive that
        // binding. The old collection stays alive because its layout is read on the next line.
        wisher.setTimeCollection(after.get());
        wisher.timeChanged(before->getSlotLayout());
        EXPECT_EQ(wisher.getWishes(), c.expected) << c.label;
        EXPECT_EQ(notifications, 0) << c.label;
    }

    // A layout alone is not enough: with no collection bound there is no new shape, and the matrix
    // stays empty.
    Wisher unbound;
    unbound.timeChanged(smallWeek()->getSlotLayout());
    EXPECT_TRUE(unbound.getWishes().empty());
}

// Wishers whose cells are all good may hold one grid between them: a wish set on one of them,
// or a reshape, changes that one only, however its grid without a wish came.
TEST(Wisher, AWishOrAReshapeChangesOnlyItsOwnWisher)
{
    auto week = smallWeek();
    const Wisher::Matrix good{{0, 0, 0}, {0}};
    // Grids without a wish come about in different ways here: bound and other are shaped by
    // binding, read gets its zeros from JSON.
    Wisher bound;
    bound.setTimeCollection(week.get());
    const auto read = Wisher::fromJson(Json{{"wishes", Json::array({Json::array({0, 0, 0}), Json::array({0})})}});
    read->setTimeCollection(week.get());
    Wisher other;
    other.setTimeCollection(week.get());

    // The two writes go to different wishers and different cells, so a write reaching a grid it
    // does not belong to would show up in one of the comparisons below.
    bound.setWish(0, 1, 2);
    read->setWish(1, 0, 1);
    EXPECT_EQ(bound.getWishes(), (Wisher::Matrix{{0, 2, 0}, {0}}));
    EXPECT_EQ(read->getWishes(), (Wisher::Matrix{{0, 0, 0}, {1}}));
    EXPECT_EQ(other.getWishes(), good);
    // Bound after the writes, so it also shows that no write reached what a new grid starts from.
    Wisher later;
    later.setTimeCollection(week.get());
    EXPECT_EQ(later.getWishes(), good);

    // Set back to good and then to another wish, a grid stays its wisher's own.
    bound.setWish(0, 1, 0);
    bound.setWish(0, 0, 1);
    EXPECT_EQ(bound.getWishes(), (Wisher::Matrix{{1, 0, 0}, {0}}));
    EXPECT_EQ(other.getWishes(), good);

    // Both other and later are bound to this week, yet each takes the new shape only at its own
    // timeChanged. Until then later keeps one cell for day 1.
    week->setNumSlots(1, 2);
    other.timeChanged();
    other.setWish(1, 1, 2);
    EXPECT_EQ(other.getWishes(), (Wisher::Matrix{{0, 0, 0}, {0, 2}}));
    EXPECT_EQ(later.getWishes(), good);
    later.timeChanged();
    EXPECT_EQ(later.getWishes(), (Wisher::Matrix{{0, 0, 0}, {0, 0}}));
}

// A matrix read from JSON keeps its own shape when bound, even where it disagrees with the
// collection: rows of one and two cells against days of three and one slots. Reads must therefore
// check the length of the row itself, and toJson writes the rows back unchanged.
TEST(Wisher, ReadMatrixSurvivesBinding)
{
    auto week = smallWeek();
    const auto wisher = Wisher::fromJson(Json{{"wishes", Json::array({Json::array({1}), Json::array({2, 1})})}});
    wisher->setTimeCollection(week.get());
    EXPECT_EQ(wisher->getWishes(), (Wisher::Matrix{{1}, {2, 1}}));
    EXPECT_EQ(wisher->getWish(0, 2), 0);  // beyond the short row
    EXPECT_EQ(wisher->toJson().dump(), R"({"wishes":[[1],[2,1]]})");

    const auto room = Wisher::fromJson<RoomWisher>(wisher->toJson());
    EXPECT_EQ(room->getWishes(), wisher->getWishes());
}

TEST(Wisher, FromJsonIsTolerant)
{
    // Bad values differ in how much they cost. Fractions are cut toward zero (1.9 to 1, -2.7 to
    // -2), a string becomes 0, and a day that is no list becomes an empty row. A number out of
    // range drops the whole matrix, the valid 1 before it included. 65 days and 289 slots are each
    // one past the limit.
    const struct {
        const char* label;
        Json json;
        Wisher::Matrix matrix;
        QStringList lines;
    } cases[] = {
        {"mixed values", Json{{"wishes", Json::array({Json::array({0, 1.9, "x", -2.7}), 5})}}, {{0, 1, 0, -2}, {}},
            {"WARNING: Wisher.fromJson: Invalid slot value type String, defaulting to good (0)",
                "WARNING: Wisher.fromJson: Invalid day data type int, using empty list"}},
        {"missing", Json::object(), {},
            {"WARNING: Wisher.fromJson: wishes field is missing or null, creating empty wisher"}},
        {"null", Json{{"wishes", nullptr}}, {},
            {"WARNING: Wisher.fromJson: wishes field is missing or null, creating empty wisher"}},
        {"a map", Json{{"wishes", Json::object()}}, {},
            {"WARNING: Wisher.fromJson: wishes field is not a List (type: Map), creating empty wisher"}},
        {"not even an object", Json("wishes"), {},
            {"WARNING: Wisher.fromJson: wishes field is missing or null, creating empty wisher"}},
        {"a huge integer", Json{{"wishes", Json::array({Json::array({1, 9'000'000'000LL})})}}, {},
            {"error: Wisher.fromJson: Error deserializing wishes data: wish value out of range: 9000000000"}},
        {"a huge fraction", Json{{"wishes", Json::array({Json::array({1e300})})}}, {},
            {"error: Wisher.fromJson: Error deserializing wishes data: wish value out of range: 1e+300"}},
        {"too many days", Json{{"wishes", Json(std::vector<std::vector<int>>(65))}}, {},
            {"WARNING: Wisher.fromJson: too many days (65, at most 64), creating empty wisher"}},
        {"too many slots", Json{{"wishes", Json::array({Json::array(), Json(std::vector<int>(289, 0))})}}, {},
            {"WARNING: Wisher.fromJson: too many slots on day 1 (289, at most 288), creating empty wisher"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConsoleCapture console;
        const auto wisher = Wisher::fromJson(c.json);
        EXPECT_EQ(wisher->getWishes(), c.matrix);
        EXPECT_EQ(wisher->getTimeCollection(), nullptr);
        EXPECT_EQ(console.lines(), c.lines);
    }
}

TEST(Wisher, WishForIntervalTakesTheWorstCoveredCell)
{
    auto week = smallWeek();
    Wisher wisher;
    wisher.setTimeCollection(week.get());
    wisher.setWish(0, 0, WishValue::possible);
    wisher.setWish(0, 1, WishValue::impossible);
    wisher.setWish(0, 2, WishValue::busy);

    // An interval covers the cells between its start and its end, the end excluded: 480 + 60 = 540
    // does not touch slot 1. The largest covered value up to impossible (2) wins, and values above
    // it are passed over, so 2 with 4 gives 2 and 4 alone gives 0. An interval starting at 470
    // gives 0 although it overlaps the cell valued 1.
    const struct {
        const char* label;
        KTInterval interval;
        int wish;
    } cases[] = {
        {"slots valued 1 and 2", KTInterval(0, 480, 120), 2},
        {"inside one slot", KTInterval(0, 500, 20), 1},
        {"ends where slot 1 starts", KTInterval(0, 480, 60), 1},
        {"slots valued 2 and 4", KTInterval(0, 540, 120), 2},
        {"only the cell above impossible", KTInterval(0, 600, 60), 0},
        {"starts before the first slot", KTInterval(0, 470, 60), 0},
        {"ends after the last slot", KTInterval(0, 600, 70), 0},
        {"day without wishes", KTInterval(2, 480, 60), 0},
        {"unscheduled", KTInterval(-1, 480, 60), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wisher.getWishForInterval(c.interval), c.wish);
    }

    // The same matrix without a collection has no slot times to match against, so it answers 0
    // where the bound wisher gives 2.
    const auto unbound = Wisher::fromJson(wisher.toJson());
    EXPECT_EQ(unbound->getWishForInterval(KTInterval(0, 480, 120)), 0);
}
