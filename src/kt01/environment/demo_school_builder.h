// The quick school setup: a small working school built in one go from the years of a school
// system, so that a new user sees a timetable at once and a first check finds nothing to say.
// Courses come from the course wizard, their weekly hours fitted to the week's class slots; each
// gets one student group (named after its year, "1A" for "1º ESO") and a room, three professors
// share all the lectures at random with even loads, they meet once, long days get a break and a
// lunch, and a first set of sessions is placed and fixed.
#pragma once

#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "kt01/environment/school_system_data.h"

namespace kt {

class Course;
class GroupLecture;
class Professor;
class School;
class Session;
class StudentGroup;
class TimeCollection;

// The counts shown to the user after the setup.
struct DemoSchoolResult {
    int coursesCreated = 0;
    int professorsCreated = 0;
    int roomsCreated = 0;
    int lecturesAssigned = 0;
    int sessionsPlaced = 0;
};

class DemoSchoolBuilder {
public:
    // Sessions placed per student group at most, and the passes over its lectures.
    static constexpr int kMaxSessionsPerGroup = 10;
    static constexpr int kMaxPlacementPasses = 4;
    // Days with more slots than this get a break and a lunch.
    static constexpr int kMaxSlotsWithoutBreak = 6;
    static constexpr int kBreakSlot = 2;
    static constexpr int kLunchSlot = 6;
    static constexpr int kBreakMinutes = 30;

    // Builds the demo school into `school` (normally new and empty) with a randomly seeded
    // generator, so the professor assignment differs from run to run. Raises what it cannot
    // handle itself (a professor, room or meeting the school refuses); a day that cannot take
    // its break or lunch is only reported on the console.
    static DemoSchoolResult build(School& school, const std::vector<SchoolYear>& years);
    // The same with the caller's generator (a fixed seed makes the result reproducible).
    static DemoSchoolResult build(School& school, const std::vector<SchoolYear>& years, std::mt19937& random);

    // Break at slot 2 (30 minutes, later slots following it) and lunch at slot 6 on every day of
    // more than six slots. Nothing without a collection.
    static void applyBreakAndLunch(TimeCollection* collection);
    // The class slots the week will have once applyBreakAndLunch has run on it.
    static int classSlotsWithBreakAndLunch(const TimeCollection& collection);

    // The weekly sessions of a year's subjects, so that they fill the class slots: when together
    // they need more, the slots are shared out evenly, the first subjects getting one more, no
    // subject more than it wanted nor less than one; when they need fewer, the missing sessions
    // go one each to the subjects in turn, from the first, none above one a day (`days`).
    static std::vector<int> fitWeeklyLoads(const std::vector<int>& wanted, int classSlots, int days);
    // The class slots every year of the demo fills: those of the week, or fewer when a year has
    // too few subjects to fill them at one session a day each.
    static int demoClassSlots(const TimeCollection& week, const std::vector<Course*>& courses);
    // Shortens the days to `classSlots` class slots in all, the first days taking one more; a day
    // long enough for the lunch slot keeps room for its break and lunch.
    static void shortenWeek(TimeCollection& week, int classSlots);

    // The group name of a demo course: its year's number followed by "A" ("1º ESO" gives "1A");
    // the course name followed by " A" when the year has no number or the short name is taken.
    static QString groupNameFor(const QString& courseName, const QStringList& takenNames);

    // Busy sets hold day * 1000 + slot.
    using BusySet = std::set<int>;
    struct Spot {
        int day = 0;
        int slot = 0;
        bool operator==(const Spot&) const = default;
    };
    // The first (day, start slot) at which every slot the session covers is a class slot and
    // free for the group and the professor (none: no professor); days and slots in order.
    static std::optional<Spot> findFreeSpot(const TimeCollection& collection, const Session& session,
        const BusySet& groupBusy, const BusySet* professorBusy, const std::set<int>& lectureDays);

    // The group's lectures other than Lunch and Break, in the group's order.
    static std::vector<GroupLecture*> regularLectures(const StudentGroup& group);

private:
    using GroupOfCourse = std::pair<Course*, StudentGroup*>;
    using Assignments = std::map<const GroupLecture*, Professor*>;

    static void fitWeeklyLoad(Course& course, int classSlots, int days);
    static Assignments assignProfessors(
        const std::vector<GroupLecture*>& lectures, const std::vector<Professor*>& professors, int capacity);
    static int placeSessions(School& school, const std::vector<GroupOfCourse>& groups, const Assignments& assignments);
    // Places the group's unplaced sessions, at most one per lecture in each pass, up to the
    // group's cap; the professors' busy slots are shared between groups. The count placed.
    static int placeGroupSessions(const TimeCollection& collection, const StudentGroup& group,
        const Assignments& assignments, std::map<qint64, BusySet>& professorBusy);
};

}  // namespace kt
