// The wishes panel on the fixture school: loading and binding the wish grid, every way of
// selecting cells, values with undo and redo, copying from another object, the profile choice and
// the view state the tab container keeps.
#include "kt01/ui/wishes/wishes_panel.h"

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/copy/copy_wishes_service.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/wishes/profile_selection_row.h"
#include "kt01/ui/wishes/timetable_grid_widget.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Drives a real WishesPanel over a fixture school and checks the effect on the selection, the
// wishes, the undo stacks and the document. panelFor() builds and shows the panel for one object,
// and has to run before wish(), choose() or copyAnswering(), which all read `panel`. Most gestures
// skip the mouse and call the handlers the panel gave its grid; a tap may open the value menu,
// which choose() then answers. Copying runs across several turns of the event loop, so
// copyAnswering() pumps events and answers the dialogs. Members are declared so that the panel is
// destroyed before the teacher and the school it shows.
class WishesPanelTest : public ::testing::Test {
protected:
    WishesPanelTest()
    {
        fixture = buildFixtureSchool();
        collection = fixture.school->getTimeCollection();
    }

    WishesPanel& panelFor(KTObject& object)
    {
        // A second call builds the new panel first and then destroys the old one, so a reference
        // returned earlier must not be used after it.
        panel = std::make_unique<WishesPanel>(*fixture.document, object);
        panel->resize(1000, 700);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }

    // A teacher outside the school, with a grid bound to `bound` (or to nothing).
    Professor& loneTeacher(TimeCollection* bound)
    {
        lone = std::make_unique<Professor>(QStringLiteral("Lone"));
        auto grid = std::make_unique<Wisher>();
        // Without this call the wisher has no collection at all, the case in which the panel has
        // to supply the school's own.
        if (bound)
            grid->setTimeCollection(bound);
        lone->setWisher(std::move(grid));
        return *lone;
    }

    static QList<CellPosition> cells(std::initializer_list<std::pair<int, int>> list)
    {
        QList<CellPosition> result;
        for (const auto& [day, slot] : list)
            result.append({day, slot});
        return result;
    }

    // Reads through the panel's wisher and not the object's, so it also shows that the panel works
    // on the grid it claims to show.
    int wish(int day, int slot) const { return panel->wisher()->getWish(day, slot); }

    // Chooses the entry of the open value menu.
    void choose(const QString& label)
    {
        // A fatal assertion leaves only this helper; the calling test runs on, so its own checks
        // after choose() can fail as well.
        ASSERT_NE(panel->valueMenu(), nullptr);
        for (QAction* action : panel->valueMenu()->actions()) {
            if (action->text() == label) {
                action->trigger();
                // Triggering an action from code does not close its menu, as a click would, so it
                // is closed here.
                panel->valueMenu()->close();
                return;
            }
        }
        FAIL() << "no menu entry " << label.toStdString();
    }

    // Presses the copy button, letting `act` answer each dialog; returns the texts each dialog
    // showed. The copy is over once no dialog has opened for a few turns of the event loop: an
    // answer reaches the waiting copy in the next turn or the one after.
    QStringList copyAnswering(const std::function<void(AlertDialog&)>& act)
    {
        constexpr int kQuietTurns = 10;
        QStringList shown;
        panel->copyButton()->click();
        // Counts consecutive turns without a dialog, and each dialog found sets the count back to
        // zero. `act` therefore has to finish the dialog it is given: one that stayed open would
        // be found again on each turn and the loop would not end.
        for (int quiet = 0; quiet < kQuietTurns;) {
            if (AlertDialog* alert = openAlert()) {
                // The texts are gathered before `act` runs, because the answer may close the
                // dialog and take its labels and lists with it.
                for (const QLabel* label : alert->findChildren<QLabel*>())
                    shown << label->text();
                // The sources on offer are list rows and not labels, so both are needed for a test
                // to see the choices as well as the messages.
                for (const QListWidget* list : alert->findChildren<QListWidget*>()) {
                    for (int row = 0; row < list->count(); ++row)
                        shown << list->item(row)->text();
                }
                act(*alert);
                quiet = 0;
            } else {
                ++quiet;
            }
            QCoreApplication::processEvents();
        }
        return shown;
    }

