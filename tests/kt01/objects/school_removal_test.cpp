// The removal rules of the school. Every test here also runs under AddressSanitizer
// (-DKT_SANITIZE=ON): removed objects are retired, never destroyed while the school lives, so the
// pointers a test keeps stay readable.
#include <gtest/gtest.h>

#include "kt01/objects/meeting.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/stand_by.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// The locked Lunch and Break sessions of one group in the fixture's week.
constexpr std::size_t kSpecialPerGroup = 10;

// After the constructor the school holds 25 sessions: 10 special ones for each of the two groups,
// 2 of Maths and 3 of Music. Ann teaches both lectures, so removing something in the first course
// must shorten her lists without emptying them. The tests below derive their expected counts from
// these numbers.
class RemovalTest : public SchoolTest {
protected:
    // Two courses, each with one lecture taught by Ann and one group; Lab is the room of 1A.
    // Every day has a break slot and a lunch slot, so each group holds 5 locked Lunch and 5
    // locked Break sessions.
    RemovalTest()
    {
        // The break and lunch slots have to be in the week before the groups are added, because a
        // group gets its special sessions on joining a course. Five days with one slot of either
        // kind give the 5 Lunch and 5 Break sessions of a group.
        for (int day = 0; day < 5; ++day) {
            school->getTimeCollection()->setSlotType(day, 2, 1);
            school->getTimeCollection()->setSlotType(day, 4, 2);
        }
        ann = addProfessor(QStringLiteral("Ann"));
        lab = addRoom(QStringLiteral("Lab"));
        first = addCourse(QStringLiteral("First"));
        second = addCourse(QStringLiteral("Second"));
        maths = addLecture(*first, QStringLiteral("Maths"), 2);
        music = addLecture(*second, QStringLiteral("Music"), 3);
        // Joining the course gives the group its own group lecture for the course's lectures, with
        // the sessions. That is why the lectures are added first and the lookups below can find
        // Maths and Music.
        groupA = addGroup(*first, QStringLiteral("1A"));
        groupB = addGroup(*second, QStringLiteral("2A"));
        groupMaths = groupLectureOf(*groupA, maths->id);
        groupMusic = groupLectureOf(*groupB, music->id);
        groupMaths->addProfessor(*ann);
        groupMusic->addProfessor(*ann);
        groupMaths->assignRoom(*lab);
        // Ann's sessionIDs is a list kept beside the group lectures. After this call it holds 5
        // ids, 2 from Maths and 3 from Music, which is the starting point for the tests that
        // expect 3 later.
        ann->refreshSessions();
    }

    // Every session of the school is listed by a group lecture or a meeting, and every listed
    // id names a session of the school.
    void expectNoOrphans() const
    {
        // Collects the ids as texts, the form the lists use. Being a set, it tolerates an id that
        // is named by both a group lecture and a meeting.
        QSet<QString> listed;
        for (const GroupLecture* lecture : school->getGroupLectures()) {
            for (const QString& id : lecture->sessionIDs()) {
                EXPECT_NE(school->findSessionById(id), nullptr) << "stale id " << id.toStdString();
                listed.insert(id);
            }
        }
        for (const Meeting* meeting : school->meetings())
            listed.unite(QSet<QString>(meeting->sessionIDs.begin(), meeting->sessionIDs.end()));
        // The opposite direction: a session that stays in the school after its lecture or meeting
        // has gone shows up here, because nothing listed it. The numeric id is turned into text to
        // match the set.
        for (const Session* session : school->sessions())
            EXPECT_TRUE(listed.contains(QString::number(session->id))) << "orphan session " << session->id;
    }

    // Gives 0 both when the group has no such lecture and when the lecture has no sessions. Tests
    // that must tell the two apart compare groupLectureOf with nullptr instead.
    static std::size_t sessionCount(const StudentGroup& group, qint64 courseLectureId)
    {
        const GroupLecture* lecture = groupLectureOf(group, courseLectureId);
        return lecture ? lecture->sessions().size() : 0;
    }

    // These pointers do not own anything; the objects belong to the school. The tests go on
    // reading ids and marks through them after a removal, which works because the school keeps
    // retired objects until it is destroyed itself.
    Professor* ann = nullptr;
    Room* lab = nullptr;
    Course* first = nullptr;
    Course* second = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* music = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
    GroupLecture* groupMaths = nullptr;
    GroupLecture* groupMusic = nullptr;
};

}  // namespace

