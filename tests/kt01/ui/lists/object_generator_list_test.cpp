/*
 * Drives the object list widget the way a user would: searching, sorting, adding, editing and
 * deleting, with real dialogs and a small fixture school. A list is built from a configuration,
 * the document and a message bus, and lists of course lectures take their course from tree
 * selections sent over that bus. Adding and deleting are coroutines that stay suspended while a
 * dialog is open, so a test starts one, answers the dialog and then lets the task complete.
 * Results are read from the model, the school, the messages panel and the captured console.
 */
#include "kt01/ui/lists/object_generator_list.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/meeting_dialogs.h"
#include "kt01/ui/dialogs/professor_dialogs.h"
#include "kt01/ui/dialogs/room_dialogs.h"
#include "kt01/ui/lists/entity_configurations.h"
#include "kt01/ui/lists/entity_table_model.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class ObjectGeneratorListTest : public ::testing::Test {
protected:
    // The fixed size gives the width-dependent checks a known start. The list is handed to the
    // test as a local, so it is destroyed before the fixture's document and bus.
    std::unique_ptr<ObjectGeneratorList> makeList(EntityConfiguration configuration)
    {
        auto list = std::make_unique<ObjectGeneratorList>(std::move(configuration), *f.document, *bus);
        list->resize(900, 480);
        return list;
    }

    // Reads the first column of the model from top to bottom, so the result reflects both the
    // current search and the current sort order.
    static QStringList namesOf(const ObjectGeneratorList& list)
    {
        QStringList names;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            names << list.model()->index(row, 0).data().toString();
        return names;
    }

    // Starts adding, names the object in the open dialog of the kind and confirms it.
    template <typename Dialog>
    void addThroughDialog(ObjectGeneratorList& list, const QString& name)
    {
        // The task runs up to its open dialog and returns here suspended. It must be kept in a
        // variable, because it is needed again to finish the add after the dialog has been
        // confirmed.
        QCoro::Task<> adding = list.addObject();
        Dialog* dialog = test::openDialog<Dialog>();
        // A failed ASSERT only leaves this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(dialog, nullptr);
        dialog->nameField()->setText(name);
        test::confirmAnswering(*dialog);
        // No button text is passed, because the dialog has already been confirmed in the line
        // before.
        test::completeAnswering(adding, std::nullopt);
        list.show();
        QCoreApplication::processEvents();
    }

    // Returns the messages by value and asks the panel anew on each call, so earlier messages stay
    // in front and a later one is found at the next index.
    std::vector<UserMessage> messages() { return workspace.messagesPanel().messages(); }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    GUIEnvironment workspace;
    // Each test gets a bus of its own. Since a bus replays an earlier selection to new lists, a
    // shared one would carry a course from one test into the next.
    std::unique_ptr<MessageBus> bus = MessageBus::local();
};

