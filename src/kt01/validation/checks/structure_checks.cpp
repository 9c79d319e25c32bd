// The checks on the shape of the school and its courses: missing professors or courses,
// duplicate course names, courses without groups or lectures, a professor tutoring several
// groups, and the rough alarms of too few professors or rooms for the number of sessions.
#include <map>
#include <vector>

#include <QRegularExpression>

#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

using namespace checks;

// Sessions per professor, and lective sessions per room, before the capacity alarms ring.
constexpr qint64 kSessionsPerProfessor = 50;
// The alarm rings only above the limit, not at it: with 2 rooms, 60 lective sessions pass and the
// 61st reports. Both limits are 64-bit so that their product with a count is worked out in 64
// bits.
constexpr qint64 kLectiveSessionsPerRoom = 30;

// Leaves the severity unset, so findings built from it take the default of ProblemOptions. The
// capacity checks pass the school's id; the structure check passes none and relies on the
// finding's source object.
ProblemOptions schoolOptions(ProblemType type, std::optional<QString> entityId = std::nullopt)
{
    return {.problemType = type, .entityId = std::move(entityId), .entityType = QStringLiteral("School")};
}

// Unlike schoolOptions, it always fills in the id, since a document can hold many courses and the
// finding has to tell which one it concerns.
ProblemOptions courseOptions(ProblemType type, const Course& course)
{
    return {.problemType = type, .entityId = QString::number(course.id), .entityType = QStringLiteral("Course")};
}

// Lunch and Break are in every course; they do not make it a course with lectures.
bool hasTeachingLectures(const Course& course)
{
    return course.getNumLectures() > 0;
}

// Trimmed, inner white space runs made one blank, lower case.
QString courseNameKey(const QString& name)
{
    // Static, so the pattern is built on the first call and reused for every later course name.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Trimming comes first so that blanks at the ends vanish instead of shrinking to one blank: "
    // Year   1A " becomes "year 1a". A name of nothing but white space gives an empty key.
    return name.trimmed().replace(whiteSpace, QStringLiteral(" ")).toLower();
}

// Reports what is missing from the school as a whole, then the course names used more than once.
// The tests are independent, so a school with neither professors nor courses gets two findings,
// professors first.
class SchoolStructureCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        if (school.professors().empty()) {
            found.emplace_back(strings->problemStructureNoProfessorsTitle(),
                strings->problemStructureNoProfessorsDesc(), &school,
                schoolOptions(ProblemType::schoolWithoutProfessors));
        }
        if (school.courses().empty()) {
            found.emplace_back(strings->problemStructureNoCoursesTitle(), strings->problemStructureNoCoursesDesc(),
                &school, schoolOptions(ProblemType::schoolWithoutCourses));
        }
        addDuplicateNames(school, found);
        return found;
    }

private:
    // Groups the courses by name key and appends one finding per key held by two or more courses,
    // however many share it. For "1A", "2B" and " 1a" the groups are "1a" with two courses and
    // "2b" with one, so one finding results.
    static void addDuplicateNames(School& school, std::vector<TimetableProblem>& found)
    {
        // A vector rather than a map keeps the groups in the order in which their first course
        // appears in the school, and the findings follow that order. The price is a linear search
        // for each course.
        std::vector<std::pair<QString, std::vector<Course*>>> byKey;
        for (Course* course : school.courses()) {
            const QString key = courseNameKey(course->name());
            // Without this, all unnamed courses would share the empty key and be reported as
            // duplicates of each other.
            if (key.isEmpty())
                continue;
            auto it = std::find_if(byKey.begin(), byKey.end(), [&](const auto& entry) { return entry.first == key; });
            if (it == byKey.end())
                byKey.push_back({key, {course}});
            else
                it->second.push_back(course);
        }
        const auto strings = appStrings();
        for (const auto& [key, courses] : byKey) {
            if (courses.size() < 2)
                continue;
            // The text shows the first course's own spelling, with its capitals, rather than the
            // lower-case key used for comparing.
            const QString firstName = courses.front()->name().trimmed();
            // The finding's source is the school, so the metadata is what identifies the courses
            // concerned. Their ids are stored as text, in school order.
            Json ids = Json::array();
            for (const Course* course : courses)
                ids.push_back(toUtf8(QString::number(course->id)));
            Json metadata = Json::object();
            metadata["courseIds"] = std::move(ids);
            metadata["courseName"] = toUtf8(firstName);
            ProblemOptions options = schoolOptions(ProblemType::duplicateCourseName);
            options.metadata = std::move(metadata);
            found.emplace_back(strings->problemStructureDuplicateCourseNameTitle(),
                strings->problemStructureDuplicateCourseNameDesc(firstName), &school, std::move(options));
        }
    }
};

// Compares the plain number of sessions with the number of professors, without looking at who
// teaches what or whether a session is placed. Two professors cover 100 sessions; the 101st raises
// the finding.
class InsufficientProfessorsCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        const auto professors = static_cast<qint64>(school.professors().size());
        const auto sessions = static_cast<qint64>(school.sessions().size());
        // A school without professors is reported by the structure check.
        if (professors == 0 || sessions <= kSessionsPerProfessor * professors)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemResourceInsufficientProfessorsTitle(),
            strings->problemResourceInsufficientProfessorsDesc(professors, sessions), &school,
            schoolOptions(ProblemType::insufficientProfessors, QString::number(school.id)))};
    }
};