TEST_F(RemovalTest, TheFixtureHasNoOrphans)
{
    // 2 * 10 special sessions + 2 of Maths + 3 of Music = 25.
    EXPECT_EQ(school->sessions().size(), 2u * kSpecialPerGroup + 2 + 3);
    EXPECT_EQ(ann->sessionIDs.size(), 5);
    expectNoOrphans();
}

TEST_F(RemovalTest, RemovingACourseLeavesTheOtherCoursesLunchAndBreakIntact)
{
    // Taken before the removal, since the group is removed with its course. It holds 12 sessions:
    // 5 Lunch, 5 Break and 2 Maths.
    const std::vector<Session*> firstSessions = groupA->getSessions();
    int notifications = 0;
    school->addListener([&] { ++notifications; });

    EXPECT_TRUE(school->removeCourse(first->id));

    EXPECT_EQ(school->courses(), (std::vector<Course*>{second}));
    // Both courses have a Lunch and a Break lecture under the same two fixed ids. A removal that
    // matched sessions by course lecture id alone would therefore also strip group 2A, which must
    // keep its 5 and 5.
    EXPECT_EQ(sessionCount(*groupB, CourseLecture::kLunchId), 5u);
    EXPECT_EQ(sessionCount(*groupB, CourseLecture::kBreakId), 5u);
    EXPECT_EQ(sessionCount(*groupB, music->id), 3u);
    // 25 - 12 = 13 sessions are left, the 10 special ones and 3 Music sessions of 2A.
    EXPECT_EQ(school->sessions().size(), kSpecialPerGroup + 3);
    // Two separate facts are checked: isDeleted is the mark on the object, isRetired says that the
    // school still keeps it alive.
    for (const Session* session : firstSessions) {
        EXPECT_TRUE(session->isDeleted());
        EXPECT_TRUE(school->isRetired(session));
    }
    // The element type is spelled out because the four pointers have different types, from which a
    // plain braced list could not deduce a common one.
    for (const KTObject* gone : std::initializer_list<const KTObject*>{first, maths, groupA, groupMaths}) {
        EXPECT_TRUE(gone->isDeleted()) << gone->className().toStdString();
        EXPECT_TRUE(school->isRetired(gone)) << gone->className().toStdString();
    }
    // Ann loses the 2 Maths ids and keeps the 3 of Music: 5 - 2 = 3.
    EXPECT_EQ(ann->sessionIDs.size(), 3);
    EXPECT_GT(notifications, 0);
    expectNoOrphans();
    // A second removal finds nothing under the id and answers false. Reading first->id here relies
    // on the course being retired and not destroyed.
    EXPECT_FALSE(school->removeCourse(first->id));
}

// The course takes a group, its lectures and 12 sessions with it, yet listeners hear of the course
// alone. A listener that tracks the children has to derive their removal from this one event.
TEST_F(RemovalTest, RemovingACourseFiresOneDeleteEvent)
{
    struct Log : SchoolEventListener {
        void onSchoolEvent(const SchoolEvent& event) override { events.push_back(event); }
        std::vector<SchoolEvent> events;
    } log;
    school->addSchoolEventListener(&log);

    school->removeCourse(first->id);
    // Stops the test if no event came, because the lines below index the first element.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, SchoolEventType::del);
    EXPECT_EQ(log.events[0].entity, first);
}

TEST_F(RemovalTest, RemovingAStudentGroupTakesItsSessionsOutOfTheSchool)
{
    const std::vector<Session*> sessions = groupA->getSessions();
    // An ASSERT, since sessions.front() below needs a non-empty list. The count is 10 special
    // sessions + 2 of Maths.
    ASSERT_EQ(sessions.size(), kSpecialPerGroup + 2);

    EXPECT_TRUE(school->removeStudentGroup(groupA->id));
    EXPECT_EQ(first->studentGroups().size(), 0u);
    EXPECT_TRUE(groupA->isDeleted());
    EXPECT_TRUE(groupMaths->isDeleted());
    EXPECT_EQ(school->sessions().size(), kSpecialPerGroup + 3);
    EXPECT_TRUE(sessions.front()->isDeleted());
    EXPECT_EQ(ann->sessionIDs.size(), 3);
    // The course lecture survives its group and keeps a list of group lecture ids, so the id of
    // the removed one has to be taken out there as well.
    EXPECT_FALSE(maths->groupLectureIDs().contains(QString::number(groupMaths->id)));
    expectNoOrphans();
    EXPECT_FALSE(school->removeStudentGroup(groupA->id));
}

