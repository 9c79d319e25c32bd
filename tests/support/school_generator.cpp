/*
 * Fills a school from a shape: it lays out the week, works out how many courses and teachers are
 * needed, creates the staff and then adds the courses one by one. A dealer that remembers its
 * place and each teacher's remaining periods from course to course picks the teachers. One random
 * engine, seeded from the shape, is passed through these steps, so adding, dropping or moving a
 * draw changes what is drawn after it. The school takes ownership of what is added; the pointers
 * kept here only serve the building.
 */
#include "school_generator.h"

#include <algorithm>
#include <random>

#include <QSet>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt::test {

namespace {

int sessionsOf(const LectureShape& lecture)
{
    // Plans for the largest load addLectures can draw: 2 sessions with a maximum of 4 count as 4,
    // while a maximum of 0 leaves the fixed number.
    return std::max(lecture.sessions, lecture.maxSessions);
}

int periodsOf(const LectureShape& lecture)
{
    const int sessions = sessionsOf(lecture);
    // The cap keeps the count of short sessions from going below zero. The standard Lab has 2
    // sessions, both long with length 2, so it takes 2 - 2 + 2 * 2 = 4 periods.
    const int longOnes = std::min(sessions, lecture.longSessions);
    return sessions - longOnes + longOnes * lecture.length;
}

// The class periods of a group's lectures.
int groupPeriods(const SchoolShape& shape)
{
    int periods = 0;
    for (const LectureShape& lecture : shape.lectures)
        periods += periodsOf(lecture);
    return periods;
}

// The class slots of the week for which `counts` (day, slot) holds.
template <typename Counts>
int classPeriods(const TimeCollection& week, Counts counts)
{
    int periods = 0;
    for (int day = 0; day < week.getDays(); ++day) {
        for (int slot = 0; slot < week.getNumSlots(day); ++slot)
            periods += week.getSlotType(day, slot) == TimeCollection::kClassSlot && counts(day, slot) ? 1 : 0;
    }
    return periods;
}

int classPeriods(const TimeCollection& week)
{
    return classPeriods(week, [](int, int) { return true; });
}

// Lets the days start later until the week holds the given class periods: the first class slot of
// the last day becomes a break, then that of the day before, and so on round the week.
void shortenWeek(TimeCollection& week, int periods)
{
    // A week that is already short enough gives zero or less here and stays as it is. With 7
    // periods too many over 5 days, the first round takes one from each day and the second takes
    // one from each of the last two. Slots turn into breaks instead of being removed, so slot
    // numbers keep their meaning.
    int left = classPeriods(week) - periods;
    while (left > 0) {
        bool shortened = false;
        for (int day = week.getDays() - 1; day >= 0 && left > 0; --day) {
            for (int slot = 0; slot < week.getNumSlots(day); ++slot) {
                if (week.getSlotType(day, slot) == TimeCollection::kClassSlot) {
                    week.setSlotType(day, slot, TimeCollection::kBreakSlot);
                    --left;
                    shortened = true;
                    break;
                }
            }
        }
        // Without this exit the loop would run for ever once no class slot is left to take.
        if (!shortened)
            return;
    }
}

// Days of the given number of one-hour slots, with the break and lunch where the shape has them.
void shapeWeek(TimeCollection& week, const SchoolShape& shape)
{
    if (shape.slotsPerDay > 0)
        week.initialize(5);
    for (int day = 0; day < week.getDays(); ++day) {
        // Each new slot starts where the day's last one ends, so a day must have at least one slot
        // to begin with. A day that already has more slots than asked for is not cut.
        while (week.getNumSlots(day) < shape.slotsPerDay) {
            const int end = week.getInterval(day, week.getNumSlots(day) - 1).getEndMinutes();
            week.addSlot(day, end, week.getSlotDuration(), TimeCollection::kClassSlot);
        }
        if (shape.breakSlot >= 0)
            week.setSlotType(day, shape.breakSlot, TimeCollection::kBreakSlot);
        if (shape.lunchSlot >= 0)
            week.setSlotType(day, shape.lunchSlot, TimeCollection::kLunchSlot);
    }
    // This comes last because it counts class slots, which the break and lunch above reduce. A
    // spare of 0 trims a longer week to exactly what one group's lectures need; a negative spare
    // leaves the week alone.
    if (shape.groupSparePeriods >= 0)
        shortenWeek(week, groupPeriods(shape) + shape.groupSparePeriods);
}

int courseCount(const SchoolShape& shape)
{
    if (shape.sessions <= 0)
        return shape.courses;
    int groupSessions = 0;
    for (const LectureShape& lecture : shape.lectures)
        groupSessions += sessionsOf(lecture) * shape.groupsPerCourse;
    // Rounds up, so the last course may bring more sessions than asked for. With 21 sessions a
    // group and 2 groups a course, 100 sessions give (100 + 41) / 42 = 3 courses. The inner max
    // avoids a division by zero when the shape has no lectures or groups.
    return std::max(1, (shape.sessions + groupSessions - 1) / std::max(1, groupSessions));
}

// Enough teachers for every period at the teacher load with the spare share more, unless the shape
// names a number.
int teacherCount(const SchoolShape& shape, int courses)
{
    if (shape.teachers > 0)
        return shape.teachers;
    const int periods = groupPeriods(shape) * shape.groupsPerCourse * courses;
    const int load = std::max(1, shape.teacherLoad);
    // The spare share is added first, then the division by the load rounds up: 100 periods with 10
    // percent spare and a load of 20 give (110 + 19) / 20 = 6 teachers.
    return std::max(1, (periods * (100 + shape.teacherSpare) / 100 + load - 1) / load);
}

// The teachers, the profiles when the shape asks for them, and the afternoons away.
struct Staff {
    std::vector<Professor*> teachers;
    LectureProfile* mornings = nullptr;
};

Staff addStaff(School& school, const SchoolShape& shape, int count, std::mt19937& random)
{
    Staff staff;
    ProfessorProfile* compact = nullptr;
    if (shape.profiles) {
        compact = school.addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Compact")));
        compact->setMaxGaps(3);
        compact->setMaxDailySessions(6);
        compact->compactSessions = true;
        staff.mornings = school.addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Mornings")));
        staff.mornings->preferredTimeOfDay = QStringLiteral("Morning");
        staff.mornings->maxConsecutiveDaysItem().setValue(3);
    }
    const TimeCollection& week = *school.getTimeCollection();
    std::uniform_int_distribution<int> anyDay(0, week.getDays() - 1);
    for (int t = 0; t < count; ++t) {
        Professor* teacher = school.addProfessor(std::make_unique<Professor>(QStringLiteral("Teacher %1").arg(t + 1)));
        if (compact && t % 4 == 0)
            teacher->setProfileID(QString::number(compact->id));
        // With absentEvery at 5, the teachers at index 0, 5, 10 and so on each lose one random day
        // from the slot after lunch, or from the middle of the day when there is no lunch. Only
        // these teachers draw from the engine.
        if (shape.absentEvery > 0 && t % shape.absentEvery == 0) {
            const int day = anyDay(random);
            const int afternoon = shape.lunchSlot >= 0 ? shape.lunchSlot + 1 : week.getNumSlots(day) / 2;
            for (int slot = afternoon; slot < week.getNumSlots(day); ++slot)
                teacher->getWisher()->setWish(day, slot, 2);
        }
        staff.teachers.push_back(teacher);
    }
    return staff;
}

// The class periods of the week the teacher is not away for.
int periodsPresent(const Professor& teacher, const TimeCollection& week)
{
    return classPeriods(
        week, [&](int day, int slot) { return teacher.getWisher()->getWish(day, slot) != WishValue::impossible; });
}

// Hands out the teachers as the shape's dealing says; none once a balanced round finds every
// teacher full, a teacher being full at the shape's teacher load or at the periods present.
class TeacherDealer {
public:
    TeacherDealer(
        std::vector<Professor*> teachers, const SchoolShape& shape, const TimeCollection& week, std::mt19937& random)
        : m_teachers(std::move(teachers))
        , m_dealing(shape.dealing)
        , m_random(random)
    {
        // The shuffle has to come before m_room is filled, because the two lists share their
        // indexes. The wishes must be set by then too: a teacher with a load of 25 who is present
        // for 22 periods gets room for 22.
        if (m_dealing == TeacherDealing::balanced)
            std::shuffle(m_teachers.begin(), m_teachers.end(), m_random);
        for (const Professor* teacher : m_teachers)
            m_room.push_back(std::min(shape.teacherLoad, periodsPresent(*teacher, week)));
    }

