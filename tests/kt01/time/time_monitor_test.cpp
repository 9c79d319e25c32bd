/*
 * Exercises TimeMonitor, which keeps a list of registered collections, numbers them by position
 * and works out which of their slots overlap. Registering or removing a collection triggers a
 * calculation that first renumbers the ids and then rebuilds the table, unless loading is switched
 * on. Results are observed through return values, listener counts, the renumber callback and exact
 * console lines. The monitor and its collections point at each other without ownership, so the
 * tests also cover who lets go of whom.
 */
#include <gtest/gtest.h>

#include "kt01/time/time_collection.h"
#include "kt01/time/time_monitor.h"
#include "support/console_capture.h"
#include "time_test_support.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::makeCollection;

namespace {

// The id is set after building so that a test can choose the value seen before renumbering. Each
// day has the same 08:00-09:00 slot, so two such collections overlap once on each day they share.
std::unique_ptr<TimeCollection> collectionWithId(qint64 id, int days = 1)
{
    auto collection = makeCollection(std::vector<kt::test::DaySpec>(static_cast<std::size_t>(days), {{480, 60}}));
    collection->id = id;
    return collection;
}

}  // namespace

TEST(TimeMonitor, FirstRegistrationKeepsTheIdAndBuildsNoTable)
{
    TimeMonitor monitor;
    int notifications = 0;
    monitor.addListener([&] { ++notifications; });
    auto first = collectionWithId(7);

    ConsoleCapture console;
    EXPECT_TRUE(monitor.addCollection(first.get()));
    EXPECT_EQ(console.lines(),
        QStringList({"INFO: TimeMonitor: Added collection 7 (Test). Total collections: 1",
            "INFO: TimeMonitor: Less than 2 collections, no collision matrix needed"}));
    // A single collection has nothing to be compared with, so the calculation stops before
    // renumbering and the id is still 7.
    EXPECT_EQ(first->id, 7);
    EXPECT_EQ(first->getTimeMonitor(), &monitor);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(monitor.getCollisionTable().has_value());
}

TEST(TimeMonitor, SecondRegistrationRenumbersAndReportsTheIdMap)
{
    TimeMonitor monitor;
    std::vector<TimeMonitor::IdMap> reported;
    // Each call appends one map from old id to new id, so the vector shows both what was
    // renumbered and how often.
    monitor.setRenumberCallback([&](const TimeMonitor::IdMap& changes) { reported.push_back(changes); });
    auto first = collectionWithId(5);
    auto second = collectionWithId(7);
    ConsoleCapture console;
    monitor.addCollection(first.get());
    console.clear();

    EXPECT_TRUE(monitor.addCollection(second.get()));
    // The first line still names id 7, because it is logged before the renumbering. The total is 2
    // for a single pair of overlapping slots: the pair is counted once from each collection's
    // side.
    EXPECT_EQ(console.lines(),
        QStringList({"INFO: TimeMonitor: Added collection 7 (Test). Total collections: 2",
            "INFO: TimeMonitor: Calculating collision matrix for 2 collections",
            "INFO: TimeMonitor: All collections have 1 days",
            "INFO: TimeMonitor: Collision matrix calculated. Total collisions: 2"}));
    // The new ids are the positions in the registration order: 5 becomes 0 and 7 becomes 1.
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(second->id, 1);
    const TimeMonitor::IdMap expected = {{5, 0}, {7, 1}};
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], expected);
    EXPECT_EQ(monitor.getLastRenumbering(), expected);

    // A recalculation without a membership change renumbers nothing.
    monitor.calculate();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(monitor.collections(), (std::vector<TimeCollection*>{first.get(), second.get()}));
}

