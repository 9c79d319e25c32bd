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
    FakeProfessor p1(1), p1Twin(1), p2(2);
    SessionResources resources;
    resources.addProfessor(p1.ptr());
    resources.addProfessor(p2.ptr());
    resources.addProfessor(p1.ptr());
    resources.addProfessor(nullptr);
    resources.addProfessor(p1Twin.ptr());  // another object with the same id is another entry
    EXPECT_EQ(resources.professors(), (Professors{p1.ptr(), p2.ptr(), p1Twin.ptr()}));
    EXPECT_TRUE(resources.hasProfessor(p2.ptr()));

    Professors copy = resources.getProfessors();
    copy.clear();
    EXPECT_EQ(resources.professors().size(), 3u);

    resources.deleteProfessor(p2.ptr());
    EXPECT_FALSE(resources.hasProfessor(p2.ptr()));
    EXPECT_EQ(resources.professors(), (Professors{p1.ptr(), p1Twin.ptr()}));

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
    FakeProfessor p1(1), p2(2);
    FakeGroup group(4);
    const auto r1 = makeRoom(1);
    const auto r2 = makeRoom(2);
    FakeGroupLecture lecture(40);
    lecture.group = group.ptr();
    lecture.teachers = {p2.ptr(), p1.ptr(), p2.ptr()};
    lecture.ownRooms = {r1.get(), r2.get(), r1.get()};
    SimpleLectureSession session;
    session.setLecture(&lecture);

    const auto resources = session.getResources();
    EXPECT_EQ(resources->getLecture(), &lecture);
    EXPECT_EQ(resources->groups(), Groups{group.ptr()});
    EXPECT_EQ(resources->professors(), (Professors{p2.ptr(), p1.ptr()}));
    EXPECT_EQ(resources->rooms(), (Rooms{r1.get(), r2.get()}));
    EXPECT_EQ(session.getGroups(), Groups{group.ptr()});
    EXPECT_EQ(session.getProfessors(), (Professors{p2.ptr(), p1.ptr(), p2.ptr()}));
}

TEST(SessionResources, SubLectureWithoutGroupUsesItsMultiLecturesGroup)
{
    FakeGroup group(4);
    FakeSubLecture subLecture(41);
    subLecture.multiLectureGroup = group.ptr();
    SimpleLectureSession session;
    session.setLecture(&subLecture);
    EXPECT_EQ(session.getResources()->groups(), Groups{group.ptr()});
    EXPECT_TRUE(session.getGroups().empty());  // the lecture itself has no group
}

TEST(SessionResources, CourseLectureSessionListsEveryGroupOfTheCourse)
{
    FakeGroup g1(1), g2(2), g3(3);
    FakeCourseLecture lecture(50);
    lecture.courseGroups = {g1.ptr(), g2.ptr(), g3.ptr()};
    SimpleLectureSession session;
    session.setLecture(&lecture);
    const auto resources = session.getResources();
    EXPECT_EQ(resources->groups(), (Groups{g1.ptr(), g2.ptr(), g3.ptr()}));
    EXPECT_TRUE(resources->professors().empty());
    EXPECT_EQ(resources->getLecture(), &lecture);
    EXPECT_TRUE(session.getGroups().empty());
}

TEST(SessionResources, MeetingSessionListsItsParticipants)
{
    MeetingSession session;
    EXPECT_TRUE(session.getResources()->professors().empty());
    EXPECT_TRUE(session.professors().empty());

    FakeProfessor p1(1), p2(2), p3(3);
    FakeMeeting meeting(6);
    meeting.members = {p1.ptr(), p2.ptr(), p3.ptr()};
    session.setLecture(&meeting);
    const auto resources = session.getResources();
    EXPECT_EQ(resources->professors(), (Professors{p1.ptr(), p2.ptr(), p3.ptr()}));
    EXPECT_EQ(resources->getLecture(), nullptr);
    EXPECT_EQ(session.professors(), (Professors{p1.ptr(), p2.ptr(), p3.ptr()}));
    EXPECT_TRUE(session.getProfessors().empty());
}

}  // namespace
}  // namespace kt::test