TEST_F(RemovalTest, RemovingACourseLectureRemovesItsGroupLecturesAndSessions)
{
    EXPECT_TRUE(school->removeCourseLecture(maths->id));
    EXPECT_EQ(first->getLecture(maths->id), nullptr);
    EXPECT_TRUE(maths->isDeleted());
    EXPECT_TRUE(school->isRetired(maths));
    // The group itself stays in the course; what goes is its group lecture for Maths, while Lunch
    // below is untouched.
    EXPECT_EQ(groupLectureOf(*groupA, maths->id), nullptr);
    EXPECT_EQ(sessionCount(*groupA, CourseLecture::kLunchId), 5u);
    // Just the 2 Maths sessions leave: 25 - 2 = 23.
    EXPECT_EQ(school->sessions().size(), 2u * kSpecialPerGroup + 3);
    // The teacher forgets the removed lecture at once.
    EXPECT_EQ(ann->lectures(), (std::vector<GroupLecture*>{groupMusic}));
    // The console would hold this text if a list still named something the school can no longer
    // find, so its absence shows that the references were dropped along with the lecture.
    EXPECT_FALSE(console.contains(QStringLiteral("not found in School")));
    expectNoOrphans();
    EXPECT_FALSE(school->removeCourseLecture(maths->id));
}

TEST_F(RemovalTest, RemovingTheLunchLectureActsOnlyOnTheOwningCourse)
{
    // The first course in course order owns the id; the lecture itself is never deleted.
    EXPECT_TRUE(school->removeCourseLecture(CourseLecture::kLunchId));
    EXPECT_NE(first->getLecture(CourseLecture::kLunchId), nullptr);
    EXPECT_TRUE(console.contains(QStringLiteral("WARNING: Cannot delete special lecture: Lunch")));
    // The call answered true although the Lunch lecture stays in the course: what it removed is
    // the group lecture of 1A. Group 2A has a Lunch under the same id and keeps its 5 sessions,
    // and the Break of 1A is not affected.
    EXPECT_EQ(groupLectureOf(*groupA, CourseLecture::kLunchId), nullptr);
    EXPECT_EQ(sessionCount(*groupB, CourseLecture::kLunchId), 5u);
    EXPECT_EQ(sessionCount(*groupA, CourseLecture::kBreakId), 5u);
    expectNoOrphans();
}

// Starts the deletion at the course instead of the school. The outcome for the sessions must be
// the same as with removeCourseLecture: 25 - 2 = 23 and no orphans.
TEST_F(RemovalTest, DeletingALectureThroughTheCourseRemovesItsSessions)
{
    first->deleteLecture(*maths);
    EXPECT_EQ(groupLectureOf(*groupA, maths->id), nullptr);
    EXPECT_EQ(school->sessions().size(), 2u * kSpecialPerGroup + 3);
    expectNoOrphans();
}

TEST_F(RemovalTest, RemovingASessionDropsItsIdFromEveryList)
{
    Session* session = groupMaths->sessions().front();
    const QString id = QString::number(session->id);
    auto staff = std::make_unique<Meeting>(QStringLiteral("Staff"));
    // "999" names no session of the school. The meeting's list is expected to be empty afterwards,
    // so removing one session also clears ids that were already stale.
    staff->sessionIDs = {id, QStringLiteral("999")};
    Meeting* meeting = school->addMeeting(std::move(staff));
    // The room's list is filled by hand here, so that the one id stands in four kinds of list:
    // group lecture, teacher, meeting and room.
    lab->sessionIDs = {id};

    EXPECT_TRUE(school->removeSession(id));
    EXPECT_TRUE(session->isDeleted());
    EXPECT_EQ(school->findSessionById(id), nullptr);
    EXPECT_FALSE(groupMaths->sessionIDs().contains(id));
    EXPECT_FALSE(ann->sessionIDs.contains(id));
    EXPECT_TRUE(lab->sessionIDs.isEmpty());
    EXPECT_TRUE(meeting->sessionIDs.isEmpty());
    EXPECT_FALSE(school->removeSession(id));
}

