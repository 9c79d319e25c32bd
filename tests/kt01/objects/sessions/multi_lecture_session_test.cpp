/*
 * Checks how a multi-lecture session works out its rooms, teachers, length and lecture links from
 * fake schools and sub-lectures. The fixture wires two sub-lectures into a multi-lecture, gives
 * that a school, a group and a time collection, and makes it the session's parent. Most tests then
 * store per-session mappings from sub-lectures to rooms or teachers and read the result back
 * through the lookup methods or the aggregated resources. Where no mapping applies, the answer
 * falls back to what the sub-lectures themselves carry.
 */
#include <gtest/gtest.h>

#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

using Rooms = std::vector<Room*>;
using Professors = std::vector<Professor*>;

// A group multi-lecture 30 of group 4 with sub-lectures 31 (teacher 5, own room 13) and 32
// (teacher 6, own room 14); the school has rooms 12, 13 and 14 and teachers 5 and 6.
class MultiLectureSessionFixture : public ::testing::Test {
protected:
    MultiLectureSessionFixture()
    {
        // The rooms must exist before the lines below call room(), which would otherwise return
        // null and leave null entries in the school and the sub-lectures.
        for (qint64 roomId : {12, 13, 14})
            rooms.push_back(makeRoom(roomId));
        // Room queries return their results in the order of this list, so the expected lists in
        // the tests follow it.
        school.rooms = {room(12), room(13), room(14)};
        school.professors = {p5.get(), p6.get()};
        sub31.teachers = {p5.get()};
        sub31.ownRooms = {room(13)};
        sub32.teachers = {p6.get()};
        sub32.ownRooms = {room(14)};
        multiLecture.subLectures = {&sub31, &sub32};
        multiLecture.school = &school;
        multiLecture.group = group.get();
        multiLecture.setTimeCollection(collection.get());
        session.id = 20;
        session.setParentLecture(&multiLecture);
    }

