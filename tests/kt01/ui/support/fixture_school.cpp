/*
 * Builds a school inside a new document and keeps pointers to its objects in a FixtureSchool. New
 * objects are handed over as unique_ptr, so the plain pointers own nothing and hold only while the
 * document lives. The steps run in a fixed order because later ones use what earlier ones stored:
 * teaching needs groups, teachers and rooms, and the meeting needs teachers and a room. Several
 * links are kept as ids written as text, so an object joins the school before another refers to
 * it.
 */
#include "fixture_school.h"

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/id_generator.h"

namespace kt::test {

namespace {

// The weekly load is set while the lecture is still held here; after the move only the returned
// pointer may be used.
CourseLecture* addSimpleLecture(Course& course, const QString& name, int perWeek)
{
    auto lecture = std::make_unique<CourseSimpleLecture>(name);
    lecture->initialiseWeeklyLoad(perWeek);
    return course.addLecture(std::move(lecture));
}

CourseMultiLecture* addLanguages(Course& course)
{
    auto created = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    created->initialiseWeeklyLoad(2);
    // The cast is sound because the object was created as a CourseMultiLecture just above.
    auto* languages = static_cast<CourseMultiLecture*>(course.addLecture(std::move(created)));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
    return languages;
}

// Day and hour count from 0, so 0, 0 is Monday at 08:00 and 1, 1 is Tuesday at 09:00.
void place(Session& session, int day, int hour, SessionStatus status)
{
    session.setLocation(day, hour);
    session.setStatus(status);
}

void addCourses(FixtureSchool& f)
{
    School& school = *f.school;
    f.year1 = school.addCourse(std::make_unique<Course>(QStringLiteral("Year 1")));
    f.maths = addSimpleLecture(*f.year1, QStringLiteral("Maths"), 3);
    f.physics = addSimpleLecture(*f.year1, QStringLiteral("Physics"), 2);
    f.languages = addLanguages(*f.year1);
    // The groups follow the year's lectures, whose counterparts in 1A are looked up later by
    // lectureOf().
    f.group1A = school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1A")), f.year1);
    f.group1B = school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1B")), f.year1);
    f.year2 = school.addCourse(std::make_unique<Course>(QStringLiteral("Year 2")));
    f.history = addSimpleLecture(*f.year2, QStringLiteral("History"), 1);
    f.group2A = school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("2A")), f.year2);
}

void addResources(FixtureSchool& f)
{
    School& school = *f.school;
    f.ada = school.addProfessor(std::make_unique<Professor>(QStringLiteral("Ada")));
    f.bob = school.addProfessor(std::make_unique<Professor>(QStringLiteral("Bob")));
    f.compact = school.addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Compact")));
    // The link is the profile's id as text, so the profile is added first. The stand-by below is
    // linked in the same way.
    f.ada->setProfileID(QString::number(f.compact->id));
    f.mornings = school.addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Mornings")));
    f.r1 = school.addRoom(RoomInstance::withName(QStringLiteral("R1")));
    f.lab = school.addRoom(RoomInstance::withName(QStringLiteral("Lab")));
    f.yardDuty = school.addStandBy(std::make_unique<StandBy>(QStringLiteral("Yard duty")));
    f.ada->standByIDs << QString::number(f.yardDuty->id);
}

void assignTeaching(FixtureSchool& f)
{
    GroupLecture* maths1A = FixtureSchool::lectureOf(*f.group1A, *f.maths);
    maths1A->addProfessor(*f.ada);
    maths1A->assignRoom(*f.r1);
    maths1A->setLectureProfile(f.mornings);
    // The Lab is set on the course lecture, while R1 above is assigned to 1A's own Maths lecture.
    f.physics->addRoomID(QString::number(f.lab->id));
    GroupLecture* physics1A = FixtureSchool::lectureOf(*f.group1A, *f.physics);
    physics1A->addProfessor(*f.bob);
    // The length is set session by session on 1A's lecture, which makes its Physics double
    // periods; 1B's is not touched here.
    for (Session* session : physics1A->sessions())
        session->setLength(2);
    const auto* languages1A = dynamic_cast<GroupMultiLecture*>(FixtureSchool::lectureOf(*f.group1A, *f.languages));
    // The positions follow the order in addLanguages(): 0 is French, 1 is German.
    languages1A->subLectures().at(0)->addProfessor(*f.ada);
    languages1A->subLectures().at(1)->addProfessor(*f.bob);
    FixtureSchool::lectureOf(*f.group2A, *f.history)->addProfessor(*f.bob);
}

void addMeeting(FixtureSchool& f)
{
    f.staff = f.school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    f.staff->addProfessor(*f.ada);
    f.staff->addProfessor(*f.bob);
    f.staff->assignRoom(*f.r1);
    // The school owns the session. Meeting and session are then linked from both sides, by id in
    // the meeting and through setLecture() in the session, and the two must agree.
    f.staffSession = f.school->addSession(std::make_unique<MeetingSession>());
    f.staff->sessionIDs = {QString::number(f.staffSession->id)};
    f.staffSession->setLecture(f.staff);
}

void placeSessions(FixtureSchool& f)
{
    const GroupLecture* maths1A = FixtureSchool::lectureOf(*f.group1A, *f.maths);
    // Maths has three sessions a week, so positions 0 to 2 exist. The third is only remembered,
    // not placed, and stays free.
    f.placedSession = maths1A->getSessionInOrder(0);
    f.fixedSession = maths1A->getSessionInOrder(1);
    f.unplacedSession = maths1A->getSessionInOrder(2);
    place(*f.placedSession, 0, 0, SessionStatus::autolocated);
    place(*f.fixedSession, 1, 1, SessionStatus::fixed);
}

}  // namespace

// The group's lecture holds its course lecture's id as text, so the number is converted before
// comparing; the first match wins.
GroupLecture* FixtureSchool::lectureOf(const StudentGroup& group, const CourseLecture& lecture)
{
    for (GroupLecture* candidate : group.getLectures()) {
        if (candidate->getCourseLectureID() == QString::number(lecture.id))
            return candidate;
    }
    return nullptr;
}

FixtureSchool buildFixtureSchool(const QString& path)
{
    // Must come before any object is created, so that every build hands out the same ids. Two
    // fixture schools alive together therefore have ids in common.
    IDGenerator::instance().resetForTests();
    FixtureSchool f;
    f.document = std::make_unique<DataEnvironment>(path, std::make_unique<School>(QStringLiteral("Fixture School")));
    f.school = &f.document->school();
    addCourses(f);
    addResources(f);
    assignTeaching(f);
    addMeeting(f);
    placeSessions(f);
    // Returning the struct hands on the document's unique_ptr without moving the school itself, so
    // the pointers into it stay good.
    return f;
}

}  // namespace kt::test
