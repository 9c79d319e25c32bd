/*
 * Plays mouse and context menu events on the grid's canvas and checks what they do to the
 * collection underneath. Dragging a slot's lower edge moves its end, a double click splits or
 * merges depending on where in the slot it lands, and the menu sets the slot's type. Points are
 * computed from the editor's own slot rectangles, so an editor has to be open and laid out before
 * a gesture is sent. A counter of the edit callback separates gestures that changed something from
 * those that were refused.
 */
#include "kt01/ui/time_collections/time_collection_grid_editor.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// Turns off day equality at the start, so that a gesture changes one day and the others can serve
// as a comparison. Tests about equal days switch it on again.
class TimeCollectionGridEditorTest : public ::testing::Test {
protected:
    TimeCollectionGridEditorTest()
    {
        master = f.school->getTimeCollection();
        master->setAllEqual(false);
    }

    TimeCollectionGridEditor& open(TimeCollection& collection)
    {
        // The widget is sized, shown and given an event round because the slot rectangles used by
        // the helpers depend on its layout.
        editor = std::make_unique<TimeCollectionGridEditor>(collection, [this] { ++edits; });
        editor->resize(900, 760);
        editor->show();
        QApplication::processEvents();
        return *editor;
    }

    // A point on the slot at the fraction of its height.
    QPoint at(int day, int slot, double fraction) const
    {
        // The fraction decides the gesture: 0.5 hits the middle, where a double click splits,
        // while 0.05 or 0.95 lands near an edge, where it merges.
        const QRect block = editor->slotRect(day, slot);
        return QPoint(block.center().x(), block.top() + static_cast<int>(fraction * block.height()));
    }

    void doubleClick(int day, int slot, double fraction)
    {
        QTest::mouseDClick(editor->canvas(), Qt::LeftButton, {}, at(day, slot, fraction));
    }

    // Presses the lower edge of the slot and moves the pointer down by `units`, still pressed.
    QPoint pressAndDrag(int day, int slot, int units)
    {
        // Three pixels above the bottom is still inside the slot yet close enough to grab its
        // edge.
        const QPoint edge = editor->slotRect(day, slot).bottomLeft() + QPoint(40, -3);
        QTest::mousePress(editor->canvas(), Qt::LeftButton, {}, edge);
        // At the size set in open() a pixel stands for about a minute, so 7 units take an end at
        // 540 to about 547. The button stays down; the caller releases it at the returned point,
        // so that the release adds no movement.
        const QPoint to = edge + QPoint(0, units);
        QTest::mouseMove(editor->canvas(), to);
        return to;
    }

    // Reads the master, so it is of no use in a test that opens another collection.
    int endOf(int day, int slot) const { return master->getInterval(day, slot).getEndMinutes(); }

    test::ConsoleCapture console;
    // Declared before the editor and therefore destroyed after it, as the editor works on a
    // collection of this school.
    test::FixtureSchool f = test::buildFixtureSchool();
    TimeCollection* master = nullptr;
    std::unique_ptr<TimeCollectionGridEditor> editor;
    int edits = 0;
};

TEST_F(TimeCollectionGridEditorTest, SnapsAMovedEndToFiveMinutes)
{
    struct Case {
        int end;
        double distance;
        int expected;
    };
    // The resulting end is rounded to a multiple of five, not the distance: 540 + 7 = 547 gives
    // 545, and 540 + 8 = 548 gives 550. An end of 542 with no movement becomes 540.
    for (const Case& c : {Case{540, 7, 545}, Case{540, 8, 550}, Case{540, -7, 535}, Case{540, 2, 540},
             Case{540, 2.4, 540}, Case{542, 0, 540}})
        EXPECT_EQ(TimeCollectionGridEditor::snappedDividerEnd(c.end, c.distance, 1.0), c.expected)
            << c.end << " + " << c.distance;
}

