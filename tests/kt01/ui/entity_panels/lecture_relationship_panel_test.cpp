/*
 * Drives the lecture relationship panel through its drop-downs, its Add button and its delete
 * buttons, and compares what it lists with the relations stored in the school. One add stores two
 * relations, one for each direction, with the kind inverted for the other lecture, and a delete
 * from either side removes both. Panels built on the same document share its school, so a panel
 * opened later on the other lecture shows what the first one stored. Group lectures stand for
 * their course lecture, and objects that are no lecture leave the panel without choices.
 */
#include "kt01/ui/entity_panels/lecture_relationship_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/object_names.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::namesOf;

// The texts of the labels of that name, once the content a redraw replaced is gone.
QStringList settledLabelTexts(const QWidget& panel, const QString& objectName)
{
    // Replaced labels stay children of the panel until their deferred delete is delivered, so
    // without this step findChildren would return old texts beside the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (const QLabel* label : panel.findChildren<QLabel*>(objectName))
        texts << label->text();
    return texts;
}

class LectureRelationshipPanelTest : public ::testing::Test {
protected:
    std::unique_ptr<LectureRelationshipPanel> panelFor(KTObject* object)
    {
        return std::make_unique<LectureRelationshipPanel>(*f.document, object);
    }

    // Chooses the kind and the target through the panel's drop-downs and presses Add.
    static void add(LectureRelationshipPanel& panel, RelationKind kind, const CourseLecture& target)
    {
        // The kind is kept as an int in the item data, so the row is looked up by value and does
        // not depend on the order of the kinds.
        const int kindIndex = panel.kindBox()->findData(static_cast<int>(kind));
        // Qt emits activated for a user's choice and not when code sets the index, so the signal
        // is emitted by hand.
        Q_EMIT panel.kindBox()->activated(kindIndex);
        const std::vector<CourseLecture*> targets = panel.availableTargets();
        const auto at = std::ranges::find(targets, &target);
        // A fatal assertion returns from this helper alone; the calling test carries on after it.
        ASSERT_NE(at, targets.end());
        // The position in availableTargets() serves as the drop-down index, so both must keep the
        // same order.
        Q_EMIT panel.targetBox()->activated(static_cast<int>(at - targets.begin()));
        ASSERT_TRUE(panel.addButton()->isEnabled());
        panel.addButton()->click();
    }

