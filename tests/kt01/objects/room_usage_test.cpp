// What uses a room and the room's load figures, on small schools.
#include <gtest/gtest.h>

#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

// Builds a school with one course, one lecture of two weekly sessions and one group, links rooms
// to them and compares what a room then reports. A room gathers its users from its own id lists,
// from group lectures that name it and from course lectures it is assigned to. It caches the
// result, so a test that changes a link elsewhere calls free() before asking again.
class RoomUsageTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        group = addGroup(*course, QStringLiteral("1A"));
        groupMaths = groupLectureOf(*group, maths->id);
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* group = nullptr;
    GroupLecture* groupMaths = nullptr;
};

TEST_F(RoomUsageTest, TheCourseLecturesRoomCountsOnlyForGroupLecturesWithoutRoomsOfTheirOwn)
{
    Room* gym = addRoom(QStringLiteral("Gym"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    maths->assignRoom(*gym);
    EXPECT_EQ(gym->getSessions(), groupMaths->sessions());
    EXPECT_EQ(gym->getLectures(), (std::vector<KTObject*>{groupMaths}));

    // A room of its own replaces the course lecture's room instead of joining it, so groupMaths
    // now belongs to the lab alone.
    groupMaths->addRoomID(QString::number(lab->id));
    gym->free();  // the cache is kept until the room's own lists change
    EXPECT_TRUE(gym->getSessions().empty());
    EXPECT_TRUE(gym->getLectures().empty());
    EXPECT_EQ(lab->getLectures(), (std::vector<KTObject*>{groupMaths}));
}

TEST_F(RoomUsageTest, ASessionListedTwiceIsOneSession)
{
    Room* lab = addRoom(QStringLiteral("Lab"));
    groupMaths->addRoomID(QString::number(lab->id));
    Session* first = groupMaths->sessions().front();
    lab->sessionIDs = {QString::number(first->id)};
    const std::vector<Session*> sessions = lab->getSessions();
    // The first session reaches the lab twice, by the room's own list and by the group lecture; it
    // is merged and keeps its place in front.
    EXPECT_EQ(sessions, groupMaths->sessions());
    EXPECT_EQ(sessions.front(), first);
}

TEST_F(RoomUsageTest, MinutesSlotsAndAssignments)
{
    Room* lab = addRoom(QStringLiteral("Lab"));
    groupMaths->addRoomID(QString::number(lab->id));
    // A session of a lecture with a real id counts in every status; one without a lecture only
    // while placed. The default grid has 60-minute slots.
    auto orphan = school->createSimpleLectureSession();
    orphan->setTimeCollection(school->getTimeCollection());
    Session* loose = school->addSession(std::move(orphan));
    Session* meetingSession = school->addSession(std::make_unique<MeetingSession>());
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    meetingSession->setLecture(staff);
    staff->sessionIDs = {QString::number(meetingSession->id)};
    lab->sessionIDs = {QString::number(loose->id)};
    lab->meetingIDs = {QString::number(staff->id)};
    loose->setLength(0);

    EXPECT_EQ(lab->getSessions().size(), 4u);
    // The figure is in minutes: two Maths sessions and the meeting's give 3 * 60 = 180. The
    // unplaced loose session adds nothing, though it is among the four sessions above.
    EXPECT_EQ(lab->getNumSessions(), 2 * 60 + 60);
    EXPECT_EQ(lab->getNumSessionSlots(), 4);  // the session of length 0 takes one slot
    lab->free();
    lab->sessionIDs = {QString::number(loose->id)};
    loose->setLength(1);
    place(*loose, 0, 0, SessionStatus::locked);
    // Placed and one slot long, the loose session adds 60 for a total of 240. The meeting still
    // counts, so free() keeps the meeting links.
    EXPECT_EQ(lab->getNumSessions(), 2 * 60 + 60 + 60);

    EXPECT_EQ(lab->getAssignments(), (std::vector<KTObject*>{groupMaths, staff}));
    EXPECT_EQ(lab->getNumAssignments(), 2);
    EXPECT_EQ(lab->getTimeCollections(), (std::vector<TimeCollection*>{school->getTimeCollection()}));
}

TEST_F(RoomUsageTest, UsageForAnIntervalFollowsTheWeek)
{
    Room* lab = addRoom(QStringLiteral("Lab"));
    struct Case {
        bool evenOdd;
        int pattern;
        int week;
        bool taken;
    };
    // With evenOdd set, odd weeks do not meet even weeks, but kEveryWeek on either side matches.
    // Without it the pattern is ignored, so the last row is taken although its weeks are those of
    // the first.
    const std::vector<Case> cases = {
        {true, MultiSession::kOddWeeks, MultiSession::kEvenWeeks, false},
        {true, MultiSession::kEvenWeeks, MultiSession::kEvenWeeks, true},
        {true, MultiSession::kEveryWeek, MultiSession::kEvenWeeks, true},
        {true, MultiSession::kOddWeeks, MultiSession::kEveryWeek, true},
        {false, MultiSession::kOddWeeks, MultiSession::kEvenWeeks, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.evenOdd << " " << c.pattern << " " << c.week);
        MultiSession* multi = addMultiSession();
        multi->setWeekPattern(c.pattern);
        multi->setEvenOdd(c.evenOdd);
        place(*multi, 1, 2, SessionStatus::fixed);
        // Multi-sessions of earlier rounds stay in the school at this slot; dropping the cache and
        // replacing the list leaves this round's alone.
        lab->free();
        lab->sessionIDs = {QString::number(multi->id)};
        const KTInterval interval = school->getTimeCollection()->getInterval(1, 2);
        EXPECT_EQ(lab->getUsageForInterval(interval, c.week).size(), c.taken ? 1u : 0u);
        // Locked and free sessions are never usage.
        multi->setStatus(SessionStatus::locked);
        EXPECT_TRUE(lab->getUsageForInterval(interval, MultiSession::kEveryWeek).empty());
    }
}

}  // namespace
}  // namespace kt::test