    Professor* next(int periods)
    {
        if (m_teachers.empty())
            return nullptr;
        // Random dealing ignores the load, so the same teacher can be picked again and again. The
        // empty check above is needed here, since a distribution from 0 to -1 is not valid.
        if (m_dealing == TeacherDealing::atRandom) {
            std::uniform_int_distribution<int> any(0, static_cast<int>(m_teachers.size()) - 1);
            return m_teachers[static_cast<std::size_t>(any(m_random))];
        }
        for (std::size_t tried = 0; tried < m_teachers.size(); ++tried) {
            // The search goes on from where the last call stopped, which spreads the work. When
            // balanced, a teacher with 3 periods left is passed over for a lecture of 4 but can
            // still take one of 2 later. In turn, the next teacher is taken whatever the room,
            // which may then fall below zero.
            const std::size_t index = m_next++ % m_teachers.size();
            if (m_dealing == TeacherDealing::inTurn || periods <= m_room[index]) {
                m_room[index] -= periods;
                return m_teachers[index];
            }
        }
        return nullptr;
    }

private:
    std::vector<Professor*> m_teachers;
    // The periods each teacher can still be given.
    std::vector<int> m_room;
    TeacherDealing m_dealing;
    // The engine is shared with the rest of the build and must outlive the dealer.
    std::mt19937& m_random;
    std::size_t m_next = 0;
};

void relate(School& school, RelationKind kind, const CourseLecture& first, const CourseLecture& second)
{
    std::unique_ptr<LectureRelation> relation = LectureRelation::create(kind);
    relation->lecture1ID = QString::number(first.id);
    relation->lecture2ID = QString::number(second.id);
    school.addLectureRelation(std::move(relation));
}

// The group lecture of the group that belongs to the course lecture.
GroupLecture* groupLectureOf(const StudentGroup& group, const CourseLecture& lecture)
{
    for (GroupLecture* candidate : group.getLectures()) {
        if (candidate->getCourseLectureID() == QString::number(lecture.id))
            return candidate;
    }
    return nullptr;
}

// Binds the first session of the course lecture in the course's first two groups into one block.
void synchronise(School& school, const std::vector<StudentGroup*>& groups, const CourseLecture& lecture)
{
    if (groups.size() < 2)
        return;
    GroupLecture* first = groupLectureOf(*groups[0], lecture);
    GroupLecture* second = groupLectureOf(*groups[1], lecture);
    // A lecture that either group lacks, or that has no sessions, is left unbound, and this is
    // checked before the block is created so that no empty block stays in the school.
    if (!first || !second || first->sessions().empty() || second->sessions().empty())
        return;
    auto created = std::make_unique<MultiSession>();
    created->setTimeCollection(school.getTimeCollection());
    auto* block = static_cast<MultiSession*>(school.addSession(std::move(created)));
    school.moveToMultiSession(*block, *first->sessions().front());
    school.moveToMultiSession(*block, *second->sessions().front());
}

bool asksFor(const SchoolShape& shape, LectureRoom room)
{
    return std::any_of(shape.lectures.begin(), shape.lectures.end(),
        [room](const LectureShape& lecture) { return lecture.room == room; });
}

// The course's lectures with their weekly loads; the lab and gym they ask for, shared by the
// course's groups.
std::vector<CourseLecture*> addLectures(
    School& school, Course& course, int index, const SchoolShape& shape, std::mt19937& random)
{
    std::vector<CourseLecture*> lectures;
    for (const LectureShape& lectureShape : shape.lectures) {
        auto lecture = std::make_unique<CourseSimpleLecture>(lectureShape.name);
        if (!shape.lectureType.isEmpty())
            lecture->lectureType = shape.lectureType;
        int load = lectureShape.sessions;
        // Drawn once for the course lecture, not for each group, with both ends included. A
        // lecture with a fixed load makes no draw.
        if (lectureShape.maxSessions > lectureShape.sessions)
            load = std::uniform_int_distribution<int>(lectureShape.sessions, lectureShape.maxSessions)(random);
        lecture->initialiseWeeklyLoad(load);
        lectures.push_back(course.addLecture(std::move(lecture)));
    }
    const std::pair<LectureRoom, QString> shared[] = {
        {LectureRoom::lab, QStringLiteral("Lab %1")}, {LectureRoom::gym, QStringLiteral("Gym %1")}};
    for (const auto& [kind, name] : shared) {
        if (!asksFor(shape, kind))
            continue;
        // One room of the kind is made per course, and only when some lecture asks for it. The
        // loop below relies on lectures[l] having been built from shape.lectures[l].
        const QString room = QString::number(school.addRoom(RoomInstance::withName(name.arg(index + 1)))->id);
        for (std::size_t l = 0; l < lectures.size(); ++l) {
            if (shape.lectures[l].room == kind)
                lectures[l]->addRoomID(room);
        }
    }
    return lectures;
}

// Gives the group lecture its teacher, profile and long sessions; returns its sessions.
int fillGroupLecture(GroupLecture& lecture, const LectureShape& shape, LectureProfile* profile, TeacherDealer& dealer)
{
    // Asks for the periods of the largest possible load, not of the load drawn, so a teacher's
    // room is never overrun by a high draw in balanced dealing. When the dealer has nobody, the
    // lecture stays without a teacher.
    if (Professor* teacher = dealer.next(periodsOf(shape)))
        lecture.addProfessorID(QString::number(teacher->id));
    if (profile)
        lecture.setLectureProfile(profile);
    int longOnes = shape.longSessions;
    for (Session* session : lecture.sessions()) {
        // The long sessions are the first ones in the list; the rest keep the length they were
        // created with. For L0 of the seeded shape, only the first session becomes 2 periods long.
        if (shape.length > 1 && longOnes-- > 0)
            session->setLength(shape.length);
    }
    return static_cast<int>(lecture.sessions().size());
}

void addCourse(School& school, int index, const SchoolShape& shape, TeacherDealer& dealer, const Staff& staff,
    std::mt19937& random, int& sessions)
{
    Course* course = school.addCourse(std::make_unique<Course>(shape.courseName.arg(index + 1)));
    // The lectures are in place, with their loads and rooms, before the groups are added to the
    // course: the group lectures looked up further down are not created by this code.
    const std::vector<CourseLecture*> lectures = addLectures(school, *course, index, shape, random);
    for (int g = 0; g < shape.groupsPerCourse; ++g) {
        const QString name = QStringLiteral("%1%2").arg(index + 1).arg(QChar(u'A' + g));
        StudentGroup* group = school.addStudentGroup(std::make_unique<StudentGroup>(name), course);
        if (shape.homeRooms)
            group->setRoom(*school.addRoom(RoomInstance::withName(QStringLiteral("Room ") + name)));
    }
    const std::vector<StudentGroup*> groups = course->studentGroups();
    const std::size_t pairs = groups.size() * lectures.size();
    for (std::size_t step = 0; step < pairs; ++step) {
        // The order matters because the dealer keeps its place between calls. With 2 groups and 3
        // lectures, step 3 is the second group's first lecture when dealing by group (3 / 3, 3 %
        // 3), and the second group's second lecture otherwise (3 % 2, 3 / 2).
        const std::size_t g = shape.dealByGroup ? step / lectures.size() : step % groups.size();
        const std::size_t l = shape.dealByGroup ? step % lectures.size() : step / groups.size();
        // Only the course's first lecture gets the mornings profile, which is null when the shape
        // has no profiles.
        if (GroupLecture* lecture = groupLectureOf(*groups[g], *lectures[l]))
            sessions += fillGroupLecture(*lecture, shape.lectures[l], l == 0 ? staff.mornings : nullptr, dealer);
    }
    const int count = static_cast<int>(lectures.size());
    // Binding comes after the sessions were counted, so the two bound sessions count as two and
    // the block itself is not counted.
    if (shape.synchronisedLecture >= 0 && shape.synchronisedLecture < count)
        synchronise(school, course->studentGroups(), *lectures[static_cast<std::size_t>(shape.synchronisedLecture)]);
    for (const RelationShape& relation : shape.relations) {
        // Relations that name a lecture past the end are dropped, so a seeded course of 4 lectures
        // keeps the relation of 2 and 3 but not that of 4 and 5.
        if (relation.first < count && relation.second < count)
            relate(school, relation.kind, *lectures[static_cast<std::size_t>(relation.first)],
                *lectures[static_cast<std::size_t>(relation.second)]);
    }
}

// Lectures L0, L1, ...: two sessions for the four that take part in the seeded shape's relations,
// two to four for the others, and a long first session in every third.
std::vector<LectureShape> seededLectures(int count)
{
    std::vector<LectureShape> lectures;
    for (int l = 0; l < count; ++l) {
        // A maximum of 0 fixes the related lectures at 2 sessions. The one long session set for
        // every lecture changes nothing where the length is 1.
        const bool related = l >= 2 && l <= 5;
        lectures.push_back(
            {QStringLiteral("L%1").arg(l), 2, related ? 0 : 4, l % 3 == 0 ? 2 : 1, 1, LectureRoom::none});
    }
    return lectures;
}

}  // namespace