    ConsoleCapture console;
    FixtureSchool fixture;
    TimeCollection* collection = nullptr;
    std::unique_ptr<Professor> lone;
    std::unique_ptr<WishesPanel> panel;
};

TEST_F(WishesPanelTest, AGridWithoutCollectionIsBoundToTheSchoolsOne)
{
    WishesPanel& shown = panelFor(loneTeacher(nullptr));
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Loaded existing wisher for Lone")));
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Initializing time collection for Lone (reason: no TC)")));
    EXPECT_EQ(shown.wisher()->getTimeCollection(), collection);
    // One entry for each day of the school's five-day week, which shows that binding also sized
    // the grid.
    EXPECT_EQ(shown.wisher()->getWishes().size(), 5u);
    EXPECT_NE(shown.grid(), nullptr);
}

TEST_F(WishesPanelTest, AGridOfTheSameCollectionIsKeptUnlessItIsEmpty)
{
    // Kept: Ada's grid is bound to the school's week and holds a wish.
    fixture.ada->getWisher()->setWish(1, 2, 2);
    panelFor(*fixture.ada);
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Preserving existing wishes for Ada")));
    EXPECT_TRUE(console.contains(QStringLiteral("with 1 non-default wishes")));
    EXPECT_EQ(wish(1, 2), 2);

    // Rebound: a collection with the same id but no days left the grid empty.
    console.clear();
    // Equal ids alone would look like the school's week. With zero days the wisher bound to it has
    // no rows, so the panel has to look at the wishes as well as at the id.
    TimeCollection sameId(QStringLiteral("Copy"));
    sameId.id = collection->id;
    sameId.initialize(0);
    WishesPanel& rebound = panelFor(loneTeacher(&sameId));
    EXPECT_TRUE(console.contains(QStringLiteral("(reason: empty wishes)")));
    EXPECT_EQ(rebound.wisher()->getTimeCollection(), collection);
    EXPECT_EQ(rebound.wisher()->getWishes().size(), 5u);
}

