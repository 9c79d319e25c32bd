/*
 * Tests assigning rooms to lectures and meetings, where an object may have a room of its own or
 * inherit one from its course lecture. Taps and buttons act on a RoomSelector built over the
 * fixture document; the tests then read the row texts, the selection and the document's change
 * history. An object's own room blocks a further assignment and can be taken away, whereas an
 * inherited one blocks nothing and cannot be removed here. A manual clock decides whether two taps
 * form a double tap.
 */
#include "kt01/ui/pickers/room_selector.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "kt01/environment/data_change.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using namespace std::chrono_literals;

// In the fixture 1A's Maths has R1 of its own, 1A's Physics inherits Lab from the course lecture
// and the staff meeting has R1 of its own.
class RoomSelectorTest : public ::testing::Test {
protected:
    // The selector works on the fixture's document and the given object by reference, so it must
    // not outlive the fixture.
    std::unique_ptr<RoomSelector> selectorFor(Roomable& object)
    {
        auto selector = std::make_unique<RoomSelector>(*f.document, object);
        selector->resize(720, 400);
        return selector;
    }

    Roomable& physics1A() { return *test::FixtureSchool::lectureOf(*f.group1A, *f.physics); }
    Roomable& maths1A() { return *test::FixtureSchool::lectureOf(*f.group1A, *f.maths); }
    // Comparing this count before and after an action shows whether it reported a change.
    std::size_t reported() const { return f.document->changeHistory().size(); }