TEST(TimeMonitor, RejectsDuplicatesAndInvalidCollections)
{
    TimeMonitor monitor;
    auto collection = collectionWithId(3);
    monitor.addCollection(collection.get());
    int notifications = 0;
    monitor.addListener([&] { ++notifications; });

    ConsoleCapture console;
    EXPECT_FALSE(monitor.addCollection(collection.get()));
    TimeCollection invalid(QStringLiteral("Gappy"));
    invalid.initialize(2);
    // An empty day makes the collection invalid, and the monitor logs the validation text as its
    // reason for refusing it.
    invalid.setNumSlots(1, 0);
    EXPECT_FALSE(monitor.addCollection(&invalid));
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: TimeMonitor: Collection 3 (Test) already added",
            "WARNING: TimeMonitor: Rejecting invalid TimeCollection 0: Day 1 has 0 slots"}));
    // A refusal must leave no trace: no back reference in the collection, no list entry and no
    // notification.
    EXPECT_EQ(invalid.getTimeMonitor(), nullptr);
    EXPECT_EQ(monitor.collections().size(), 1u);
    EXPECT_EQ(notifications, 0);
}

TEST(TimeMonitor, DayCountMismatchLeavesNoTable)
{
    TimeMonitor monitor;
    // The table pairs collections day by day, so five days against seven cannot be compared. The
    // registration itself still succeeds; what fails is the calculation that follows it.
    auto five = collectionWithId(4, 5);
    auto seven = collectionWithId(9, 7);
    monitor.addCollection(five.get());
    int notifications = 0;
    monitor.addListener([&] { ++notifications; });

    ConsoleCapture console;
    monitor.addCollection(seven.get());
    // The message names ids 0 and 1 rather than 4 and 9, since renumbering runs before the day
    // counts are compared.
    EXPECT_TRUE(console.contains("error: TimeMonitor: All collections must have same number of days. "
                                 "Collection 0 has 5 days, collection 1 has 7 days"));
    EXPECT_FALSE(console.contains("Collision matrix calculated"));
    EXPECT_FALSE(monitor.getCollisionTable().has_value());
    EXPECT_EQ(notifications, 1);  // the registration's own notification, not the calculation's
    EXPECT_EQ(seven->id, 1);  // the renumbering stays done
}

TEST(TimeMonitor, CollisionTableListsOverlappingSlots)
{
    TimeMonitor monitor;
    auto a = makeCollection({{{480, 60}}});  // 08:00-09:00
    auto b = makeCollection({{{510, 60}, {540, 60}}});  // 08:30-09:30, 09:00-10:00
    Json elsewhere = kt::test::collectionJson({{{480, 60}}});
    elsewhere["intervals"][0][0]["day"] = 1;  // listed on day 0, but its own day is 1
    auto c = TimeCollection::fromJson(elsewhere);

    ConsoleCapture console;
    monitor.addCollection(a.get());
    monitor.addCollection(b.get());
    EXPECT_TRUE(console.contains("INFO: TimeMonitor: Collision matrix calculated. Total collisions: 2"));
    console.clear();
    monitor.addCollection(c.get());

    const TimeMonitor::CollisionTable& table = *monitor.getCollisionTable();
    using Overlaps = TimeMonitor::DayOverlaps;
    // The indices are the collection, the other collection and the day. The value has one list per
    // slot of the first collection, holding the slot numbers of the second that overlap it. Here
    // slot 0 of a (480-540) meets slot 0 of b (510-570); slot 1 of b starts at 540, exactly where
    // a ends, and does not count.
    EXPECT_EQ(table[0][1][0], (Overlaps{{0}}));  // the second slot of b only touches a
    // The same pair seen from b, which has two slots and therefore two lists, the second one
    // empty.
    EXPECT_EQ(table[1][0][0], (Overlaps{{0}, {}}));
    // A collection is not compared with itself, so the diagonal holds no lists at all, unlike the
    // one empty list of a slot without overlaps.
    EXPECT_EQ(table[0][0][0], Overlaps{});
    EXPECT_EQ(table[1][1][0], Overlaps{});
    EXPECT_EQ(table[0][2][0], (Overlaps{{}}));  // days compare by the intervals' own day
    EXPECT_EQ(table[2][1][0], (Overlaps{{}}));
    // Adding c leaves the total at 2, although its slot covers the same minutes as the one in a.
    EXPECT_TRUE(console.contains("INFO: TimeMonitor: Collision matrix calculated. Total collisions: 2"));
}

