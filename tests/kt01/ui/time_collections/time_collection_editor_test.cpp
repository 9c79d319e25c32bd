/*
 * Runs the time collection editor and its settings dialog against a fixture school and checks both
 * the widgets and the collections behind them. The editor works directly on the school's
 * collections, so a click is verified by reading the collection back. Two counters record the
 * callbacks: one for edits reported by the editor, one for settings applied by a dialog built on
 * its own. Opening the editor raises a warning, which tests that go on to take pictures or open
 * the settings answer first. Rules between the master and the other collections are tested through
 * the settings dialog.
 */
#include "kt01/ui/time_collections/time_collection_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/school.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/time_collections/time_collection_grid_editor.h"
#include "kt01/ui/time_collections/time_collection_settings_dialog.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// The slots of every day as (start, length, type).
std::vector<std::vector<std::tuple<int, int, int>>> slotsOf(const TimeCollection& collection)
{
    // Days may differ in their number of slots, hence one list per day. The result is a copy, so a
    // snapshot taken before a change can be compared with the collection afterwards.
    std::vector<std::vector<std::tuple<int, int, int>>> days(collection.getDays());
    for (int day = 0; day < collection.getDays(); ++day) {
        for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
            const KTInterval& interval = collection.getInterval(day, slot);
            days[day].emplace_back(
                interval.getStartMinutes(), interval.getDurationMinutes(), collection.getSlotType(day, slot));
        }
    }
    return days;
}

// Holds a fresh school for each test, its master collection and at most one open editor. Opening
// is left to the tests, because many of them must first shape the master that the editor will
// show.
class TimeCollectionEditorTest : public ::testing::Test {
protected:
    TimeCollectionEditorTest() { master = f.school->getTimeCollection(); }

    TimeCollectionEditor& open()
    {
        // The event round after show() lets the warning appear and the layout settle before a test
        // looks at either. A test that opens twice resets the editor first, so that two editors
        // never overlap.
        editor = std::make_unique<TimeCollectionEditor>(*f.school, [this] { ++edits; });
        editor->resize(1000, 700);
        editor->show();
        QApplication::processEvents();
        return *editor;
    }

    // A second collection, like the master but starting at the hour.
    TimeCollection* addSecond(int startHour, int days = 5)
    {
        // The hour is set before initialize() lays out the slots. The school takes over ownership,
        // and the returned pointer stays usable only as long as the school keeps the collection.
        auto second = std::make_unique<TimeCollection>(QStringLiteral("Afternoon"));
        second->setStartHour(startHour);
        second->initialize(days);
        return f.school->addTimeCollection(std::move(second));
    }

    std::unique_ptr<TimeCollectionSettingsDialog> settingsFor(TimeCollection& collection)
    {
        // Built without the editor, so a confirmed change shows in `applied` and leaves `edits`
        // alone.
        return std::make_unique<TimeCollectionSettingsDialog>(collection, *f.school, [this] { ++applied; });
    }

    // Selects by the stored value, not by the text or position. A value the box does not offer
    // gives index -1, which clears the selection.
    static void choose(QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); }

    test::ConsoleCapture console;
    // Members are destroyed in reverse order, so the editor goes before the school it was built
    // on. Keep `f` declared above `editor`.
    test::FixtureSchool f = test::buildFixtureSchool();
    // Not owned: it points into the school held by `f`.
    TimeCollection* master = nullptr;
    std::unique_ptr<TimeCollectionEditor> editor;
    int edits = 0;
    int applied = 0;
};

TEST_F(TimeCollectionEditorTest, TheWarningOpensAtEachOpening)
{
    // The second round proves that an acknowledgement is not remembered for the next editor.
    for (int opening = 0; opening < 2; ++opening) {
        open();
        ASSERT_NE(editor->warning(), nullptr) << opening;
        EXPECT_TRUE(editor->warning()->isVisible());
        EXPECT_EQ(editor->warning()->windowTitle(), QStringLiteral("Warning"));
        if (opening == 0) {
            // It tells what an edit does to wishes: they stay at their time of day.
            bool tellsOfWishes = false;
            for (const QLabel* label : editor->warning()->findChildren<QLabel*>())
                tellsOfWishes =
                    tellsOfWishes || label->text().contains(QStringLiteral("Wishes stay at their time of day"));
            EXPECT_TRUE(tellsOfWishes);
            EXPECT_TRUE(test::saveScreenshot(
                *editor->warning(), QStringLiteral("time_collection_editor_warning"), std::nullopt));
        }
        EXPECT_TRUE(test::answerAlert(QStringLiteral("I Understand")));
        QApplication::processEvents();
        EXPECT_EQ(editor->warning(), nullptr);
        editor.reset();
    }
    // Opening and acknowledging must not be reported as a change to the school.
    EXPECT_EQ(edits, 0);
}