TEST_F(ObjectGeneratorListTest, TheModelPassesTheItemModelTester)
{
    auto list = makeList(professorConfig());
    // The tester stays attached to the model and, in fatal mode, aborts at the first
    // inconsistency. The search and its clearing below therefore also check the row changes they
    // cause.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(list->model()->columnCount(), 7) << "six columns and the actions";
    EXPECT_EQ(list->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Actions"));
    list->searchField()->setText(QStringLiteral("b"));
    list->clearSearch();
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob")}));
}

// Names sort as people read them: "Teacher 2" before "Teacher 10", either way round.
TEST_F(ObjectGeneratorListTest, NamesSortWithTheirNumbersInOrder)
{
    // Added out of order, and before the list is built. Plain text order would give 1, 10, 100, 2,
    // so the expected order can only come from comparing the digits as numbers.
    for (const char* name : {"Teacher 10", "Teacher 2", "Teacher 100", "Teacher 1"})
        f.school->addProfessor(std::make_unique<Professor>(QString::fromUtf8(name)));
    auto list = makeList(professorConfig());
    EXPECT_EQ(namesOf(*list), QStringList({"Ada", "Bob", "Teacher 1", "Teacher 2", "Teacher 10", "Teacher 100"}));
    list->sortBy(QStringLiteral("name"), false);
    EXPECT_EQ(namesOf(*list), QStringList({"Teacher 100", "Teacher 10", "Teacher 2", "Teacher 1", "Bob", "Ada"}));
}

TEST_F(ObjectGeneratorListTest, ACourseListWaitsForASelectionAndGetsAnEarlierOneByReplay)
{
    // One list exists before the selection is sent and one is created after it, so the test covers
    // both ordinary delivery and replay.
    auto waiting = makeList(courseLectureConfig());
    EXPECT_EQ(waiting->view(), ObjectGeneratorList::View::noGenerator);
    EXPECT_EQ(waiting->noGeneratorText()->text(),
        QStringLiteral("Select a course in the tree to see and manage its lectures."));

    bus->send(kTreeSelectionTopic, TreeSelectionMessage::single(f.year2, TreeNodeType::course).toMap());
    auto late = makeList(courseLectureConfig());
    EXPECT_EQ(late->generator(), f.year2) << "the selection arrived by replay";
    EXPECT_EQ(late->view(), ObjectGeneratorList::View::table);
    // The late list is checked straight after its construction, but the waiting one only after the
    // event loop has had a turn to deliver the message.
    QCoreApplication::processEvents();
    EXPECT_EQ(waiting->generator(), f.year2);
    EXPECT_EQ(waiting->view(), ObjectGeneratorList::View::table);

    // The message is labelled as a course but carries a teacher, so the list has to check the
    // object itself and not just the label. It logs the problem and keeps its course.
    bus->send(kTreeSelectionTopic, TreeSelectionMessage::single(f.ada, TreeNodeType::course).toMap());
    EXPECT_EQ(late->generator(), f.year2) << "an object that is not a course leaves the list as it was";
    EXPECT_TRUE(console.contains(QStringLiteral("Error handling tree selection: ")));
}

TEST_F(ObjectGeneratorListTest, BreakAndLunchAreNamedFoundByNameAndCannotBeDeleted)
{
    bus->send(kTreeSelectionTopic, TreeSelectionMessage::single(f.year1, TreeNodeType::course).toMap());
    auto list = makeList(courseLectureConfig());
    list->show();
    const QStringList names = namesOf(*list);
    EXPECT_TRUE(names.contains(QStringLiteral("Break")));
    EXPECT_TRUE(names.contains(QStringLiteral("Lunch")));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        // A negative id marks the built-in lectures. The comparison below works both ways: these
        // rows have no delete button, and the other rows must have one.
        const bool system = list->model()->objectAt(row)->id < 0;
        EXPECT_EQ(list->deleteButton(row) == nullptr, system) << names[row].toStdString();
        EXPECT_EQ(list->editButton(row), nullptr) << "course lectures are edited in their own panel";
    }
    EXPECT_TRUE(test::saveScreenshot(*list, QStringLiteral("course_lecture_list"), QSize(1100, 420)));
    // Typed in capitals to show that the search ignores case; the one remaining row also shows
    // that system lectures can be found like others.
    list->searchField()->setText(QStringLiteral("BREAK"));
    EXPECT_EQ(namesOf(*list), QStringList{QStringLiteral("Break")});
}