    // What the panel lists: "kind label: target name".
    static QStringList listed(const LectureRelationshipPanel& panel)
    {
        // Each row is named after lecture2ID, the far end of the relation: maths lists Physics,
        // while the mirror listed by physics names Maths.
        const School& school = panel.dataEnvironment().school();
        QStringList rows;
        for (const LectureRelation* relation : panel.listedRelations())
            rows << relation->getDescription() + QStringLiteral(": ")
                    + school.findCourseLectureById(relation->lecture2ID.value_or(QString()))->name();
        return rows;
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(LectureRelationshipPanelTest, APairIsAddedWithTheInverseKindOnTheOtherLecture)
{
    struct Case {
        RelationKind kind;
        const char* fromMaths;
        const char* fromPhysics;
    };
    // Before and after swap on the other lecture, while never-same-day is its own inverse and
    // reads alike from both sides.
    const Case cases[] = {
        {RelationKind::alwaysBefore, "Always Before: Physics", "Always After: Maths"},
        {RelationKind::neverSameDay, "Never Same Day: Physics", "Never Same Day: Maths"},
        {RelationKind::neverAfter, "Never After: Physics", "Never Before: Maths"},
    };
    for (const Case& c : cases) {
        // Each case gets its own school, since pairs left from the case before would break the
        // count of two relations below.
        test::FixtureSchool school = test::buildFixtureSchool();
        LectureRelationshipPanel maths(*school.document, school.maths);
        add(maths, c.kind, *school.physics);
        // Built after the add, so that it finds the mirrored relation already stored.
        LectureRelationshipPanel physics(*school.document, school.physics);
        EXPECT_EQ(listed(maths), QStringList{c.fromMaths});
        EXPECT_EQ(listed(physics), QStringList{c.fromPhysics});
        ASSERT_EQ(school.school->lectureRelations().size(), 2u);
        EXPECT_EQ(school.maths->getRelations(), maths.listedRelations());
        EXPECT_EQ(school.physics->getRelations(), physics.listedRelations());
        // The two directions are separate relations with an id each, not one relation seen from
        // two ends.
        EXPECT_NE(maths.listedRelations().front()->id, physics.listedRelations().front()->id);
    }
}

TEST_F(LectureRelationshipPanelTest, TheListIsGroupedByKindWithTheTargetsCourse)
{
    const auto maths = panelFor(f.maths);
    // The kinds are added in a mixed order on purpose: Always Before comes second here but is
    // expected as the first heading, while History and Languages keep the order in which they were
    // added within their kind.
    add(*maths, RelationKind::neverSameDay, *f.history);
    add(*maths, RelationKind::alwaysBefore, *f.physics);
    add(*maths, RelationKind::neverSameDay, *f.languages);
    EXPECT_EQ(settledLabelTexts(*maths, QStringLiteral("relationKindTitle")),
        (QStringList{"Always Before", "Never Same Day"}));
    EXPECT_EQ(
        settledLabelTexts(*maths, QStringLiteral("relationTarget")), (QStringList{"Physics", "History", "Languages"}));
    // These run parallel to the targets above: Physics is in Year 1, History in Year 2 and
    // Languages in Year 1.
    EXPECT_EQ(settledLabelTexts(*maths, QStringLiteral("relationCourse")), (QStringList{"Year 1", "Year 2", "Year 1"}));
    EXPECT_TRUE(test::saveScreenshot(*maths, QStringLiteral("lecture_relationship_panel"), QSize(720, 480)));

    const auto history = panelFor(f.history);
    EXPECT_EQ(listed(*history), QStringList{"Never Same Day: Maths"});
}

TEST_F(LectureRelationshipPanelTest, DeletingOnEitherSideRemovesThePair)
{
    for (const bool onTarget : {false, true}) {
        test::FixtureSchool school = test::buildFixtureSchool();
        LectureRelationshipPanel maths(*school.document, school.maths);
        add(maths, RelationKind::alwaysBefore, *school.physics);
        LectureRelationshipPanel physics(*school.document, school.physics);
        // The same delete is tried from the lecture that was given the relation and from the one
        // that received the mirror.
        LectureRelationshipPanel& side = onTarget ? physics : maths;
        QList<QToolButton*> buttons = side.findChildren<QToolButton*>(QStringLiteral("deleteRelationButton"));
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->toolTip(), QStringLiteral("Remove relationship"));
        buttons.front()->click();
        EXPECT_TRUE(school.school->lectureRelations().empty()) << onTarget;
        // Both lectures must drop the id too, or they would keep pointing at relations the school
        // no longer holds.
        EXPECT_TRUE(school.maths->relationIDs.isEmpty()) << onTarget;
        EXPECT_TRUE(school.physics->relationIDs.isEmpty()) << onTarget;
        EXPECT_EQ(settledLabelTexts(side, QString()).filter(QStringLiteral("No relationships defined")).size(), 1);
    }
}

TEST_F(LectureRelationshipPanelTest, ARelationWithoutItsMirrorIsDeletedAlone)
{
    // As a document may hold them: one direction only, beside an unrelated relation back.
    for (const RelationKind kind : {RelationKind::alwaysBefore, RelationKind::neverBefore}) {
        auto relation = LectureRelation::create(kind);
        // Always Before runs from maths to physics and Never Before runs back from physics to
        // maths. The mirror of the first would be Always After, so the second is no mirror of it
        // although it joins the same two lectures.
        relation->lecture1ID = QString::number(kind == RelationKind::alwaysBefore ? f.maths->id : f.physics->id);
        relation->lecture2ID = QString::number(kind == RelationKind::alwaysBefore ? f.physics->id : f.maths->id);
        // Adding straight to the school goes past the panel, which is what creates the mirror.
        f.school->addLectureRelation(std::move(relation));
    }
    const auto maths = panelFor(f.maths);
    ASSERT_EQ(maths->listedRelations().size(), 1u);
    maths->deleteRelation(*maths->listedRelations().front());
    ASSERT_EQ(f.school->lectureRelations().size(), 1u);
    // The relation back survives because a delete matches the inverse kind as well as the two
    // lectures.
    EXPECT_EQ(f.school->lectureRelations().front()->kind(), RelationKind::neverBefore);
}

TEST_F(LectureRelationshipPanelTest, TargetsLeaveOutTheLectureItselfLunchAndBreakAndAddWaitsForOne)
{
    // A precondition: year 1 must hold lectures with negative ids, otherwise their absence from
    // the targets would prove nothing.
    ASSERT_TRUE(std::ranges::any_of(f.year1->courseLectures(), [](const CourseLecture* l) { return l->id < 0; }));
    const auto maths = panelFor(f.maths);
    EXPECT_EQ(namesOf(maths->availableTargets()), (QStringList{"Languages", "Physics", "History"}));
    EXPECT_EQ(maths->targetBox()->itemText(0), QStringLiteral("Year 1 - Languages"));
    // No target is preselected; index -1 means that the user has yet to choose one.
    EXPECT_EQ(maths->targetBox()->currentIndex(), -1);
    EXPECT_FALSE(maths->addButton()->isEnabled());
    // Qt ignores click() on a disabled button, so nothing may be stored here.
    maths->addButton()->click();
    EXPECT_TRUE(f.school->lectureRelations().empty());

    add(*maths, RelationKind::alwaysSameDay, *f.history);
    EXPECT_EQ(maths->selectedTarget(), nullptr) << "adding clears the target";
    EXPECT_FALSE(maths->addButton()->isEnabled());
    // The kind stays chosen after an add although the target is cleared, so the next target can be
    // added under the same kind.
    EXPECT_EQ(maths->selectedKind(), RelationKind::alwaysSameDay);
    EXPECT_EQ(namesOf(maths->availableTargets()).size(), 3) << "a related lecture is still offered";
}

TEST_F(LectureRelationshipPanelTest, AddingAPairTwiceKeepsOnePair)
{
    const auto maths = panelFor(f.maths);
    add(*maths, RelationKind::alwaysBefore, *f.physics);
    add(*maths, RelationKind::alwaysBefore, *f.physics);
    // One pair is two relations; a second pair would have made four here and two ids on each
    // lecture below.
    EXPECT_EQ(f.school->lectureRelations().size(), 2u);
    EXPECT_EQ(f.maths->relationIDs.size(), 1);
    EXPECT_EQ(f.physics->relationIDs.size(), 1);
}

TEST_F(LectureRelationshipPanelTest, AGroupLectureWorksOnItsCourseLectureAndOtherObjectsOnNone)
{
    // Relations belong to the course lecture, so one added through 1A's group lecture is seen from
    // maths as a relation to Languages itself.
    GroupLecture* languages1A = test::FixtureSchool::lectureOf(*f.group1A, *f.languages);
    const auto group = panelFor(languages1A);
    EXPECT_EQ(group->lecture(), f.languages);
    add(*group, RelationKind::neverSameDay, *f.maths);
    EXPECT_EQ(listed(*panelFor(f.maths)), QStringList{"Never Same Day: Languages"});

    const auto room = panelFor(f.lab);
    EXPECT_EQ(room->lecture(), nullptr);
    EXPECT_TRUE(room->availableTargets().empty());
    EXPECT_TRUE(room->listedRelations().empty());
    EXPECT_FALSE(room->addButton()->isEnabled());
}

TEST_F(LectureRelationshipPanelTest, PairsMadeHereKeepDistinctIdsThroughADocument)
{
    const auto maths = panelFor(f.maths);
    add(*maths, RelationKind::alwaysBefore, *f.physics);
    add(*maths, RelationKind::neverSameDay, *f.history);
    // The trip through JSON shows that ids given by the panel are still distinct once they are
    // stored and read back.
    const std::unique_ptr<School> read = School::fromJson(f.school->toJson());
    QStringList ids;
    for (const LectureRelation* relation : read->lectureRelations())
        ids << QString::number(relation->id);
    ids.removeDuplicates();
    // Two adds make four relations; if any two shared an id, removing the duplicates would leave
    // fewer than four.
    EXPECT_EQ(ids.size(), 4);
    CourseLecture* readMaths = read->findCourseLectureById(QString::number(f.maths->id));
    ASSERT_NE(readMaths, nullptr);
    QStringList kinds;
    // The lecture must find its relations again by id after reading, in the order they were added.
    // The type is the unspaced stored form, unlike the label that getDescription() gives.
    for (const LectureRelation* relation : readMaths->getRelations())
        kinds << relation->getRelationType() + QStringLiteral(">") + relation->lecture2ID.value_or(QString());
    EXPECT_EQ(kinds,
        (QStringList{QStringLiteral("AlwaysBefore>") + QString::number(f.physics->id),
            QStringLiteral("NeverSameDay>") + QString::number(f.history->id)}));
}

TEST_F(LectureRelationshipPanelTest, TheSessionPlaceholderSaysWhatItWillShow)
{
    SessionRelationsPanel panel(*f.document);
    QStringList texts;
    for (const QLabel* label : panel.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Session Relationships")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Session relationships display")));
}

}  // namespace
}  // namespace kt
