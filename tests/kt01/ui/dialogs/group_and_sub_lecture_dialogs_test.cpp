/*
 * Drives the student group and sub-lecture dialogs through their own widgets and checks what
 * reaches the school objects. A test opens a dialog on the fixture's year or lecture, fills in
 * fields and passes it to test::confirmAnswering, then looks at the closed state, the error under
 * a field or the result. A dialog opened on an existing object writes into that object, while one
 * opened without it hands the new object over through a take method.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/check_tile.h"
#include "kt01/ui/dialogs/student_group_dialog.h"
#include "kt01/ui/dialogs/sub_lecture_dialog.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// GoogleTest builds a new instance for each test, so changes to the school in one test do not
// reach the next.
class GroupAndSubLectureDialogsTest : public ::testing::Test {
protected:
    // Adds the group straight to the school, bypassing the dialog, so a test can start from a
    // state the dialog would not offer, such as a diversification group in a year without topics.
    // The school takes ownership and the returned pointer only refers to the stored group.
    StudentGroup* addDiversificationGroup(const QString& name, std::vector<qint64> feeders)
    {
        auto group = std::make_unique<StudentGroup>(name);
        group->kind = GroupKind::diversification;
        group->feederGroupIds = std::move(feeders);
        return f.school->addStudentGroup(std::move(group), f.year1);
    }

    // Declared before the school, so it is constructed first and destroyed last.
    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(GroupAndSubLectureDialogsTest, SwitchingTheFlagOffClearsTheFeeders)
{
    // The topic has to exist before the dialog is built, because without topics
    // diversificationSwitch() is null.
    f.year1->addDiversificationTopic(QStringLiteral("PDC"));
    StudentGroup* pdc = addDiversificationGroup(QStringLiteral("PDC 1"), {f.group1A->id});
    StudentGroupDialog dialog(*f.year1, pdc);
    ASSERT_NE(dialog.diversificationSwitch(), nullptr);
    EXPECT_TRUE(dialog.feedersShown());
    ASSERT_EQ(dialog.feederTiles().size(), 2u);
    // Ticks 1B on top of the stored 1A, so switching off has to drop both a saved feeder and a
    // fresh one.
    dialog.feederTiles()[1]->checkBox()->setChecked(true);
    dialog.diversificationSwitch()->setChecked(false);
    EXPECT_FALSE(dialog.feedersShown());
    test::confirmAnswering(dialog);

    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(pdc->kind, GroupKind::normal);
    EXPECT_TRUE(pdc->feederGroupIds.empty());
}

TEST_F(GroupAndSubLectureDialogsTest, FeedersAreKeptInTheOrderTheyWereTicked)
{
    f.year1->addDiversificationTopic(QStringLiteral("PDC"));
    StudentGroupDialog dialog(*f.year1);
    dialog.nameField()->setText(QStringLiteral(" PDC 1 "));
    dialog.diversificationSwitch()->setChecked(true);
    // Tile 1 is 1B and tile 0 is 1A, so ticking them in this order must give {1B, 1A} and not the
    // order of the tiles.
    dialog.feederTiles()[1]->checkBox()->setChecked(true);
    dialog.feederTiles()[0]->checkBox()->setChecked(true);
    test::confirmAnswering(dialog);
    std::unique_ptr<StudentGroup> group = dialog.takeNewGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), QStringLiteral("PDC 1"));
    EXPECT_EQ(group->kind, GroupKind::diversification);
    EXPECT_EQ(group->feederGroupIds, (std::vector<qint64>{f.group1B->id, f.group1A->id}));
}

TEST_F(GroupAndSubLectureDialogsTest, WithoutTopicsThereIsNoSwitchAndAnEditedGroupKeepsItsKind)
{
    StudentGroupDialog adding(*f.year1);
    EXPECT_EQ(adding.diversificationSwitch(), nullptr);
    EXPECT_FALSE(adding.feedersShown());
    adding.nameField()->setText(QStringLiteral("1C"));
    test::confirmAnswering(adding);
    std::unique_ptr<StudentGroup> added = adding.takeNewGroup();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->kind, GroupKind::normal);
    EXPECT_TRUE(added->feederGroupIds.empty());

    // A diversification group whose course lost its topics, as a document may hold.
    StudentGroup* pdc = addDiversificationGroup(QStringLiteral("PDC 1"), {f.group1A->id});
    // Adding the group already changed the document. Marking it saved here means the unsaved state
    // checked at the end comes from the rename.
    test::markDocumentSaved(*f.document);
    StudentGroupDialog editing(*f.year1, pdc);
    editing.nameField()->setText(QStringLiteral("PDC A"));
    test::confirmAnswering(editing);
    EXPECT_EQ(pdc->name(), QStringLiteral("PDC A"));
    // With no switch on show, confirming must not read its absence as "off" and reset the kind or
    // the feeders.
    EXPECT_EQ(pdc->kind, GroupKind::diversification);
    EXPECT_EQ(pdc->feederGroupIds, std::vector<qint64>{f.group1A->id});
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(GroupAndSubLectureDialogsTest, AGroupFeedingAnotherDiversificationGroupCannotBeTicked)
{
    f.year1->addDiversificationTopic(QStringLiteral("PDC"));
    StudentGroup* a = addDiversificationGroup(QStringLiteral("A"), {});
    addDiversificationGroup(QStringLiteral("B"), {f.group1A->id});
    StudentGroupDialog dialog(*f.year1, a);
    // The year now holds 1A, 1B, A and B, yet there are two tiles: diversification groups are not
    // offered as feeders.
    ASSERT_EQ(dialog.feederTiles().size(), 2u);
    const CheckTile* tile1A = dialog.feederTiles()[0];
    EXPECT_EQ(tile1A->checkBox()->text(), QStringLiteral("1A"));
    // B already has 1A, so the tile is disabled while A is edited and its subtitle names B as the
    // holder.
    EXPECT_FALSE(tile1A->checkBox()->isEnabled());
    EXPECT_EQ(tile1A->subtitleLabel()->text(), QStringLiteral("Already feeds B"));
    EXPECT_TRUE(dialog.feederTiles()[1]->checkBox()->isEnabled());
}

TEST_F(GroupAndSubLectureDialogsTest, BlankNamesAreRefusedUnderTheField)
{
    StudentGroupDialog group(*f.year1);
    group.nameField()->setText(QStringLiteral("  "));
    test::confirmAnswering(group);
    EXPECT_FALSE(group.isClosed());
    EXPECT_EQ(group.errorShownFor(group.nameField()), appStrings()->studentGroupDialogNameRequired());

    // The name is left untouched here, which covers an empty field next to the blanks-only one
    // above.
    SubLectureDialog subLecture(*f.languages);
    test::confirmAnswering(subLecture);
    EXPECT_FALSE(subLecture.isClosed());
    EXPECT_EQ(subLecture.errorShownFor(subLecture.nameField()), appStrings()->sublectureDialogNameRequired());
}

TEST_F(GroupAndSubLectureDialogsTest, ANewSubLectureTakesTheParentsCountColourAndCourse)
{
    SubLectureDialog dialog(*f.languages);
    dialog.nameField()->setText(QStringLiteral(" Italian "));
    test::confirmAnswering(dialog);
    std::unique_ptr<CourseSubLecture> italian = dialog.takeNewSubLecture();
    ASSERT_TRUE(italian);
    EXPECT_EQ(italian->name(), QStringLiteral("Italian"));
    EXPECT_EQ(italian->sessionsPerWeek(), 2);
    EXPECT_EQ(italian->getColor(), f.languages->getColor());
    EXPECT_EQ(italian->getCourse(), f.year1);
}

TEST_F(GroupAndSubLectureDialogsTest, ARenamedSubLectureKeepsItsCountUnlessItWasZero)
{
    // The fixture's parent count is 2, so a stored 1 shows that the count is kept (1 stays 1), and
    // a stored 0 that it is replaced (0 becomes 2).
    for (int stored : {1, 0}) {
        CourseSubLecture* french = f.languages->subLectures().at(0);
        french->setSessionsPerWeek(stored);
        SubLectureDialog dialog(*f.languages, french);
        dialog.nameField()->setText(QStringLiteral("French B1"));
        test::confirmAnswering(dialog);
        EXPECT_EQ(french->name(), QStringLiteral("French B1"));
        EXPECT_EQ(french->sessionsPerWeek(), stored == 0 ? 2 : stored) << stored;
    }
}

}  // namespace
}  // namespace kt
