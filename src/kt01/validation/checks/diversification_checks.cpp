// The school-wide checks on relations between lectures: slots that break a diversification
// programme, diversification set-ups that are incomplete, and lectures tied to the same day that
// never meet on one.
#include <optional>
#include <set>

#include "kt01/objects/control_matrix.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

// The id is written as decimal text, and the caller supplies the type string, so the string has to
// agree with the entity passed: "group" goes with a StudentGroup, "course" with a Course and
// "course_lecture" with a CourseLecture.
ProblemOptions diverOptions(ProblemSeverity severity, const QString& entityType, const KTObject& entity)
{
    return {.severity = severity, .entityId = QString::number(entity.id), .entityType = entityType};
}

// Turns each violation that the school's control matrices report into one error on the matrix's
// group, so a group whose matrix has two violations gets two problems.
class DiverMatrixViolationCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        for (const ControlMatrix& matrix : ControlMatrix::forSchool(school)) {
            StudentGroup& group = matrix.diverGroup();
            for (const DiverViolation& violation : matrix.violations()) {
                // The group's own time collection is used to word the day and slot; a group
                // without one falls back to the school's.
                found.emplace_back(strings->problemDiverViolationTitle(),
                    strings->problemDiverViolationDesc(group.name(),
                        checks::whenText(
                            group.getTimeCollection() ? group.getTimeCollection() : school.getTimeCollection(),
                            violation.day, violation.slot)),
                    &group, diverOptions(ProblemSeverity::error, QStringLiteral("group"), group));
            }
        }
        return found;
    }
};

// Reports at info level, course by course: first the topics whose two sides are missing or uneven,
// through checkTopic, then the diversification groups that have no feeder group.
class DiverConfigurationCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        std::vector<TimetableProblem> found;
        for (Course* course : school.courses()) {
            for (const DiversificationTopic& topic : course->diversificationTopics())
                checkTopic(*course, topic, found);
            const auto strings = appStrings();
            for (StudentGroup* group : course->diversificationGroups()) {
                if (!group->feederGroupIds.empty())
                    continue;
                found.emplace_back(strings->problemDiverNoFeedersTitle(),
                    strings->problemDiverNoFeedersDesc(group->name()), group,
                    diverOptions(ProblemSeverity::info, QStringLiteral("group"), *group));
            }
        }
        return found;
    }

private:
    // Sums over all lectures of one side, so a side of two lectures with 2 and 1 sessions a week
    // counts 3. An empty list gives 0.
    static qint64 weeklySessions(const std::vector<CourseLecture*>& lectures)
    {
        qint64 sum = 0;
        for (const CourseLecture* lecture : lectures)
            sum += lecture->sessionsPerWeek();
        return sum;
    }

    // Adds at most one problem for a topic. Both outcomes share the same options, because both are
    // attached to the course and not to a single lecture.
    static void checkTopic(Course& course, const DiversificationTopic& topic, std::vector<TimetableProblem>& found)
    {
        const std::vector<CourseLecture*> mains = course.lecturesOfTopic(topic.id, DiverRole::main);
        const std::vector<CourseLecture*> substituted = course.lecturesOfTopic(topic.id, DiverRole::substitute);
        const auto strings = appStrings();
        const ProblemOptions options = diverOptions(ProblemSeverity::info, QStringLiteral("course"), course);
        // A topic needs lectures on both sides. Leaving here keeps a one-sided topic, say 0
        // against 4 sessions, from being reported as an hour imbalance as well.
        if (mains.empty() || substituted.empty()) {
            found.emplace_back(strings->problemDiverInertTopicTitle(),
                strings->problemDiverInertTopicDesc(topic.name, course.name()), &course, options);
            return;
        }
        const qint64 mainHours = weeklySessions(mains);
        const qint64 substitutedHours = weeklySessions(substituted);
        // The totals must match exactly: mains of 2 + 1 against one substituted lecture of 3 pass,
        // while 4 against 3 is reported.
        if (mainHours == substitutedHours)
            return;
        found.emplace_back(strings->problemDiverHourBalanceTitle(),
            strings->problemDiverHourBalanceDesc(topic.name, mainHours, substitutedHours), &course, options);
    }
};