    // Returns null for an id the fixture did not create. The tests dereference the result
    // unchecked, so pass only 12, 13 or 14.
    Room* room(qint64 roomId)
    {
        for (const auto& r : rooms) {
            if (r->id == roomId)
                return r.get();
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the session and the multi-lecture go before the
    // objects they point to. Keep the owners declared above their users.
    std::unique_ptr<TimeCollection> collection = makeCollection();
    std::vector<std::unique_ptr<Room>> rooms;
    const std::unique_ptr<Professor> p5 = makeProfessor(5);
    const std::unique_ptr<Professor> p6 = makeProfessor(6);
    const std::unique_ptr<StudentGroup> group = makeGroup(4);
    FakeSchool school;
    FakeSubLecture sub31{31}, sub32{32};
    FakeMultiLecture multiLecture{30};
    MultiLectureSession session;
};

TEST(RoomPriority, FromIntMapsUnknownValuesToSession)
{
    EXPECT_EQ(room_priority::fromInt(0), RoomPriority::session);
    EXPECT_EQ(room_priority::fromInt(2), RoomPriority::course);
    EXPECT_EQ(room_priority::fromInt(3), RoomPriority::global);
    EXPECT_EQ(room_priority::fromInt(7), RoomPriority::session);
    EXPECT_EQ(room_priority::fromInt(-1), RoomPriority::session);
}

TEST_F(MultiLectureSessionFixture, RoomPrioritiesAreKeptPerRoom)
{
    // A room without a stored priority reads as session, the same value that unknown integers map
    // to.
    EXPECT_EQ(session.getRoomPriority(*room(12)), RoomPriority::session);
    session.setRoomPriority(*room(12), RoomPriority::lecture);
    EXPECT_EQ(session.getRoomPriority(*room(12)), RoomPriority::lecture);
    EXPECT_EQ(session.getRoomPriority(*room(13)), RoomPriority::session);
}

TEST_F(MultiLectureSessionFixture, SubLectureOfARoomPrefersTheMapping)
{
    session.assignRoomToSubLecture(sub31, *room(12));
    EXPECT_EQ(session.getSubLecture(*room(12)), &sub31);
    EXPECT_EQ(session.getSubLecture(*room(13)), nullptr);  // sub31's own room, but it is mapped
    EXPECT_EQ(session.getSubLecture(*room(14)), &sub32);  // unmapped: found by its own rooms
}

// Mappings are keyed by the sub-lecture id as text and hold room ids as text, so assigning room 12
// to sub-lecture 31 stores "31" with the list "12".
TEST_F(MultiLectureSessionFixture, AssigningARoomTwiceStoresAndNotifiesOnce)
{
    int notifications = 0;
    session.addListener([&] { ++notifications; });
    session.assignRoomToSubLecture(sub31, *room(12));
    session.assignRoomToSubLecture(sub31, *room(12));
    EXPECT_EQ(*session.subLectureRoomMappings().find(QStringLiteral("31")), QStringList{"12"});
    EXPECT_EQ(notifications, 1);

    session.deleteRoomForSubLecture(sub32, *room(12));  // no mapping: nothing
    EXPECT_EQ(notifications, 1);
    session.deleteRoomForSubLecture(sub31, *room(13));  // a mapping without the room still notifies
    EXPECT_EQ(notifications, 2);
    session.deleteRoomForSubLecture(sub31, *room(12));
    // Removing the last room leaves the key with an empty list. The dereference of find() relies
    // on that entry still being there.
    EXPECT_TRUE(session.subLectureRoomMappings().find(QStringLiteral("31"))->isEmpty());
}

TEST_F(MultiLectureSessionFixture, RoomsComeFromMappingsOrOwnRoomsInSchoolOrder)
{
    session.assignRoomToSubLecture(sub31, *room(14));
    session.assignRoomToSubLecture(sub31, *room(12));
    // Room 14 was assigned first but comes second, because the school's order decides and not the
    // order of assignment.
    EXPECT_EQ(session.getRooms(sub31), (Rooms{room(12), room(14)}));
    EXPECT_EQ(session.getRooms(sub32), Rooms{room(14)});
    // Room 14 is reached twice, through the mapping of sub31 and as sub32's own room, yet is
    // listed once.
    EXPECT_EQ(session.getAllRooms(), (Rooms{room(12), room(14)}));
    EXPECT_EQ(session.getRooms(), session.getAllRooms());
    EXPECT_EQ(session.rooms(), session.getAllRooms());

    session.deleteRoomForSubLecture(sub31, *room(14));
    session.deleteRoomForSubLecture(sub31, *room(12));  // an empty mapping counts as none
    EXPECT_EQ(session.getAllRooms(), (Rooms{room(13), room(14)}));
}

TEST_F(MultiLectureSessionFixture, SetDurationRoundsMinutesToSlots)
{
    struct Case {
        int minutes;
        int expectedLength;
    };
    // With 60-minute slots, 90 minutes is 1.5 slots and gives 2, 150 is 2.5 and gives 3, and 20
    // still gives one whole slot. Zero and negative minutes leave the length at the 4 set before
    // each case.
    const Case cases[] = {{90, 2}, {150, 3}, {20, 1}, {60, 1}, {0, 4}, {-30, 4}};
    for (const Case& c : cases) {
        session.setLength(4);
        session.setDuration(c.minutes);
        EXPECT_EQ(session.getLength(), c.expectedLength) << c.minutes;
        EXPECT_EQ(session.duration, 1) << "the base duration stays";
    }
}

TEST_F(MultiLectureSessionFixture, OwnLengthDrivesTheIntervalBaseDurationTheMinutes)
{
    // The loaded length of 2 also becomes the base duration. setLength(3) then changes only the
    // session's own length, so the interval spans 3 x 60 = 180 minutes from 10:00, while
    // getDuration still gives 2 x 60 = 120.
    session.fromJson(Json::parse(R"({"id": 20, "day": 1, "hour": 2, "length": 2})"));
    session.setLength(3);
    session.setLength(0);  // ignored
    EXPECT_EQ(session.getInterval(), KTInterval(1, 10 * 60, 180));
    EXPECT_EQ(session.getDuration(1, 2), 120);
    EXPECT_EQ(session.toJson()["length"], 3);
}

TEST_F(MultiLectureSessionFixture, ResourcesComeFromTheMultiLectureAndItsMappings)
{
    session.assignRoomToSubLecture(sub31, *room(12));
    const auto resources = session.getResources();
    EXPECT_EQ(resources->getLecture(), &multiLecture);
    EXPECT_EQ(resources->weekPattern, 0);
    EXPECT_EQ(resources->professors(), (Professors{p5.get(), p6.get()}));
    // Rooms fall back per sub-lecture: sub31 uses its mapped room 12, while the unmapped sub32
    // still brings its own room 14.
    EXPECT_EQ(resources->rooms(), (Rooms{room(12), room(14)}));
    EXPECT_EQ(resources->groups(), std::vector<StudentGroup*>{group.get()});

    // Teachers fall back all or nothing, unlike rooms: one teacher mapping is enough to drop
    // teacher 5, although sub31 has no mapping of its own.
    session.setSubLectureProfessor(sub32, *p6);
    EXPECT_EQ(session.getResources()->professors(), Professors{p6.get()});

    const auto unknown = makeProfessor(77);
    session.setSubLectureProfessor(sub31, *unknown);  // not in the school: left out, no fallback
    EXPECT_EQ(session.getResources()->professors(), Professors{p6.get()});
}

TEST_F(MultiLectureSessionFixture, TeachersAreFoundThroughMappingsAndTheMultiLecture)
{
    // This lookup reads the mappings alone, so teacher 5 is not found yet even though sub31 lists
    // him among its teachers.
    EXPECT_EQ(session.getSubLectureForProfessor(*p5), nullptr);
    session.setSubLectureProfessor(sub32, *p5);
    EXPECT_EQ(session.getSubLectureForProfessor(*p5), &sub32);
    EXPECT_FALSE(session.hasProfessor(nullptr));
    EXPECT_TRUE(session.hasProfessor(p5.get()));  // through the multi-lecture and the mapping
    EXPECT_TRUE(session.hasProfessor(p6.get()));  // the multi-lecture's sub-lecture 32
    const auto stranger = makeProfessor(9);
    EXPECT_FALSE(session.hasProfessor(stranger.get()));
}

TEST_F(MultiLectureSessionFixture, WithoutMultiLectureThereIsNothingToFind)
{
    MultiLectureSession alone;
    // The assignment is accepted, but the room queries stay empty: without a multi-lecture neither
    // the mapped room 12 nor sub31's own room 13 is returned.
    alone.assignRoomToSubLecture(sub31, *room(12));
    EXPECT_TRUE(alone.getSubLectures().empty());
    EXPECT_TRUE(alone.getAllRooms().empty());
    EXPECT_TRUE(alone.getRooms(sub31).empty());
    const auto resources = alone.getResources();
    EXPECT_EQ(resources->getLecture(), nullptr);
    EXPECT_TRUE(resources->groups().empty());
    EXPECT_TRUE(resources->professors().empty());
}

TEST_F(MultiLectureSessionFixture, LectureLinksAcceptOnlyLectures)
{
    ConsoleCapture console;
    FakeMeeting meeting(3);
    // A rejected object is reported on the console and leaves the existing link as it was.
    session.setLecture(&meeting);
    EXPECT_EQ(console.lines(),
        QStringList{QStringLiteral("WARNING: MultiLectureSession.setLecture called with non-Lecture object")});
    EXPECT_EQ(session.getGroupMultiLecture(), &multiLecture);

    MultiLectureSession other;
    other.setLecture(&multiLecture);
    EXPECT_EQ(other.getGroupMultiLecture(), &multiLecture);
    EXPECT_EQ(other.getParentLecture(), &multiLecture);
    EXPECT_EQ(other.getTimeCollection(), collection.get());
    EXPECT_EQ(other.getLecture(), &multiLecture);

    // The parent and the multi-lecture link can differ after this call, so code needing the
    // multi-lecture should not read it from the parent.
    other.setParentLecture(&meeting);  // not a lecture: the multi-lecture link stays
    EXPECT_EQ(other.getGroupMultiLecture(), &multiLecture);
    EXPECT_EQ(other.getParentLecture(), &meeting);
}

TEST_F(MultiLectureSessionFixture, ReleaseEmptiesTheMappings)
{
    // Each of the three maps gets an entry first, so that finding them empty afterwards proves
    // they were cleared.
    session.assignRoomToSubLecture(sub31, *room(12));
    session.setSubLectureProfessor(sub31, *p5);
    session.setRoomPriority(*room(12), RoomPriority::global);
    session.releaseResources();
    EXPECT_TRUE(session.subLectureRoomMappings().isEmpty());
    EXPECT_TRUE(session.subLectureProfessorMappings().isEmpty());
    EXPECT_TRUE(session.roomPriorities().isEmpty());
}

TEST_F(MultiLectureSessionFixture, NestingGuardNamesTheMultiLectureKind)
{
    ConsoleCapture console;
    // Depth 11 is over the limit. The call still returns an object, only without the teachers 5
    // and 6 it would otherwise hold.
    EXPECT_TRUE(session.generateResources(11)->professors().empty());
    EXPECT_EQ(console.lines(),
        QStringList{QStringLiteral("error: Max depth exceeded in resource aggregation for MultiLectureSession 20")});
    console.clear();
    // Depth is 0 here, so the session's own id among the ids already visited is what stops the
    // aggregation.
    EXPECT_TRUE(session.generateResources(0, {QStringLiteral("20")})->professors().empty());
    EXPECT_EQ(
        console.lines(), QStringList{QStringLiteral("error: Circular reference detected in MultiLectureSession 20")});
}

}  // namespace
}  // namespace kt::test
