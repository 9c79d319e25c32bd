/*
 * Exercises sessions directly: defaults, change notifications, cached resources, times on a slot
 * grid, rooms, parent lectures and status helpers. Setters tell listeners and mark the cached
 * resources stale, while plain field writes do neither, so many tests attach a counter and check
 * the exact number of calls. Time results come from a time collection set on the session or taken
 * over from its parent, with fixed fallbacks when there is none. Parents are fakes with borrowed
 * pointers, so the objects a test links must outlive their use.
 */
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/session_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Counts the notifications of a session.
struct NotificationCounter {
    // The listener captures the address of this counter, so the counter must not be copied or
    // moved, and the session must not notify once it is gone. Set up the session before creating
    // the counter if those changes should not be counted.
    explicit NotificationCounter(Session& session)
    {
        session.addListener([this] { ++count; });
    }
    int count = 0;
};

TEST(Session, NewSessionHasTheDefaults)
{
    const SimpleLectureSession session;
    EXPECT_EQ(session.id, 0);
    EXPECT_EQ(session.day, -1);
    EXPECT_EQ(session.hour, -1);
    EXPECT_EQ(session.getLength(), 1);
    EXPECT_EQ(session.status, SessionStatus::free);
    EXPECT_FALSE(session.isScheduled());
    EXPECT_FALSE(session.roomID.has_value());
    EXPECT_EQ(session.getTimeCollection(), nullptr);
}

TEST(Session, SettersNotifyAndMarkResourcesStaleButFieldsDoNot)
{
    StandBySession session;
    NotificationCounter counter(session);
    // A first read builds the resources and makes them current; without it the later check for
    // staleness would prove nothing.
    session.getResources();
    EXPECT_FALSE(session.areResourcesStale());

    // Direct field writes bypass the notification, so code that changes fields this way has to
    // notify by itself if the cached resources should follow.
    session.day = 2;
    session.status = SessionStatus::fixed;
    EXPECT_EQ(counter.count, 0);
    EXPECT_FALSE(session.areResourcesStale());

    session.setLocation(1, 3);
    EXPECT_TRUE(session.areResourcesStale());
    session.setStatus(SessionStatus::autolocated);
    session.setLength(2);
    // One notification for each of the three setters, none for the two field writes.
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(session.getDay(), 1);
    EXPECT_EQ(session.getHour(), 3);
    EXPECT_TRUE(session.isScheduled());
    EXPECT_EQ(session.getStatus(), SessionStatus::autolocated);
    EXPECT_EQ(session.getLength(), 2);
}

TEST(Session, ResourcesAreCachedUntilTheNextNotification)
{
    StandBySession session;
    const auto first = session.getResources();
    // Equal pointers show that the same set is handed out again, not an equal copy.
    EXPECT_EQ(session.getResources(), first);
    session.notifyListeners();
    const auto second = session.getResources();
    // The first set is still held here, so a newly built one can't land at its address and the
    // comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->professors().empty());  // a set kept by a caller stays usable
}

// A request for the duration at a given day and slot, with or without a grid, and the minutes
// expected.
struct DurationCase {
    const char* what;
    int length;
    int day;
    int slot;
    bool withCollection;
    int expectedMinutes;
};

TEST(Session, DurationSumsTheSlotsOrFallsBackToSixtyPerSlot)
{
    const auto collection = makeCollection(5, 45);
    // With 8 slots of 45 minutes on 5 days, valid slots are 0 to 7 and days 0 to 4. Two slots from
    // slot 1 give 90. From slot 7 only one is left, so the result is 45. If the starting place
    // itself is not on the grid, the grid is ignored and each slot counts 60: two give 120, three
    // give 180.
    const DurationCase cases[] = {
        {"two slots of 45", 2, 0, 1, true, 90},
        {"no collection", 2, 0, 1, false, 120},
        {"last slot of the day counts once", 2, 0, 7, true, 45},
        {"slot beyond the day", 2, 0, 8, true, 120},
        {"day beyond the week", 2, 5, 0, true, 120},
        {"negative day", 3, -1, 0, true, 180},
        {"negative slot", 1, 0, -1, true, 60},
    };
    for (const DurationCase& c : cases) {
        StandBySession session;
        // Writes the field directly, which getDuration reads as the number of slots, not as
        // minutes.
        session.duration = c.length;
        if (c.withCollection)
            session.setTimeCollection(collection.get());
        EXPECT_EQ(session.getDuration(c.day, c.slot), c.expectedMinutes) << c.what;
    }
}

TEST(Session, StartMinutesOfExistingSlotsOnly)
{
    const auto collection = makeCollection(5, 45);
    StandBySession session;
    // Without a grid the answer is 0, the same value as for a slot or day outside it, so 0 can't
    // be told apart from a real start at midnight.
    EXPECT_EQ(session.getStartMinutes(0, 1), 0);
    session.setTimeCollection(collection.get());
    // Slot 1 begins one 45-minute slot after 08:00, that is at minute 525 of the day.
    EXPECT_EQ(session.getStartMinutes(0, 1), 8 * 60 + 45);
    EXPECT_EQ(session.getStartMinutes(4, 0), 8 * 60);
    EXPECT_EQ(session.getStartMinutes(0, 8), 0);
    EXPECT_EQ(session.getStartMinutes(5, 0), 0);
    EXPECT_EQ(session.getStartMinutes(-1, 0), 0);
}

