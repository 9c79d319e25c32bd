/*
 * Tests a selector with two lists, available and assigned professors, where a double tap or an
 * arrow button asks for a professor to be moved. The selector only calls back; it does not change
 * its lists, so its owner has to pass new ones through setProfessors(). Taps are timed by a manual
 * clock that the tests advance, which makes the 400 ms limit exact and free of real waiting. Some
 * tests send real mouse events through press(), others call tapRow() directly.
 */
#include "kt01/ui/pickers/professor_selector_widget.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/professor.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using namespace std::chrono_literals;

class ProfessorSelectorTest : public ::testing::Test {
protected:
    ProfessorSelectorTest()
    {
        f.ada->setSeminar(QStringLiteral("Maths"));
        selector = std::make_unique<ProfessorSelectorWidget>(
            std::vector<Professor*>{f.ada, f.bob}, std::vector<Professor*>{},
            [this](Professor& p) { assigned.push_back(&p); }, [this](Professor& p) { removed.push_back(&p); });
        selector->resize(640, 320);
        // Needed for the label checks: isVisible() is false for every child of a window that has
        // not been shown.
        selector->show();
    }

    // A real press on the row of the list.
    static void press(ProfessorSelectorList& list, int row)
    {
        QListWidget* widget = list.listWidget();
        // Item views receive mouse input on their viewport, and visualItemRect() is given in
        // viewport coordinates, so both have to be used together.
        QTest::mousePress(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
        QTest::mouseRelease(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    ManualClock clock;
    // Built from clock, so it must stay declared after it.
    ScopedClock scopedClock{clock};
    std::vector<Professor*> assigned;
    std::vector<Professor*> removed;
    // Declared last and therefore destroyed first, while the professors it points to and the
    // vectors its callbacks fill still exist.
    std::unique_ptr<ProfessorSelectorWidget> selector;
};

TEST_F(ProfessorSelectorTest, TwoTapsOnOneRowAssignOnlyWhenLessThan400MsApart)
{
    struct Case {
        std::chrono::milliseconds gap;
        bool assigns;
    };
    // The limit is strict: 399 ms assigns, 400 ms does not. A gap of zero still counts as two
    // taps.
    for (const Case& c : {Case{399ms, true}, Case{400ms, false}, Case{0ms, true}}) {
        assigned.clear();
        ProfessorSelectorList& list = *selector->availableList();
        // Each case must start unselected, as the first tap would otherwise deselect the row.
        list.clearSelection();
        clock.advance(1s);  // forgets the previous case's taps
        press(list, 0);
        EXPECT_EQ(list.selection(), f.ada) << "the first tap selects";
        clock.advance(c.gap);
        press(list, 0);
        EXPECT_EQ(assigned, c.assigns ? std::vector<Professor*>{f.ada} : std::vector<Professor*>{}) << c.gap.count();
        // Both outcomes end without a selection, so only the assigned list tells a double tap from
        // two single ones.
        EXPECT_EQ(list.selection(), nullptr) << "a double tap clears, a second single tap deselects";
    }
}

TEST_F(ProfessorSelectorTest, AQuickTapOnAnotherRowOnlySelectsIt)
{
    ProfessorSelectorList& list = *selector->availableList();
    press(list, 0);
    clock.advance(50ms);
    // Two quick taps pair up only on the same row. This one selects Bob and becomes the new first
    // tap, so the third tap, 50 ms later on the same row, completes a double tap.
    press(list, 1);
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(list.selection(), f.bob);
    clock.advance(50ms);
    press(list, 1);
    EXPECT_EQ(assigned, std::vector<Professor*>{f.bob});
}

TEST_F(ProfessorSelectorTest, ArrowsMoveTheSelectionOfTheirListAndAreEnabledOnlyWithOne)
{
    EXPECT_FALSE(selector->assignButton()->isEnabled());
    EXPECT_FALSE(selector->removeButton()->isEnabled());
    // Swaps the two professors, so row 0 of the available list is now Bob and row 0 of the
    // assigned list is Ada.
    selector->setProfessors({f.bob}, {f.ada});
    selector->availableList()->tapRow(0);
    EXPECT_TRUE(selector->assignButton()->isEnabled());
    EXPECT_FALSE(selector->removeButton()->isEnabled()) << "each list has its own selection";
    selector->assignButton()->click();
    EXPECT_EQ(assigned, std::vector<Professor*>{f.bob});
    EXPECT_FALSE(selector->assignButton()->isEnabled()) << "the press clears the selection";

    // Well past 400 ms, so the next tap cannot pair with the earlier one.
    clock.advance(1s);
    selector->assignedList()->tapRow(0);
    selector->removeButton()->click();
    EXPECT_EQ(removed, std::vector<Professor*>{f.ada});
    EXPECT_EQ(selector->availableList()->professors(), std::vector<Professor*>{f.bob})
        << "the selector leaves the lists to its owner";
}

TEST_F(ProfessorSelectorTest, AnEmptyListSaysSoAndNewListsDropAVanishedSelection)
{
    const QString emptyAssigned = appStrings()->professorSelectorEmptyList(QStringLiteral("assigned professors"));
    EXPECT_EQ(selector->assignedList()->emptyLabel()->text(), emptyAssigned);
    EXPECT_TRUE(selector->assignedList()->emptyLabel()->isVisible());
    EXPECT_FALSE(selector->availableList()->emptyLabel()->isVisible());
    // Pins the finished English text; the comparison above it only shows that the label uses the
    // localized string.
    EXPECT_EQ(emptyAssigned, QStringLiteral("No assigned professors"));
    EXPECT_TRUE(test::saveScreenshot(*selector, QStringLiteral("professor_selector"), QSize(640, 320)));

    selector->availableList()->tapRow(0);
    // Ada was selected in row 0 and has left the available list. That row now holds Bob, but the
    // selection belonged to the professor, not the row, and must not pass to him.
    selector->setProfessors({f.bob}, {f.ada});
    EXPECT_EQ(selector->availableList()->selection(), nullptr);
    EXPECT_FALSE(selector->assignButton()->isEnabled());
}

}  // namespace
}  // namespace kt