// Four ids without a session are planted: 1 in a group lecture, 2 in a room, 1 with a teacher. The
// first pass counts 1 + 2 + 1 = 4 and drops them, so a second pass finds 0. The ids from 500 on
// lie well above those of the 25 sessions in the fixture.
TEST_F(RemovalTest, ReconcilingCountsTheStaleIdsOfEveryList)
{
    groupMaths->addSessionID(QStringLiteral("500"));
    lab->sessionIDs = {QStringLiteral("501"), QStringLiteral("502")};
    ann->sessionIDs.append(QStringLiteral("503"));
    EXPECT_EQ(school->reconcileSessionReferences(), 4);
    EXPECT_EQ(school->reconcileSessionReferences(), 0);
}

TEST_F(RemovalTest, RemovingATeacherReleasesItsLinks)
{
    auto staff = std::make_unique<Meeting>(QStringLiteral("Staff"));
    staff->addProfessor(*ann);
    Meeting* meeting = school->addMeeting(std::move(staff));
    // The link has two sides, and this one can be set only now: the meeting was created without an
    // id and got it from addMeeting.
    ann->meetingIDs.append(QString::number(meeting->id));
    groupA->setTutor(ann);
    groupA->addProfessor(*ann);
    // Stand-by ids are the exception among the teacher's links: "3" is still there after the
    // removal, while the lecture, meeting and tutor lists are emptied.
    ann->standByIDs.append(QStringLiteral("3"));

    EXPECT_TRUE(school->removeProfessor(ann->id));
    EXPECT_TRUE(ann->isDeleted());
    EXPECT_TRUE(school->isRetired(ann));
    EXPECT_TRUE(school->professors().empty());
    EXPECT_TRUE(meeting->professorIDs.isEmpty());
    EXPECT_FALSE(groupA->hasProfessor(ann));
    EXPECT_TRUE(ann->lectureIDs().isEmpty());
    EXPECT_TRUE(ann->meetingIDs.isEmpty());
    EXPECT_TRUE(ann->tutorGroupIDs.isEmpty());
    EXPECT_EQ(ann->standByIDs, QStringList({"3"}));
    // A simple group lecture keeps the id; the school no longer resolves it.
    EXPECT_TRUE(groupMaths->hasProfessor(ann->id));
    // The lecture's stored id stays, but professors() looks the teacher up in the school and finds
    // none. Code that needs living teachers should use this list and not the id check above.
    EXPECT_TRUE(groupMaths->professors().empty());
    EXPECT_FALSE(school->removeProfessor(ann->id));
}

TEST_F(RemovalTest, RemovingARoomDetachesSessionsMeetingsAndUsers)
{
    Session* session = groupMaths->sessions().front();
    session->setRoomId(lab->id);
    auto staff = std::make_unique<Meeting>(QStringLiteral("Staff"));
    // A requirement may name the room by its name or by its id as text. Both forms of Lab must go,
    // which leaves "Gym" as the one entry.
    staff->roomRequirements = {QStringLiteral("Lab"), QString::number(lab->id), QStringLiteral("Gym")};
    staff->assignRoom(*lab);
    Meeting* meeting = school->addMeeting(std::move(staff));
    lab->meetingIDs = {QString::number(meeting->id)};
    lab->use(*groupMaths);

    EXPECT_TRUE(school->removeRoom(lab->id));
    EXPECT_TRUE(lab->isDeleted());
    EXPECT_TRUE(school->rooms().empty());
    EXPECT_FALSE(session->roomID.has_value());
    EXPECT_EQ(meeting->roomRequirements, QStringList({"Gym"}));
    EXPECT_TRUE(meeting->roomIDs.isEmpty());
    // The room was assigned to Maths in the fixture's constructor; the id is dropped from the
    // lecture too, unlike a removed teacher's.
    EXPECT_TRUE(groupMaths->roomIDs().isEmpty());
    EXPECT_TRUE(lab->userIDs.isEmpty() && lab->meetingIDs.isEmpty() && lab->sessionIDs.isEmpty());
}

