/*
 * Sets up a small working school step by step, where each step relies on what the earlier ones
 * left in the week and the school. The week is shortened and the weekly loads fitted first,
 * because groups, professors' loads and placed sessions are all worked out from those numbers.
 * Assignments, a map from lecture to professor, links the sharing out of lectures to the placing
 * of sessions. Placement is greedy: a session takes the first free spot and is not moved again.
 * Occupied slots are kept as single integers in busy sets, one set per group and one per
 * professor, and the professors' sets live across groups.
 */
#include "kt01/environment/demo_school_builder.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <QRegularExpression>
#include <QSet>

#include "kt01/environment/course_wizard_logic.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Packs a day and slot into one integer, so slot 3 of day 2 becomes 2003. Keys stay distinct as
// long as a day has fewer than 1000 slots.
int busyKey(int day, int slot)
{
    return day * 1000 + slot;
}

// A length of zero or less counts as one slot, so that every session adds to a professor's load
// and occupies at least one slot when placed.
int lengthOf(const Session& session)
{
    const int length = session.getLength();
    return length > 0 ? length : 1;
}

// Turns a null result into a StateError and otherwise passes the pointer through, so callers can
// use it unchecked. The error leaves build at that point, and whatever was added before stays in
// the school.
template <typename T>
T* requireAdded(T* added, const QString& what)
{
    if (!added)
        throw StateError(QStringLiteral("the school refused the %1").arg(what));
    return added;
}

}  // namespace

DemoSchoolResult DemoSchoolBuilder::build(School& school, const std::vector<SchoolYear>& years)
{
    std::mt19937 random{std::random_device{}()};
    return build(school, years, random);
}

DemoSchoolResult DemoSchoolBuilder::build(School& school, const std::vector<SchoolYear>& years, std::mt19937& random)
{
    // The ids must be collected before the wizard runs: they are the only way to tell its courses
    // from those the school already had, which keep their loads and get no group here.
    QSet<qint64> existingCourses;
    for (const Course* course : school.courses())
        existingCourses.insert(course->id);

    CourseWizardLogic::generateCoursesForSchool(school, years);
    std::vector<Course*> newCourses;
    for (Course* course : school.courses()) {
        if (!existingCourses.contains(course->id))
            newCourses.push_back(course);
    }

    // Every year fills the class slots of its week exactly: a year of many subjects would ask for
    // more sessions than the week has slots (an error that keeps the solver away), one of few
    // subjects would leave slots idle (a warning). A week too long for a year of very few
    // subjects, even at one session a day each, is shortened.
    int classSlots = 0;
    // Without a week classSlots stays 0, which further down means no limit on a professor's load,
    // and no session gets placed.
    if (TimeCollection* week = school.getTimeCollection()) {
        // The count already leaves out the break and lunch slots, although applyBreakAndLunch runs
        // only later.
        classSlots = demoClassSlots(*week, newCourses);
        if (classSlots < classSlotsWithBreakAndLunch(*week))
            shortenWeek(*week, classSlots);
        for (Course* course : newCourses)
            fitWeeklyLoad(*course, classSlots, week->getDays());
    }

    std::vector<GroupOfCourse> groups;
    QStringList groupNames;
    for (Course* course : newCourses) {
        const QString name = groupNameFor(course->name(), groupNames);
        StudentGroup* group = school.addStudentGroup(std::make_unique<StudentGroup>(name), course);
        // A refused group is skipped rather than raised: its course still counts as created but
        // gets no room, and its lectures are not shared out.
        if (group) {
            groups.emplace_back(course, group);
            groupNames.append(name);
        }
    }

    const auto strings = appStrings();
    std::vector<Professor*> professors;
    for (const QString& name :
        {strings->quickSetupProfOne(), strings->quickSetupProfTwo(), strings->quickSetupProfThree()})
        professors.push_back(requireAdded(school.addProfessor(std::make_unique<Professor>(name)), name));

    std::vector<GroupLecture*> lectures;
    for (const auto& [course, group] : groups) {
        for (GroupLecture* lecture : regularLectures(*group))
            lectures.push_back(lecture);
    }
    // The shuffle is the only random step. Assignment itself is deterministic, so the order of the
    // lectures decides who teaches what while the loads stay even.
    std::shuffle(lectures.begin(), lectures.end(), random);
    // A professor's week holds the meeting besides the lectures.
    const int capacity = classSlots > 0 ? classSlots - 1 : std::numeric_limits<int>::max();
    const Assignments assignments = assignProfessors(lectures, professors, capacity);

    for (const auto& [course, group] : groups) {
        const QString name = strings->quickSetupRoomName(course->name(), group->name());
        Room* room = requireAdded(school.addRoom(RoomInstance::withName(name)), name);
        group->setRoom(*room);
    }

    const QString meetingName = strings->quickSetupMeetingName();
    Meeting* meeting = requireAdded(school.addMeeting(std::make_unique<Meeting>(meetingName)), meetingName);
    for (const Professor* professor : professors)
        meeting->addProfessor(*professor);

    // Has to come after shortenWeek, which sizes the days for it, and before placeSessions, which
    // reads the slot types to keep sessions out of breaks and lunches.
    applyBreakAndLunch(school.getTimeCollection());

    DemoSchoolResult result;
    result.coursesCreated = static_cast<int>(newCourses.size());
    result.professorsCreated = static_cast<int>(professors.size());
    result.roomsCreated = static_cast<int>(groups.size());
    result.lecturesAssigned = static_cast<int>(assignments.size());
    result.sessionsPlaced = placeSessions(school, groups, assignments);
    return result;
}