// A German list reads whole sentences of the catalogue ("Lehrkräfte durchsuchen…"), never a noun
// lower-cased and put into another sentence ("lehrkräfte durchsuchen...").
TEST_F(ObjectGeneratorListTest, AGermanListSpeaksInWholeSentencesForEachKind)
{
    test::ScopedAppLanguage german(QStringLiteral("de"));
    // Sent once before the loop: the lists are created later and receive the course by replay,
    // without which the lecture list would have no generator to show.
    bus->send(kTreeSelectionTopic, TreeSelectionMessage::single(f.year1, TreeNodeType::course).toMap());
    struct Case {
        // A function pointer instead of a finished configuration, so each round builds its own and
        // can move it into the list.
        EntityConfiguration (*configuration)();
        QString searchHint;
        QString addButton;
        QString noMatch;
        QString screenshot;
    };
    const std::vector<Case> cases = {
        {professorConfig, "Lehrkräfte durchsuchen…", "Lehrkraft hinzufügen", "Keine Lehrkraft passt zu „Zed“.",
            "professor_list_de"},
        {roomConfig, "Räume durchsuchen…", "Raum hinzufügen", "Kein Raum passt zu „Zed“.", ""},
        {courseLectureConfig, "Fächer durchsuchen…", "Fach hinzufügen", "Kein Fach passt zu „Zed“.", ""},
        {studentGroupConfig, "Schülergruppen durchsuchen…", "Schülergruppe hinzufügen",
            "Keine Schülergruppe passt zu „Zed“.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addButton.toStdString());
        auto list = makeList(c.configuration());
        EXPECT_EQ(list->searchField()->placeholderText(), c.searchHint);
        EXPECT_EQ(list->addButton()->text(), c.addButton);
        // An empty name means that no picture is taken for this kind.
        if (!c.screenshot.isEmpty()) {
            EXPECT_TRUE(test::saveScreenshot(*list, c.screenshot, QSize(900, 360)));
        }
        list->searchField()->setText(QStringLiteral("Zed"));
        EXPECT_EQ(list->emptyText()->text(), c.noMatch);
    }
}

TEST_F(ObjectGeneratorListTest, ASearchWithoutMatchesOffersToClearIt)
{
    auto list = makeList(professorConfig());
    // There are two reasons for an empty view, and they offer different ways out. Here objects
    // exist but none match, so the button clears the search; further down nothing exists at all,
    // so the button adds the first object.
    list->searchField()->setText(QStringLiteral("Zed"));
    EXPECT_EQ(list->view(), ObjectGeneratorList::View::empty);
    EXPECT_EQ(list->emptyText()->text(), QStringLiteral("No teachers match \"Zed\"."));
    EXPECT_EQ(list->emptyButton()->text(), QStringLiteral("Clear search"));
    EXPECT_TRUE(test::saveScreenshot(*list, QStringLiteral("professor_list_no_match"), QSize(900, 360)));
    list->emptyButton()->click();
    EXPECT_EQ(list->searchField()->text(), QString());
    EXPECT_EQ(list->view(), ObjectGeneratorList::View::table);

    auto meetings = makeList(meetingConfig());
    // The only meeting is removed behind the list's back, straight from the school, so the list
    // has to notice the change by itself.
    f.school->removeMeeting(f.staff->id);
    QCoreApplication::processEvents();
    EXPECT_EQ(meetings->view(), ObjectGeneratorList::View::empty);
    EXPECT_EQ(meetings->emptyText()->text(), appStrings()->meetingConfigEmptyState());
    EXPECT_EQ(meetings->emptyButton()->text(), QStringLiteral("Add Meeting"));
    EXPECT_TRUE(test::saveScreenshot(*meetings, QStringLiteral("meeting_list_empty"), QSize(900, 360)));
}

TEST_F(ObjectGeneratorListTest, DescendingIsTheAscendingOrderReversedTiesIncluded)
{
    f.school->addProfessor(std::make_unique<Professor>(QStringLiteral("Cleo")));
    auto list = makeList(professorConfig());
    // Every teacher is active: the status column ties them all.
    list->sortBy(QStringLiteral("active"), true);
    // With all rows tied, a stable sort under a reversed comparison would leave the order
    // unchanged. Expecting the exact mirror image means the descending order must turn ties round
    // as well.
    const QStringList ascending = namesOf(*list);
    list->sortBy(QStringLiteral("active"), false);
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(namesOf(*list), reversed);
    // The status column is the last of the six data columns, so its index is 5; the actions follow
    // at 6.
    EXPECT_EQ(list->table()->horizontalHeader()->sortIndicatorSection(), 5);
    EXPECT_EQ(list->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(ObjectGeneratorListTest, AddingAProfessorThroughTheDialogListsItAndATakenNameKeepsTheDialogOpen)
{
    auto list = makeList(professorConfig());
    addThroughDialog<AddProfessorDialog>(*list, QStringLiteral("Cleo"));
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cleo")}));
    EXPECT_EQ(f.document->changeHistory().back().description(), QStringLiteral("Professor created: Cleo"));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(list->addButton()->isHidden());
    EXPECT_TRUE(list->addButton()->isEnabled()) << "no longer busy";

    // A taken name keeps the dialog open with what was typed and says so under the name.
    QCoro::Task<> adding = list->addObject();
    auto* dialog = test::openDialog<AddProfessorDialog>();
    ASSERT_NE(dialog, nullptr);
    // Differs from the existing "Ada" by its spaces and its case, and still counts as taken. The
    // error quotes the trimmed name, while the field keeps the text exactly as typed.
    dialog->nameField()->setText(QStringLiteral(" ada "));
    test::confirmAnswering(*dialog);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    // The refused confirmation must not finish the add: the task is still waiting on the same
    // dialog, which is then confirmed again with a free name.
    EXPECT_FALSE(adding.isReady());
    EXPECT_EQ(dialog->errorShownFor(dialog->nameField()),
        QStringLiteral("A professor named “ada” already exists. Names must be unique."));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral(" ada "));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("add_professor_name_taken"), QSize(560, 420)));
    dialog->nameField()->setText(QStringLiteral("Ada Two"));
    test::confirmAnswering(*dialog);
    test::completeAnswering(adding, std::nullopt);
    EXPECT_TRUE(messages().empty());
    // Ada and Bob from the fixture, then Cleo and Ada Two; the refused attempt added nothing.
    EXPECT_EQ(f.school->professors().size(), 4u);
    {
        // The block limits the German interface to this one dialog, so the list picture taken at
        // the end is in the earlier language again.
        test::ScopedAppLanguage german(QStringLiteral("de"));
        QCoro::Task<> again = list->addObject();
        auto* deutsch = test::openDialog<AddProfessorDialog>();
        ASSERT_NE(deutsch, nullptr);
        deutsch->nameField()->setText(QStringLiteral("Bob"));
        test::confirmAnswering(*deutsch);
        EXPECT_EQ(deutsch->errorShownFor(deutsch->nameField()),
            QStringLiteral("Eine Lehrkraft mit dem Namen „Bob“ gibt es bereits. Namen müssen eindeutig sein."));
        EXPECT_TRUE(test::saveScreenshot(*deutsch, QStringLiteral("add_professor_name_taken_de"), QSize(560, 420)));
        // Cancelling closes the dialog, so that the task can run to its end before it goes out of
        // scope.
        deutsch->reject();
        test::completeAnswering(again, std::nullopt);
    }
    list->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::saveScreenshot(*list, QStringLiteral("professor_list"), QSize(1000, 360)));
}

