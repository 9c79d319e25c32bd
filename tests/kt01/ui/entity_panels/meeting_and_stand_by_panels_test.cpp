/*
 * Checks the meeting panel, the room selector and the stand-by panels, both with something to show
 * and with nothing. The room and stand-by choices live in the panel itself and are read back
 * through its subtitle, its selected id or its choice cards. A choice redraws the panel and leaves
 * the old widgets for deferred deletion, so the tests settle the panel before they look for labels
 * again. A second document without rooms and professors supplies the empty states.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/ui/entity_panels/meeting_panel.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/entity_panels/room_session_selector.h"
#include "kt01/ui/entity_panels/stand_by_panels.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

// Without a name it gives the texts of all labels below the widget, since findChildren takes a
// missing name as no filter.
QStringList labelTexts(const QWidget& widget, const QString& objectName = {})
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>(objectName))
        texts << label->text();
    return texts;
}

class SpecialisedPanelsTest : public test::PanelFixture {
protected:
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The titles of the choice cards, the chosen one marked with "*".
    static QStringList choices(const QWidget& panel)
    {
        QStringList shown;
        // A bold title is what marks the chosen card, so the font is read here to tell it from the
        // others.
        for (const QLabel* title : panel.findChildren<QLabel*>(QStringLiteral("choiceTitle")))
            shown << title->text() + (title->font().bold() ? QStringLiteral("*") : QString());
        return shown;
    }

    test::FixtureSchool f = test::buildFixtureSchool();
    std::unique_ptr<DataEnvironment> empty = makeDocument(QStringLiteral("empty"));
};

TEST_F(SpecialisedPanelsTest, AMeetingShowsItsPropertiesAndThatNothingIsScheduled)
{
    // Set before the panel is built, so that the duration row reads 45 minutes.
    f.staff->duration = 45;
    MeetingPanel panel(*f.document, f.staff);
    EXPECT_EQ(panel.rowTexts(),
        QStringList(
            {"Name: Staff", "Type: Professors", "Duration: 45 minutes", "Location: Not specified", "Scheduled: No"}));
    EXPECT_EQ(labelTexts(panel, QStringLiteral("attendeesTitle")), QStringList({"Attendees (0)"}));
    EXPECT_EQ(labelTexts(panel, QStringLiteral("noAttendees")), QStringList({"No attendees"}));
    // Nothing stores an edit or an attendee: both controls are disabled.
    EXPECT_FALSE(panel.findChild<QToolButton*>(QStringLiteral("editButton"))->isEnabled());
    EXPECT_FALSE(panel.findChild<QPushButton*>(QStringLiteral("addAttendeeButton"))->isEnabled());
    test::saveScreenshot(panel, QStringLiteral("meeting_panel"), QSize(560, 520));
}

TEST_F(SpecialisedPanelsTest, APlacedSessionIsScheduledAndAnythingElseTakesAnHour)
{
    MeetingPanel placed(*f.document, f.placedSession);
    EXPECT_TRUE(placed.rowTexts().contains(QStringLiteral("Scheduled: Yes")));
    EXPECT_TRUE(placed.rowTexts().contains(QStringLiteral("Day: Not scheduled")));
    EXPECT_TRUE(placed.rowTexts().contains(QStringLiteral("Room: Not assigned")));
    // A professor carries no duration, so the panel falls back to 60 minutes.
    MeetingPanel other(*f.document, f.ada);
    EXPECT_TRUE(other.rowTexts().contains(QStringLiteral("Duration: 60 minutes")));
    // A null object is accepted and shown under a substitute name.
    MeetingPanel unnamed(*f.document, nullptr);
    EXPECT_EQ(unnamed.rowTexts().front(), QStringLiteral("Name: Unnamed Meeting"));
}

TEST_F(SpecialisedPanelsTest, TheRoomSelectorKeepsOneChoiceOfItsOwn)
{
    RoomSessionSelector panel(*f.document, f.placedSession);
    // Sized and shown so that the cards have a place on the screen that the mouse click can hit.
    panel.resize(480, 400);
    panel.show();
    // The rooms in the school's stored order.
    QStringList stored;
    for (const Room* room : f.school->rooms())
        stored << room->getName();
    EXPECT_EQ(choices(panel), stored);
    const QList<ClickableCard*> cards = panel.findChildren<ClickableCard*>(QStringLiteral("choiceCard"));
    ASSERT_EQ(cards.size(), 2);
    // Cards follow the stored order, so the position of Lab among the names is also its position
    // among the cards.
    const int labAt = static_cast<int>(stored.indexOf(QStringLiteral("Lab")));
    QTest::mouseClick(cards[labAt], Qt::LeftButton);
    settle();
    EXPECT_EQ(panel.selectedRoomId(), QString::number(f.lab->id));
    // After the click the same list is expected with one star added at Lab, which also shows that
    // no other card was marked.
    stored[labAt] += QLatin1Char('*');
    EXPECT_EQ(choices(panel), stored);
    // The choice stays in the selector; the session does not take the room.
    EXPECT_EQ(f.placedSession->roomID, std::nullopt);

    // Neither a session nor a room is needed: the selector then says that there is nothing to
    // choose.
    RoomSessionSelector none(*empty, nullptr);
    EXPECT_TRUE(labelTexts(none).contains(QStringLiteral("No rooms available")));
}

TEST_F(SpecialisedPanelsTest, CandidatesAreCheckedAndCounted)
{
    StandByCandidateSelectPanel panel(*f.document);
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("0 selected"));
    EXPECT_EQ(labelTexts(panel, QStringLiteral("notStoredNote")), QStringList({"Choices made here are not saved."}));
    QList<QCheckBox*> boxes = panel.findChildren<QCheckBox*>(QStringLiteral("candidateCheck"));
    ASSERT_EQ(boxes.size(), 2);
    boxes[0]->setChecked(true);
    // First whatever the toggle queued is run, then settle() deletes the widgets that were
    // replaced.
    QCoreApplication::processEvents();
    settle();
    // The boxes are looked up again because the first check may have replaced them, and the
    // pointers in the old list would then be dangling.
    panel.findChildren<QCheckBox*>(QStringLiteral("candidateCheck"))[1]->setChecked(true);
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("2 selected"));
    // Unchecking by id takes one of the two away, so the count goes from 2 to 1.
    panel.setCandidate(QString::number(f.ada->id), false);
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("1 selected"));
    test::saveScreenshot(panel, QStringLiteral("stand_by_candidates"), QSize(480, 360));
}

TEST_F(SpecialisedPanelsTest, TappingAProfessorAssignsIt)
{
    StandByProfessorAssignPanel panel(*f.document);
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("No professor assigned"));
    // The assignment is made directly by id, without a click on a card.
    panel.assign(QString::number(f.ada->id));
    settle();
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("Assigned: Ada"));
    EXPECT_EQ(choices(panel), QStringList({"Ada*", "Bob"}));
    // A single professor is kept, so assigning Bob also takes the mark from Ada.
    panel.assign(QString::number(f.bob->id));
    settle();
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("Assigned: Bob"));
    EXPECT_EQ(choices(panel), QStringList({"Ada", "Bob*"}));
    // An id that matches no professor clears the assignment; Bob does not stay assigned.
    panel.assign(QStringLiteral("999"));
    EXPECT_EQ(panel.assignedProfessor(), nullptr);
    EXPECT_EQ(panel.subtitleText(), QStringLiteral("No professor assigned"));
}

TEST_F(SpecialisedPanelsTest, EmptyStatesOfTheStandByPanels)
{
    StandByCandidateSelectPanel candidates(*empty);
    EXPECT_TRUE(labelTexts(candidates).contains(QStringLiteral("No candidates available")));
    StandByProfessorAssignPanel professors(*empty);
    EXPECT_TRUE(labelTexts(professors).contains(QStringLiteral("No professors available")));
    // This panel is given the filled school and still starts without slots, so its empty state
    // does not depend on an empty document.
    StandByTimeSlotAssignPanel timeSlots(*f.document);
    EXPECT_EQ(timeSlots.subtitleText(), QStringLiteral("0 time slots assigned"));
    EXPECT_TRUE(labelTexts(timeSlots).contains(QStringLiteral("No time slots assigned")));
    EXPECT_FALSE(timeSlots.findChild<QPushButton*>(QStringLiteral("addTimeSlotButton"))->isEnabled());
    StandByTimeTablePanel timetable(*f.document);
    EXPECT_TRUE(labelTexts(timetable).contains(QStringLiteral("No standby sessions scheduled")));
}

}  // namespace
}  // namespace kt
