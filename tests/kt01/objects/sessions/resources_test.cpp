/*
 * Checks what a session's resource set holds: teachers, groups, rooms, week pattern and lecture.
 * The first test fills SessionResources by hand to fix the list rules. The others take the set
 * from getResources, mostly after attaching a fake lecture or meeting, and compare it with the
 * session's own getters, which can give a different answer.
 */
#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/session_fakes.h"

namespace kt::test {
namespace {

using Professors = std::vector<Professor*>;
using Groups = std::vector<StudentGroup*>;
using Rooms = std::vector<Room*>;

TEST(Resources, ListsKeepOrderAndEachObjectOnce)
{
    const auto p1 = makeProfessor(1);
    const auto p1Twin = makeProfessor(1);
    const auto p2 = makeProfessor(2);
    SessionResources resources;
    resources.addProfessor(p1.get());
    resources.addProfessor(p2.get());
    resources.addProfessor(p1.get());
    // A null pointer is dropped without an entry.
    resources.addProfessor(nullptr);
    resources.addProfessor(p1Twin.get());  // another object with the same id is another entry
    EXPECT_EQ(resources.professors(), (Professors{p1.get(), p2.get(), p1Twin.get()}));
    EXPECT_TRUE(resources.hasProfessor(p2.get()));

    // getProfessors gives a copy the caller may change; professors() still reports three
    // afterwards.
    Professors copy = resources.getProfessors();
    copy.clear();
    EXPECT_EQ(resources.professors().size(), 3u);

    // Removal closes the gap and keeps the order of the others.
    resources.deleteProfessor(p2.get());
    EXPECT_FALSE(resources.hasProfessor(p2.get()));
    EXPECT_EQ(resources.professors(), (Professors{p1.get(), p1Twin.get()}));

    const auto room = makeRoom(3);
    resources.addRoom(room.get());
    EXPECT_TRUE(resources.hasRoom(room.get()));
    resources.deleteRoom(room.get());
    EXPECT_TRUE(resources.rooms().empty());
    EXPECT_EQ(resources.getLecture(), nullptr);
}

TEST(SessionResources, StandBySessionWithoutRoomHasAnEmptySet)
{
    StandBySession session;
    const auto resources = session.getResources();
    EXPECT_TRUE(resources->professors().empty());
    EXPECT_TRUE(resources->groups().empty());
    EXPECT_TRUE(resources->rooms().empty());
    EXPECT_EQ(resources->weekPattern, 0);
    EXPECT_EQ(resources->getLecture(), nullptr);
}

TEST(SessionResources, GroupLectureSessionListsLectureGroupTeachersAndInheritedRooms)
{
    const auto p1 = makeProfessor(1);
    const auto p2 = makeProfessor(2);
    const auto group = makeGroup(4);
    const auto r1 = makeRoom(1);
    const auto r2 = makeRoom(2);
    FakeGroupLecture lecture(40);
    lecture.group = group.get();
    // Teachers and rooms hold a repeat on purpose: the set keeps first occurrences, so p2, p1, p2
    // becomes p2, p1, while getProfessors on the session still returns the repeat.
    lecture.teachers = {p2.get(), p1.get(), p2.get()};
    lecture.ownRooms = {r1.get(), r2.get(), r1.get()};
    SimpleLectureSession session;
    // The session gets no room of its own, so the rooms of the lecture are taken.
    session.setLecture(&lecture);

    const auto resources = session.getResources();
    EXPECT_EQ(resources->getLecture(), &lecture);
    EXPECT_EQ(resources->groups(), Groups{group.get()});
    EXPECT_EQ(resources->professors(), (Professors{p2.get(), p1.get()}));
    EXPECT_EQ(resources->rooms(), (Rooms{r1.get(), r2.get()}));
    EXPECT_EQ(session.getGroups(), Groups{group.get()});
    EXPECT_EQ(session.getProfessors(), (Professors{p2.get(), p1.get(), p2.get()}));
}

TEST(SessionResources, SubLectureWithoutGroupUsesItsMultiLecturesGroup)
{
    const auto group = makeGroup(4);
    FakeSubLecture subLecture(41);
    // The sub-lecture has no group itself, only one through its multi-lecture; the resource set
    // falls back to that one.
    subLecture.multiLectureGroup = group.get();
    SimpleLectureSession session;
    session.setLecture(&subLecture);
    EXPECT_EQ(session.getResources()->groups(), Groups{group.get()});
    EXPECT_TRUE(session.getGroups().empty());  // the lecture itself has no group
}

TEST(SessionResources, CourseLectureSessionListsEveryGroupOfTheCourse)
{
    const auto g1 = makeGroup(1);
    const auto g2 = makeGroup(2);
    const auto g3 = makeGroup(3);
    FakeCourseLecture lecture(50);
    // The set takes the groups from the course of the lecture, in their order; getGroups on the
    // session does not look there and stays empty.
    lecture.courseGroups = {g1.get(), g2.get(), g3.get()};
    SimpleLectureSession session;
    session.setLecture(&lecture);
    const auto resources = session.getResources();
    EXPECT_EQ(resources->groups(), (Groups{g1.get(), g2.get(), g3.get()}));
    EXPECT_TRUE(resources->professors().empty());
    EXPECT_EQ(resources->getLecture(), &lecture);
    EXPECT_TRUE(session.getGroups().empty());
}

TEST(SessionResources, MeetingSessionListsItsParticipants)
{
    MeetingSession session;
    // Read once before the meeting is attached: the set returned later must show the new
    // participants and not this empty one.
    EXPECT_TRUE(session.getResources()->professors().empty());
    EXPECT_TRUE(session.professors().empty());

    const auto p1 = makeProfessor(1);
    const auto p2 = makeProfessor(2);
    const auto p3 = makeProfessor(3);
    FakeMeeting meeting(6);
    meeting.members = {p1.get(), p2.get(), p3.get()};
    session.setLecture(&meeting);
    const auto resources = session.getResources();
    EXPECT_EQ(resources->professors(), (Professors{p1.get(), p2.get(), p3.get()}));
    // The meeting is not reported as a lecture, and getProfessors leaves its participants out;
    // professors() is the getter that lists them.
    EXPECT_EQ(resources->getLecture(), nullptr);
    EXPECT_EQ(session.professors(), (Professors{p1.get(), p2.get(), p3.get()}));
    EXPECT_TRUE(session.getProfessors().empty());
}

}  // namespace
}  // namespace kt::test
