/*
 * Checks the panel that shows several schedulable entities together: how it counts their sessions,
 * how it finds slots in which more than one session starts, and how it moves between the cards and
 * the view of a single entity. The fixture gives professor A three Maths sessions and professor B
 * one History session and takes them all off the grid. Each test then places the sessions it needs
 * before it builds the panel.
 */
#include "kt01/ui/entity_panels/many_schedulable_panel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

class ManySchedulablePanelTest : public test::PanelFixture {
protected:
    ManySchedulablePanelTest()
    {
        // A teaches 1A's Maths (three sessions), B 2A's History (one); nothing placed yet.
        a = f.school->addProfessor(std::make_unique<Professor>(QStringLiteral("A")));
        b = f.school->addProfessor(std::make_unique<Professor>(QStringLiteral("B")));
        // A professor's sessions are reached through the group lectures they teach, which is where
        // the three and one sessions come from.
        maths1A->addProfessor(*a);
        history2A->addProfessor(*b);
        for (GroupLecture* lecture : {maths1A, history2A}) {
            for (Session* session : lecture->sessions())
                session->setLocation(-1, -1);
        }
    }
    static Session& nth(GroupLecture* lecture, std::size_t index) { return *lecture->sessions().at(index); }
    static QStringList texts(const QWidget& panel, const QString& objectName)
    {
        QStringList found;
        for (const QLabel* label : panel.findChildren<QLabel*>(objectName))
            found << label->text();
        return found;
    }
    // Call this after a redraw and before looking for children, or cards and labels waiting for
    // deletion are found as well.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before the two lectures because members are initialised in this order and both
    // lectures are looked up in it.
    test::FixtureSchool f = test::buildFixtureSchool();
    GroupLecture* maths1A = test::FixtureSchool::lectureOf(*f.group1A, *f.maths);
    GroupLecture* history2A = test::FixtureSchool::lectureOf(*f.group2A, *f.history);
    Professor* a = nullptr;
    Professor* b = nullptr;
};

TEST_F(ManySchedulablePanelTest, TwoEntitiesStartingInOneSlotConflict)
{
    nth(maths1A, 0).setLocation(2, 5);
    nth(history2A, 0).setLocation(2, 5);
    ManySchedulablePanel panel(*f.document, {a, b});
    ASSERT_EQ(panel.conflicts().size(), 1u);
    const ManySchedulablePanel::Conflict& conflict = panel.conflicts().front();
    // The key joins day and slot with an underscore, so day 2 and slot 5 give 2_5.
    EXPECT_EQ(conflict.timeSlot, QStringLiteral("2_5"));
    EXPECT_EQ(conflict.entities, QStringList({"A", "B"}));
    EXPECT_EQ(conflict.count, 2);
    EXPECT_EQ(texts(panel, QStringLiteral("conflictTitle")), QStringList({"Conflict: Day 2, Slot 5"}));
    EXPECT_EQ(texts(panel, QStringLiteral("conflictSubtitle")), QStringList({"2 entities: A, B"}));
    EXPECT_EQ(panel.headerSubtitle(), QStringLiteral("2 entities, 1 conflicts"));
    // Sessions off the grid are counted too: A shows three although one of them is placed.
    EXPECT_EQ(texts(panel, QStringLiteral("sessionCount")), QStringList({"3 sessions", "1 sessions"}));
    test::saveScreenshot(panel, QStringLiteral("overview_conflict"), QSize(640, 480));
}