TEST(Session, IntervalCoversTheSessionsSlotsAtItsPlace)
{
    const auto collection = makeCollection(5, 45);
    StandBySession session;
    session.setTimeCollection(collection.get());
    // A grid alone is not enough: day and hour are still -1, so there is no interval.
    EXPECT_FALSE(session.getInterval().has_value());

    session.setLocation(2, 1);
    EXPECT_EQ(session.getInterval(), collection->getInterval(2, 1));

    session.setLength(3);
    // Three slots of 45 minutes make 135, starting at 525.
    EXPECT_EQ(session.getInterval(), KTInterval(2, 8 * 60 + 45, 135));
    session.setLocation(2, 6);  // only two slots are left in the day
    // Slots 6 and 7 remain, so the three-slot session is cut to 2 * 45 = 90 minutes, starting at
    // 480 + 270 = 750.
    EXPECT_EQ(session.getInterval(), KTInterval(2, 8 * 60 + 45 * 6, 90));

    // Day 9 lies beyond the five days. Unlike the duration, the interval has no fallback and is
    // simply empty.
    session.setLocation(9, 0);
    EXPECT_FALSE(session.getInterval().has_value());
    StandBySession withoutCollection;
    withoutCollection.setLocation(0, 0);
    EXPECT_FALSE(withoutCollection.getInterval().has_value());
}

TEST(Session, AssignedRoomOfBaseKindsSetsRoomIdAndNotifies)
{
    const auto room = makeRoom(12);
    MeetingSession session;
    NotificationCounter counter(session);
    // For a meeting session, the setter stores the id as text along with the object and notifies
    // once.
    session.setAssignedRoom(room.get());
    EXPECT_EQ(session.roomID, QStringLiteral("12"));
    EXPECT_EQ(counter.count, 1);

    session.removeRoom(*room);  // clears the object, keeps the id
    EXPECT_EQ(session.assignedRoom(), nullptr);
    EXPECT_EQ(session.roomID, QStringLiteral("12"));
    EXPECT_EQ(counter.count, 2);
}

TEST(Session, SimpleLectureSessionRoomIsAPlainReference)
{
    const auto room = makeRoom(7);
    const auto other = makeRoom(8);
    SimpleLectureSession session;
    NotificationCounter counter(session);
    // A simple lecture session behaves differently from the base kinds: its room is held as a
    // pointer only, so roomID stays empty and no listener is called.
    session.assignRoom(*room);
    EXPECT_EQ(session.getRoom(), room.get());
    EXPECT_FALSE(session.roomID.has_value());
    // Removing a room that is not the assigned one is ignored.
    session.removeRoom(*other);
    EXPECT_EQ(session.assignedRoom(), room.get());
    session.removeRoom(*room);
    EXPECT_EQ(session.assignedRoom(), nullptr);
    EXPECT_EQ(counter.count, 0);
}

TEST(Session, DeleteRoomClearsOnlyTheMatchingRoom)
{
    const auto room = makeRoom(12);
    const auto other = makeRoom(13);
    SimpleLectureSession session;
    // The id and the pointer are set separately because assignRoom does not fill the id for this
    // kind.
    session.roomID = QStringLiteral("12");
    session.assignRoom(*room);
    NotificationCounter counter(session);

    // Room 13 matches neither the id nor the pointer, so nothing changes and nobody is notified.
    session.deleteRoom(*other);
    EXPECT_EQ(session.roomID, QStringLiteral("12"));
    EXPECT_EQ(counter.count, 0);

    session.deleteRoom(*room);
    EXPECT_FALSE(session.roomID.has_value());
    EXPECT_EQ(session.assignedRoom(), nullptr);  // the own reference goes with the room
    EXPECT_EQ(counter.count, 1);
}

TEST(Session, RoomAssignmentsAreOwnOrInheritedFromTheParent)
{
    const auto room1 = makeRoom(1);
    const auto room2 = makeRoom(2);
    const auto own = makeRoom(3);
    FakeGroupLecture lecture(40);
    lecture.ownRooms = {room1.get(), room2.get()};
    SimpleLectureSession session;
    // With neither an own room nor a parent, the list is empty rather than an error.
    EXPECT_TRUE(session.getEnhancedRoomAssignments().empty());

    session.setLecture(&lecture);
    // The lecture reports its rooms as not inherited; the session passes them on in the same order
    // and with the same source, but sets the last field to true.
    const std::vector<RoomAssignment> inherited = session.getEnhancedRoomAssignments();
    ASSERT_EQ(inherited.size(), 2u);
    EXPECT_EQ(inherited[0], (RoomAssignment{room1.get(), RoomAssignmentSource::groupLecture, true}));
    EXPECT_EQ(inherited[1], (RoomAssignment{room2.get(), RoomAssignmentSource::groupLecture, true}));
    EXPECT_EQ(session.getAssignedRooms(), (std::vector<Room*>{room1.get(), room2.get()}));

    // One own room hides all rooms of the lecture; the two lists are not merged.
    session.assignRoom(*own);
    EXPECT_EQ(session.getEnhancedRoomAssignments(),
        (std::vector<RoomAssignment>{{own.get(), RoomAssignmentSource::session, false}}));
    EXPECT_TRUE(session.getRooms().empty());
}

