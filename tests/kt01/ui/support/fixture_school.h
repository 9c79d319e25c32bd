// A small school with one of every kind of object, held by an open document, for the tests of
// the panels and dialogs that edit a school. Built with fresh id counters; the named members point
// into it.
//
// - The week: five days of eight one-hour slots from 08:00.
// - Course "Year 1": Maths (simple, 3 a week), Physics (simple, 2 a week, double periods) and
//   Languages (multi, 2 a week, sub-lectures French and German); groups "1A" and "1B".
// - Course "Year 2": History (simple, 1 a week); group "2A".
// - Teachers Ada (profile "Compact", the yard duty) and Bob (no profile); Ada teaches Maths and
//   French to 1A, Bob Physics and German to 1A and History to 2A; 1B has no teachers yet.
// - Lecture profile "Mornings" on 1A's Maths; rooms "R1" (1A's Maths) and "Lab" (Physics).
// - Meeting "Staff" of Ada and Bob in R1 with one session; stand-by "Yard duty".
// - Sessions: 1A's first Maths session placed by the solver on Monday at 08:00
//   (`placedSession`, autolocated), its second fixed on Tuesday at 09:00 (`fixedSession`), its
//   third unplaced (`unplacedSession`, free); every other session unplaced.
#pragma once

#include <memory>

#include <QString>

#include "kt01/environment/data_environment.h"

namespace kt {
class Course;
class CourseLecture;
class CourseMultiLecture;
class GroupLecture;
class LectureProfile;
class Meeting;
class Professor;
class ProfessorProfile;
class Room;
class School;
class Session;
class StandBy;
class StudentGroup;
}  // namespace kt

namespace kt::test {

struct FixtureSchool {
    std::unique_ptr<DataEnvironment> document;
    School* school = nullptr;

    Course* year1 = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    CourseMultiLecture* languages = nullptr;
    StudentGroup* group1A = nullptr;
    StudentGroup* group1B = nullptr;
    Course* year2 = nullptr;
    CourseLecture* history = nullptr;
    StudentGroup* group2A = nullptr;

    Professor* ada = nullptr;
    Professor* bob = nullptr;
    ProfessorProfile* compact = nullptr;
    LectureProfile* mornings = nullptr;
    Room* r1 = nullptr;
    Room* lab = nullptr;
    Meeting* staff = nullptr;
    Session* staffSession = nullptr;
    StandBy* yardDuty = nullptr;

    Session* placedSession = nullptr;
    Session* fixedSession = nullptr;
    Session* unplacedSession = nullptr;

    // The group's lecture of the course lecture (its multi lecture for Languages); null if none.
    static GroupLecture* lectureOf(const StudentGroup& group, const CourseLecture& lecture);
};

// The school above in a document at `path` (not written to disk).
FixtureSchool buildFixtureSchool(const QString& path = QStringLiteral("/docs/fixture.ktt"));

}  // namespace kt::test