TEST_F(ManySchedulablePanelTest, OnlyACommonStartOnTheGridConflicts)
{
    const struct {
        const char* name;
        int mathsDay, mathsSlot, mathsLength, secondDay, secondSlot, historyDay, historySlot;
        bool onlyA;
        QStringList names;
    } cases[] = {
        // One entity with two sessions in the same slot is listed twice.
        {"one entity twice", 1, 2, 1, 1, 2, -1, -1, true, {"A", "A"}},
        // Overlapping without a common start.
        {"overlap", 1, 2, 2, -1, -1, 1, 3, false, {}},
        // Sessions off the grid start nowhere.
        {"unplaced", -1, -1, 1, -1, -1, -1, -1, false, {}},
        {"slot without day", -1, 4, 1, -1, -1, -1, 4, false, {}},
    };
    for (const auto& c : cases) {
        // The sessions are shared by all the cases, so each case sets every place it relies on
        // anew, with -1 for a session that is off the grid.
        nth(maths1A, 0).setLocation(c.mathsDay, c.mathsSlot);
        // In the overlap case Maths starts in slot 2 with length 2 and so also fills slot 3, where
        // History starts. Starts alone are compared, 2 against 3, and no conflict results.
        nth(maths1A, 0).setLength(c.mathsLength);
        nth(maths1A, 1).setLocation(c.secondDay, c.secondSlot);
        nth(history2A, 0).setLocation(c.historyDay, c.historySlot);
        // With A alone, the repeated name shows that sessions are counted and not different
        // entities.
        ManySchedulablePanel panel(*f.document, c.onlyA ? EntityList{a} : EntityList{a, b});
        if (c.names.isEmpty()) {
            EXPECT_TRUE(panel.conflicts().empty()) << c.name;
        } else {
            ASSERT_EQ(panel.conflicts().size(), 1u) << c.name;
            EXPECT_EQ(panel.conflicts().front().entities, c.names) << c.name;
        }
        settle();
    }
}

TEST_F(ManySchedulablePanelTest, ACardOpensTheSingleViewAndBackReturns)
{
    nth(maths1A, 0).setLocation(2, 5);
    nth(history2A, 0).setLocation(2, 5);
    ManySchedulablePanel panel(*f.document, {a, b});
    // The panel needs a real size and must be shown, so that the cards are laid out before one is
    // clicked.
    panel.resize(640, 480);
    panel.show();
    const QList<QFrame*> cards = panel.findChildren<QFrame*>(QStringLiteral("entityCard"));
    ASSERT_EQ(cards.size(), 2);
    // Cards stand in the order of the entities handed in, so the second one is B.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(panel.selectedIndex(), 1);
    EXPECT_EQ(texts(panel, QStringLiteral("detailedViewText")), QStringList({"Detailed timetable view for B"}));
    panel.findChild<QToolButton*>(QStringLiteral("backButton"))->click();
    settle();
    // No selected index means that the overview with all cards is shown.
    EXPECT_EQ(panel.selectedIndex(), std::nullopt);
    EXPECT_EQ(panel.findChildren<QFrame*>(QStringLiteral("entityCard")).size(), 2);
    EXPECT_EQ(panel.headerSubtitle(), QStringLiteral("2 entities, 1 conflicts"));

    panel.setSelectedIndex(0);
    // The toggle button is a second way back, also from a view that was opened by code and not by
    // a click.
    panel.findChild<QToolButton*>(QStringLiteral("toggleViewButton"))->click();
    settle();
    EXPECT_EQ(panel.selectedIndex(), std::nullopt);
}

TEST_F(ManySchedulablePanelTest, OneOrNoEntities)
{
    ManySchedulablePanel one(*f.document, {a});
    EXPECT_TRUE(one.conflicts().empty());
    EXPECT_EQ(one.findChildren<QFrame*>(QStringLiteral("entityCard")).size(), 1);
    EXPECT_EQ(ManySchedulablePanel::entityKind(a), QStringLiteral("Professor"));
    EXPECT_EQ(ManySchedulablePanel::entityKind(f.group1A), QStringLiteral("Group"));
    EXPECT_EQ(ManySchedulablePanel::entityKind(f.r1), QStringLiteral("Room"));
    // A meeting is none of the kinds with a name of their own and falls back to the general word.
    EXPECT_EQ(ManySchedulablePanel::entityKind(f.staff), QStringLiteral("Entity"));
    // An empty list is allowed and leads to the empty state instead of cards.
    ManySchedulablePanel none(*f.document, {});
    EXPECT_NE(none.findChild<QWidget*>(QStringLiteral("emptyState")), nullptr);
    EXPECT_EQ(none.headerSubtitle(), QStringLiteral("0 entities, 0 conflicts"));
}

}  // namespace
}  // namespace kt