TEST(Session, LectureSessionTakesItsLectureAndTimeCollection)
{
    const auto collection = makeCollection();
    FakeGroupLecture lecture(40, QStringLiteral("Maths"));
    // The collection has to be on the lecture before the link is made, as the session is expected
    // to have it right after setLecture.
    lecture.setTimeCollection(collection.get());
    SimpleLectureSession session;
    session.setName(QStringLiteral("S1"));
    NotificationCounter counter(session);

    session.setLecture(&lecture);
    EXPECT_EQ(session.lectureID, QStringLiteral("40"));
    EXPECT_EQ(session.getLecture(), &lecture);
    EXPECT_EQ(session.getParentLecture(), &lecture);
    EXPECT_EQ(session.getTimeCollection(), collection.get());
    EXPECT_EQ(session.getDescription(), QStringLiteral("Maths - S1"));
    // The name was set before the counter was attached, so both notifications come from the single
    // setLecture call and the getters add none.
    EXPECT_EQ(counter.count, 2);

    // Releasing the resources drops the lecture id too, so a caller that still needs it has to
    // read it first.
    session.releaseResources();
    EXPECT_FALSE(session.lectureID.has_value());
}

TEST(Session, LectureSessionRefusesAnObjectThatIsNoLecture)
{
    // Capturing starts before the call that warns, otherwise the line would be missed.
    ConsoleCapture console;
    FakeMeeting meeting(5);
    SimpleLectureSession session;
    session.setName(QStringLiteral("S1"));
    session.setLecture(&meeting);
    EXPECT_EQ(console.lines(),
        QStringList{QStringLiteral("WARNING: LectureSession.setLecture called with non-Lecture object")});
    // The refused object leaves no trace: no parent, no id, and a description made of the
    // session's name alone.
    EXPECT_EQ(session.getParentLecture(), nullptr);
    EXPECT_FALSE(session.lectureID.has_value());
    EXPECT_EQ(session.getDescription(), QStringLiteral("S1"));
}

TEST(Session, MeetingIsTheParentOfItsSessionButNoLecture)
{
    const auto collection = makeCollection();
    FakeMeeting meeting(5);
    meeting.setTimeCollection(collection.get());
    MeetingSession session;
    session.setLecture(&meeting);
    EXPECT_EQ(session.getParentLecture(), &meeting);
    EXPECT_EQ(session.getTimeCollection(), collection.get());
    // getLecture is narrower than getParentLecture: it returns null for a parent that is a
    // meeting, and so there is no course either.
    EXPECT_EQ(session.getLecture(), nullptr);
    EXPECT_EQ(session.course(), nullptr);

    session.setLecture(nullptr);  // clears the parent, keeps the collection
    EXPECT_EQ(session.getParentLecture(), nullptr);
    EXPECT_EQ(session.getTimeCollection(), collection.get());
}

TEST(Session, CourseComesFromTheParentLecture)
{
    Course course(QStringLiteral("Year 7"));
    FakeGroupLecture lecture(40);
    lecture.course = &course;
    StandBySession session;
    EXPECT_EQ(session.course(), nullptr);
    // Setting the parent directly also works for a stand-by session; the course is then found
    // through the lecture and not stored by the test on the session.
    session.setParentLecture(&lecture);
    EXPECT_EQ(session.course(), &course);
    EXPECT_EQ(session.getLecture(), &lecture);
}

TEST(SessionStatus, IndexNameAndPlacedStatuses)
{
    EXPECT_EQ(sessionStatusFromIndex(2), SessionStatus::autolocated);
    // Indices outside the range, above or below, fall back to free, matching how a document's
    // status is read.
    EXPECT_EQ(sessionStatusFromIndex(7), SessionStatus::free);
    EXPECT_EQ(sessionStatusFromIndex(-1), SessionStatus::free);
    EXPECT_EQ(sessionStatusIndex(SessionStatus::unscheduled), 5);
    EXPECT_EQ(toString(SessionStatus::fixed), QStringLiteral("SessionStatus.fixed"));
    // Placed covers statuses in which the session has a settled position; busy and free are not
    // among them.
    EXPECT_TRUE(isPlacedStatus(SessionStatus::locked));
    EXPECT_TRUE(isPlacedStatus(SessionStatus::autolocated));
    EXPECT_FALSE(isPlacedStatus(SessionStatus::busy));
    EXPECT_FALSE(isPlacedStatus(SessionStatus::free));
}

}  // namespace
}  // namespace kt::test
