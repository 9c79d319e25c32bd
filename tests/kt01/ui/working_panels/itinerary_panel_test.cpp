/*
 * These tests cover a panel that shows lectures as a sequence of cards, ordered by the time of
 * their first session or by name. A session's day and slot become a minute of the week, which
 * drives both the order and the text on a card. The fixture school supplies lectures with known
 * places on the grid, and professors are added where a test needs a chosen name. Sorting and
 * details go through a choice dialog that is a child of the panel.
 */
#include "kt01/ui/working_panels/itinerary_panel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

class ItineraryPanelTest : public test::PanelFixture {
protected:
    // The school takes ownership and the raw pointer is kept for comparisons. A professor given a
    // lecture takes its time from that lecture's sessions; one without a lecture has no time and
    // counts as unplaced.
    Professor* teacher(const QString& name, GroupLecture* lecture = nullptr)
    {
        Professor* professor = f.school->addProfessor(std::make_unique<Professor>(name));
        if (lecture)
            lecture->addProfessor(*professor);
        return professor;
    }
    static QStringList names(const ItineraryPanel& panel)
    {
        QStringList shown;
        for (const KTObject* lecture : panel.lectures())
            shown << ItineraryPanel::lectureName(lecture);
        return shown;
    }
    // Finds the first choice dialog below the panel, or null. A closed dialog still waiting for
    // its deferred deletion would be found too, so tests that open a second one flush those
    // deletions first.
    ChoiceDialog* openDialog(const ItineraryPanel& panel) const { return panel.findChild<ChoiceDialog*>(); }

    // Must stay above the lecture pointers, which are initialised from it in declaration order.
    test::FixtureSchool f = test::buildFixtureSchool();
    GroupLecture* maths1A = test::FixtureSchool::lectureOf(*f.group1A, *f.maths);
    GroupLecture* physics1A = test::FixtureSchool::lectureOf(*f.group1A, *f.physics);
    GroupLecture* history2A = test::FixtureSchool::lectureOf(*f.group2A, *f.history);
};