TEST_F(TimeCollectionEditorTest, OnlyTheMasterMeansNoDeleteAndTheMasterIsSelected)
{
    open();
    EXPECT_EQ(editor->selected(), master);
    EXPECT_TRUE(editor->deleteButton()->isHidden());
    EXPECT_EQ(editor->nameField()->text(), master->getName());
    ASSERT_NE(editor->gridEditor(), nullptr);
    EXPECT_EQ(&editor->gridEditor()->collection(), master);
    // Calls the action directly, past the hidden button: the master must survive even when the
    // request does arrive.
    editor->deleteSelected();
    EXPECT_EQ(f.school->timeCollections().size(), 1u);
}

TEST_F(TimeCollectionEditorTest, AddingCopiesASixDayMasterUnderTheNewName)
{
    // The master is made unlike a default collection in its day count, its equality flag, one slot
    // type and one merged slot, so a copy that merely ran initialize() would fail. Equality goes
    // off before the lunch and the merge, which are meant for one day each.
    master->initialize(6);
    master->setAllEqual(false);
    master->setSlotType(2, 3, TimeCollection::kLunchSlot);
    master->mergeSlots(4, 0, 1);
    open();
    editor->addButton()->click();
    ASSERT_EQ(f.school->timeCollections().size(), 2u);
    TimeCollection* copy = f.school->timeCollections().back();
    EXPECT_EQ(copy->getName(), QStringLiteral("New Collection"));
    EXPECT_EQ(copy->getDays(), 6);
    EXPECT_EQ(slotsOf(*copy), slotsOf(*master));
    EXPECT_EQ(copy->isAllEqual(), master->isAllEqual());
    EXPECT_EQ(editor->selected(), copy);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("New Collection"));
    EXPECT_FALSE(editor->deleteButton()->isHidden());
    // Adding also switches the selection and fills the name field, yet it counts as one edit.
    EXPECT_EQ(edits, 1);
}

TEST_F(TimeCollectionEditorTest, DeletingSelectsTheMasterAndRenamingFollowsTheField)
{
    open();
    editor->addButton()->click();
    // The keys are appended to the existing name. Neither Enter nor a change of focus follows, so
    // the collection and the box must follow the typing itself.
    QTest::keyClicks(editor->nameField(), QStringLiteral(" B"));
    EXPECT_EQ(editor->selected()->getName(), QStringLiteral("New Collection B"));
    EXPECT_EQ(editor->collectionBox()->currentText(), QStringLiteral("New Collection B"));
    editor->deleteButton()->click();
    EXPECT_EQ(f.school->timeCollections().size(), 1u);
    EXPECT_EQ(editor->selected(), master);
    EXPECT_EQ(editor->nameField()->text(), master->getName());
    EXPECT_TRUE(editor->deleteButton()->isHidden());
}

TEST_F(TimeCollectionEditorTest, AllDaysEqualCopiesTheFirstDay)
{
    master->setAllEqual(false);
    // Day 0 now has seven slots and the other days still have eight, so seven everywhere
    // afterwards shows that the first day was the source.
    master->mergeSlots(0, 0, 1);
    open();
    editor->allDaysEqualBox()->click();
    EXPECT_TRUE(master->isAllEqual());
    for (int day = 1; day < master->getDays(); ++day)
        EXPECT_EQ(slotsOf(*master)[day].size(), 7u) << day;
    EXPECT_EQ(edits, 1);
}

TEST_F(TimeCollectionEditorTest, SettingsOpenRoundedAndClamped)
{
    struct Case {
        int hour;
        int minute;
        int hourShown;
        int minuteShown;
    };
    // Minutes go to the nearest ten and hours are held within 6 to 21. 8:28 becomes 8:30, and 9:58
    // rounds up to 60 minutes and carries into 10:00. 22:40 has only its hour limited, giving
    // 21:40.
    for (const Case& c : {Case{8, 28, 8, 30}, Case{5, 0, 6, 0}, Case{9, 58, 10, 0}, Case{22, 40, 21, 40}}) {
        master->setStartHour(c.hour);
        master->setStartMinute(c.minute);
        auto dialog = settingsFor(*master);
        EXPECT_EQ(dialog->startHour(), c.hourShown) << c.hour << ":" << c.minute;
        EXPECT_EQ(dialog->startMinute(), c.minuteShown) << c.hour << ":" << c.minute;
        // Hours are shown with a leading zero, so 8 reads as two characters.
        EXPECT_EQ(dialog->hourBox()->currentText().size(), 2);
        EXPECT_EQ(dialog->days(), 5);
    }
}