void DemoSchoolBuilder::applyBreakAndLunch(TimeCollection* collection)
{
    if (!collection)
        return;
    for (int day = 0; day < collection->getDays(); ++day) {
        // The lunch slot has index 6, so a day needs at least seven slots to contain it.
        if (collection->getNumSlots(day) <= kMaxSlotsWithoutBreak)
            continue;
        // The try block sits inside the loop, so a day that fails is reported and the following
        // days are still handled.
        try {
            collection->setSlotType(day, kBreakSlot, TimeCollection::kBreakSlot);
            collection->setSlotType(day, kLunchSlot, TimeCollection::kLunchSlot);
            // Resizing the break moves every later slot of the day by the same amount.
            const int breakMinutes = collection->getInterval(day, kBreakSlot).getDurationMinutes();
            // The divider moves by the difference to the wanted length: a break slot of 55 minutes
            // gives 30 - 55 = -25 and ends 25 minutes earlier.
            collection->moveSlotDivider(day, kBreakSlot, kBreakMinutes - breakMinutes);
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("WARNING: DemoSchoolBuilder: could not set break/lunch on day %1: %2")
                               .arg(day)
                               .arg(errorText(error)));
        }
    }
}

int DemoSchoolBuilder::classSlotsWithBreakAndLunch(const TimeCollection& collection)
{
    int classSlots = 0;
    for (int day = 0; day < collection.getDays(); ++day) {
        const int slotCount = collection.getNumSlots(day);
        const bool getsBreak = slotCount > kMaxSlotsWithoutBreak;
        for (int slot = 0; slot < slotCount; ++slot) {
            // Break and lunch slots are left out whatever their present type, so the result is the
            // same before and after applyBreakAndLunch. A day of eight class slots counts as six.
            const bool special = getsBreak && (slot == kBreakSlot || slot == kLunchSlot);
            classSlots += !special && collection.getSlotType(day, slot) == TimeCollection::kClassSlot ? 1 : 0;
        }
    }
    return classSlots;
}

std::vector<int> DemoSchoolBuilder::fitWeeklyLoads(const std::vector<int>& wanted, int classSlots, int days)
{
    const int subjects = static_cast<int>(wanted.size());
    int total = 0;
    for (const int load : wanted)
        total += load;
    if (subjects == 0 || total == classSlots)
        return wanted;
    if (total < classSlots) {
        // The missing sessions go one each to the subjects in turn, none above one a day.
        std::vector<int> filled = wanted;
        // With loads 4, 3, 2 for 12 slots in 5 days, one round gives 5, 4, 3 and the total is
        // reached. The bound on rounds ends the loop when every subject is already at one session
        // a day and slots are still left over.
        for (int round = 0; total < classSlots && round < days; ++round) {
            for (int& load : filled) {
                if (total < classSlots && load < days) {
                    ++load;
                    ++total;
                }
            }
        }
        return filled;
    }
    // Loads 5, 4, 4 for 10 slots give a share of 3 with 1 left over, so the fair loads are 4, 3,
    // 3. The empty list has returned above, which keeps the division valid.
    const int share = classSlots / subjects;
    const int withOneMore = classSlots % subjects;
    std::vector<int> fitted;
    for (int subject = 0; subject < subjects; ++subject) {
        const int fair = share + (subject < withOneMore ? 1 : 0);
        fitted.push_back(std::max(1, std::min(wanted[static_cast<std::size_t>(subject)], fair)));
    }
    return fitted;
}

