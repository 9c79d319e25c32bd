// The checks that weigh the teaching assigned to a student group or a professor against the time
// the week offers: more sessions than slots, a group week left unfilled, a professor over the
// working grid, and fixed sessions that already overfill a group's week; and the sessions the
// timetable still lacks.
#include <cmath>
#include <map>
#include <set>

#include <QSet>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

using namespace checks;

// Above this share of the usable time a professor's load is an error; above all of it, a warning.
constexpr double kProfessorOverloadFactor = 1.2;
// Every slot counts as one hour when a professor's load is weighed.
constexpr qint64 kMinutesPerSlot = 60;

// Whether a group's load leaves the session out: an unplaced session of Lunch or Break.
bool isIdleSpecialSession(const Session& session)
{
    const auto* lecture = dynamic_cast<const GroupLecture*>(session.getParentLecture());
    return lecture && !lecture->isLective() && !isPlacedStatus(session.status);
}

// The slots the group's distinct sessions ask for, unplaced Lunch and Break left out.
qint64 effectiveLoad(const StudentGroup& group)
{
    std::set<const Session*> seen;
    qint64 load = 0;
    for (const Session* session : group.getSessions()) {
        if (!seen.insert(session).second || isIdleSpecialSession(*session))
            continue;
        load += session->duration;
    }
    return load;
}

ProblemOptions groupOptions(ProblemType type, const StudentGroup& group)
{
    return {.problemType = type,
        .severity = ProblemSeverity::error,
        .entityId = QString::number(group.id),
        .entityType = QStringLiteral("StudentGroup")};
}

// A week not yet filled is a warning: the solver places what there is, and a school still being
// set up (the demo school among them) would otherwise never reach it.
ProblemOptions unfilledWeekOptions(const StudentGroup& group)
{
    ProblemOptions options = groupOptions(ProblemType::tooFewSessions, group);
    options.severity = ProblemSeverity::warning;
    return options;
}

class TooManySessionsCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    // Within one walk the teachers share one pass over the school's group lectures: a pass for
    // each teacher costs teachers x lectures.
    void walkBegins(CheckedDocument& document) override { m_walks[&document] = {}; }
    void walkEnds(const CheckedDocument* document) override { m_walks.erase(document); }

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument& document) override
    {
        if (auto* group = dynamic_cast<StudentGroup*>(&entity))
            return checkGroup(*group);
        if (auto* professor = dynamic_cast<Professor*>(&entity)) {
            const auto walk = m_walks.find(&document);
            return checkProfessor(
                *professor, walk != m_walks.end() ? walk->second.sessionsOf(*professor) : professor->getSessions());
        }
        return {};
    }

private:
    static std::vector<TimetableProblem> checkGroup(StudentGroup& group)
    {
        const qint64 load = effectiveLoad(group);
        const TimeCollection* grid = group.getTimeCollection();
        if (!grid)
            return {};
        const qint64 weekSlots = grid->getWeekTotalSlots();
        if (load <= weekSlots)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemSessionTooManyTitle(),
            strings->problemSessionTooManyGroupDesc(group.getDescription(), load, weekSlots), &group,
            groupOptions(ProblemType::tooManySessions, group))};
    }

    static std::vector<TimetableProblem> checkProfessor(Professor& professor, const std::vector<Session*>& sessions)
    {
        qint64 assigned = 0;
        for (const Session* session : sessions)
            assigned += static_cast<qint64>(session->duration) * kMinutesPerSlot;
        if (assigned == 0)
            return {};
        const TimeCollection* grid = professor.getTimeCollection();
        const qint64 usable = grid ? grid->getWeekTotalSlots() * kMinutesPerSlot : 0;
        const double errorLimit = static_cast<double>(usable) * kProfessorOverloadFactor;
        const ProblemOptions options{
            .entityId = QString::number(professor.id), .entityType = QStringLiteral("Professor")};
        const auto strings = appStrings();
        if (static_cast<double>(assigned) > errorLimit) {
            ProblemOptions error = options;
            error.problemType = ProblemType::tooManySessions;
            return {TimetableProblem(strings->problemSessionTooManyTitle(),
                strings->problemSessionTooManyProfessorDesc(
                    professor.name(), assigned, static_cast<qint64>(std::llround(errorLimit))),
                &professor, error)};
        }
        if (assigned <= usable)
            return {};
        ProblemOptions warning = options;
        warning.problemType = ProblemType::tooManySessionsWarning;
        return {TimetableProblem(strings->problemSessionManyWarningTitle(),
            strings->problemSessionManyWarningProfessorDesc(professor.name(), assigned, usable), &professor, warning)};
    }

    std::map<const CheckedDocument*, TeacherLectureIndex> m_walks;
};

class TooFewSessionsCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        auto* group = dynamic_cast<StudentGroup*>(&entity);
        // A diversification group spends part of the week in its feeder groups.
        if (!group || group->isDiversification())
            return {};
        const TimeCollection* grid = group->getTimeCollection();
        if (group->name().isEmpty() || !grid)
            return {};
        const qint64 load = effectiveLoad(*group);
        const qint64 weekSlots = grid->getWeekTotalSlots();
        if (load >= weekSlots)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemSessionTooFewTitle(),
            strings->problemSessionTooFewDesc(group->name(), load, weekSlots, weekSlots - load), group,
            unfilledWeekOptions(*group))};
    }
};

class GroupTimeCapacityCheck final : public CheckOf<StudentGroup> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(StudentGroup& group, CheckedDocument&) override
    {
        const TimeCollection* grid = group.getTimeCollection();
        if (!grid)
            return {};
        qint64 available = 0;
        for (int day = 0; day < grid->getDays(); ++day)
            available += static_cast<qint64>(grid->getTimeSlotsForDay(day).size());
        const qint64 required = requiredSlots(group);
        if (required <= available)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemCapacityInsufficientTimeTitle(),
            strings->problemCapacityInsufficientTimeDesc(group.getDescription(), required, available), &group,
            groupOptions(ProblemType::timeConstraint, group))};
    }

private:
    // Every session of Lunch and Break, and the fixed or locked sessions of lective lectures;
    // a session listed under two lectures counts under the first.
    static qint64 requiredSlots(const StudentGroup& group)
    {
        std::set<qint64> seen;
        qint64 required = 0;
        for (const GroupLecture* lecture : group.getLectures()) {
            const bool lective = lecture->isLective();
            for (const Session* session : lecture->sessions()) {
                if (!seen.insert(session->id).second)
                    continue;
                const bool pinned = session->status == SessionStatus::fixed || session->status == SessionStatus::locked;
                if (!lective || pinned)
                    required += lengthAtLeastOne(*session);
            }
        }
        return required;
    }
};

// Every session the timetable still lacks, by the lecture or meeting that holds it, each session
// once (with the first lecture that lists it, as the solvers take it). A lecture's are the
// solvers' to place, so they are told; a meeting's no solver places, so they are a warning to
// place them by hand.
class UnplacedSessionsCheck final : public CheckOf<School> {
public:
    using CheckOf::CheckOf;

protected:
    std::vector<TimetableProblem> checkEntity(School& school, CheckedDocument&) override
    {
        const auto strings = appStrings();
        std::vector<TimetableProblem> found;
        QSet<qint64> seen;
        for (GroupLecture* lecture : school.getGroupLectures()) {
            if (!lecture->isLective())
                continue;
            if (const qint64 unplaced = countUnplaced(lecture->sessions(), seen); unplaced > 0) {
                found.emplace_back(strings->problemSessionsNotPlacedTitle(),
                    strings->problemLectureSessionsNotPlacedDesc(lecture->getDescription(), unplaced), lecture,
                    ProblemOptions{.problemType = ProblemType::sessionUnassigned,
                        .severity = ProblemSeverity::info,
                        .entityId = QString::number(lecture->id),
                        .entityType = QStringLiteral("GroupLecture")});
            }
        }
        for (Meeting* meeting : school.meetings()) {
            if (const qint64 unplaced = countUnplaced(meeting->getSessions(), seen); unplaced > 0) {
                found.emplace_back(strings->problemSessionsNotPlacedTitle(),
                    strings->problemMeetingSessionsNotPlacedDesc(meeting->name(), unplaced), meeting,
                    ProblemOptions{.problemType = ProblemType::meetingNotFixed,
                        .severity = ProblemSeverity::warning,
                        .entityId = QString::number(meeting->id),
                        .entityType = QStringLiteral("meeting")});
            }
        }
        return found;
    }

private:
    // The sessions not met before that stand nowhere on the timetable.
    static qint64 countUnplaced(const std::vector<Session*>& sessions, QSet<qint64>& seen)
    {
        qint64 unplaced = 0;
        for (const Session* session : sessions) {
            if (!session || session->isDeleted() || seen.contains(session->id))
                continue;
            seen.insert(session->id);
            unplaced += session->isScheduled() ? 0 : 1;
        }
        return unplaced;
    }
};

}  // namespace

const std::vector<CheckMaker>& capacityCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"TooManySessionsCheck", makeCheck<TooManySessionsCheck>},
        {"TooFewSessionsCheck", makeCheck<TooFewSessionsCheck>},
        {"GroupTimeCapacityCheck", makeCheck<GroupTimeCapacityCheck>},
        {"UnplacedSessionsCheck", makeCheck<UnplacedSessionsCheck>},
    };
    return makers;
}

}  // namespace kt