TEST_F(WishesPanelTest, AnObjectWithoutWishesGetsANewGrid)
{
    fixture.lab->setWisher(nullptr);
    WishesPanel& shown = panelFor(*fixture.lab);
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Creating new wisher for Lab (ID: ")));
    ASSERT_NE(fixture.lab->getWisher(), nullptr);
    // The new grid is stored on the room itself, not just held by the panel, so edits made here
    // reach the object.
    EXPECT_EQ(shown.wisher(), fixture.lab->getWisher());
    EXPECT_EQ(shown.profileRow(), nullptr);  // a room has no profile row
    EXPECT_EQ(shown.copyButton(), nullptr);
}

TEST_F(WishesPanelTest, AValueAppliesToTheSelectionAndUndoesAndRedoes)
{
    WishesPanel& shown = panelFor(*fixture.ada);
    // Gives one cell of the coming selection a different value, so that the undo below can show it
    // restores each cell's own value and not one value for all.
    fixture.ada->getWisher()->setWish(0, 3, 1);
    // The drag goes through the handlers, from slot 0 to slot 4 of day 0, and selects five cells
    // including both ends.
    shown.grid()->handlers().dragStart(0, 0);
    shown.grid()->handlers().dragUpdate(0, 4);
    shown.grid()->handlers().dragEnd();
    ASSERT_EQ(shown.selection().size(), 5);
    shown.grid()->handlers().cellTap(0, 2, false, QPoint(100, 100));  // a selected cell keeps the selection
    EXPECT_EQ(shown.selection().size(), 5);
    ASSERT_NE(shown.valueMenu(), nullptr);
    QStringList checked;
    for (const QAction* action : shown.valueMenu()->actions())
        checked << (action->isChecked() ? action->text() : QString());
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Good"), QString(), QString()}));  // the tapped cell's value
    choose(QStringLiteral("Impossible"));
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(wish(0, slot), 2) << slot;
    EXPECT_TRUE(shown.selection().isEmpty());
    EXPECT_TRUE(shown.undoButton()->isEnabled());
    EXPECT_FALSE(shown.redoButton()->isEnabled());

    // One click takes back all five cells, since a value applied to a selection is a single undo
    // step: 0,0 returns to 0, 0,3 returns to 1, and the undo button is disabled again.
    shown.undoButton()->click();
    EXPECT_EQ(wish(0, 0), 0);
    EXPECT_EQ(wish(0, 3), 1);
    EXPECT_TRUE(shown.redoButton()->isEnabled());
    EXPECT_FALSE(shown.undoButton()->isEnabled());
    shown.redoButton()->click();
    EXPECT_EQ(wish(0, 3), 2);
    // Leaves one step on the redo stack, so that the next edit has something to discard.
    shown.undoButton()->click();

    // The last cell of the week, tapped with no position given; the menu opens all the same.
    shown.grid()->handlers().cellTap(4, 7, false, std::nullopt);
    choose(QStringLiteral("Possible"));
    EXPECT_EQ(wish(4, 7), 1);
    // A new value ends the redo branch, and the undo stack holds just this edit because the first
    // one was undone.
    EXPECT_TRUE(shown.redoStack().empty());
    EXPECT_EQ(shown.undoStack().size(), 1u);
}

// The wish grid belongs to the document: a value chosen from the menu, its undo and its redo each
// mark the document changed (the title's "*", Save, the question on closing) with a change record
// naming the object, whatever kind of object the wishes are of.
TEST_F(WishesPanelTest, AWishEditItsUndoAndItsRedoEachMarkTheDocumentChanged)
{
    // The writer discards its data, so saveToFile() can complete and clear the unsaved state
    // without touching the disk.
    fixture.document->setFileWriter([](const QString&, const QByteArray&) {});
    const struct {
        const char* kind;
        KTObject* object;
        QString entityType;
    } owners[] = {
        {"teacher", fixture.ada, QStringLiteral("professor")},
        {"room", fixture.r1, QStringLiteral("room")},
        {"course lecture", fixture.maths, QStringLiteral("course_lecture")},
        {"student group", fixture.group1A, QStringLiteral("group")},
        {"meeting", fixture.staff, QStringLiteral("meeting")},
    };
    // The order matters: the undo takes back the value just chosen and the redo brings it back,
    // all on one panel for each owner.
    const struct {
        const char* label;
        std::function<void(WishesPanel&)> edit;
        int expectedWish;
    } steps[] = {
        {"a value from the menu",
            [this](WishesPanel& shown) {
                shown.grid()->handlers().cellTap(1, 3, false, QPoint(100, 100));
                choose(QStringLiteral("Impossible"));
            },
            WishValue::impossible},
        {"undo", [](WishesPanel& shown) { shown.undoButton()->click(); }, WishValue::good},
        {"redo", [](WishesPanel& shown) { shown.redoButton()->click(); }, WishValue::impossible},
    };
    for (const auto& owner : owners) {
        WishesPanel& shown = panelFor(*owner.object);
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(owner.kind) + ", " + step.label);
            // Saving before each step clears the mark, so a step cannot pass on the change left by
            // the one before. waitFor runs an event loop until the save has finished.
            QCoro::waitFor(fixture.document->saveToFile());
            ASSERT_FALSE(fixture.document->hasUnsavedChanges());
            const std::size_t recorded = fixture.document->changeHistory().size();

            step.edit(shown);

            EXPECT_EQ(wish(1, 3), step.expectedWish);
            EXPECT_TRUE(fixture.document->hasUnsavedChanges());
            // Exactly one record for each step. It is asserted before back() is called, which
            // needs a history that is not empty.
            ASSERT_EQ(fixture.document->changeHistory().size(), recorded + 1);
            const DataChange& change = fixture.document->changeHistory().back();
            EXPECT_EQ(change.entityType(), owner.entityType);
            EXPECT_EQ(change.entityId(), QString::number(owner.object->id));
        }
    }
}