// Works like the professor alarm, but counts only sessions whose lecture is a lective group
// lecture.
class InsufficientRoomsCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        // With no rooms the limit would be 0 and a single lective session would ring the alarm, so
        // that case ends here, as does a school that does not use rooms.
        if (!school.isUseRooms || school.rooms().empty())
            return {};
        const auto rooms = static_cast<qint64>(school.rooms().size());
        qint64 lective = 0;
        for (const Session* session : school.sessions()) {
            // Meetings, Lunch and Break need no classroom of their own.
            const auto* lecture = dynamic_cast<const GroupLecture*>(lectureOf(*session));
            // The cast gives null both for a session without a lecture and for a lecture of
            // another type, so this one test drops both.
            if (lecture && lecture->isLective())
                ++lective;
        }
        if (lective <= kLectiveSessionsPerRoom * rooms)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemResourceInsufficientRoomsTitle(),
            strings->problemResourceInsufficientRoomsDesc(rooms, lective), &school,
            schoolOptions(ProblemType::insufficientRooms, QString::number(school.id)))};
    }
};

// Collects the groups of each tutor and reports a professor who has two or more, once, with all
// the group names. Findings follow the order in which the tutors first appear among the groups.
class DuplicateTutorCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        // Borrows the professor, which stays owned elsewhere; entries live only for this call.
        struct Tutoring {
            Professor* tutor;
            QStringList groupNames;
        };
        std::vector<Tutoring> tutorings;
        for (const StudentGroup* group : school.studentGroups()) {
            Professor* tutor = group->getTutor();
            // Groups without a tutor are left out here, so the code below can use the stored tutor
            // without a null test.
            if (!tutor)
                continue;
            // Tutors are matched by id, not by pointer. If P tutors A and C and Q tutors B, the
            // entries become P with A, C and Q with B; only P is reported, with the count 2 and
            // the text "A, C".
            auto it = std::find_if(tutorings.begin(), tutorings.end(),
                [&](const Tutoring& tutoring) { return tutoring.tutor->id == tutor->id; });
            if (it == tutorings.end())
                tutorings.push_back({tutor, {group->name()}});
            else
                it->groupNames.append(group->name());
        }
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        for (const Tutoring& tutoring : tutorings) {
            if (tutoring.groupNames.size() < 2)
                continue;
            // An unnamed professor still gets a readable title and description through the
            // localized placeholder.
            const QString name =
                tutoring.tutor->name().isEmpty() ? appStrings()->unknownName() : tutoring.tutor->name();
            found.emplace_back(strings->problemDuplicateTutorTitle(name),
                strings->problemDuplicateTutorDesc(name, static_cast<qint64>(tutoring.groupNames.size()),
                    tutoring.groupNames.join(QStringLiteral(", "))),
                tutoring.tutor,
                ProblemOptions{
                    .problemType = ProblemType::duplicateTutorAssignment, .entityType = QStringLiteral("Professor")});
        }
        return found;
    }
};

// Tests groups and lectures separately, so a course lacking both gets two findings, the one on
// groups first.
class CourseStructureCheck final : public CheckOf<Course> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(Course& course, CheckedDocument&) override
    {
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        if (course.studentGroups().empty()) {
            found.emplace_back(strings->problemStructureCourseNoGroupsTitle(),
                strings->problemStructureCourseNoGroupsDesc(course.name()), &course,
                courseOptions(ProblemType::noGroupsAssigned, course));
        }
        if (!hasTeachingLectures(course)) {
            found.emplace_back(strings->problemStructureCourseNoLecturesTitle(),
                strings->problemStructureCourseNoLecturesDesc(course.name()), &course,
                courseOptions(ProblemType::noLecturesAssigned, course));
        }
        return found;
    }
};

// Uses the same condition, description and problem type as the lecture part of
// CourseStructureCheck; only the title differs. A change to one usually concerns the other.
class NoLecturesCheck final : public CheckOf<Course> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(Course& course, CheckedDocument&) override
    {
        if (hasTeachingLectures(course))
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemAdvancedNoLecturesTitle(),
            strings->problemStructureCourseNoLecturesDesc(course.name()), &course,
            courseOptions(ProblemType::noLecturesAssigned, course))};
    }
};

}  // namespace

// The check classes above are local to this source, so this list is the one way to reach them: a
// new check has to be entered here to be run. The list is built on the first call and the returned
// reference stays valid afterwards.
const std::vector<CheckMaker>& structureCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"SchoolStructureCheck", makeCheck<SchoolStructureCheck>},
        {"InsufficientProfessorsCheck", makeCheck<InsufficientProfessorsCheck>},
        {"InsufficientRoomsCheck", makeCheck<InsufficientRoomsCheck>},
        {"DuplicateTutorCheck", makeCheck<DuplicateTutorCheck>},
        {"CourseStructureCheck", makeCheck<CourseStructureCheck>},
        {"NoLecturesCheck", makeCheck<NoLecturesCheck>},
    };
    return makers;
}

}  // namespace kt