std::vector<LectureShape> standardLectures()
{
    const auto single = [](const char* name, int sessions) {
        return LectureShape{QString::fromLatin1(name), sessions, 0, 1, 0, LectureRoom::none};
    };
    // One group has 21 sessions in 25 periods: 15 from S0 to S4, 2 from S5, and 4 each from Lab
    // and D1, whose two sessions are both double.
    return {single("S0", 3), single("S1", 3), single("S2", 3), single("S3", 3), single("S4", 3), single("S5", 2),
        {QStringLiteral("Lab"), 2, 0, 2, 2, LectureRoom::lab}, {QStringLiteral("D1"), 2, 0, 2, 2, LectureRoom::none}};
}

SchoolShape SchoolShape::ofSessions(int sessions, unsigned seed)
{
    SchoolShape shape;
    shape.sessions = sessions;
    shape.seed = seed;
    shape.slotsPerDay = 10;
    shape.breakSlot = 3;
    shape.lunchSlot = 6;
    shape.courseName = QStringLiteral("Year %1");
    const char* subjects[] = {"Maths", "Language", "History", "Biology", "Physics", "Music", "Lab", "Sport"};
    // Only the names change, by position; the loads stay. There are eight names, so the shape must
    // not hold more lectures than that.
    for (std::size_t l = 0; l < shape.lectures.size(); ++l)
        shape.lectures[l].name = QString::fromLatin1(subjects[l]);
    shape.lectures.back().room = LectureRoom::gym;
    // Zero makes teacherCount work the number out from the load.
    shape.teachers = 0;
    shape.dealing = TeacherDealing::balanced;
    shape.dealByGroup = false;
    shape.absentEvery = 5;
    shape.synchronisedLecture = 1;
    return shape;
}

