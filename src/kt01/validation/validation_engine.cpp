#include "kt01/validation/validation_engine.h"

#include <exception>
#include <map>
#include <set>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"
#include "kt01/validation/checked_document.h"
#include "kt01/validation/validation_registry.h"

namespace kt {

struct ValidationEngine::Walk {
    Clock::time_point deadline;
    std::weak_ptr<void> lifetime;
    Outcome outcome;
    PeriodicYield yield;
    // The document went away during a yield: nothing of it may be touched any more.
    bool abandoned = false;
    // Each kind's checks, taken from the registry once per walk rather than once per object.
    std::map<ValidationKind, std::vector<std::shared_ptr<ValidationCheck>>> checks;
};

namespace {

// How the log lines name the entity; the kinds walked in bulk under a parent are not named.
QString subjectOf(ValidationKind kind, const KTObject& entity)
{
    switch (kind) {
    case ValidationKind::school:
        return QStringLiteral("School");
    case ValidationKind::session:
        return QStringLiteral("Session %1").arg(entity.id);
    case ValidationKind::professor:
        return QStringLiteral("Professor \"%1\"").arg(entity.name());
    default:
        return {};
    }
}

// "  - [ERROR] sessionsColliding: Scheduling Conflict"
QString problemLine(const TimetableProblem& problem)
{
    return QStringLiteral("  - [%1] %2: %3")
        .arg(
            problemSeverityName(problem.severity()).toUpper(), problemTypeName(problem.problemType()), problem.title());
}

}  // namespace

TimetableProblem validationErrorProblem(const QString& checkName, const QString& error)
{
    const auto strings = appStrings();
    return TimetableProblem(strings->problemValidationErrorTitle(),
        strings->problemValidationErrorDesc(checkName, error), nullptr, {.severity = ProblemSeverity::error});
}

ValidationEngine::ValidationEngine(CheckedDocument& document, std::weak_ptr<void> lifetime)
    : ValidationEngine(document, std::move(lifetime), ValidationRegistry::instance())
{
}

ValidationEngine::ValidationEngine(
    CheckedDocument& document, std::weak_ptr<void> lifetime, ValidationRegistry& registry)
    : m_document(document)
    , m_lifetime(std::move(lifetime))
    , m_registry(registry)
{
}

QCoro::Task<ValidationEngine::Outcome> ValidationEngine::validate(Clock::time_point deadline)
{
    if (m_isValidating)
        co_return Outcome{};
    m_isValidating = true;
    Walk walk{deadline, m_lifetime, {}, PeriodicYield()};
    for (const ValidationKind kind : {ValidationKind::school, ValidationKind::session, ValidationKind::professor,
             ValidationKind::course, ValidationKind::courseLecture, ValidationKind::studentGroup,
             ValidationKind::groupLecture, ValidationKind::groupMultiLecture})
        walk.checks[kind] = m_registry.getChecks(kind);
    // Checks of several kinds are told once; they live in the walk, which outlasts the document.
    std::set<std::shared_ptr<ValidationCheck>> walkers;
    for (const auto& [kind, checks] : walk.checks)
        walkers.insert(checks.begin(), checks.end());
    const CheckedDocument* const document = &m_document;
    for (const auto& check : walkers)
        check->walkBegins(m_document);
    try {
        co_await walkSchool(walk);
    } catch (const std::exception& error) {
        // A failure of the model walk itself, outside any check: keep what was found.
        Console::print(QStringLiteral("Validation error: ") + QString::fromUtf8(error.what()));
        walk.outcome.problems.push_back(
            validationErrorProblem(QStringLiteral("ValidationEngine"), QString::fromUtf8(error.what())));
    }
    for (const auto& check : walkers)
        check->walkEnds(document);
    if (walk.abandoned)
        co_return Outcome{};
    m_isValidating = false;
    co_return std::move(walk.outcome);
}

QCoro::Task<> ValidationEngine::walkSchool(Walk& walk)
{
    School& school = m_document.school();
    co_await runChecks(walk, ValidationKind::school, school);
    // The document may have gone while the checks yielded: touch the school only if it is there.
    if (walk.abandoned)
        co_return;
    for (Session* session : school.sessions()) {
        if (walk.abandoned)
            co_return;
        co_await runChecks(walk, ValidationKind::session, *session);
    }
    if (walk.abandoned)
        co_return;
    for (Professor* professor : school.professors()) {
        if (walk.abandoned)
            co_return;
        co_await runChecks(walk, ValidationKind::professor, *professor);
    }
    if (walk.abandoned)
        co_return;
    for (Course* course : school.courses()) {
        if (walk.abandoned)
            co_return;
        co_await runChecks(walk, ValidationKind::course, *course);
        if (walk.abandoned)
            co_return;
        for (CourseLecture* lecture : course->courseLectures()) {
            if (walk.abandoned)
                co_return;
            co_await runChecks(walk, ValidationKind::courseLecture, *lecture);
        }
    }
    if (walk.abandoned)
        co_return;
    const std::vector<StudentGroup*> groups = school.studentGroups();
    // Every check of this run sees the groups' sessions as they are now.
    for (StudentGroup* group : groups)
        group->invalidateSessionCache();
    for (StudentGroup* group : groups) {
        if (walk.abandoned)
            co_return;
        co_await runChecks(walk, ValidationKind::studentGroup, *group);
        if (walk.abandoned)
            co_return;
        for (GroupLecture* lecture : group->getLectures()) {
            if (walk.abandoned)
                co_return;
            co_await runChecks(walk, ValidationKind::groupLecture, *lecture);
            // Exactly this kind: a sub-lecture gets the group-lecture checks only.
            if (!walk.abandoned && lecture->className() == QLatin1String("GroupMultiLecture"))
                co_await runChecks(walk, ValidationKind::groupMultiLecture, *lecture);
        }
    }
}

QCoro::Task<> ValidationEngine::runChecks(Walk& walk, ValidationKind kind, KTObject& entity)
{
    for (const auto& check : walk.checks[kind]) {
        if (walk.outcome.timedOut || Clock::now() >= walk.deadline) {
            walk.outcome.timedOut = true;
            co_return;
        }
        try {
            std::vector<TimetableProblem> found = check->check(entity, m_document);
            const QString subject = found.empty() ? QString() : subjectOf(kind, entity);
            if (!subject.isEmpty()) {
                Console::print(
                    QStringLiteral("%1 on %2 found %3 problem(s):").arg(check->name(), subject).arg(found.size()));
                for (const TimetableProblem& problem : found)
                    Console::print(problemLine(problem));
            }
            for (TimetableProblem& problem : found)
                walk.outcome.problems.push_back(std::move(problem));
        } catch (const std::exception& error) {
            Console::print(
                QStringLiteral("Validation error: %1: %2").arg(check->name(), QString::fromUtf8(error.what())));
            walk.outcome.problems.push_back(validationErrorProblem(check->name(), QString::fromUtf8(error.what())));
        }
        // Most checks end before a yield is due: skip the call and its coroutine frame.
        if (walk.yield.due())
            co_await walk.yield();
        if (walk.lifetime.expired()) {
            walk.abandoned = true;
            co_return;
        }
    }
}

}  // namespace kt