    // Two taps on the row `gap` apart, after the previous taps are long forgotten.
    void doubleTap(const std::function<void()>& tap, std::chrono::milliseconds gap)
    {
        // One second exceeds the 400 ms limit, so the first tap below cannot pair with one made
        // earlier in the test.
        clock.advance(1s);
        tap();
        clock.advance(gap);
        tap();
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    ManualClock clock;
    ScopedClock scopedClock{clock};
};

TEST_F(RoomSelectorTest, AnyRoomComesFirstEvenWhileAssignedAndTheRestByName)
{
    // Other rooms vanish from the offer once assigned, but Any Room stays, so all three rows are
    // expected and it appears in both lists.
    f.history->assignRoom(*f.school->findRoomById(Room::kAnyRoomId));
    const auto selector = selectorFor(*f.history);
    EXPECT_EQ(selector->availableTexts(), (QStringList{"Any Room", "Lab", "R1"}));
    EXPECT_EQ(selector->assignedTexts(), QStringList{"Any Room (Course Lecture)"});

    const auto maths = selectorFor(maths1A());
    EXPECT_EQ(maths->availableTexts(), (QStringList{"Any Room", "Lab"})) << "a room the object has is not offered";
    // Without the use of rooms Any Room is no longer offered, while real rooms still are. R1
    // remains absent because Maths has it; onShowing() brings the rows up to date.
    f.school->isUseRooms = false;
    maths->onShowing();
    EXPECT_EQ(maths->availableTexts(), QStringList{"Lab"});
}

TEST_F(RoomSelectorTest, WithARoomOfItsOwnAssignIsRefusedAndADoubleTapOnlySelects)
{
    // The staff meeting has R1 itself, so the offer is Any Room in row 0 and Lab in row 1.
    const auto selector = selectorFor(*f.staff);
    ASSERT_EQ(selector->availableTexts().at(1), QStringLiteral("Lab"));
    selector->tapAvailableRow(1);
    EXPECT_EQ(selector->selectedRoom(), f.lab);
    EXPECT_FALSE(selector->assignButton()->isEnabled());
    EXPECT_EQ(selector->assignButton()->toolTip(), QStringLiteral("Please unassign the current room first"));

    const std::size_t before = reported();
    // At 100 ms apart these taps would normally assign. The meeting's own room prevents that, so
    // each acts as a single tap: Lab, selected above, is cleared and then selected again.
    doubleTap([&] { selector->tapAvailableRow(1); }, 100ms);
    // Two single taps: the selection goes and comes back, and nothing is assigned.
    EXPECT_EQ(selector->selectedRoom(), f.lab);
    EXPECT_EQ(f.staff->getEnhancedRoomAssignments().size(), 1u);
    EXPECT_EQ(reported(), before);
}

TEST_F(RoomSelectorTest, AnObjectWithOnlyInheritedRoomsIsGivenOneAndTheReportNamesTheRoom)
{
    const auto selector = selectorFor(physics1A());
    EXPECT_EQ(selector->assignedTexts(), QStringList{"Lab (Course Lecture)"});
    EXPECT_EQ(selector->assignButton()->toolTip(), QStringLiteral("Assign selected room"));
    // R1 being in row 1 shows that the inherited Lab is left out of the offer; otherwise Lab would
    // sort before it and R1 would be row 2.
    selector->tapAvailableRow(1);  // R1
    ASSERT_EQ(selector->selectedRoom(), f.r1);
    ASSERT_TRUE(selector->assignButton()->isEnabled());
    selector->assignButton()->click();

    // The lecture's own room takes the place of the inherited one in the list rather than being
    // added to it.
    EXPECT_EQ(selector->assignedTexts(), QStringList{"R1 (Group Lecture)"});
    EXPECT_EQ(selector->selectedRoom(), nullptr);
    const DataChange& change = f.document->changeHistory().back();
    EXPECT_EQ(change.changeType(), ChangeType::updated);
    EXPECT_EQ(change.entityType(), QStringLiteral("room"));
    // The report is about the room, so it carries R1's id and not that of the lecture.
    EXPECT_EQ(change.entityId(), QString::number(f.r1->id));
    EXPECT_EQ(change.description(), QStringLiteral("Assigned room R1"));
}

TEST_F(RoomSelectorTest, AnInheritedRowOnlyTogglesAndIsNeverUnassigned)
{
    const auto selector = selectorFor(physics1A());
    selector->tapAssignedRow(0);
    ASSERT_TRUE(selector->selectedAssignment().has_value());
    EXPECT_TRUE(selector->selectedAssignment()->inherited);
    EXPECT_FALSE(selector->unassignButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method itself leaves an
    // inherited room alone.
    selector->unassignSelected();
    EXPECT_EQ(selector->assignedTexts(), QStringList{"Lab (Course Lecture)"});

    // The double tap has to start with nothing selected. With the row still selected, the two taps
    // would clear and then select it, and the check below would fail.
    selector->onShowing();
    const std::size_t before = reported();
    doubleTap([&] { selector->tapAssignedRow(0); }, 50ms);
    EXPECT_FALSE(selector->selectedAssignment().has_value()) << "select, then clear";
    EXPECT_EQ(selector->assignedTexts(), QStringList{"Lab (Course Lecture)"});
    EXPECT_EQ(reported(), before);
}

TEST_F(RoomSelectorTest, TapsOnARoomOfItsOwnUnassignOnlyWhenLessThan400MsApart)
{
    const auto selector = selectorFor(maths1A());
    struct Case {
        std::chrono::milliseconds gap;
        bool unassigns;
    };
    // The refused case first: it leaves the room for the next.
    for (const Case& c : {Case{400ms, false}, Case{399ms, true}}) {
        // At 400 ms the second tap only deselects, so R1 stays assigned. At 399 ms it removes R1,
        // which leaves the list empty. The selection is gone either way.
        doubleTap([&] { selector->tapAssignedRow(0); }, c.gap);
        EXPECT_EQ(selector->assignedTexts().isEmpty(), c.unassigns) << c.gap.count();
        EXPECT_FALSE(selector->selectedAssignment().has_value()) << c.gap.count();
    }
    const DataChange& change = f.document->changeHistory().back();
    EXPECT_EQ(change.entityId(), QString::number(f.r1->id));
    EXPECT_EQ(change.description(), QStringLiteral("Removed room R1"));
}

TEST_F(RoomSelectorTest, ADoubleTapOnAnAvailableRoomAssignsIt)
{
    const auto selector = selectorFor(*f.history);
    // History has no room yet, so row 1 is Lab. The first tap selects it, and the second, 10 ms
    // later, assigns it and clears the selection.
    doubleTap([&] { selector->tapAvailableRow(1); }, 10ms);
    EXPECT_EQ(selector->assignedTexts(), QStringList{"Lab (Course Lecture)"});
    EXPECT_EQ(selector->selectedRoom(), nullptr);
}

TEST_F(RoomSelectorTest, TheInheritedRowShowsItsLock)
{
    const auto selector = selectorFor(physics1A());
    // Selects a row in the available list, so the picture shows a selection beside the inherited
    // room.
    selector->tapAvailableRow(0);
    EXPECT_TRUE(test::saveScreenshot(*selector, QStringLiteral("room_selector_inherited"), QSize(1000, 420)));
    // Compares against a default-constructed result, so a single clipped widget is enough to fail.
    EXPECT_EQ(test::clippedWidgets(*selector), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