TEST_F(TimeCollectionGridEditorTest, DraggingADividerMovesItInFiveMinuteStepsWithFeedback)
{
    struct Case {
        int units;
        int end;
        QString feedback;
    };
    for (const Case& c : {Case{7, 545, QStringLiteral("Time: 08:00 - 09:05 (65m)")},
             Case{8, 550, QStringLiteral("Time: 08:00 - 09:10 (70m)")},
             Case{-7, 535, QStringLiteral("Time: 08:00 - 08:55 (55m)")}}) {
        // A new school per case puts the end back to 540. `master` is pointed at it because
        // endOf() reads through that pointer.
        test::FixtureSchool fresh = test::buildFixtureSchool();
        master = fresh.school->getTimeCollection();
        master->setAllEqual(false);
        open(*master);
        edits = 0;
        const QPoint to = pressAndDrag(0, 0, c.units);
        EXPECT_EQ(endOf(0, 0), c.end) << c.units;
        EXPECT_EQ(master->getInterval(0, 1).getStartMinutes(), c.end) << "the next slot moves along";
        EXPECT_EQ(master->getInterval(0, 1).getDurationMinutes(), 60) << "and keeps its length";
        EXPECT_EQ(endOf(1, 0), 540) << "other days stay";
        ASSERT_TRUE(editor->dragFeedback()->isVisible());
        EXPECT_EQ(editor->dragFeedback()->text(), c.feedback);
        // Checked before the release: the change is made during the drag, and the release only has
        // to hide the feedback.
        EXPECT_EQ(edits, 1);
        QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, to);
        EXPECT_FALSE(editor->dragFeedback()->isVisible());
        // The editor must go before `fresh` does at the end of the round, since it shows a
        // collection of that school.
        editor.reset();
    }
}

TEST_F(TimeCollectionGridEditorTest, AShortDragOnlyUpdatesTheFeedback)
{
    open(*master);
    // Two pixels lead to about 662, which rounds back to 660. The end is unchanged, so no edit is
    // reported, but the feedback still appears.
    const QPoint to = pressAndDrag(0, 2, 2);
    EXPECT_EQ(endOf(0, 2), 660);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(editor->dragFeedback()->text(), QStringLiteral("Time: 10:00 - 11:00 (60m)"));
    QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, to);
}

TEST_F(TimeCollectionGridEditorTest, ALaterCollectionsLastSlotStopsAtTheMastersEnd)
{
    auto later = std::make_unique<TimeCollection>(QStringLiteral("Late"));
    later->initialize(5);
    later->setAllEqual(false);
    TimeCollection* added = f.school->addTimeCollection(std::move(later));
    ASSERT_NE(added, nullptr);
    // Makes sure that both collections end together, so the last slot has no room left to grow.
    ASSERT_EQ(added->getAfternoonEnd().getDayMinute(), master->getAfternoonEnd().getDayMinute());
    open(*added);
    // Ten pixels would carry the end from 960 to about 970 minutes, past the master's 16:00, so
    // nothing may change.
    const QPoint to = pressAndDrag(0, 7, 10);
    EXPECT_EQ(added->getInterval(0, 7).getEndMinutes(), 16 * 60);
    EXPECT_EQ(edits, 0);
    QTest::mouseRelease(editor->canvas(), Qt::LeftButton, {}, to);
}

TEST_F(TimeCollectionGridEditorTest, DoubleClicksSplitOnlySlotsOfTenMinutesOrMore)
{
    struct Case {
        int length;
        std::vector<int> lengthsAfter;
    };
    for (const Case& c : {Case{9, {9}}, Case{10, {5, 5}}, Case{60, {30, 30}}}) {
        test::FixtureSchool fresh = test::buildFixtureSchool();
        master = fresh.school->getTimeCollection();
        master->setAllEqual(false);
        // The first slot lasts 60 minutes; moving its end by length - 60, for example by -51,
        // leaves the 9 minutes wanted.
        master->moveSlotDivider(0, 0, c.length - 60);
        open(*master);
        edits = 0;
        // Each half needs at least five minutes: 10 splits into 5 and 5, while 9 stays whole.
        doubleClick(0, 0, 0.5);
        std::vector<int> lengths;
        for (int slot = 0; slot < static_cast<int>(c.lengthsAfter.size()); ++slot)
            lengths.push_back(master->getInterval(0, slot).getDurationMinutes());
        EXPECT_EQ(lengths, c.lengthsAfter) << c.length;
        // The other seven slots of the day remain, so a split gives nine in total and a refusal
        // eight.
        EXPECT_EQ(master->getNumSlots(0), 7 + static_cast<int>(c.lengthsAfter.size())) << c.length;
        EXPECT_EQ(edits, c.lengthsAfter.size() > 1 ? 1 : 0) << c.length;
        editor.reset();
    }
}