// Should a taken name reach the collection all the same (a kind without the dialog's check),
// the list still says that nothing was added.
TEST_F(ObjectGeneratorListTest, ATakenNameTheCollectionKeepsIsReportedAsNotAdded)
{
    EntityConfiguration unchecked = professorConfig();
    // Turns off the check in the dialog, so the taken name gets through to the collection. The
    // refusal is then reported in the messages panel instead of under the name field.
    unchecked.uniqueNames = false;
    auto list = makeList(std::move(unchecked));
    addThroughDialog<AddProfessorDialog>(*list, QStringLiteral("ada"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title(), QStringLiteral("Add failed"));
    EXPECT_EQ(
        messages()[0].description(), QStringLiteral("A professor named “ada” already exists. Names must be unique."));
    EXPECT_EQ(f.school->professors().size(), 2u);
}

TEST_F(ObjectGeneratorListTest, AnAddTheCollectionRefusesIsReportedAsFailed)
{
    EntityConfiguration refusing = professorConfig();
    // A null result is how the callback says that nothing was added. The lambda takes ownership of
    // the new object, which is destroyed when it returns.
    refusing.addObject = [](DataEnvironment&, KTObject&, std::unique_ptr<KTObject>) -> KTObject* { return nullptr; };
    auto list = makeList(std::move(refusing));
    addThroughDialog<AddProfessorDialog>(*list, QStringLiteral("Cleo"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title(), QStringLiteral("Add failed"));
    // Only the start is compared, as the rest of the text depends on the error. The console check
    // below makes sure that success is not logged as well.
    EXPECT_TRUE(messages()[0].description()->startsWith(QStringLiteral("Error adding professor: ")));
    EXPECT_FALSE(console.contains(QStringLiteral("Professor added: Cleo")));
}

TEST_F(ObjectGeneratorListTest, ANewMeetingIsAnnouncedOnce)
{
    auto list = makeList(meetingConfig());
    addThroughDialog<AddMeetingDialog>(*list, QStringLiteral(" Board "));
    // Exactly one message, so the success is not announced a second time by another step of the
    // add. The name appears without the spaces that were typed around it.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].type(), MessageType::success);
    EXPECT_EQ(messages()[0].title(), QStringLiteral("Meeting \"Board\" created successfully"));
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("Board"), QStringLiteral("Staff")}));
}