TEST_F(RemovalTest, AMeetingsSessionsLeaveWithIt)
{
    Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    Session* session = school->addSession(std::make_unique<MeetingSession>());
    // The session receives its id when the school takes it, so the meeting can list it only after
    // addSession.
    meeting->sessionIDs = {QString::number(session->id)};
    // Counted with the meeting's session included, 25 + 1 = 26, so both checks below expect 25.
    const std::size_t sessions = school->sessions().size();

    EXPECT_TRUE(school->removeMeeting(meeting->id));
    EXPECT_TRUE(session->isDeleted());
    EXPECT_TRUE(school->isRetired(session));
    EXPECT_EQ(school->sessions().size(), sessions - 1);
    EXPECT_EQ(school->findSessionById(QString::number(session->id)), nullptr);
    // Saved without the meeting, the school reads back: no session is left that nobody lists.
    EXPECT_EQ(School::fromJson(school->toJson())->sessions().size(), sessions - 1);
}

TEST_F(RemovalTest, MeetingsAndStandBysLeaveTheirLists)
{
    Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    StandBy* duty = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));

    EXPECT_TRUE(school->removeMeeting(meeting->id));
    EXPECT_TRUE(meeting->isDeleted());
    EXPECT_TRUE(school->meetings().empty());
    EXPECT_TRUE(school->removeStandBy(duty->id));
    EXPECT_FALSE(duty->isDeleted());  // stand-by duties leave without the mark
    // Retiring also keeps the duty readable for the id lookup further down, although it carries no
    // deleted mark.
    EXPECT_TRUE(school->isRetired(duty));
    EXPECT_FALSE(school->removeMeeting(meeting->id));
    EXPECT_FALSE(school->removeStandBy(duty->id));
}

TEST_F(RemovalTest, ADeletedProfessorProfileLeavesItsTeachersWithoutOne)
{
    ProfessorProfile* kept = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Kept")));
    ProfessorProfile* gone = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Gone")));
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    ann->setProfileID(QString::number(gone->id));
    bob->setProfileID(QString::number(kept->id));
    struct Log : SchoolEventListener {
        void onSchoolEvent(const SchoolEvent& event) override { events.push_back(event); }
        std::vector<SchoolEvent> events;
    } log;
    // Registered after the profiles and the second teacher were added, so the log starts empty and
    // the delete event is the one entry expected.
    school->addSchoolEventListener(&log);

    EXPECT_TRUE(school->removeProfessorProfile(gone->id));

    EXPECT_EQ(school->professorProfiles(), (std::vector<ProfessorProfile*>{kept}));
    // The stored id itself is cleared; getProfile giving null would not prove that, since an id
    // that resolves to nothing could give null too.
    EXPECT_EQ(ann->profileID(), std::nullopt);
    EXPECT_EQ(ann->getProfile(), nullptr);
    EXPECT_EQ(bob->getProfile(), kept);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, SchoolEventType::del);
    EXPECT_EQ(log.events[0].entity, gone);
    EXPECT_TRUE(school->isRetired(gone));
    // The saved document no longer names the profile either.
    const std::unique_ptr<School> read = School::fromJson(school->toJson());
    EXPECT_EQ(read->findProfessorById(ann->id)->profileID(), std::nullopt);
    EXPECT_FALSE(school->removeProfessorProfile(gone->id));
    // The log is local to this test body, while the school belongs to the fixture and outlives it,
    // so the listener is taken off before it goes out of scope.
    school->removeSchoolEventListener(&log);
}

TEST_F(RemovalTest, ADeletedLectureProfileLeavesItsGroupLecturesWithoutOne)
{
    LectureProfile* gone = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Gone")));
    LectureProfile* kept = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Kept")));
    groupMaths->setLectureProfile(gone);
    groupMusic->setLectureProfile(kept);

    EXPECT_TRUE(school->removeLectureProfile(gone->id));

    EXPECT_EQ(school->lectureProfiles(), (std::vector<LectureProfile*>{kept}));
    // The id on the group lecture is cleared by the removal, while Music, which uses the other
    // profile, still resolves to it.
    EXPECT_EQ(groupMaths->lectureProfileID, std::nullopt);
    EXPECT_EQ(groupMusic->getLectureProfile(), kept);
    EXPECT_FALSE(school->removeLectureProfile(gone->id));
}
