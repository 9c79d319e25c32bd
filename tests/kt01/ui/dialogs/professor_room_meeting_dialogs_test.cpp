/*
 * Runs the dialogs for professors, rooms, meetings and stand-bys against a fixture school and
 * checks names, errors, choices and layout. Values go in through the widgets,
 * test::confirmAnswering submits them, and the outcome is read from the dialog, from the edited
 * object or from the object a take method releases. Errors show up in two places: under the field,
 * and, when two fields fail together, as one summary in the messages panel of the fixture's
 * workspace. No dialog is given that workspace directly, yet it has to exist for the summary to be
 * read.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/meeting_dialogs.h"
#include "kt01/ui/dialogs/professor_dialogs.h"
#include "kt01/ui/dialogs/room_dialogs.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class ObjectNameDialogsTest : public ::testing::Test {
protected:
    ObjectNameDialogsTest()
    {
        // Stored out of alphabetical order on purpose, so the seminar box test can tell sorting
        // from plain copying.
        f.school->seminars = {QStringLiteral("Sciences"), QStringLiteral("Arts")};
        auto category = std::make_unique<RoomCategory>(QStringLiteral("Labs"));
        // The school owns the category from here on; labs only points at the stored object.
        labs = f.school->addRoomCategory(std::move(category));
    }

    // Returns the list by value, so each call is a snapshot and has to be repeated after a further
    // confirm.
    std::vector<UserMessage> messages() { return workspace.messagesPanel().messages(); }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    GUIEnvironment workspace;
    RoomCategory* labs = nullptr;
};

// The name field and the dialog, for each dialog that names an object.
struct NamedDialog {
    // Owns the dialog. The name pointer beside it is a widget of that dialog and must not be used
    // once the dialog is destroyed.
    std::unique_ptr<ObjectDialog> dialog;
    QLineEdit* name;
};

TEST_F(ObjectNameDialogsTest, OneLetterAndBlankNamesAreRefusedWithTheDialogsOwnMessages)
{
    const auto strings = appStrings();
    const QString required = QStringLiteral("Name is required");
    const QString tooShort = QStringLiteral("Name must be at least 2 characters");
    struct Case {
        // A factory and not a finished dialog, because each typed value needs a fresh one: a
        // successful confirm closes it.
        std::function<NamedDialog()> open;
        QString blankMessage;
    };
    const std::vector<Case> cases = {
        {[&] {
             auto d = std::make_unique<AddProfessorDialog>(*f.document);
             // The field is fetched before the move, since d is null once std::move(d) has filled
             // the first member.
             QLineEdit* name = d->nameField();
             return NamedDialog{std::move(d), name};
         },
            required},
        {[&] {
             auto d = std::make_unique<AddRoomDialog>(*f.document);
             QLineEdit* name = d->nameField();
             return NamedDialog{std::move(d), name};
         },
            required},
        {[&] {
             auto d = std::make_unique<AddMeetingDialog>();
             QLineEdit* name = d->nameField();
             return NamedDialog{std::move(d), name};
         },
            QStringLiteral("Meeting name is required")},
        {[&] {
             auto d = std::make_unique<EditMeetingDialog>(*f.document, *f.staff);
             QLineEdit* name = d->nameField();
             return NamedDialog{std::move(d), name};
         },
            QStringLiteral("Meeting name is required")},
        {[&] {
             auto d = std::make_unique<AddStandByDialog>();
             QLineEdit* name = d->nameField();
             return NamedDialog{std::move(d), name};
         },
            strings->standByDialogNameRequired()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Length is judged after trimming: two blanks count as no name, " A " as one character and
        // so too short, and "Ab" just reaches the minimum of 2. An empty expected text stands for
        // acceptance, which is why it also decides whether the dialog should be closed.
        for (const auto& [typed, expected] : {std::pair{QStringLiteral("  "), cases[i].blankMessage},
                 std::pair{QStringLiteral(" A "), tooShort}, std::pair{QStringLiteral("Ab"), QString()}}) {
            NamedDialog opened = cases[i].open();
            opened.name->setText(typed);
            test::confirmAnswering(*opened.dialog);
            EXPECT_EQ(opened.dialog->errorShownFor(opened.name), expected) << i << " " << typed.toStdString();
            EXPECT_EQ(opened.dialog->isClosed(), expected.isEmpty()) << i;
        }
    }
    // Checked after all five dialogs have gone through three inputs, so the ten refusals together
    // must have left the panel empty.
    EXPECT_TRUE(messages().empty()) << "a single failing field shows no summary";
}

TEST_F(ObjectNameDialogsTest, AddProfessorBuildsTheTrimmedTeacherWithSeminarAndProfile)
{
    AddProfessorDialog dialog(*f.document);
    QStringList seminars;
    for (int i = 0; i < dialog.seminarBox()->count(); ++i)
        seminars << dialog.seminarBox()->itemText(i);
    // "None" comes first, followed by the school's seminars in sorted order, although they were
    // stored as Sciences, Arts.
    EXPECT_EQ(seminars, (QStringList{QStringLiteral("None"), QStringLiteral("Arts"), QStringLiteral("Sciences")}));
    dialog.nameField()->setText(QStringLiteral("  Cleo "));
    dialog.seminarBox()->setCurrentText(QStringLiteral("Arts"));
    dialog.profileBox()->setCurrentText(f.compact->name());
    test::confirmAnswering(dialog);
    std::unique_ptr<Professor> cleo = dialog.takeProfessor();
    ASSERT_TRUE(cleo);
    EXPECT_EQ(cleo->name(), QStringLiteral("Cleo"));
    EXPECT_EQ(cleo->seminar(), QStringLiteral("Arts"));
    // The profile is picked by its name but stored as its id in text form.
    EXPECT_EQ(cleo->profileID(), QString::number(f.compact->id));
}

TEST_F(ObjectNameDialogsTest, ADeletedSeminarMustBeChangedBeforeTheTeacherIsSaved)
{
    // This name is not among the school's seminars, as if the seminar had been removed after Ada
    // was given it.
    f.ada->setSeminar(QStringLiteral("Old seminar"));
    EditProfessorDialog dialog(*f.document, *f.ada);
    EXPECT_EQ(dialog.seminarBox()->currentText(), QStringLiteral("Old seminar")) << "the stored value is shown";
    test::confirmAnswering(dialog);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_EQ(dialog.errorShownFor(dialog.seminarBox()), QStringLiteral("Selected seminar does not exist in school"));
    EXPECT_TRUE(messages().empty());

    // Entry 0 is "None", which must be stored as no value and not as the text "None". The same
    // dialog is confirmed again, so a refusal has to leave it usable.
    dialog.seminarBox()->setCurrentIndex(0);
    dialog.nameField()->setText(QStringLiteral("Ada L."));
    test::confirmAnswering(dialog);
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(f.ada->seminar(), std::nullopt);
    EXPECT_EQ(f.ada->name(), QStringLiteral("Ada L."));
    EXPECT_EQ(f.ada->profileID(), QString::number(f.compact->id)) << "the profile stays as it was";
}

TEST_F(ObjectNameDialogsTest, TwoFailingFieldsAreSummedUpInOneErrorMessage)
{
    f.ada->setSeminar(QStringLiteral("Old seminar"));
    EditProfessorDialog dialog(*f.document, *f.ada);
    dialog.resize(560, 420);
    dialog.show();
    // The blank name adds a second error to the unknown seminar, and two failing fields are what
    // bring up the summary.
    dialog.nameField()->setText(QStringLiteral(" "));
    dialog.nameField()->setFocus();
    test::confirmAnswering(dialog);
    // An assertion that stops the test, because the lines below index the first message.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].type(), MessageType::error);
    EXPECT_EQ(messages()[0].title(), QStringLiteral("Please fix the following errors"));
    // One line per failing field, made of the field's key and its message, with the name before
    // the seminar.
    EXPECT_EQ(messages()[0].description(),
        QStringLiteral("name: Name is required\nseminar: Selected seminar does not exist in school"));
    EXPECT_FALSE(dialog.nameField()->hasFocus()) << "a failing name gives up the focus";
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("professor_dialog_errors"), QSize(560, 420)));
}

TEST_F(ObjectNameDialogsTest, RoomCategoriesNoneRemovesRenameKeepsAndAVanishedOneIsIgnored)
{
    // The cast is unchecked and relies on the fixture having created r1 as a RoomInstance.
    RoomInstance* r1 = static_cast<RoomInstance*>(f.r1);
    r1->setCategory(labs);
    {
        EditRoomDialog rename(*f.document, *r1);
        EXPECT_EQ(rename.categoryBox()->currentText(), QStringLiteral("Labs"));
        rename.nameField()->setText(QStringLiteral("Room 1 "));
        test::confirmAnswering(rename);
        EXPECT_EQ(r1->name(), QStringLiteral("Room 1"));
        // Only the name was edited, so the category has to survive the confirm. It is held as
        // text, hence the conversion of the numeric id.
        EXPECT_EQ(r1->categoryID, QString::number(labs->id));
    }
    {
        EditRoomDialog none(*f.document, *r1);
        none.categoryBox()->setCurrentIndex(0);
        test::confirmAnswering(none);
        EXPECT_EQ(r1->categoryID, std::nullopt);
    }
    // The box lists none at 0 and Labs at 1. The first pass picks 1; the second appends an entry,
    // which lands at 2, and picks that.
    for (const bool vanished : {false, true}) {
        AddRoomDialog add(*f.document);
        add.nameField()->setText(vanished ? QStringLiteral("Gym") : QStringLiteral("Lab 2"));
        // The entry carries an id that no category of the school has, imitating one deleted while
        // the dialog was open.
        if (vanished)
            add.categoryBox()->addItem(QStringLiteral("Deleted"), qint64{987654});
        add.categoryBox()->setCurrentIndex(vanished ? 2 : 1);
        test::confirmAnswering(add);
        std::unique_ptr<RoomInstance> room = add.takeRoom();
        ASSERT_TRUE(room);
        EXPECT_EQ(room->roomType, QStringLiteral("classroom"));
        EXPECT_TRUE(room->active);
        // The room goes into the school here and ownership moves with it, so the checks below use
        // the returned pointer.
        RoomInstance* stored = addRoomWithCategory(*f.school, std::move(room));
        ASSERT_NE(stored, nullptr);
        EXPECT_NE(stored->id, 0);
        if (vanished) {
            EXPECT_EQ(stored->categoryID, std::nullopt);
        } else {
            EXPECT_EQ(stored->categoryID, QString::number(labs->id));
            // The link is kept on both sides: the room holds the category's id and the category
            // lists the room's. The latter must be the id the room has in the school.
            EXPECT_TRUE(labs->roomIDs.contains(QString::number(stored->id))) << "recorded under its stored id";
        }
    }
}

TEST_F(ObjectNameDialogsTest, StandByAdditionalTextIsTheTrimmedTypeAndMeetingsStartBare)
{
    // The type is optional, unlike the name: leaving it out still closes the dialog, and "
    // Reserve " is stored as "Reserve".
    for (const auto& [typed, additional] : {std::pair{QStringLiteral(""), QString()},
             std::pair{QStringLiteral("  Reserve "), QStringLiteral("Reserve")}}) {
        AddStandByDialog dialog;
        dialog.nameField()->setText(QStringLiteral(" Cover "));
        dialog.typeField()->setText(typed);
        test::confirmAnswering(dialog);
        std::unique_ptr<StandBy> standBy = dialog.takeStandBy();
        ASSERT_TRUE(standBy);
        EXPECT_EQ(standBy->name(), QStringLiteral("Cover"));
        EXPECT_EQ(standBy->additional(), additional);
    }

    AddMeetingDialog add;
    add.nameField()->setText(QStringLiteral(" Board "));
    test::confirmAnswering(add);
    std::unique_ptr<Meeting> meeting = add.takeMeeting();
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->name(), QStringLiteral("Board"));
    EXPECT_TRUE(meeting->roomRequirements.isEmpty());

    EditMeetingDialog rename(*f.document, *f.staff);
    EXPECT_EQ(rename.nameField()->text(), QStringLiteral("Staff"));
    // The trailing blank shows that editing trims the name just as adding does, this time directly
    // on the fixture's meeting.
    rename.nameField()->setText(QStringLiteral("Staff room "));
    test::confirmAnswering(rename);
    EXPECT_EQ(f.staff->name(), QStringLiteral("Staff room"));
}

TEST_F(ObjectNameDialogsTest, DialogsLookRight)
{
    AddStandByDialog standBy;
    EXPECT_TRUE(test::saveScreenshot(standBy, QStringLiteral("stand_by_dialog"), QSize(460, 460)));
    // A default WidgetFaults is the expected value, so a failure prints the difference from a
    // layout with no clipped widgets.
    EXPECT_EQ(test::clippedWidgets(standBy), test::WidgetFaults());
    AddMeetingDialog meeting;
    EXPECT_TRUE(test::saveScreenshot(meeting, QStringLiteral("meeting_dialog"), QSize(560, 320)));
    EXPECT_EQ(test::clippedWidgets(meeting), test::WidgetFaults());
    EditRoomDialog room(*f.document, *static_cast<RoomInstance*>(f.r1));
    EXPECT_TRUE(test::saveScreenshot(room, QStringLiteral("room_dialog"), QSize(560, 320)));
    EXPECT_EQ(test::clippedWidgets(room), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
