/*
 * Drives the synchronisation panel against a small fixture school and checks both the panel and
 * the model behind it. Each test prepares the school first, opens a panel on some objects, picks
 * sessions through tap and then calls doSynchronize or doDesynchronize. Joining puts the picked
 * sessions under a new multi-session that takes their place in the lectures; leaving reverses that
 * for the picked rows. A refusal is read from the panel's message and from a model that has not
 * changed.
 */
#include "kt01/ui/synchronisation/synchronisation_panel.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/synchronisation/sync_session_box.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::FixtureSchool;

// The fixture school's Maths of 1A and 1B and History of 2A, three groups of two courses.
class SynchronisationPanelTest : public ::testing::Test {
public:
    // Looked up through f on each call, so the helpers below follow when a test replaces the
    // school. Pointers kept from the earlier school do not.
    GroupLecture* lecture(const StudentGroup& group, const CourseLecture& courseLecture) const
    {
        return FixtureSchool::lectureOf(group, courseLecture);
    }
    GroupLecture* maths1A() const { return lecture(*f.group1A, *f.maths); }
    GroupLecture* maths1B() const { return lecture(*f.group1B, *f.maths); }
    GroupLecture* history2A() const { return lecture(*f.group2A, *f.history); }
    // Needs a lecture with at least one session. Synchronising replaces a session in its lecture,
    // so a test that needs the original afterwards fetches it beforehand.
    static Session* first(const GroupLecture& lecture) { return lecture.sessions().front(); }

    // A multi-session over the first sessions of the lectures, made by the model.
    MultiSession* link(std::initializer_list<GroupLecture*> lectures) const
    {
        // The cast relies on addSession handing back the very object it was given.
        auto* multi = static_cast<MultiSession*>(f.school->addSession(std::make_unique<MultiSession>()));
        for (GroupLecture* each : lectures)
            EXPECT_TRUE(f.school->moveToMultiSession(*multi, *first(*each)));
        return multi;
    }

    // Calls the panel's handler directly, without a mouse event, so a tap does not depend on
    // layout or visibility.
    static void tap(SynchronisationPanel& panel, GroupLecture& lecture, Session& session)
    {
        panel.onSessionTap(lecture, session);
    }

    // Ids in row order, duplicates included, so one comparison checks the rows, their order and
    // that none repeats.
    static std::vector<qint64> rowIds(const SynchronisationPanel& panel)
    {
        std::vector<qint64> ids;
        for (const GroupLecture* row : panel.lectures())
            ids.push_back(row->id);
        return ids;
    }