// The selection and the undo history name cells by (day, slot). A slot or a day inserted or
// removed moves the wishes with their times, so those positions now hold other times: the
// selection and both stacks end, and nothing the panel still offers writes at a wrong time. An
// edit that leaves every slot in place keeps them, and an undo still restores the cell.
TEST_F(WishesPanelTest, ASlotOrDayInsertedOrRemovedEndsTheSelectionAndTheUndoHistory)
{
    const int half = collection->getSlotDuration() / 2;
    // The rows share one collection and run in this order, each on the result of the last. The
    // first splits slot 0 of day 1 in two, which moves the old cell 1,2 to 1,3; the second merges
    // slots 0 and 1 again. `ends` tells whether positions shift: a changed type or a moved divider
    // keeps the number of slots, so the cell names stay valid.
    const struct {
        const char* what;
        std::function<void()> edit;
        bool ends;
    } edits[] = {
        {"a slot before the cell split", [&] { collection->insertSlotDivider(1, 0, half); }, true},
        {"two slots before the cell merged", [&] { collection->mergeSlots(1, 0, 1); }, true},
        {"a day dropped",
            [&] {
                collection->setWorkingDays({true, true, true, true});
            },
            true},
        {"a slot's type changed", [&] { collection->setSlotType(2, 0, TimeCollection::kBreakSlot); }, false},
        {"a divider moved", [&] { collection->moveSlotDivider(1, 0, 5); }, false},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Resets the cell that an earlier row may have left impossible, so that the choice below
        // is a real change and the undo has good to return to.
        fixture.ada->getWisher()->setWish(1, 2, WishValue::good);
        WishesPanel& shown = panelFor(*fixture.ada);
        shown.grid()->handlers().cellTap(1, 2, false, QPoint(100, 100));
        choose(QStringLiteral("Impossible"));
        // Choosing a value empties the selection, so this tap leaves 1,3 as the only selected cell
        // beside one undo step.
        shown.grid()->handlers().cellTap(1, 3, true, std::nullopt);
        ASSERT_EQ(shown.undoStack().size(), 1u);
        ASSERT_EQ(shown.selection(), cells({{1, 3}}));

        edit.edit();
        // Gives a reaction that waits for the event loop the chance to run before the stacks and
        // the selection are read.
        QCoreApplication::processEvents();

        if (edit.ends) {
            EXPECT_TRUE(shown.undoStack().empty());
            EXPECT_TRUE(shown.redoStack().empty());
            EXPECT_TRUE(shown.selection().isEmpty());
            ASSERT_NE(shown.undoButton(), nullptr);
            EXPECT_FALSE(shown.undoButton()->isEnabled());
        } else {
            EXPECT_EQ(shown.selection(), cells({{1, 3}}));
            ASSERT_EQ(shown.undoStack().size(), 1u);
            // The kept step has to work and not merely be present: it must still write to 1,2.
            shown.undoButton()->click();
            EXPECT_EQ(wish(1, 2), WishValue::good);
        }
    }
}

TEST_F(WishesPanelTest, AShiftTapTogglesACellWithoutTheMenu)
{
    WishesPanel& shown = panelFor(*fixture.ada);
    shown.grid()->handlers().cellTap(2, 2, true, std::nullopt);
    shown.grid()->handlers().cellTap(2, 3, true, std::nullopt);
    // The second tap on 2,2 takes it out again, which leaves only 2,3.
    shown.grid()->handlers().cellTap(2, 2, true, std::nullopt);
    EXPECT_EQ(shown.selection(), cells({{2, 3}}));
    EXPECT_EQ(shown.valueMenu(), nullptr);
    // Day 9 does not exist in a five-day week. The tap is logged and dropped before a menu could
    // open for it.
    shown.grid()->handlers().cellTap(9, 0, false, std::nullopt);
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Invalid cell coordinates (9, 0)")));
    EXPECT_EQ(shown.valueMenu(), nullptr);
}