// Takes the tightest limit over all years: with 30 class slots in 5 days, a year of 4 lective
// subjects can fill only 4 * 5 = 20, so 20 holds for everyone. A course without lective subjects
// sets no limit, as it would otherwise bring the week down to zero.
int DemoSchoolBuilder::demoClassSlots(const TimeCollection& week, const std::vector<Course*>& courses)
{
    int classSlots = classSlotsWithBreakAndLunch(week);
    for (const Course* course : courses) {
        int subjects = 0;
        for (const CourseLecture* lecture : course->courseLectures())
            subjects += lecture->isLective() ? 1 : 0;
        if (subjects > 0)
            classSlots = std::min(classSlots, subjects * week.getDays());
    }
    return classSlots;
}

void DemoSchoolBuilder::shortenWeek(TimeCollection& week, int classSlots)
{
    const int days = week.getDays();
    for (int day = 0; day < days; ++day) {
        // 32 class slots over 5 days give 7, 7, 6, 6, 6.
        const int wanted = classSlots / days + (day < classSlots % days ? 1 : 0);
        // A day long enough for the lunch slot gets its break and lunch besides.
        week.setNumSlots(day, wanted >= kLunchSlot ? wanted + 2 : wanted);
    }
}

// Only the first run of digits counts. If "1º ESO" has already taken "1A", a later "1º
// Bachillerato" becomes "1º Bachillerato A".
QString DemoSchoolBuilder::groupNameFor(const QString& courseName, const QStringList& takenNames)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch found = number.match(courseName);
    if (found.hasMatch()) {
        const QString shortName = found.captured() + QStringLiteral("A");
        if (!takenNames.contains(shortName))
            return shortName;
    }
    return courseName + QStringLiteral(" A");
}

DemoSchoolBuilder::Assignments DemoSchoolBuilder::assignProfessors(
    const std::vector<GroupLecture*>& lectures, const std::vector<Professor*>& professors, int capacity)
{
    // Each lecture goes to the professor with the fewest weekly sessions so far, as long as that
    // week has room: a lecture without a teacher and an overbooked teacher are both problems of
    // the check. Only a choice of many years leaves lectures without one.
    Assignments assignments;
    std::vector<int> load(professors.size(), 0);
    for (GroupLecture* lecture : lectures) {
        int sessions = 0;
        for (const Session* session : lecture->getSessions())
            sessions += lengthOf(*session);
        // On equal loads the first professor wins. The end iterator comes back when there are no
        // professors.
        const auto least = std::min_element(load.begin(), load.end());
        // If the least loaded professor has no room for the lecture, nobody has, so no other needs
        // trying. The loop goes on because a later, shorter lecture may still fit.
        if (least == load.end() || *least + sessions > capacity)
            continue;
        Professor* professor = professors[static_cast<std::size_t>(least - load.begin())];
        // The assignment is recorded twice: on the lecture for the school itself, and in the map
        // for placeGroupSessions, which looks up whose slots to block.
        lecture->addProfessor(*professor);
        assignments.emplace(lecture, professor);
        *least += sessions;
    }
    return assignments;
}

// Subjects and wanted run in parallel, so an index into the fitted loads names the same subject.
// Lectures that are not lective are left out and keep their sessions, and only loads that changed
// are written back.
void DemoSchoolBuilder::fitWeeklyLoad(Course& course, int classSlots, int days)
{
    std::vector<CourseLecture*> subjects;
    std::vector<int> wanted;
    for (CourseLecture* lecture : course.courseLectures()) {
        if (lecture->isLective()) {
            subjects.push_back(lecture);
            wanted.push_back(lecture->sessionsPerWeek());
        }
    }
    const std::vector<int> fitted = fitWeeklyLoads(wanted, classSlots, days);
    for (std::size_t subject = 0; subject < subjects.size(); ++subject) {
        if (fitted[subject] != wanted[subject])
            subjects[subject]->setSessionsPerWeek(fitted[subject]);
    }
}

std::vector<GroupLecture*> DemoSchoolBuilder::regularLectures(const StudentGroup& group)
{
    std::vector<GroupLecture*> regular;
    for (GroupLecture* lecture : group.getLectures()) {
        const CourseLecture* courseLecture = lecture->getCourseLecture();
        // A lecture whose course lecture cannot be told counts as regular.
        if (!courseLecture || courseLecture->id >= 0)
            regular.push_back(lecture);
    }
    return regular;
}