SchoolShape SchoolShape::ofSessionsTight(int sessions, int teacherSpare, unsigned seed)
{
    SchoolShape shape = ofSessions(sessions, seed);
    shape.groupSparePeriods = 0;
    // A full teacher then has as many periods as a group, which is the whole trimmed week. It is
    // read after ofSessions has set the lectures, and teachers with an afternoon away still get
    // less through the dealer.
    shape.teacherLoad = groupPeriods(shape);
    shape.teacherSpare = teacherSpare;
    return shape;
}

SchoolShape SchoolShape::seeded(unsigned seed, const SeededSize& size)
{
    SchoolShape shape;
    shape.courses = size.courses;
    shape.groupsPerCourse = size.groupsPerCourse;
    shape.seed = seed;
    shape.lunchSlot = -1;
    shape.lectures = seededLectures(size.lecturesPerCourse);
    shape.lectureType = QStringLiteral("classroom");
    shape.teachers = size.teachers;
    shape.dealing = TeacherDealing::atRandom;
    shape.dealByGroup = false;
    shape.profiles = false;
    shape.homeRooms = false;
    shape.spareRooms = size.rooms;
    // Lecture 1 is outside the relations below, so the bound sessions and the related ones do not
    // overlap.
    shape.synchronisedLecture = 1;
    shape.relations = {{RelationKind::alwaysBefore, 2, 3}, {RelationKind::neverSameDay, 4, 5}};
    return shape;
}