TEST_F(ObjectGeneratorListTest, DeletingAsksWithTheWarningAndReportsAnObjectAlreadyGone)
{
    auto list = makeList(meetingConfig());
    Meeting& staff = *f.staff;
    QCoro::Task<> cancelled = list->deleteObject(staff);
    AlertDialog* alert = test::openAlert();
    ASSERT_NE(alert, nullptr);
    // Title and body are separate labels in the alert, so the texts of all labels are gathered and
    // searched, whatever their order.
    QStringList texts;
    for (const QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete meeting"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Are you sure you want to delete this meeting?\n\nThis meeting has 1 session and 2 "
                       "participants. Deleting will remove all associated data.")));
    // The answer is the text of the button. After Cancel the task still completes, but the meeting
    // stays and no message is sent, which the count of 1 after the real deletion confirms.
    test::completeAnswering(cancelled, QStringLiteral("Cancel"));
    EXPECT_EQ(f.school->meetings().size(), 1u);

    QCoro::Task<> deleting = list->deleteObject(staff);
    test::completeAnswering(deleting, QStringLiteral("Delete"));
    EXPECT_TRUE(f.school->meetings().empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title(), QStringLiteral("Meeting deleted"));
    EXPECT_EQ(messages()[0].description(), QStringLiteral("Meeting \"Staff\" has been removed"));

    // Asks once more for a meeting that the school no longer has. The dialog still opens and is
    // confirmed, and the failure shows up only as a second message behind the first.
    QCoro::Task<> again = list->deleteObject(staff);
    test::completeAnswering(again, QStringLiteral("Delete"));
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].title(), QStringLiteral("Delete failed"));
    EXPECT_EQ(messages()[1].description(),
        QStringLiteral("Could not delete meeting “Staff”. It may have already been removed — try refreshing."));
}

TEST_F(ObjectGeneratorListTest, TheListStaysInViewBehindItsAddDialog)
{
    auto list = makeList(professorConfig());
    list->show();
    QCoreApplication::processEvents();
    QCoro::Task<> adding = list->addObject();
    auto* dialog = test::openDialog<AddProfessorDialog>();
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->view(), ObjectGeneratorList::View::table);
    EXPECT_TRUE(list->table()->isVisible());
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob")}));
    // The disabled add button is what prevents a second dialog; the list itself keeps its rows and
    // stays visible.
    EXPECT_FALSE(list->addButton()->isEnabled());
    dialog->reject();
    test::completeAnswering(adding, std::nullopt);
    EXPECT_TRUE(list->addButton()->isEnabled());
}