std::optional<DemoSchoolBuilder::Spot> DemoSchoolBuilder::findFreeSpot(const TimeCollection& collection,
    const Session& session, const BusySet& groupBusy, const BusySet* professorBusy, const std::set<int>& lectureDays)
{
    const int length = lengthOf(session);
    for (int day = 0; day < collection.getDays(); ++day) {
        // A lecture's sessions go on different days, as the solvers keep them.
        if (lectureDays.contains(day))
            continue;
        const int slotCount = collection.getNumSlots(day);
        // The bound keeps a session within its day. With a break at slot 2, a session of two slots
        // can start at 0, but not at 1 or 2, since both would cover the break; the next candidate
        // is 3.
        for (int start = 0; start + length <= slotCount; ++start) {
            bool free = true;
            for (int slot = start; slot < start + length && free; ++slot) {
                const int key = busyKey(day, slot);
                free = collection.getSlotType(day, slot) == TimeCollection::kClassSlot && !groupBusy.contains(key)
                    && !(professorBusy && professorBusy->contains(key));
            }
            if (free)
                return Spot{day, start};
        }
    }
    return std::nullopt;
}

namespace {

// A lecture's first session not yet on the timetable, and the days its placed sessions take.
struct UnplacedSession {
    Session* session = nullptr;
    std::set<int> lectureDays;
};

UnplacedSession firstUnplacedSession(const GroupLecture& lecture)
{
    UnplacedSession next;
    // The loop runs on after the first unplaced session is found, because sessions placed further
    // back in the list still rule out their days.
    for (Session* candidate : lecture.getSessions()) {
        if (candidate->isScheduled())
            next.lectureDays.insert(candidate->getDay());
        else if (!next.session)
            next.session = candidate;
    }
    return next;
}

// Fixes the session at the spot and marks every slot it covers busy for the group and the
// professor (none: no professor).
void placeAt(Session& session, DemoSchoolBuilder::Spot spot, DemoSchoolBuilder::BusySet& groupBusy,
    DemoSchoolBuilder::BusySet* professorBusy)
{
    // Listeners are told after each of the two changes, so at the first call the session has its
    // new day but not yet its new hour.
    session.day = spot.day;
    session.notifyListeners();
    session.hour = spot.slot;
    session.notifyListeners();
    session.setStatus(SessionStatus::fixed);
    for (int slot = spot.slot; slot < spot.slot + lengthOf(session); ++slot) {
        groupBusy.insert(busyKey(spot.day, slot));
        if (professorBusy)
            professorBusy->insert(busyKey(spot.day, slot));
    }
}

}  // namespace

int DemoSchoolBuilder::placeGroupSessions(const TimeCollection& collection, const StudentGroup& group,
    const Assignments& assignments, std::map<qint64, BusySet>& professorBusy)
{
    // Starts empty for each group, while professorBusy comes from the caller and carries over what
    // earlier groups took.
    BusySet groupBusy;
    const std::vector<GroupLecture*> lectures = regularLectures(group);
    int placed = 0;
    // Taking one session per lecture in each pass spreads the cap over the subjects: with six
    // lectures the first pass can place six sessions and the second four, which makes ten. With
    // two lectures the passes run out first, at eight.
    for (int pass = 0; pass < kMaxPlacementPasses && placed < kMaxSessionsPerGroup; ++pass) {
        for (GroupLecture* lecture : lectures) {
            if (placed >= kMaxSessionsPerGroup)
                break;
            const UnplacedSession next = firstUnplacedSession(*lecture);
            if (!next.session)
                continue;
            const auto professor = assignments.find(lecture);
            // The lookup creates an empty set the first time a professor turns up. Pointers into a
            // std::map stay valid when other entries are added. A lecture without a professor is
            // still placed, checked against the group alone.
            BusySet* busy = professor != assignments.end() ? &professorBusy[professor->second->id] : nullptr;
            const std::optional<Spot> spot = findFreeSpot(collection, *next.session, groupBusy, busy, next.lectureDays);
            // A session without a free spot does not stop the others; its lecture is tried again
            // in the next pass.
            if (!spot)
                continue;
            placeAt(*next.session, *spot, groupBusy, busy);
            ++placed;
        }
    }
    return placed;
}

int DemoSchoolBuilder::placeSessions(
    School& school, const std::vector<GroupOfCourse>& groups, const Assignments& assignments)
{
    const TimeCollection* collection = school.getTimeCollection();
    if (!collection)
        return 0;
    // Must outlive the loop over the groups, or a professor teaching two of them could be placed
    // in both at the same time. Earlier groups get first choice of the slots.
    std::map<qint64, BusySet> professorBusy;
    int placed = 0;
    for (const auto& [course, group] : groups)
        placed += placeGroupSessions(*collection, *group, assignments, professorBusy);
    return placed;
}

}  // namespace kt
