/*
 * Builds a made-up school of about a wanted size and can write one out as a document.
 * generateSchool shapes the week, sizes the staff from the periods to be taught, then adds whole
 * courses until the wanted session count is reached. One random engine, seeded from the shape,
 * passes through the teacher setup and then the dealer's shuffle, so the order of those draws is
 * part of what a seed produces. The dealer and the session counter are shared by all the courses,
 * so teaching loads carry over from one course to the next.
 */
#include "school_generator.h"

#include <algorithm>
#include <random>
#include <vector>

#include "kt01/import_export/xml_import.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt::bench {

namespace {

// With 21 sessions per group a course holds 4 * 21 = 84 sessions, which is the step in which
// generated schools grow.
constexpr int kGroupsPerCourse = 4;
constexpr int kSlotsPerDay = 10;
// Slot positions count from 0, so 3 is the fourth slot of the day and 6 the seventh.
constexpr int kBreakSlot = 3;
constexpr int kLunchSlot = 6;
// Class periods a teacher is given at most, of the 40 of the week.
constexpr int kTeacherLoad = 20;

struct LectureShape {
    const char* name;
    // Sessions per week, and below it the slots each one fills: Lab is 2 sessions of 2 slots, so 4
    // periods.
    int sessions;
    int length;
};

// Per group 21 sessions filling 25 of the 40 class periods.
const LectureShape kShapes[] = {{"Maths", 3, 1}, {"Language", 3, 1}, {"History", 3, 1}, {"Biology", 3, 1},
    {"Physics", 3, 1}, {"Music", 2, 1}, {"Lab", 2, 2}, {"Sport", 2, 2}};
// Positions in kShapes, which addCourse also uses for its own lecture list. Reordering the table
// means changing these, as well as the plain 0 and 1 tested in addCourse.
constexpr int kLab = 6;
constexpr int kSport = 7;
constexpr int kMusic = 5;

int sessionsPerGroup()
{
    int total = 0;
    for (const LectureShape& shape : kShapes)
        total += shape.sessions;
    return total;
}

int periodsPerGroup()
{
    int total = 0;
    for (const LectureShape& shape : kShapes)
        total += shape.sessions * shape.length;
    return total;
}

// Five days of ten one-hour slots from 08:00; the fourth is a break and the seventh lunch.
void shapeWeek(TimeCollection& week)
{
    week.initialize(5);
    for (int day = 0; day < week.getDays(); ++day) {
        // Each new slot starts where the day's last one ends, so the day must already have a slot
        // when the loop starts. Growing to ten slots first also makes sure that the break and
        // lunch positions exist.
        while (week.getNumSlots(day) < kSlotsPerDay) {
            const int end = week.getInterval(day, week.getNumSlots(day) - 1).getEndMinutes();
            week.addSlot(day, end, week.getSlotDuration(), TimeCollection::kClassSlot);
        }
        week.setSlotType(day, kBreakSlot, TimeCollection::kBreakSlot);
        week.setSlotType(day, kLunchSlot, TimeCollection::kLunchSlot);
    }
}

void relate(School& school, RelationKind kind, const CourseLecture& first, const CourseLecture& second)
{
    std::unique_ptr<LectureRelation> relation = LectureRelation::create(kind);
    // The relation refers to its lectures by id text, so both need their final ids before this is
    // called.
    relation->lecture1ID = QString::number(first.id);
    relation->lecture2ID = QString::number(second.id);
    school.addLectureRelation(std::move(relation));
}

// Binds the first session of the lecture in the course's first two groups into one block.
void synchronise(School& school, const std::vector<GroupLecture*>& lectures)
{
    // Lectures that were not found are left out of the list, so it can be shorter than the number
    // of groups; without two lectures that have sessions no block is made.
    if (lectures.size() < 2 || lectures[0]->sessions().empty() || lectures[1]->sessions().empty())
        return;
    auto created = std::make_unique<MultiSession>();
    created->setTimeCollection(school.getTimeCollection());
    auto* block = static_cast<MultiSession*>(school.addSession(std::move(created)));
    school.moveToMultiSession(*block, *lectures[0]->sessions().front());
    school.moveToMultiSession(*block, *lectures[1]->sessions().front());
}

// Teachers with profiles and, for every fifth, an afternoon away on a day of its own.
std::vector<Professor*> addTeachers(School& school, int count, std::mt19937& random)
{
    ProfessorProfile* compact =
        school.addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Compact")));
    compact->setMaxGaps(3);
    compact->setMaxDailySessions(6);
    std::uniform_int_distribution<int> anyDay(0, 4);
    std::vector<Professor*> teachers;
    for (int t = 0; t < count; ++t) {
        Professor* teacher = school.addProfessor(std::make_unique<Professor>(QStringLiteral("Teacher %1").arg(t + 1)));
        if (t % 4 == 0)
            teacher->setProfileID(QString::number(compact->id));
        if (t % 5 == 0) {
            const int day = anyDay(random);
            // Slots 7 to 9, the three after lunch. The day is drawn only for teachers 0, 5, 10 and
            // so on, so changing that condition shifts every later random draw.
            for (int slot = kLunchSlot + 1; slot < kSlotsPerDay; ++slot)
                teacher->getWisher()->setWish(day, slot, 2);
        }
        teachers.push_back(teacher);
    }
    return teachers;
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

// Hands out teachers in a shuffled round so every teacher gets about the same load; a teacher
// never gets more than kTeacherLoad periods.
class TeacherDealer {
public:
    TeacherDealer(std::vector<Professor*> teachers, std::mt19937& random)
        : m_teachers(std::move(teachers))
        , m_load(m_teachers.size(), 0)
    {
        std::shuffle(m_teachers.begin(), m_teachers.end(), random);
    }

    Professor* next(int periods)
    {
        // The position is kept between calls, so dealing goes on after the last teacher tried, and
        // one full round is enough to find out that nobody has room. A teacher at 18 periods is
        // passed over for a 4-period lecture (22 > 20) but can still take a 2-period one later.
        // Null means no teacher fits, and the lecture then stays without one.
        for (std::size_t tried = 0; tried < m_teachers.size(); ++tried) {
            const std::size_t index = m_next++ % m_teachers.size();
            if (m_load[index] + periods <= kTeacherLoad) {
                m_load[index] += periods;
                return m_teachers[index];
            }
        }
        return nullptr;
    }

private:
    std::vector<Professor*> m_teachers;
    // Sized from m_teachers after the parameter has been moved from, so it must stay declared
    // after m_teachers.
    std::vector<int> m_load;
    std::size_t m_next = 0;
};

void addCourse(School& school, int index, TeacherDealer& dealer, LectureProfile& mornings, int& sessions)
{
    Course* course = school.addCourse(std::make_unique<Course>(QStringLiteral("Year %1").arg(index + 1)));
    std::vector<CourseLecture*> lectures;
    for (const LectureShape& shape : kShapes) {
        auto lecture = std::make_unique<CourseSimpleLecture>(QString::fromLatin1(shape.name));
        lecture->initialiseWeeklyLoad(shape.sessions);
        lectures.push_back(course->addLecture(std::move(lecture)));
    }
    // The course's lab and gym are shared by its groups; each group has its home room.
    Room* lab = school.addRoom(RoomInstance::withName(QStringLiteral("Lab %1").arg(index + 1)));
    lectures[kLab]->addRoomID(QString::number(lab->id));
    Room* gym = school.addRoom(RoomInstance::withName(QStringLiteral("Gym %1").arg(index + 1)));
    lectures[kSport]->addRoomID(QString::number(gym->id));
    std::vector<QString> homeRooms;
    for (int g = 0; g < kGroupsPerCourse; ++g) {
        const QString name = QStringLiteral("%1%2").arg(index + 1).arg(QChar(u'A' + g));
        // Groups join only after the course has its lectures: the loop below creates no group
        // lectures, it looks up those each group already has.
        school.addStudentGroup(std::make_unique<StudentGroup>(name), course);
        homeRooms.push_back(
            QString::number(school.addRoom(RoomInstance::withName(QStringLiteral("Room ") + name))->id));
    }
    for (std::size_t l = 0; l < lectures.size(); ++l) {
        std::vector<GroupLecture*> inGroups;
        for (std::size_t g = 0; g < course->studentGroups().size(); ++g) {
            GroupLecture* lecture = groupLectureOf(*course->studentGroups()[g], *lectures[l]);
            if (!lecture)
                continue;
            // Lab and sport keep to the shared rooms set on the course lecture. For the others
            // homeRooms[g] relies on the course listing its groups in the order they were added.
            if (l != kLab && l != kSport)
                lecture->addRoomID(homeRooms[g]);
            if (Professor* teacher = dealer.next(kShapes[l].sessions * kShapes[l].length))
                lecture->addProfessorID(QString::number(teacher->id));
            if (l == 0)
                lecture->setLectureProfile(&mornings);
            for (Session* session : lecture->sessions()) {
                if (kShapes[l].length > 1)
                    session->setLength(kShapes[l].length);
                // Counts the sessions of the group lectures; the block that synchronise adds is
                // not included.
                ++sessions;
            }
            inGroups.push_back(lecture);
        }
        if (l == 1)
            synchronise(school, inGroups);
    }
    relate(school, RelationKind::alwaysSameDay, *lectures[kLab], *lectures[kSport]);
    relate(school, RelationKind::neverSameDay, *lectures[kMusic], *lectures[kSport]);
}

}  // namespace

GeneratedSchool generateSchool(const GeneratedSchoolShape& shape)
{
    std::mt19937 random(shape.seed);
    GeneratedSchool generated;
    generated.school = std::make_unique<School>(QStringLiteral("Generated School %1").arg(shape.sessions));
    School& school = *generated.school;
    shapeWeek(*school.getTimeCollection());

    const int groupSessions = sessionsPerGroup() * kGroupsPerCourse;
    // Rounds up to whole courses, at least one: 400 wanted sessions give (400 + 83) / 84 = 5
    // courses, which is 420 sessions.
    const int courses = std::max(1, (shape.sessions + groupSessions - 1) / groupSessions);
    // Enough teachers for every period with a fifth to spare.
    const int periods = courses * kGroupsPerCourse * periodsPerGroup();
    // Multiplies before dividing, as 6 / 5 alone would be 1 in integers. Five courses have 500
    // periods, with the spare fifth 600, so 30 teachers of 20 periods.
    const int teacherCount = (periods * 6 / 5 + kTeacherLoad - 1) / kTeacherLoad;
    TeacherDealer dealer(addTeachers(school, teacherCount, random), random);
    LectureProfile* mornings = school.addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Mornings")));
    mornings->preferredTimeOfDay = QStringLiteral("Morning");
    for (int c = 0; c < courses; ++c)
        addCourse(school, c, dealer, *mornings, generated.sessions);
    return generated;
}

void writeSchoolDocument(const School& school, const QString& path)
{
    // The school goes in as a member of an envelope, which is where readSchoolDocument looks for
    // it.
    const Json document = xml_import::documentEnvelope(school.toJson(), QStringLiteral("generator"));
    xml_import::writeCheckedDocument(xml_import::serialize(document), path);
}

}  // namespace kt::bench