// In French beside an open problems rail a teacher list gets little width: its columns are cut
// to fit, so every row's buttons stay in view without a horizontal scroll, and come back whole
// once the list is wide again.
TEST_F(ObjectGeneratorListTest, ANarrowFrenchListCutsItsColumnsAndKeepsTheRowButtonsInView)
{
    test::ScopedAppLanguage french(QStringLiteral("fr"));
    // Long texts in two columns make the natural widths large enough that 640 pixels cannot hold
    // them.
    f.ada->setName(QStringLiteral("Adélaïde-Marguerite de La Rochefoucauld-Montbazon"));
    f.ada->setSeminar(QStringLiteral("Séminaire de formation des professeurs stagiaires"));
    auto list = makeList(professorConfig());
    list->show();
    QCoreApplication::processEvents();
    QTableView* table = list->table();
    // Taken after the list has been shown and laid out at its first width of 900, as the reference
    // for both the uncut actions column and the widths restored at the end.
    std::vector<int> wholeWidths;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        wholeWidths.push_back(table->columnWidth(column));

    list->resize(640, 480);
    QCoreApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll sideways, so the columns together fit the
    // viewport.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        for (QPushButton* button : {list->editButton(row), list->deleteButton(row)}) {
            ASSERT_NE(button, nullptr);
            // The button's rectangle is translated into viewport coordinates; contains then
            // requires the whole button to be inside, not just a part of it.
            const QRect shown(button->mapTo(table->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(table->viewport()->rect().contains(shown)) << "row " << row;
        }
    }
    const int actions = list->model()->actionsColumn();
    EXPECT_EQ(table->columnWidth(actions), wholeWidths[static_cast<std::size_t>(actions)]);
    // A heading that is cut short can still be read in full, as its tooltip repeats the same text.
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole),
        list->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole));
    EXPECT_TRUE(test::saveScreenshot(*list, QStringLiteral("teacher_list_narrow_fr"), list->size()));

    list->resize(900, 480);
    QCoreApplication::processEvents();
    for (int column = 0; column < list->model()->columnCount(); ++column)
        EXPECT_EQ(table->columnWidth(column), wholeWidths[static_cast<std::size_t>(column)]) << "column " << column;
}

TEST_F(ObjectGeneratorListTest, ARowsEditButtonRenamesThroughTheDialogAndAHeaderClickTurnsTheOrder)
{
    auto list = makeList(roomConfig());
    list->show();
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("Lab"), QStringLiteral("R1")}));
    // Emits the header's signal directly in place of a mouse click. The list is already sorted by
    // name, so a click on the same column turns the order to descending.
    list->table()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("R1"), QStringLiteral("Lab")}));

    // Row 1 is Lab only because the order has just been turned; before that it was R1.
    QPushButton* edit = list->editButton(1);
    ASSERT_NE(edit, nullptr);
    edit->click();
    auto* dialog = test::openDialog<EditRoomDialog>();
    ASSERT_NE(dialog, nullptr);
    // The list stays in view behind its dialog; only a second dialog is held back.
    EXPECT_EQ(list->view(), ObjectGeneratorList::View::table);
    EXPECT_TRUE(list->table()->isVisible());
    EXPECT_FALSE(list->addButton()->isEnabled());
    dialog->nameField()->setText(QStringLiteral("Annex"));
    // The edit was started by the button, so the test holds no task to complete. It waits below
    // until the add button is enabled again, with the event loop running meanwhile.
    test::confirmAnswering(*dialog);
    // The edit is over once the list takes dialogs again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->addButton()->isEnabled(); }));
    // The descending order survives the edit: R1 still comes before the renamed room.
    EXPECT_EQ(namesOf(*list), (QStringList{QStringLiteral("R1"), QStringLiteral("Annex")}));
    EXPECT_TRUE(console.contains(QStringLiteral("Room updated: Annex")));
}

}  // namespace
}  // namespace kt
