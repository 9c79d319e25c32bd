// Generated schools for the solver tests and the benchmarks: courses of student groups on a week
// of class slots, lectures of single and long sessions, teachers dealt out to the group lectures,
// home, lab and gym rooms, teacher and lecture profiles, relations between lectures and a lecture
// synchronised across two groups. The shape says what a caller needs; the same shape (and seed)
// always gives the same school.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/school.h"
#include "kt01/solver_v2/solver_session.h"

namespace kt::test {

// The room a course lecture asks for: the course's lab or gym, or none (the group's own room).
enum class LectureRoom { none, lab, gym };

struct LectureShape {
    QString name;
    // Weekly sessions; when maxSessions is above it, the load is drawn from sessions..maxSessions.
    int sessions = 1;
    int maxSessions = 0;
    // Periods of a long session, and how many of the lecture's sessions (the first ones) are long.
    int length = 1;
    int longSessions = 1000;
    LectureRoom room = LectureRoom::none;
};

// Two course lectures of every course (indices into the lectures) bound by a relation.
struct RelationShape {
    RelationKind kind;
    int first = 0;
    int second = 0;
};

// How teachers meet group lectures: the next in turn; shuffled once, then in turn, skipping a
// teacher whose load would pass the shape's teacher load; or drawn at random.
enum class TeacherDealing { inTurn, balanced, atRandom };

// Per group eight lectures, 21 sessions filling 25 periods: five of three single sessions (S0 to
// S4), one of two (S5), and two of two double periods, one in the course's lab (Lab) and one
// (D1) anywhere.
std::vector<LectureShape> standardLectures();

// The size of a seeded school (SchoolShape::seeded): rooms are spare rooms.
struct SeededSize {
    int courses = 2;
    int groupsPerCourse = 2;
    int lecturesPerCourse = 6;
    int teachers = 8;
    int rooms = 6;
};

// The defaults are the solver tests' school: six courses of four groups (504 sessions) on the
// default week with lunch at the fifth slot, 32 teachers in turn, the two double-period lectures
// (Lab and D1) on a day together somewhere and S5 and D1 never on one day.
struct SchoolShape {
    // Size: courses of groups, or, when sessions is set, courses enough for that many sessions.
    int courses = 6;
    int groupsPerCourse = 4;
    int sessions = 0;
    unsigned seed = 1;
    // Week: slotsPerDay 0 keeps the school's default week; a slot of -1 is none.
    int slotsPerDay = 0;
    int breakSlot = -1;
    int lunchSlot = 4;
    // The class periods a group's week holds beyond its lectures (-1: the week as it is); days
    // start later, round the week from its last day, until the week holds no more.
    int groupSparePeriods = -1;
    std::vector<LectureShape> lectures = standardLectures();
    // The courses' names, numbered from 1.
    QString courseName = QStringLiteral("Course %1");
    // The lectures' type; empty keeps the default.
    QString lectureType;
    // Teachers: 0 gives enough for every period at the teacher load with teacherSpare percent more.
    int teachers = 32;
    // The class periods a balanced teacher is given at most (fewer when away for part of the
    // week), and the teachers' spare share in percent: a full load and no spare leaves the
    // teachers no free period of the week.
    int teacherLoad = 20;
    int teacherSpare = 20;
    TeacherDealing dealing = TeacherDealing::inTurn;
    // Group lectures meet the dealer group by group, each group's lectures in turn, or lecture by
    // lecture across the groups.
    bool dealByGroup = true;
    // A compact profile for every fourth teacher and a mornings profile for each group's first
    // lecture.
    bool profiles = true;
    // Every n-th teacher (0: none) is away one afternoon.
    int absentEvery = 0;
    // A room of its own for every group, and rooms no lecture or group asks for.
    bool homeRooms = true;
    int spareRooms = 0;
    // The lecture whose first session the course's first two groups take together (-1: none).
    int synchronisedLecture = -1;
    std::vector<RelationShape> relations{{RelationKind::alwaysSameDay, 6, 7}, {RelationKind::neverSameDay, 5, 7}};

    // The benchmarks' school of at least the given number of sessions: the standard lectures named
    // as subjects (the second double period is sport, in the course's gym) on a week of ten slots
    // with a break and lunch, teachers balanced, some of them away, a synchronised lecture.
    static SchoolShape ofSessions(int sessions, unsigned seed = 1);
    // The benchmarks' school made tight: every group's week holds its lectures and no spare
    // period, and teachers are enough to fill every period with teacherSpare percent of full weeks
    // to spare, each given at most the periods of the week it is present for. Below a spare share
    // of 15 the dealing may find every teacher full for a last lecture and leave it without one.
    static SchoolShape ofSessionsTight(int sessions, int teacherSpare, unsigned seed = 1);
    // Courses of groups with lectures of two to four sessions drawn from the seed, a long first
    // session in every third lecture, teachers drawn at random, spare rooms, no profiles, a
    // synchronised second lecture, and per course an "always before" and a "never on the same
    // day" relation.
    static SchoolShape seeded(unsigned seed, const SeededSize& size = {});
};

struct GeneratedSchool {
    std::unique_ptr<School> school;
    int sessions = 0;
};

// Builds the shape into the school; returns the number of lective sessions (a synchronised block
// counts each of its sessions).
int buildGeneratedSchool(School& school, const SchoolShape& shape = {});
GeneratedSchool generateSchool(const SchoolShape& shape);

// Every lective session of the school once (a synchronised block once), as solver sessions.
std::vector<solver::SessionPtr> solverSessionsOf(School& school);

}  // namespace kt::test