TEST_F(TimeCollectionGridEditorTest, DoubleClicksNearAnEdgeMergeWithTheNeighbour)
{
    open(*master);
    doubleClick(0, 0, 0.05);
    EXPECT_EQ(master->getNumSlots(0), 8) << "the first slot has no slot above it";
    EXPECT_EQ(edits, 0);

    // Slot 3 starts at 11:00; a hit near its top joins it to the slot above, giving 120 minutes
    // from 10:00 at index 2.
    doubleClick(0, 3, 0.1);
    ASSERT_EQ(master->getNumSlots(0), 7);
    EXPECT_EQ(master->getInterval(0, 2).getStartMinutes(), 600);
    EXPECT_EQ(master->getInterval(0, 2).getDurationMinutes(), 120);

    // This merges the last two slots, so index 6 becomes the day's last slot and the next double
    // click below has nothing to join.
    doubleClick(1, 6, 0.9);
    ASSERT_EQ(master->getNumSlots(1), 7);
    EXPECT_EQ(master->getInterval(1, 6).getDurationMinutes(), 120);
    doubleClick(1, 6, 0.95);
    EXPECT_EQ(master->getNumSlots(1), 7) << "the last slot has no slot below it";
    EXPECT_EQ(master->getNumSlots(2), 8);
    // Just the two merges count; the refused clicks at the ends of the day reported nothing.
    EXPECT_EQ(edits, 2);
}

TEST_F(TimeCollectionGridEditorTest, WithAllDaysEqualOneMergeChangesEveryDay)
{
    master->setAllEqual(true);
    open(*master);
    // The click lands on the third day, so the change must also spread backwards to the first two.
    doubleClick(2, 0, 0.9);
    for (int day = 0; day < master->getDays(); ++day) {
        ASSERT_EQ(master->getNumSlots(day), 7) << day;
        EXPECT_EQ(master->getInterval(day, 0).getDurationMinutes(), 120) << day;
    }
    EXPECT_EQ(edits, 1);
}

// With every day alike, one double click edits five days but is one change: the collection, and
// then the school after its reaction (which adds and removes sessions by the dozen), notify once.
// A teacher's wishes stay at their times of day.
TEST_F(TimeCollectionGridEditorTest, AnEditOfEveryDayIsOneChangeKeepingWishesAtTheirTimes)
{
    const struct {
        const char* label;
        double fraction;
        int slotsAfter;
    } cases[] = {
        {"split 9:00", 0.5, 9},
        {"merge 9:00 with 10:00", 0.9, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The editor has to go first, because the next line replaces the school whose collection
        // it shows.
        editor.reset();
        f = test::buildFixtureSchool();
        master = f.school->getTimeCollection();
        master->setAllEqual(true);
        Wisher& wishes = *f.ada->getWisher();
        ASSERT_EQ(wishes.getTimeCollection(), master);
        // Slots start at 8:00 and last an hour, so index 7 is 15:00 and index 1 is 9:00.
        for (int day = 0; day < master->getDays(); ++day)
            wishes.setWish(day, 7, WishValue::impossible);  // 15:00
        wishes.setWish(0, 1, WishValue::possible);  // Monday 9:00
        int collectionNotifications = 0;
        int schoolNotifications = 0;
        // Subscribed after the wishes are set, so that the counters see nothing but the double
        // click.
        const Subscription collectionHeard = master->subscribe([&] { ++collectionNotifications; });
        const Subscription schoolHeard = f.school->subscribe([&] { ++schoolNotifications; });
        open(*master);

        doubleClick(0, 1, c.fraction);

        EXPECT_EQ(collectionNotifications, 1);
        EXPECT_EQ(schoolNotifications, 1);
        const auto wishAt = [&](int day, int minute) {
            // Looks a wish up by time, because slot numbers move: 15:00 goes from index 7 to 8
            // after the split and to 6 after the merge.
            return wishes.getWish(day, master->getSlotContainingHour(day, minute).value_or(-1));
        };
        for (int day = 0; day < master->getDays(); ++day) {
            SCOPED_TRACE(day);
            ASSERT_EQ(master->getNumSlots(day), c.slotsAfter);
            EXPECT_EQ(wishAt(day, 15 * 60), WishValue::impossible);
            EXPECT_EQ(wishAt(day, 14 * 60), WishValue::good);
            // On Monday the slot at 9:00 stays possible in both cases, even when it is merged with
            // 10:00, whose wish was good.
            EXPECT_EQ(wishAt(day, 9 * 60), day == 0 ? WishValue::possible : WishValue::good);
        }
    }
}

TEST_F(TimeCollectionGridEditorTest, TheSlotTypeMenuRefusesASecondLunchOfTheDay)
{
    open(*master);
    // Opens the menu on a slot of the first day and triggers the named item. It returns false when
    // no menu came up, since a fatal assertion cannot be used in a function that returns a value.
    const auto choose = [this](int slot, const QString& item) {
        const QPoint point = at(0, slot, 0.5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, editor->canvas()->mapToGlobal(point));
        // sendEvent() delivers at once, so the menu can be fetched on the next line without an
        // event round.
        QApplication::sendEvent(editor->canvas(), &event);
        QMenu* menu = editor->slotTypeMenu();
        if (!menu)
            return false;
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("Lective"), QStringLiteral("Lunch"), QStringLiteral("Break")}));
        for (QAction* action : menu->actions()) {
            if (action->text() == item)
                action->trigger();
        }
        menu->close();
        return true;
    };
    ASSERT_TRUE(choose(4, QStringLiteral("Lunch")));
    EXPECT_EQ(master->getSlotType(0, 4), TimeCollection::kLunchSlot);
    ASSERT_TRUE(choose(2, QStringLiteral("Break")));
    EXPECT_EQ(master->getSlotType(0, 2), TimeCollection::kBreakSlot);
    EXPECT_EQ(edits, 2);

    // Slot 4 is already lunch, so this is refused with a console message. Both slots keep their
    // types and the edit count stays at two.
    ASSERT_TRUE(choose(6, QStringLiteral("Lunch")));
    EXPECT_TRUE(console.contains(QStringLiteral("[TIME] Slot type left as it was: Day 0 already has a lunch slot")));
    EXPECT_EQ(master->getSlotType(0, 6), TimeCollection::kClassSlot);
    EXPECT_EQ(master->getSlotType(0, 4), TimeCollection::kLunchSlot);
    EXPECT_EQ(edits, 2);
}