    // Declared before f, so it is constructed before the school is built and destroyed after the
    // school is gone.
    test::ConsoleCapture console;
    FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(SynchronisationPanelTest, ALectureWithTwoPartnersGivesThreeRowsAndEachOnlyOnce)
{
    link({maths1A(), maths1B(), history2A()});
    // 1B is not passed in and must arrive through the multi-session. 2A is both passed in and
    // linked, yet gets one row, and the teacher gets none: three objects in, three rows out, but
    // not the same three.
    SynchronisationPanel panel(*f.document, {maths1A(), history2A(), f.ada});
    EXPECT_EQ(rowIds(panel), (std::vector<qint64>{maths1A()->id, maths1B()->id, history2A()->id}));
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Synchronisation — 3 lectures"));
    EXPECT_FALSE(panel.errorMessage().has_value());
    EXPECT_FALSE(panel.showsEmptyState());
}

TEST_F(SynchronisationPanelTest, LunchBreakInactiveAndOtherObjectsGiveNoRow)
{
    std::vector<GroupLecture*> specials;
    for (GroupLecture* each : f.group1A->getLectures()) {
        if (!each->isLective())
            specials.push_back(each);
    }
    // Guards the indexing below; the case names also rely on lunch coming before the break in the
    // group's lectures.
    ASSERT_EQ(specials.size(), 2u);
    GroupLecture* inactive = maths1B();
    inactive->setActive(false);
    const struct {
        const char* what;
        EntityList objects;
    } cases[] = {
        {"lunch", {specials[0]}},
        {"break", {specials[1]}},
        {"inactive", {inactive}},
        {"a teacher and a room", {f.ada, f.r1}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SynchronisationPanel panel(*f.document, c.objects);
        EXPECT_TRUE(panel.lectures().empty()) << c.what;
        EXPECT_TRUE(panel.showsEmptyState()) << c.what;
    }
}

TEST_F(SynchronisationPanelTest, AMultiSessionTogglesInEveryRowItLinks)
{
    MultiSession* multi = link({maths1A(), maths1B()});
    SynchronisationPanel panel(*f.document, {maths1A(), history2A()});
    ASSERT_EQ(panel.lectures().size(), 3u);

    // Tapped in the row of 1B, which is only there as a partner of 1A. The choice counts per row,
    // so one multi-session picked in two rows gives a selection size of 2.
    tap(panel, *maths1B(), *multi);
    EXPECT_TRUE(panel.isSessionSelected(*maths1A(), *multi));
    EXPECT_TRUE(panel.isSessionSelected(*maths1B(), *multi));
    EXPECT_EQ(panel.selectionSize(), 2);
    EXPECT_TRUE(panel.canDesync());
    EXPECT_FALSE(panel.canSync());  // already synchronised
    EXPECT_TRUE(panel.desynchronizeButton()->isEnabled());

    // The second tap comes from the other row and still clears both, since the choice of a
    // multi-session is shared by its rows.
    tap(panel, *maths1A(), *multi);
    EXPECT_EQ(panel.selectionSize(), 0);
    EXPECT_FALSE(panel.canDesync());
}

TEST_F(SynchronisationPanelTest, PickingAnotherSessionReplacesTheRowsChoice)
{
    SynchronisationPanel panel(*f.document, {maths1A(), history2A()});
    const std::vector<Session*> sessions = maths1A()->sessions();
    // A row holds one choice: the second tap moves it instead of adding to it, so the size stays
    // 1. One picked row is not enough to synchronise; the pick in 2A's row makes it possible.
    tap(panel, *maths1A(), *sessions[0]);
    tap(panel, *maths1A(), *sessions[1]);
    EXPECT_EQ(panel.selectionSize(), 1);
    EXPECT_TRUE(panel.isSessionSelected(*maths1A(), *sessions[1]));
    EXPECT_FALSE(panel.canSync());
    tap(panel, *history2A(), *first(*history2A()));
    EXPECT_TRUE(panel.canSync());
    EXPECT_TRUE(panel.synchronizeButton()->isEnabled());
    // The box shows the choice.
    const auto boxes = panel.sessionBoxes(*maths1A());
    ASSERT_EQ(boxes.size(), sessions.size());
    EXPECT_FALSE(boxes[0]->isSelected());
    EXPECT_TRUE(boxes[1]->isSelected());
}

TEST_F(SynchronisationPanelTest, SharedResourcesAndLengthsRefuseWithTheirMessageAndKeepTheSelection)
{
    // Each case picks two sessions and expects either a refusal or a join, told apart by whether
    // message is empty. A refusal keeps both picks and leaves the synchronisation counts at 0; a
    // join empties the selection and raises both counts to 1.
    const auto strings = appStrings();
    using Arrange = std::function<GroupLecture*(SynchronisationPanelTest&)>;
    const struct Case {
        const char* what;
        // Prepares the school and gives the lecture picked beside 1A's Maths.
        Arrange arrange;
        QString message;  // empty: synchronised
    } cases[] = {
        {"a shared professor",
            [](SynchronisationPanelTest& t) {
                t.maths1B()->addProfessorID(QString::number(t.f.ada->id));
                return t.maths1B();
            },
            strings->synchronisationPanelSharedProfessor(QStringLiteral("Ada"))},
        {"a shared room",
            [](SynchronisationPanelTest& t) {
                t.maths1B()->addRoomID(QString::number(t.f.r1->id));
                return t.maths1B();
            },
            strings->synchronisationPanelSharedRoom(QStringLiteral("R1"))},
        {"lengths 2 and 3",
            [](SynchronisationPanelTest& t) {
                first(*t.maths1A())->setLength(2);
                first(*t.maths1B())->setLength(3);
                return t.maths1B();
            },
            strings->synchronisationPanelSameDurationRequired()},
        // Two lectures of one group are never checked for what they share: French is Ada's too.
        {"one group", [](SynchronisationPanelTest& t) { return t.lecture(*t.f.group1A, *t.f.languages); }, {}},
    };
    for (const Case& c : cases) {
        // The arrangements change teachers, rooms and lengths, so each case starts from a new
        // school. The panel of the previous round has already gone out of scope and does not
        // outlive its document.
        f = test::buildFixtureSchool();
        // Runs before the panel is opened, so the panel sees the prepared school from the start.
        GroupLecture* other = c.arrange(*this);
        SynchronisationPanel panel(*f.document, {maths1A(), other});
        tap(panel, *maths1A(), *first(*maths1A()));
        tap(panel, *other, *first(*other));
        // True for the cases that are refused as well: these rules are applied by doSynchronize,
        // not by canSync.
        ASSERT_TRUE(panel.canSync()) << c.what;
        panel.doSynchronize();
        EXPECT_EQ(panel.errorMessage().value_or(QString()), c.message) << c.what;
        EXPECT_EQ(panel.banner() != nullptr, !c.message.isEmpty()) << c.what;
        EXPECT_EQ(panel.selectionSize(), c.message.isEmpty() ? 0 : 2) << c.what;
        EXPECT_EQ(maths1A()->getNumSynchronisations(), c.message.isEmpty() ? 1 : 0) << c.what;
        // A multi-lecture's session joins as a block of its own.
        EXPECT_EQ(other->getNumSynchronisations(), c.message.isEmpty() ? 1 : 0) << c.what;
        // Disabled either way: after a join nothing is picked, and after a refusal the message is
        // showing although two picks remain.
        EXPECT_FALSE(panel.synchronizeButton()->isEnabled()) << c.what;
    }
}

TEST_F(SynchronisationPanelTest, SynchronisedSessionsAreFreeUnplacedAndReplacedByTheMultiSession)
{
    Session* placed = f.placedSession;
    // The test is about a session that loses its place, so it must really be the one the first tap
    // picks.
    ASSERT_EQ(placed, first(*maths1A()));
    Session* other = first(*history2A());
    const std::size_t sessionsBefore = f.school->sessions().size();
    SynchronisationPanel panel(*f.document, {maths1A(), history2A()});
    tap(panel, *maths1A(), *placed);
    tap(panel, *history2A(), *other);
    panel.doSynchronize();

    // The school grows by exactly one: the two children stay in its list and the multi-session is
    // appended at the back.
    ASSERT_EQ(f.school->sessions().size(), sessionsBefore + 1);
    auto* multi = dynamic_cast<MultiSession*>(f.school->sessions().back());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getChildSessions(MultiSession::kEveryWeek), (std::vector<Session*>{placed, other}));
    // The lecture now lists the multi-session's id in place of the child's, and the child is
    // reached through the multi-session.
    for (const auto& [lecture, session] : {std::pair{maths1A(), placed}, std::pair{history2A(), other}}) {
        EXPECT_EQ(session->status, SessionStatus::free);
        EXPECT_FALSE(session->isScheduled());
        EXPECT_TRUE(lecture->sessionIDs().contains(QString::number(multi->id)));
        EXPECT_FALSE(lecture->sessionIDs().contains(QString::number(session->id)));
        EXPECT_EQ(lecture->getNumSynchronisations(), 1);
    }
    EXPECT_EQ(panel.selectionSize(), 0);
    EXPECT_FALSE(panel.errorMessage().has_value());
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    // The rows were loaded again: the two lectures, each with the multi-session.
    EXPECT_EQ(panel.lectures().size(), 2u);
    EXPECT_TRUE(panel.sessionBoxes(*maths1A()).front()->isMultiSession());
}

// With three linked, 1A leaving keeps a multi-session of two. With two linked, only one child
// would remain, so the multi-session is dissolved and 1B is released too.
TEST_F(SynchronisationPanelTest, DesynchronisingOneOfThreeKeepsTwoLinkedAndOneOfTwoCollapses)
{
    for (const bool three : {true, false}) {
        f = test::buildFixtureSchool();
        // 1C is added in both rounds, but linked only in the round of three.
        GroupLecture* maths1C = lecture(
            *f.school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1C")), f.year1), *f.maths);
        // Fetched before linking, while it is still the first session of its lecture.
        Session* child = first(*maths1A());
        MultiSession* multi = three ? link({maths1A(), maths1B(), maths1C}) : link({maths1A(), maths1B()});
        SynchronisationPanel panel(*f.document, {maths1A()});
        // Taking the multi-session picks it in every row; the other rows then pick a session of
        // their own, so that only 1A leaves.
        tap(panel, *maths1A(), *multi);
        for (GroupLecture* row : panel.lectures()) {
            if (row != maths1A())
                tap(panel, *row, *row->sessions()[1]);
        }
        ASSERT_TRUE(panel.isSessionSelected(*maths1A(), *multi));
        panel.doDesynchronize();

        EXPECT_EQ(child->getMultiSession(), nullptr) << three;
        EXPECT_FALSE(child->isScheduled()) << three;
        EXPECT_TRUE(maths1A()->sessionIDs().contains(QString::number(child->id))) << three;
        EXPECT_EQ(maths1A()->getNumSynchronisations(), 0) << three;
        // multi is still read after it was retired, which relies on the school keeping retired
        // sessions alive.
        EXPECT_EQ(f.school->isRetired(multi), !three) << three;
        EXPECT_EQ(maths1B()->getNumSynchronisations(), three ? 1 : 0) << three;
        EXPECT_EQ(multi->getNumChildSessions(), three ? 2 : 0) << three;
        // The panel was opened on 1A alone; the partner rows came from the link and go with it.
        EXPECT_EQ(panel.lectures().size(), 1u) << three;
        EXPECT_EQ(panel.selectionSize(), 0) << three;
        EXPECT_TRUE(f.document->hasUnsavedChanges()) << three;
    }
}

TEST_F(SynchronisationPanelTest, ARefusedSessionLeavesEverySessionWhereItWas)
{
    // The lectures share the school's week, but one session carries a grid of its own.
    Json week = f.school->getTimeCollection()->toJson();
    // Only the id differs from the school's own week, so the refusal comes from it being another
    // collection and not from other days or periods.
    week["id"] = 0;
    TimeCollection* otherWeek = f.school->addTimeCollection(TimeCollection::fromJson(week));
    Session* placed = f.placedSession;
    Session* other = first(*history2A());
    // Set on the session and not on its lecture or year, so no pick is blocked beforehand and the
    // difference shows only when doSynchronize tries the session.
    other->setTimeCollection(otherWeek);
    const std::size_t sessionsBefore = f.school->sessions().size();
    const QStringList idsBefore = maths1A()->sessionIDs();
    const std::size_t changesBefore = f.document->changeHistory().size();

    SynchronisationPanel panel(*f.document, {maths1A(), history2A()});
    tap(panel, *maths1A(), *placed);
    tap(panel, *history2A(), *other);
    ASSERT_TRUE(panel.canSync());
    panel.doSynchronize();

    EXPECT_EQ(panel.errorMessage().value_or(QString()),
        appStrings()->synchronisationPanelDifferentTimeCollection(history2A()->getDescription()));
    // The refused session is the second pick. The first one must still be placed and listed in its
    // lecture, no multi-session may be left behind, and the change history may not have grown.
    EXPECT_EQ(f.school->sessions().size(), sessionsBefore);
    EXPECT_EQ(placed->status, SessionStatus::autolocated);
    EXPECT_TRUE(placed->isScheduled());
    EXPECT_EQ(maths1A()->sessionIDs(), idsBefore);
    EXPECT_EQ(panel.selectionSize(), 2);
    EXPECT_EQ(f.document->changeHistory().size(), changesBefore);
}

TEST_F(SynchronisationPanelTest, DifferentWeeksShowTheBannerAndDismissingItDoesNotLetThemSynchronise)
{
    Json week = f.school->getTimeCollection()->toJson();
    week["id"] = 0;
    // Set on the whole year, unlike a grid on a single session, so the panel already finds the
    // difference while opening. The rows are shown all the same.
    f.year2->setTimeCollection(f.school->addTimeCollection(TimeCollection::fromJson(week)));
    SynchronisationPanel panel(*f.document, {maths1A(), history2A()});
    const QString banner = appStrings()->synchronisationPanelDifferentTimeCollection(history2A()->getDescription());
    EXPECT_EQ(panel.errorMessage().value_or(QString()), banner);
    ASSERT_NE(panel.banner(), nullptr);
    EXPECT_EQ(panel.lectures().size(), 2u);

    tap(panel, *maths1A(), *first(*maths1A()));
    tap(panel, *history2A(), *first(*history2A()));
    EXPECT_FALSE(panel.synchronizeButton()->isEnabled());
    // Dismissing removes the message and with it the block on the button, not the cause: the next
    // attempt is refused with the same text.
    panel.dismissError();
    EXPECT_EQ(panel.banner(), nullptr);
    ASSERT_TRUE(panel.canSync());
    panel.doSynchronize();
    EXPECT_EQ(panel.errorMessage().value_or(QString()), banner);
    EXPECT_EQ(maths1A()->getNumSynchronisations(), 0);
}

TEST_F(SynchronisationPanelTest, BoxesLabelTheirSessionAndAMultiSessionNamesItsChildren)
{
    // 1B is linked with 2A while 1A stays free, so the panel has a plain box and a multi-session
    // box to compare.
    MultiSession* multi = link({maths1B(), history2A()});
    SynchronisationPanel panel(*f.document, {maths1A(), maths1B()});
    const auto boxes = panel.sessionBoxes(*maths1A());
    ASSERT_FALSE(boxes.empty());
    // One line each for course, group, teacher and room.
    EXPECT_EQ(boxes.front()->label(), QStringLiteral("Maths\n1A\nAda\nR1"));
    EXPECT_EQ(boxes.front()->height(), sync_box::kSlotHeight);
    const auto multiBoxes = panel.sessionBoxes(*maths1B());
    ASSERT_TRUE(multiBoxes.front()->isMultiSession());
    // One stripe for each linked session, here 1B's Maths and 2A's History.
    EXPECT_EQ(multiBoxes.front()->stripes().size(), 2u);
    EXPECT_EQ(multiBoxes.front()->linkIconLeft(), 14);
    // Children are separated by a blank line. The Prof line stands under History alone, so a
    // child's part may consist of just its course and group.
    EXPECT_EQ(multiBoxes.front()->toolTip(),
        QStringLiteral("Synchronized Sessions (2):\n\nMaths\n  Group: 1B\n\nHistory\n  Group: 2A\n  Prof: Bob"));
    EXPECT_EQ(&multiBoxes.front()->session(), multi);
}

TEST_F(SynchronisationPanelTest, ScreenshotWithAMultiSessionAndTheBanner)
{
    // Linking all three lectures gives 1A's row two partners; with Physics, two objects passed in
    // become four rows.
    link({maths1A(), maths1B(), history2A()});
    GroupLecture* physics1A = lecture(*f.group1A, *f.physics);
    SynchronisationPanel panel(*f.document, {maths1A(), physics1A});
    ASSERT_EQ(panel.lectures().size(), 4u);
    // A single period beside a double one.
    tap(panel, *maths1A(), *maths1A()->sessions()[1]);
    tap(panel, *physics1A, *first(*physics1A));
    panel.doSynchronize();
    // Checked before drawing, since the picture is meant to show the banner.
    ASSERT_NE(panel.banner(), nullptr);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("synchronisation_panel"), QSize(760, 640)));
}

}  // namespace
}  // namespace kt