TEST_F(WishesPanelTest, ADayHeaderSelectsItsClassSlotsAndShiftAdds)
{
    collection->setSlotType(1, 1, TimeCollection::kBreakSlot);
    collection->setSlotType(1, 3, TimeCollection::kLunchSlot);
    WishesPanel& shown = panelFor(*fixture.ada);
    // Selects a cell in another day first, so that the plain header tap can be seen to replace the
    // selection instead of adding to it.
    shown.grid()->handlers().cellTap(0, 0, true, std::nullopt);
    shown.grid()->handlers().dayHeaderTap(1, false);
    // Slots 1 and 3 are missing because they are a break and a lunch; six of the eight remain.
    EXPECT_EQ(shown.selection(), cells({{1, 0}, {1, 2}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}));
    shown.grid()->handlers().dayHeaderTap(2, true);
    // With shift the six cells of day 1 stay and all eight of day 2 join them, 14 in all.
    EXPECT_EQ(shown.selection().size(), 6 + 8);
}

TEST_F(WishesPanelTest, ATimeRowSelectsTheSlotOfEveryDayThatOverlapsIt)
{
    collection->setSlotType(3, 2, TimeCollection::kBreakSlot);
    WishesPanel& shown = panelFor(*fixture.ada);
    shown.grid()->handlers().timeRowTap(TimeSlot::fromMinutes(600, 601), false);
    // One minute, 10:00 to 10:01, is enough to find slot 2 in each day. Unlike a day header, a
    // time row also takes the break cell 3,2.
    EXPECT_EQ(shown.selection(), cells({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    shown.grid()->handlers().timeRowTap(TimeSlot::fromMinutes(480, 540), true);
    // Shift keeps the first five cells and adds one slot for each day, hence ten.
    EXPECT_EQ(shown.selection().size(), 10);
}

TEST_F(WishesPanelTest, ADragSelectsTheRectangleBetweenItsCells)
{
    WishesPanel& shown = panelFor(*fixture.ada);
    shown.grid()->handlers().dragUpdate(1, 1);  // no drag yet: nothing
    EXPECT_TRUE(shown.selection().isEmpty());
    shown.grid()->handlers().dragStart(3, 4);
    EXPECT_TRUE(shown.isDragging());
    // Dragging up and to the left works like the other direction: days 1 to 3 by slots 2 to 4 make
    // nine cells, whichever corner came first.
    shown.grid()->handlers().dragUpdate(1, 2);
    EXPECT_EQ(shown.selection().size(), 9);
    for (int day = 1; day <= 3; ++day) {
        for (int slot = 2; slot <= 4; ++slot)
            EXPECT_TRUE(shown.selection().contains({day, slot})) << day << "," << slot;
    }
    shown.grid()->handlers().dragEnd();
    EXPECT_FALSE(shown.isDragging());
}

TEST_F(WishesPanelTest, TheSelectionIsCapturedAndRestoredSkippingBadItems)
{
    WishesPanel& shown = panelFor(*fixture.ada);
    shown.grid()->handlers().cellTap(0, 1, true, std::nullopt);
    shown.grid()->handlers().cellTap(2, 5, true, std::nullopt);
    const PanelState captured = shown.panelState()->captureState();
    // Each cell is stored as the text "day,slot", the same form that restoreState() reads back.
    EXPECT_EQ(captured.formValues.value(QStringLiteral("selectedCells")).toStringList(),
        (QStringList{QStringLiteral("0,1"), QStringLiteral("2,5")}));

    PanelState restored;
    // The first item has no number for its day and the second has no slot, so only 4,2 is taken.
    // It replaces the two cells selected before.
    restored.formValues.insert(QStringLiteral("selectedCells"),
        QStringList{QStringLiteral("x,1"), QStringLiteral("3"), QStringLiteral("4,2")});
    shown.panelState()->restoreState(restored);
    EXPECT_EQ(shown.selection(), cells({{4, 2}}));

    PanelState broken;
    // A number where a list of texts belongs is a broken state as a whole, not a bad item: it is
    // logged, and the current selection is left as it was.
    broken.formValues.insert(QStringLiteral("selectedCells"), 7);
    shown.panelState()->restoreState(broken);
    EXPECT_TRUE(console.contains(QStringLiteral("WishesPanel: Error restoring state: ")));
    EXPECT_EQ(shown.selection(), cells({{4, 2}}));
}

TEST_F(WishesPanelTest, CopyingWithoutAnotherTeacherSaysSo)
{
    // With Bob gone, Ada is the only teacher left, and the panel does not offer an object to
    // itself.
    fixture.school->removeProfessor(fixture.bob->id);
    panelFor(*fixture.ada);
    const Json before = fixture.ada->getWisher()->toJson();
    const QStringList shown = copyAnswering([](AlertDialog& alert) { alert.finishWith(0); });
    EXPECT_TRUE(shown.contains(QStringLiteral("There is nothing else to copy from.")));
    // Compares the whole serialized grid, so a change to any cell would show.
    EXPECT_EQ(fixture.ada->getWisher()->toJson(), before);
}

TEST_F(WishesPanelTest, CopyingFromAnotherTeacherReportsTheCountsAndTellsTheDocument)
{
    // Two cells that are not good, and the count expected below is two: the good cells of Bob's
    // grid are not counted.
    fixture.bob->getWisher()->setWish(0, 0, 2);
    fixture.bob->getWisher()->setWish(0, 1, 1);
    WishesPanel& shown = panelFor(*fixture.ada);
    std::vector<QString> changes;
    // Declared after `changes`, so it is destroyed before the vector its callback writes to.
    auto subscription = fixture.document->changeStream().listen(
        [&](const DataChange& change) { changes.push_back(change.description().value_or(QString())); });
    const QStringList texts = copyAnswering([](AlertDialog& alert) {
        // The same callback answers each dialog of the copy, so the cast tells the choice of a
        // source from the messages around it.
        if (auto* picker = qobject_cast<CopySourcePickerDialog*>(&alert))
            picker->finishWith(0);  // Bob, the only other teacher
        else
            alert.finishWith(0);
    });
    EXPECT_TRUE(texts.contains(QStringLiteral("2 cell(s) copied, 0 skipped."))) << texts.join(u'|').toStdString();
    EXPECT_EQ(shown.wisher()->getWish(0, 0), 2);
    // Lets a change notice that is still queued arrive before the list is searched.
    QCoreApplication::processEvents();
    EXPECT_NE(std::find(changes.begin(), changes.end(), QStringLiteral("Copied wishes to Ada")), changes.end());
}

TEST_F(WishesPanelTest, TheCopyResultNamesTheProfileWhenItCameAlong)
{
    // The values are the copied count, the skipped count and whether the profile came along; the
    // last one alone decides on the second sentence.
    EXPECT_EQ(WishesPanel::copyResultMessage({12, 3, true}),
        QStringLiteral("12 cell(s) copied, 3 skipped. The professor profile was also copied."));
    EXPECT_EQ(WishesPanel::copyResultMessage({1, 0, false}), QStringLiteral("1 cell(s) copied, 0 skipped."));
}

TEST_F(WishesPanelTest, CourseLecturesAreOfferedWithTheirCoursesName)
{
    Course* course = fixture.school->addCourse(std::make_unique<Course>(QStringLiteral("Maths")));
    course->addLecture(std::make_unique<CourseSimpleLecture>(QStringLiteral("Algebra")));
    // An answer without a value cancels the picker, so the list can be read several times without
    // copying anything.
    const auto cancel = [](AlertDialog& alert) { alert.finishWith(std::nullopt); };

    WishesPanel& shown = panelFor(*fixture.maths);
    EXPECT_NE(shown.copyButton(), nullptr);
    const std::vector<KTObject*> candidates = shown.copyCandidates();
    // The lecture being edited is not among its own sources, while another lecture of the school
    // is.
    EXPECT_EQ(std::find(candidates.begin(), candidates.end(), fixture.maths), candidates.end());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), fixture.history), candidates.end());
    QStringList offered = copyAnswering(cancel);
    EXPECT_TRUE(offered.contains(QStringLiteral("Maths - Algebra"))) << offered.join(u'|').toStdString();
    // With an empty course name the label has to be the lecture's name alone, without a dangling
    // separator in front. The list is built anew on each press, so the rename shows at once.
    course->setName(QString());
    offered = copyAnswering(cancel);
    EXPECT_TRUE(offered.contains(QStringLiteral("Algebra"))) << offered.join(u'|').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral(" - Algebra")));

    // Any other object is offered by its name.
    panelFor(*fixture.ada);
    offered = copyAnswering(cancel);
    EXPECT_TRUE(offered.contains(QStringLiteral("Bob"))) << offered.join(u'|').toStdString();
}

