/*
 * Checks the texts SessionDisplayUtils makes for a session: lecture name, student groups, teachers
 * and rooms. The input is sessions of a school built with SchoolTest, bare sessions with fake
 * lectures, and ScriptedSession, whose resource set is dictated by the test. The name has a chain
 * of sources, from alias through lecture name and course to a fixed word; teachers and rooms are
 * read from the resource set. A failure while reading is caught, logged and turned into a fallback
 * text.
 */
#include "kt01/objects/sessions/session_display_utils.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "kt01/objects/school_fixture.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// A session of the given kind whose resource set is scripted: fixed teachers and rooms, or a
// failure while the set is built.
template <typename Base>
class ScriptedSession : public Base {
public:
    // Read when buildResources runs, so a test fills the lists before it asks for a text. The
    // pointers are not owned; the objects must outlive the set.
    std::vector<Professor*> teachers;
    std::vector<Room*> resourceRooms;
    bool failResources = false;

protected:
    // Replaces the building step of the base, so lecture and children have no part in the set. The
    // two arguments stay unnamed because nothing here recurses.
    std::shared_ptr<SessionResources> buildResources(int, QSet<QString>) const override
    {
        if (failResources)
            throw std::runtime_error("resources unavailable");
        auto resources = std::make_shared<SessionResources>();
        for (Professor* teacher : teachers)
            resources->addProfessor(teacher);
        for (Room* room : resourceRooms)
            resources->addRoom(room);
        return resources;
    }
};

// A lecture whose name cannot be read.
class BrokenLecture : public FakeGroupLecture {
public:
    using FakeGroupLecture::FakeGroupLecture;
    // Makes the lecture name fail, as opposed to a failure in the resource set.
    QString getName() const override { throw std::runtime_error("no name"); }
};

class SessionDisplayTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 1"));
        maths = addLecture(*course, QStringLiteral("Mathematics A"));
        physics = addLecture(*course, QStringLiteral("Physics"));
        groupA = addGroup(*course, QStringLiteral("A"));
        groupB = addGroup(*course, QStringLiteral("B"));
    }

    Session& firstSession(const StudentGroup& group, const CourseLecture& lecture)
    {
        GroupLecture* groupLecture = groupLectureOf(group, lecture.id);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so cannot stand in a
        // function that returns a reference.
        EXPECT_NE(groupLecture, nullptr);
        EXPECT_FALSE(groupLecture->sessions().empty());
        return *groupLecture->sessions().front();
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
};

TEST_F(SessionDisplayTest, AliasShowsUnlessBlank)
{
    struct Case {
        std::optional<QString> alias;
        QString shown;
    };
    // Trimming serves just to decide whether an alias is blank; one that is not blank is shown
    // with its outer spaces. A null QString and no alias at all both lead to the lecture's name.
    const Case cases[] = {
        {QStringLiteral("MATH-A"), QStringLiteral("MATH-A")},
        {QStringLiteral(" MATH-A "), QStringLiteral(" MATH-A ")},
        {QStringLiteral("   "), QStringLiteral("Mathematics A")},
        {QString(), QStringLiteral("Mathematics A")},
        {std::nullopt, QStringLiteral("Mathematics A")},
    };
    Session& session = firstSession(*groupA, *maths);
    for (const Case& c : cases) {
        groupLectureOf(*groupA, maths->id)->setAlias(c.alias);
        EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(session), c.shown)
            << c.alias.value_or("<none>").toStdString();
    }
}

TEST(SessionDisplay, WithoutLectureOrCourseShowsSession)
{
    StandBySession session;
    // With neither name nor course the fixed word appears; groups and teachers have no such
    // fallback and stay empty.
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(session), QStringLiteral("Session"));
    EXPECT_EQ(SessionDisplayUtils::getStudentGroupDisplay(session), QString());
    EXPECT_EQ(SessionDisplayUtils::getProfessorDisplay(session), QString());
}

TEST(SessionDisplay, UnnamedLectureShowsItsCourse)
{
    Course course(QStringLiteral("Year 2"));
    // The name is empty, which moves the choice on to the course.
    FakeGroupLecture lecture(7, QString());
    lecture.course = &course;
    StandBySession session;
    session.setParentLecture(&lecture);
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(session), QStringLiteral("Year 2"));
}

TEST_F(SessionDisplayTest, MultiSessionListsDistinctChildNames)
{
    MultiSession* multi = addMultiSession();
    // Two children of different groups but the same course lecture: the name appears once.
    ASSERT_TRUE(school->moveToMultiSession(*multi, firstSession(*groupA, *maths)));
    ASSERT_TRUE(school->moveToMultiSession(*multi, firstSession(*groupB, *maths)));
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(*multi), QStringLiteral("Mathematics A"));

    ASSERT_TRUE(school->moveToMultiSession(*multi, firstSession(*groupB, *physics)));
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(*multi), QStringLiteral("Mathematics A, Physics"));
}