TEST(TimeMonitor, RemovalRenumbersTheFollowersAndClearsTheReference)
{
    TimeMonitor monitor;
    // All three start with the same id. That is no obstacle to registration, since the numbering
    // by position makes them distinct: 0, 1 and 2.
    auto first = collectionWithId(0);
    auto middle = collectionWithId(0);
    auto last = collectionWithId(0);
    for (TimeCollection* collection : {first.get(), middle.get(), last.get()})
        monitor.addCollection(collection);
    ASSERT_EQ(last->id, 2);
    std::vector<TimeMonitor::IdMap> reported;
    // The callback and the listener are attached after the three registrations, so they record the
    // removal alone.
    monitor.setRenumberCallback([&](const TimeMonitor::IdMap& changes) { reported.push_back(changes); });
    int notifications = 0;
    monitor.addListener([&] { ++notifications; });

    ConsoleCapture console;
    monitor.removeCollection(middle.get());
    EXPECT_EQ(middle->getTimeMonitor(), nullptr);
    EXPECT_EQ(last->id, 1);
    // The map lists changed ids only. The last collection moves from 2 to 1, the first keeps 0 and
    // is absent, and so is the removed one.
    EXPECT_EQ(reported, (std::vector<TimeMonitor::IdMap>{{{2, 1}}}));
    EXPECT_EQ(console.lines().last(), "INFO: TimeMonitor: Removed collection 1 (Test)");
    EXPECT_EQ(notifications, 2);  // the calculation's and the removal's

    console.clear();
    // Removing a collection twice, or one that was never registered, does nothing: no log line and
    // no notification.
    monitor.removeCollection(middle.get());
    TimeCollection stranger;
    monitor.removeCollection(&stranger);
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_EQ(notifications, 2);
}

TEST(TimeMonitor, LoadingSuppressesTheCalculation)
{
    TimeMonitor monitor;
    auto first = collectionWithId(5);
    auto second = collectionWithId(8);
    monitor.setLoading(true);
    ConsoleCapture console;
    monitor.addCollection(first.get());
    monitor.addCollection(second.get());
    EXPECT_EQ(console.lines(),
        QStringList({"INFO: TimeMonitor: Added collection 5 (Test). Total collections: 1",
            "INFO: TimeMonitor: Added collection 8 (Test). Total collections: 2"}));
    // While loading, a registration just extends the list. The ids stay as they were read, so
    // references to them elsewhere in the loaded data still match.
    EXPECT_EQ(second->id, 8);
    EXPECT_FALSE(monitor.getCollisionTable().has_value());

    monitor.setLoading(false);
    // The explicit call makes up for the skipped work. The pending membership change is
    // remembered, so this calculation renumbers 5 to 0 and 8 to 1 before building the table.
    monitor.calculate();
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(second->id, 1);
    EXPECT_TRUE(monitor.getCollisionTable().has_value());
}

TEST(TimeMonitor, LifetimesDetachBothWays)
{
    // The scopes set the order of destruction: shortLived goes while the monitor is alive and must
    // leave its list, then the monitor goes while survivor is alive and must clear its back
    // reference. Without either step a dangling pointer would remain.
    auto survivor = collectionWithId(1);
    {
        TimeMonitor monitor;
        monitor.addCollection(survivor.get());
        {
            auto shortLived = collectionWithId(2);
            monitor.addCollection(shortLived.get());
        }
        EXPECT_EQ(monitor.collections(), std::vector<TimeCollection*>{survivor.get()});
    }
    EXPECT_EQ(survivor->getTimeMonitor(), nullptr);
}