TEST_F(WishesPanelTest, ChoosingAProfileAssignsItAndNoneRemovesIt)
{
    WishesPanel& shown = panelFor(*fixture.bob);
    ASSERT_NE(shown.profileRow(), nullptr);
    QComboBox* combo = shown.profileRow()->comboBox();
    // "None" and the one profile of the fixture.
    ASSERT_EQ(combo->count(), 2);
    // A screen reader says what the label beside it says.
    EXPECT_EQ(combo->accessibleName(), QStringLiteral("Profile:"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(combo->currentIndex(), 0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test emits it to stand for that choice.
    Q_EMIT combo->activated(1);
    EXPECT_EQ(fixture.bob->getProfile(), fixture.compact);
    EXPECT_EQ(shown.profileRow()->comboBox()->currentIndex(), 1);  // the row was built again
    // The combo is fetched from the panel again, because the choice rebuilt the row and `combo`
    // may point to a widget that is gone.
    Q_EMIT shown.profileRow()->comboBox()->activated(0);
    EXPECT_EQ(fixture.bob->getProfile(), nullptr);
}

TEST_F(WishesPanelTest, ATeachersWishesWithASelectionAndTheValueMenu)
{
    collection->setSlotType(0, 4, TimeCollection::kLunchSlot);
    fixture.ada->getWisher()->setWish(0, 0, 2);
    fixture.ada->getWisher()->setWish(1, 0, 2);
    fixture.ada->getWisher()->setWish(2, 6, 1);
    fixture.ada->getWisher()->setWish(2, 7, 1);
    WishesPanel& shown = panelFor(*fixture.ada);
    shown.resize(1100, 820);
    // Days 1 to 3 by slots 2 and 3, six cells, are selected for the first picture.
    shown.grid()->handlers().dragStart(1, 2);
    shown.grid()->handlers().dragUpdate(3, 3);
    shown.grid()->handlers().dragEnd();
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("wishes_panel_teacher"), shown.size()));
    // Cell 2,3 lies inside the dragged block, so the selection stays and the menu opens at the
    // given screen position.
    shown.grid()->handlers().cellTap(2, 3, false, shown.mapToGlobal(QPoint(600, 330)));
    ASSERT_NE(shown.valueMenu(), nullptr);
    EXPECT_TRUE(
        test::saveScreenshot(*shown.valueMenu(), QStringLiteral("wishes_value_menu"), shown.valueMenu()->size()));
    // The menu is closed before panelFor() replaces the teacher's panel with the room's; `shown`
    // must not be used from there on.
    shown.valueMenu()->close();
    fixture.lab->setWisher(nullptr);
    WishesPanel& room = panelFor(*fixture.lab);
    room.resize(900, 600);
    EXPECT_TRUE(test::saveScreenshot(room, QStringLiteral("wishes_panel_room"), room.size()));
}

}  // namespace
}  // namespace kt::test