TEST_F(TimeCollectionGridEditorTest, HourLinesStartAtTheMorningsHourAndCoverTwelveHours)
{
    master->setStartHour(8);
    master->setStartMinute(30);
    open(*master);
    const QStringList labels = editor->hourLabels();
    ASSERT_FALSE(labels.isEmpty());
    // The morning starts at 8:30, but the first line is drawn at the full hour; twelve hours on
    // from there is 20:00.
    EXPECT_EQ(labels.front(), QStringLiteral("8:00"));
    EXPECT_TRUE(labels.contains(QStringLiteral("20:00")));
    EXPECT_EQ(editor->firstHour(), 8);
    EXPECT_GE(editor->lastMinute(), 20 * 60);
    EXPECT_EQ(editor->slotRect(0, 0).top(), TimeCollectionGridEditor::kHeaderHeight);

    // Six hours added to a last slot that ends at 16:00 give 22:00, beyond the twelve hours shown
    // by default.
    master->moveSlotDivider(0, 7, 6 * 60);
    EXPECT_EQ(editor->lastMinute(), 22 * 60) << "a later end extends the grid";
    EXPECT_EQ(editor->hourLabels().back(), QStringLiteral("22:00"));
}

TEST_F(TimeCollectionGridEditorTest, ScreenshotWithBreakLunchAndDragFeedback)
{
    master->setAllEqual(true);
    master->setSlotType(0, 2, TimeCollection::kBreakSlot);
    // Shortens the hour-long break to 20 minutes, so that the picture includes a small slot.
    master->moveSlotDivider(0, 2, -40);
    master->setSlotType(0, 4, TimeCollection::kLunchSlot);
    master->mergeSlots(0, 5, 6);
    master->setAllEqual(true);
    open(*master);
    editor->resize(1000, 760);
    QApplication::processEvents();
    // The button stays pressed, because the feedback disappears on release and would be missing
    // from the picture.
    pressAndDrag(1, 1, 12);
    ASSERT_TRUE(editor->dragFeedback()->isVisible());
    EXPECT_TRUE(test::saveScreenshot(*editor, QStringLiteral("time_collection_grid_editor"), QSize(1000, 760)));
}

}  // namespace
}  // namespace kt