TEST_F(TimeCollectionEditorTest, MovingTheMastersStartShiftsEveryCollectionAndKeepsItsSlots)
{
    master->setAllEqual(false);
    // Merges on different days make both collections irregular. A move that rebuilt the slots
    // instead of shifting them would lose these merges.
    master->mergeSlots(3, 2, 3);
    TimeCollection* second = addSecond(10);
    ASSERT_NE(second, nullptr);
    second->mergeSlots(1, 0, 1);
    // Takes its argument by value and returns the expected slots one hour later, matching the move
    // from 8 to 9; lengths and types stay.
    const auto shifted = [](std::vector<std::vector<std::tuple<int, int, int>>> days) {
        for (auto& day : days) {
            for (auto& [start, length, type] : day)
                start += 60;
        }
        return days;
    };
    // Both expectations must be computed before the dialog is confirmed, as they start from the
    // unmoved slots.
    const auto masterAfter = shifted(slotsOf(*master));
    const auto secondAfter = shifted(slotsOf(*second));

    auto dialog = settingsFor(*master);
    choose(dialog->hourBox(), 9);
    test::confirmAnswering(*dialog);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(slotsOf(*master), masterAfter);
    EXPECT_EQ(slotsOf(*second), secondAfter);
    EXPECT_EQ(master->getMorningStart().toString(), QStringLiteral("09:00"));
    EXPECT_EQ(second->getMorningStart().toString(), QStringLiteral("11:00")) << "keeps its hour after the master";
}

TEST_F(TimeCollectionEditorTest, ANonMastersSettingsStayWithinTheMastersDay)
{
    master->initialize(5);  // 08:00 to 16:00
    TimeCollection* second = addSecond(8);
    // The merge leaves seven slots on the first day as a marker: a reset would bring back eight.
    second->mergeSlots(0, 0, 1);
    struct Case {
        int hour;
        int days;
        QString error;
    };
    // Eight hours from 9:00 end at 17:00, past the master's 16:00. The last case also asks for six
    // days, and the refused hour must hold back that change too.
    for (const Case& c : {Case{7, 5, QStringLiteral("Start time cannot be earlier than Main Collection (08:00)")},
             Case{9, 5, QStringLiteral("Resulting end time would exceed Main Collection end (16:00)")},
             Case{9, 6, QStringLiteral("Resulting end time would exceed Main Collection end (16:00)")}}) {
        auto dialog = settingsFor(*second);
        choose(dialog->hourBox(), c.hour);
        choose(dialog->daysBox(), c.days);
        test::confirmAnswering(*dialog);
        EXPECT_EQ(dialog->errorText(), c.error) << c.hour << " " << c.days;
        EXPECT_FALSE(dialog->isClosed());
        EXPECT_EQ(second->getDays(), 5);
        EXPECT_EQ(second->getNumSlots(0), 7) << "nothing was reset";
    }
    EXPECT_EQ(applied, 0);

    // With the start left at 8:00 the day still fits, so the new day count is accepted. It
    // rebuilds this collection alone; the master keeps its five days.
    auto dialog = settingsFor(*second);
    choose(dialog->daysBox(), 6);
    test::confirmAnswering(*dialog);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(second->getDays(), 6);
    EXPECT_EQ(second->getNumSlots(0), 8) << "a new day count resets the slots";
    EXPECT_EQ(master->getDays(), 5);
    EXPECT_EQ(applied, 1);
}