TEST_F(ItineraryPanelTest, AnEmptyListShowsTheEmptyState)
{
    ItineraryPanel panel(*f.document, {});
    EXPECT_EQ(panel.headerCountText(), QStringLiteral("0 lectures in sequence"));
    EXPECT_NE(panel.findChild<QWidget*>(QStringLiteral("emptyState")), nullptr);
    ItineraryPanel one(*f.document, {maths1A});
    EXPECT_EQ(one.headerCountText(), QStringLiteral("1 lecture in sequence"));
    const auto* badge = one.findChild<QLabel*>(QStringLiteral("positionBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("1"));
}

TEST_F(ItineraryPanelTest, TimesAreTheSlotsRealStartOnTheirDay)
{
    // The first session in list order is placed on Monday's first slot, which starts at 08:00.
    ASSERT_EQ(maths1A->sessions().front(), f.placedSession);
    EXPECT_EQ(ItineraryPanel::formatTime(*ItineraryPanel::scheduledMinuteOfWeek(maths1A)), QStringLiteral("Mon 08:00"));
    // A first session later in the week than another of the lecture's still decides.
    f.placedSession->setLocation(4, 2);
    // Day 4 counts from Monday as 0, which gives Friday, and slot 2 starts two hours after the
    // 08:00 slot.
    EXPECT_EQ(ItineraryPanel::formatTime(*ItineraryPanel::scheduledMinuteOfWeek(maths1A)), QStringLiteral("Fri 10:00"));
    // A day the week's grid does not have reads the slot index as the hour.
    f.placedSession->setLocation(7, 10);
    EXPECT_EQ(
        ItineraryPanel::formatTime(*ItineraryPanel::scheduledMinuteOfWeek(maths1A)), QStringLiteral("Day 8 10:00"));
    // A session off the grid gives an empty optional, as do an object without a schedule and null.
    // The calls above may dereference the result only because their session is placed.
    f.placedSession->setLocation(-1, -1);
    EXPECT_FALSE(ItineraryPanel::scheduledMinuteOfWeek(maths1A));
    EXPECT_FALSE(ItineraryPanel::scheduledMinuteOfWeek(f.school));
    EXPECT_FALSE(ItineraryPanel::scheduledMinuteOfWeek(nullptr));

    // The day is the minute divided by 1440 and the rest is the clock time: 2 * 1440 + 3 * 60 =
    // 3060 is day 2, 03:00, so Wednesday. From day 7 on there is no weekday name, and the number
    // shown counts from one.
    const struct {
        int minute;
        const char* text;
    } cases[] = {{0, "Mon 00:00"}, {2 * 1440 + 3 * 60, "Wed 03:00"}, {6 * 1440 + 9 * 60 + 5, "Sun 09:05"},
        {7 * 1440 + 10 * 60, "Day 8 10:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ItineraryPanel::formatTime(c.minute), QString::fromLatin1(c.text));
}

TEST_F(ItineraryPanelTest, NamesFallBackToUnnamedAndUnknown)
{
    EXPECT_EQ(ItineraryPanel::lectureName(nullptr), QStringLiteral("Unknown Lecture"));
    EXPECT_EQ(ItineraryPanel::lectureName(teacher(QString())), QStringLiteral("Unnamed Lecture"));
    EXPECT_EQ(ItineraryPanel::lectureName(f.ada), QStringLiteral("Ada"));
}

TEST_F(ItineraryPanelTest, CardsRunInTimeOrderWithUnplacedLecturesLast)
{
    physics1A->sessions().front()->setLocation(0, 3);
    Professor* art = teacher(QStringLiteral("art"), maths1A);
    Professor* zoology = teacher(QStringLiteral("Zoology"));
    ItineraryPanel panel(*f.document, {zoology, history2A, physics1A, art});
    // Art has the 08:00 of maths1A and physics1A the 11:00 of slot 3. The two unplaced ones keep
    // the order they were passed in, zoology before history2A, rather than being sorted by name.
    EXPECT_EQ(panel.lectures(), EntityList({art, physics1A, zoology, history2A}));

    panel.sortByName();
    // Capitals come first: Zoology before art.
    EXPECT_LT(panel.lectures().indexOf(zoology), panel.lectures().indexOf(art));
    EXPECT_EQ(names(panel), QStringList({"History", "Physics", "Zoology", "art"}));
    panel.findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
    // Refreshing returns to time order, with zoology again before history2A although the name sort
    // had just put them the other way round.
    EXPECT_EQ(panel.lectures(), EntityList({art, physics1A, zoology, history2A}));

    QStringList chips;
    for (const QLabel* time : panel.findChildren<QLabel*>(QStringLiteral("timeText")))
        chips << time->text();
    // Four cards but two time texts: a lecture without a time gets none.
    EXPECT_EQ(chips, QStringList({"Mon 08:00", "Mon 11:00"}));
    test::saveScreenshot(panel, QStringLiteral("itinerary"), QSize(640, 460));
}

TEST_F(ItineraryPanelTest, TheSortDialogSortsByNameOrByTime)
{
    Professor* art = teacher(QStringLiteral("art"), maths1A);
    Professor* zoology = teacher(QStringLiteral("Zoology"));
    ItineraryPanel panel(*f.document, {zoology, art});
    panel.showSortOptions();
    ChoiceDialog* dialog = openDialog(panel);
    ASSERT_NE(dialog, nullptr);
    dialog->buttonFor(QStringLiteral("name"))->click();
    EXPECT_EQ(panel.lectures(), EntityList({zoology, art}));
    // No event loop runs here, so the deletion of the closed dialog has to be forced. Otherwise
    // openDialog() could return the old dialog instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel.showSortOptions();
    openDialog(panel)->buttonFor(QStringLiteral("time"))->click();
    EXPECT_EQ(panel.lectures(), EntityList({art, zoology}));
}

TEST_F(ItineraryPanelTest, ACardOpensItsDetails)
{
    ItineraryPanel panel(*f.document, {maths1A, history2A});
    panel.resize(600, 400);
    panel.show();
    const QList<QFrame*> cards = panel.findChildren<QFrame*>(QStringLiteral("itineraryCard"));
    // Stops the test before cards[0] is read from a list that is too short.
    ASSERT_EQ(cards.size(), 2);
    QTest::mouseClick(cards[0], Qt::LeftButton);
    ChoiceDialog* dialog = openDialog(panel);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), ItineraryPanel::lectureName(maths1A));
    EXPECT_EQ(dialog->text(), QStringLiteral("Lecture details\n\nScheduled: Mon 08:00"));
    const EntityList before = panel.lectures();
    dialog->buttonFor(QStringLiteral("edit"))->click();
    EXPECT_EQ(panel.lectures(), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a time only the details text is shown.
    panel.showLectureDetails(1);
    ASSERT_NE(openDialog(panel), nullptr);
    // Index 1 is history2A, which has no placed first session and therefore sorts after maths1A.
    EXPECT_EQ(openDialog(panel)->text(), QStringLiteral("Lecture details"));
    openDialog(panel)->buttonFor(QStringLiteral("close"))->click();
}

}  // namespace
}  // namespace kt