// Compares, for each enabled relation of this type, the sets of days on which its two course
// lectures have placed sessions. One shared day is enough to satisfy the relation.
class AlwaysSameDayRelationCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        // Looked up once for all relations: looking up each relation's lectures and their days
        // walked the whole school per relation, 100-150 ms of one check with 286 relations.
        std::optional<QHash<QString, CourseLecture*>> lectures;
        std::optional<QHash<QString, std::set<int>>> days;
        for (const LectureRelation* relation : school.lectureRelations()) {
            if (!relation->enabled || relation->getRelationType() != QLatin1String("AlwaysSameDay"))
                continue;
            // Both tables are filled together at the first relation that passes the filter, so a
            // school without such a relation never pays for the walk. The dereferences of both
            // optionals further down rely on this block having run.
            if (!lectures) {
                lectures = courseLecturesById(school);
                days = placedDaysByCourseLecture(school);
            }
            // A relation with an unset id, or with an id no course lecture has, yields a null
            // pointer and is passed over below without a problem.
            CourseLecture* first = relation->lecture1ID ? lectures->value(*relation->lecture1ID) : nullptr;
            CourseLecture* second = relation->lecture2ID ? lectures->value(*relation->lecture2ID) : nullptr;
            if (!first || !second)
                continue;
            // Reading the ids without a test is valid here, because a lecture was found for each
            // of them. A lecture with no entry in the table gives an empty set.
            const std::set<int> firstDays = days->value(*relation->lecture1ID);
            const std::set<int> secondDays = days->value(*relation->lecture2ID);
            // Nothing to judge until both lectures have a placed session.
            if (firstDays.empty() || secondDays.empty() || sharesDay(firstDays, secondDays))
                continue;
            // With days {0, 2} and {2, 4} day 2 is shared and nothing is reported; {0, 2} and {1,
            // 3} lead here. The problem is attached to the first lecture, while its text names
            // both.
            found.emplace_back(strings->problemRelationSameDayTitle(),
                strings->problemRelationSameDayDesc(first->name(), second->name()), first,
                diverOptions(ProblemSeverity::error, QStringLiteral("course_lecture"), *first));
        }
        return found;
    }

private:
    // The course lectures by id; of two with one id, the first in the school's order.
    static QHash<QString, CourseLecture*> courseLecturesById(const School& school)
    {
        QHash<QString, CourseLecture*> lectures;
        for (const Course* course : school.courses()) {
            for (CourseLecture* lecture : course->courseLectures()) {
                const QString id = QString::number(lecture->id);
                // QHash::insert replaces an existing value, so without this test the last lecture
                // with an id would win instead of the first.
                if (!lectures.contains(id))
                    lectures.insert(id, lecture);
            }
        }
        return lectures;
    }

    // The days on which the group lectures of each course lecture have an occupying session, by
    // the course lecture's id.
    static QHash<QString, std::set<int>> placedDaysByCourseLecture(const School& school)
    {
        QHash<QString, std::set<int>> days;
        for (const StudentGroup* group : school.studentGroups()) {
            for (const GroupLecture* lecture : group->getLectures()) {
                // Several group lectures can carry the same course lecture id; their days are
                // merged into one set, whichever group they belong to. Lectures without the id
                // cannot be matched to a relation.
                const std::optional<QString>& id = lecture->getCourseLectureID();
                if (!id)
                    continue;
                for (const Session* session : lecture->getSessions()) {
                    // An entry is created only when a day is added to it, so a course lecture
                    // without a placed session is absent from the table. Negative days are kept
                    // out.
                    if (session->day >= 0 && isPlacedStatus(session->status))
                        days[*id].insert(session->day);
                }
            }
        }
        return days;
    }

    // Two empty sets share nothing and give false, which is why the caller sorts out empty sets
    // before it relies on this answer.
    static bool sharesDay(const std::set<int>& a, const std::set<int>& b)
    {
        return std::any_of(a.begin(), a.end(), [&](int day) { return b.contains(day); });
    }
};

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A new check class of this file needs an entry here, its name paired with its
// factory.
const std::vector<CheckMaker>& diversificationCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"DiverMatrixViolationCheck", makeCheck<DiverMatrixViolationCheck>},
        {"DiverConfigurationCheck", makeCheck<DiverConfigurationCheck>},
        {"AlwaysSameDayRelationCheck", makeCheck<AlwaysSameDayRelationCheck>},
    };
    return makers;
}

}  // namespace kt