int buildGeneratedSchool(School& school, const SchoolShape& shape)
{
    std::mt19937 random(shape.seed);
    // The week comes first: absences are placed on its slots, and the dealer counts the class
    // periods each teacher is present for. The dealer in turn needs the finished staff.
    shapeWeek(*school.getTimeCollection(), shape);
    const int courses = courseCount(shape);
    const Staff staff = addStaff(school, shape, teacherCount(shape, courses), random);
    TeacherDealer dealer(staff.teachers, shape, *school.getTimeCollection(), random);
    for (int r = 0; r < shape.spareRooms; ++r)
        school.addRoom(RoomInstance::withName(QStringLiteral("Room %1").arg(r + 1)));
    int sessions = 0;
    for (int c = 0; c < courses; ++c)
        addCourse(school, c, shape, dealer, staff, random, sessions);
    return sessions;
}

GeneratedSchool generateSchool(const SchoolShape& shape)
{
    GeneratedSchool generated;
    generated.school = std::make_unique<School>(QStringLiteral("Generated School"));
    generated.sessions = buildGeneratedSchool(*generated.school, shape);
    return generated;
}

std::vector<solver::SessionPtr> solverSessionsOf(School& school)
{
    std::vector<solver::SessionPtr> sessions;
    QSet<QString> seen;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            const QString id = QString::number(session->id);
            // A session listed under more than one lecture gets a single adapter, made where its
            // id is first met; the result follows the order of the school's group lectures.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            sessions.push_back(std::make_shared<solver::V1SessionAdapter>(school, *session));
        }
    }
    return sessions;
}

}  // namespace kt::test