TEST_F(TimeCollectionEditorTest, AMasterStartThatPushesACollectionPastMidnightIsRefused)
{
    // Eight hours from 15:00 end at 23:00. Moving the master from 8:00 to 10:00 would push that to
    // 1:00 of the next day.
    TimeCollection* late = addSecond(15);
    ASSERT_NE(late, nullptr);
    const auto before = slotsOf(*late);
    auto dialog = settingsFor(*master);
    choose(dialog->hourBox(), 10);
    test::confirmAnswering(*dialog);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("The new start would move Afternoon beyond the end of the day"));
    // From 17:00 the master itself would end at 25:00. The Afternoon collection would end too late
    // as well, so the expected name also fixes that the master is reported first.
    choose(dialog->hourBox(), 17);
    test::confirmAnswering(*dialog);
    EXPECT_EQ(dialog->errorText(),
        QStringLiteral("The new start would move %1 beyond the end of the day").arg(master->getName()))
        << "the master's own day counts too";
    // Two refused attempts must leave no partial shift behind, neither here nor in the master.
    EXPECT_EQ(slotsOf(*late), before);
    EXPECT_EQ(master->getMorningStart().toString(), QStringLiteral("08:00"));
}

TEST_F(TimeCollectionEditorTest, SettingsFromTheEditorRedrawAndReportAnEdit)
{
    open();
    test::answerAlert(QStringLiteral("I Understand"));
    // The coroutine suspends while its dialog is open, so the task is kept and events are run
    // until the dialog can be found.
    QCoro::Task<> opening = editor->openSettings();
    TimeCollectionSettingsDialog* dialog = nullptr;
    while (!(dialog = test::openDialog<TimeCollectionSettingsDialog>()))
        QApplication::processEvents();
    choose(dialog->hourBox(), 10);
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("time_collection_settings_dialog"), QSize(460, 300)));
    test::confirmAnswering(*dialog);
    // Lets the coroutine finish before the checks, since its steps after the dialog run only once
    // it resumes.
    QCoro::waitFor(std::move(opening));
    EXPECT_EQ(master->getMorningStart().toString(), QStringLiteral("10:00"));
    // The label comes from the grid, so this shows that the editor redrew and not just that the
    // master moved.
    EXPECT_EQ(editor->gridEditor()->hourLabels().front(), QStringLiteral("10:00"));
    EXPECT_EQ(edits, 1);
}

TEST_F(TimeCollectionEditorTest, ScreenshotOfTheEditor)
{
    master->setSlotType(0, 3, TimeCollection::kBreakSlot);
    master->setSlotType(0, 4, TimeCollection::kLunchSlot);
    addSecond(9);
    open();
    test::answerAlert(QStringLiteral("I Understand"));
    EXPECT_TRUE(test::saveScreenshot(*editor, QStringLiteral("time_collection_editor"), QSize(1100, 760)));
    EXPECT_EQ(test::clippedWidgets(*editor), test::WidgetFaults());
}

// The grid's gestures have no buttons: a line under the grid, from the catalogue, names them.
TEST_F(TimeCollectionEditorTest, ALineUnderTheGridSaysWhatTheGesturesDo)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(code.toStdString());
        // The language must be set before the editor is opened, since the texts under test and the
        // button that closes the warning depend on it.
        test::ScopedAppLanguage language(code);
        open();
        test::answerAlert(code == QLatin1String("en") ? QStringLiteral("I Understand") : QStringLiteral("Verstanden"));
        ASSERT_NE(editor->gridHint(), nullptr);
        EXPECT_EQ(editor->gridHint()->text(), appStrings()->timeCollectionEditorGridHint());
        EXPECT_TRUE(editor->gridHint()->isVisible());
        EXPECT_TRUE(test::showsWholeText(*editor->gridHint()));
        // Maps the grid into the editor's coordinates, so that it can be compared with the hint's
        // geometry even if the grid lies inside other widgets.
        const QRect grid(editor->gridEditor()->mapTo(editor.get(), QPoint(0, 0)), editor->gridEditor()->size());
        EXPECT_GE(editor->gridHint()->geometry().top(), grid.bottom());
        EXPECT_LE(editor->gridHint()->geometry().bottom(), editor->height());
        EXPECT_TRUE(
            test::saveScreenshot(*editor, QStringLiteral("time_collection_editor_hint_") + code, QSize(1100, 760)));
        // The editor goes while this round's language is still set, and the next round builds a
        // new one.
        editor.reset();
    }
}

TEST_F(TimeCollectionEditorTest, WithoutACollectionThereIsNoGridAndNoHint)
{
    open();
    // Selecting nothing removes the grid entirely, whereas the hint label stays in place and is
    // merely not visible.
    editor->select(nullptr);
    EXPECT_EQ(editor->gridEditor(), nullptr);
    EXPECT_FALSE(editor->gridHint()->isVisible());
}

}  // namespace
}  // namespace kt