TEST(SessionDisplay, MultiSessionWithoutNamedChildrenShowsFallback)
{
    MultiSession empty;
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(empty), QStringLiteral("MultiSession"));

    ConsoleCapture console;
    StandBySession first, second;
    first.id = 1;
    second.id = 2;
    MultiSession multi;
    ASSERT_TRUE(multi.addSession(first));
    ASSERT_TRUE(multi.addSession(second));
    // Makes sure that the fallback below comes from children without a name and not from a refused
    // add. Such a child alone would show Session, but that word is not listed.
    ASSERT_EQ(multi.getNumChildSessions(), 2);
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(multi), QStringLiteral("MultiSession"));
}

TEST(SessionDisplay, MultiLectureSessionShowsItsLecture)
{
    // Only the plain multi-session lists its children; a multi-lecture session is named after
    // its group multi-lecture like any lecture session.
    const std::unique_ptr<StudentGroup> group = makeGroup(4);
    // The group has no course, which the text states in place of a course name.
    group->setName(QStringLiteral("4B"));
    FakeMultiLecture lecture(30, QStringLiteral("Languages"));
    lecture.group = group.get();
    MultiLectureSession session;
    session.setParentLecture(&lecture);
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(session), QStringLiteral("Languages"));
    EXPECT_EQ(SessionDisplayUtils::getStudentGroupDisplay(session), QStringLiteral("No Course: 4B"));
}

TEST(SessionDisplay, TeacherNamesSkipUnnamedOnes)
{
    Professor a(QStringLiteral("A")), unnamed, b(QStringLiteral("B"));
    ScriptedSession<StandBySession> session;
    // The unnamed teacher leaves no gap: the result has one separator, not two with nothing
    // between them.
    session.teachers = {&a, &unnamed, &b};
    EXPECT_EQ(SessionDisplayUtils::getProfessorDisplay(session), QStringLiteral("A, B"));
}

TEST(SessionDisplay, RoomsFromResourcesElseTheAssignedRoom)
{
    const std::unique_ptr<Room> r1 = makeRoom(1, QStringLiteral("Lab"));
    const std::unique_ptr<Room> r2 = makeRoom(2, QStringLiteral("Gym"));
    const std::unique_ptr<Room> own = makeRoom(3, QStringLiteral("Studio"));

    ScriptedSession<SimpleLectureSession> lectureSession;
    lectureSession.resourceRooms = {r1.get(), r2.get()};
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(lectureSession), QStringLiteral("Lab, Gym"));

    lectureSession.resourceRooms.clear();
    // The test changed a field the session knows nothing about, so it has to report the change
    // itself before the set is read again.
    lectureSession.notifyListeners();
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(lectureSession), QString());
    // The set is still empty, so the text now comes from the assigned room.
    lectureSession.setAssignedRoom(own.get());
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(lectureSession), QStringLiteral("Studio"));

    // Sessions that carry no room of their own never fall back to one.
    ScriptedSession<MeetingSession> meeting;
    meeting.setAssignedRoom(own.get());
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(meeting), QString());
    ScriptedSession<StandBySession> standBy;
    standBy.setAssignedRoom(own.get());
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(standBy), QString());
    ScriptedSession<MultiSession> multi;
    multi.setAssignedRoom(own.get());
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(multi), QString());
}

TEST_F(SessionDisplayTest, RealLectureSessionShowsGroupAndRoom)
{
    Session& session = firstSession(*groupA, *maths);
    EXPECT_EQ(SessionDisplayUtils::getStudentGroupDisplay(session), QStringLiteral("Year 1: A"));
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(session), QString());
    Room* room = addRoom(QStringLiteral("R101"));
    // The room text was read as empty just above; after the assignment and the notification the
    // next read must not repeat that result.
    session.setAssignedRoom(room);
    session.notifyListeners();
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(session), QStringLiteral("R101"));
}

TEST(SessionDisplay, ReadingFailuresGiveEmptyTexts)
{
    ConsoleCapture console;
    ScriptedSession<SimpleLectureSession> session;
    // The set fails for teachers and rooms alike; each display call has to catch the exception and
    // return an empty text.
    session.failResources = true;
    EXPECT_EQ(SessionDisplayUtils::getProfessorDisplay(session), QString());
    EXPECT_EQ(SessionDisplayUtils::getRoomDisplay(session), QString());
    EXPECT_TRUE(
        console.contains(QStringLiteral("SessionDisplayUtils: a session could not be read: resources unavailable")));

    BrokenLecture lecture(9);
    // A failing lecture name does not give an empty text but the same word as a session without a
    // lecture.
    StandBySession lectureless;
    lectureless.setParentLecture(&lecture);
    EXPECT_EQ(SessionDisplayUtils::getLectureNameDisplay(lectureless), QStringLiteral("Session"));
    EXPECT_TRUE(console.contains(QStringLiteral("SessionDisplayUtils: a session could not be read: no name")));
}

}  // namespace
}  // namespace kt::test
