// The checks run on every session: collisions, sessions standing in a wished position, sessions
// placed on a forbidden or discouraged slot, and sessions that run past the end of their day. The
// other session checks of the catalogue report nothing.
#include "kt01/validation/checks/session_checks.h"

#include <algorithm>
#include <exception>
#include <map>

#include <QHash>

#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/session_overlap.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/validation/checked_document.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace checks {
namespace {

// A room text that names a room: present, not empty, and not a negative number.
bool isRealRoom(const std::optional<QString>& roomId)
{
    if (!roomId || roomId->isEmpty())
        return false;
    bool isNumber = false;
    const qint64 number = roomId->toLongLong(&isNumber);
    return !isNumber || number >= 0;
}

// The teachers a collision compares: a lecture session's lecture teachers; none otherwise.
std::vector<Professor*> collisionTeachers(const Session& session)
{
    if (!dynamic_cast<const LectureSession*>(&session))
        return {};
    return session.professors();
}

QString sessionLabel(const Session& session)
{
    return appStrings()->sessionNumbered(session.id);
}

}  // namespace

bool shareResource(const Session& a, const Session& b)
{
    if (isRealRoom(a.roomID) && isRealRoom(b.roomID) && *a.roomID == *b.roomID)
        return true;
    const std::vector<Professor*> teachersA = collisionTeachers(a);
    const std::vector<Professor*> teachersB = collisionTeachers(b);
    for (const Professor* teacherA : teachersA) {
        for (const Professor* teacherB : teachersB) {
            if (teacherA && teacherB && teacherA->id == teacherB->id)
                return true;
        }
    }
    return false;
}

}  // namespace checks

namespace {

using namespace checks;

// The placed sessions of a school by the rooms and teachers a collision compares: a session can
// collide only with those that share one of its own.
class CollisionIndex {
public:
    explicit CollisionIndex(const std::vector<Session*>& sessions)
    {
        for (const Session* session : sessions) {
            if (isCandidate(*session))
                forEachResource(*session, [&](std::vector<const Session*>& list) { list.push_back(session); });
        }
    }

    // The sessions sharing a room or teacher with the session (itself included), each once.
    std::vector<const Session*> sharing(const Session& session)
    {
        std::vector<const Session*> found;
        forEachResource(session,
            [&](const std::vector<const Session*>& list) { found.insert(found.end(), list.begin(), list.end()); });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    static bool isCandidate(const Session& session)
    {
        return isPlaced(session) && session.status != SessionStatus::free;
    }

private:
    template <typename Visit>
    void forEachResource(const Session& session, Visit visit)
    {
        if (isRealRoom(session.roomID))
            visit(m_byRoom[*session.roomID]);
        for (const Professor* teacher : collisionTeachers(session)) {
            if (teacher)
                visit(m_byTeacher[teacher->id]);
        }
    }

    QHash<QString, std::vector<const Session*>> m_byRoom;
    QHash<qint64, std::vector<const Session*>> m_byTeacher;
};

class CollisionsCheck final : public CheckOf<Session> {
public:
    using CheckOf::CheckOf;

    // Comparing every session with every other took seconds on a school of thousands of sessions.
    void walkBegins(CheckedDocument& document) override
    {
        m_walks.insert_or_assign(&document, CollisionIndex(document.school().sessions()));
    }
    void walkEnds(const CheckedDocument* document) override { m_walks.erase(document); }

    std::vector<TimetableProblem> checkEntity(Session& session, CheckedDocument& document) override
    {
        if (!CollisionIndex::isCandidate(session))
            return {};
        std::vector<TimetableProblem> found;
        const auto strings = appStrings();
        // Outside a walk, every session of the school is compared.
        std::vector<const Session*> others;
        if (const auto walk = m_walks.find(&document); walk != m_walks.end()) {
            others = walk->second.sharing(session);
        } else {
            const std::vector<Session*> all = document.school().sessions();
            others.assign(all.begin(), all.end());
        }
        for (const Session* other : others) {
            if (other == &session || !CollisionIndex::isCandidate(*other))
                continue;
            if (!sessionsOverlapInTime(session, *other) || !shareResource(session, *other))
                continue;
            found.emplace_back(strings->problemCollisionConflictTitle(),
                strings->problemCollisionConflictDesc(
                    whenText(gridOf(session, document.school()), session.day, session.hour)),
                &session,
                ProblemOptions{.problemType = ProblemType::sessionsColliding,
                    .severity = ProblemSeverity::error,
                    .entityId = QString::number(session.id),
                    .entityType = QStringLiteral("Session")});
        }
        return found;
    }

private:
    // The index of each document whose walk is under way (documents may walk side by side).
    std::map<const CheckedDocument*, CollisionIndex> m_walks;
};

// Where a wished-position finding points: its label, source and entity.
struct DroppedTarget {
    QString label;
    KTObject* source;
    QString entityType;
    QString entityId;
};

class UnfixedDroppedSessionCheck final : public CheckOf<Session> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(Session& session, CheckedDocument& document) override
    {
        if (!isPlaced(session) || !standsAlone(session))
            return {};
        KTObject* lecture = lectureOf(session);
        if (!lecture || isPlacedStatus(session.status))
            return {};
        const DroppedTarget target = resolveTarget(session, *lecture, document.school());
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemSessionDroppedTitle(),
            strings->problemSessionDroppedDesc(target.label,
                whenText(gridOf(session, document.school()), session.day, session.hour),
                sessionStatusName(session.status)),
            target.source,
            {.problemType = ProblemType::sessionNotFixed,
                .severity = ProblemSeverity::info,
                .entityId = target.entityId,
                .entityType = target.entityType})};
    }

private:
    static DroppedTarget resolveTarget(Session& session, KTObject& lecture, const School& school)
    {
        DroppedTarget target{sessionLabel(session), &session, QStringLiteral("Session"), QString::number(session.id)};
        const QString fallbackLabel = target.label;
        target.source = &lecture;
        target.entityId = QString::number(lecture.id);
        target.entityType = lectureEntityType(lecture.className());
        if (const QString description = lecture.getDescription(); !description.isEmpty())
            target.label = description;
        if (target.label == fallbackLabel)
            nameFromReferences(session, school, target);
        return target;
    }

    // Names the finding after the session's meeting or group lecture, found by the ids it holds.
    static void nameFromReferences(const Session& session, const School& school, DroppedTarget& target)
    {
        if (session.meetingID) {
            bool isNumber = false;
            const qint64 meetingId = session.meetingID->toLongLong(&isNumber);
            if (Meeting* meeting = school.findMeetingById(isNumber ? meetingId : -1)) {
                QString name = meeting->getName();
                if (name.isEmpty())
                    name = meeting->name();
                if (!name.trimmed().isEmpty()) {
                    target = {name.trimmed(), meeting, QStringLiteral("meeting"), QString::number(meeting->id)};
                    return;
                }
            }
        }
        if (!session.lectureID)
            return;
        GroupLecture* lecture = school.findGroupLectureById(*session.lectureID);
        if (!lecture)
            return;
        QString label = lecture->getDescription();
        if (label.isEmpty())
            label = lecture->name();
        if (!label.trimmed().isEmpty())
            target.label = label.trimmed();
        if (StudentGroup* group = lecture->getGroup()) {
            target.entityType = QStringLiteral("group");
            target.source = group;
            target.entityId = QString::number(group->id);
        }
    }
};

class ForbiddenSlotCheck final : public CheckOf<Session> {
public:
    using CheckOf::CheckOf;

    // Within one walk the sessions share the sessions found for each teacher and group: found
    // anew for every placed session, they cost sessions x lectures (0.3 s at 6,000 sessions).
    void walkBegins(CheckedDocument& document) override { m_walks[&document] = {}; }
    void walkEnds(const CheckedDocument* document) override { m_walks.erase(document); }

    std::vector<TimetableProblem> checkEntity(Session& session, CheckedDocument& document) override
    {
        if (!isPlaced(session) || !standsAlone(session))
            return {};
        KTObject* lecture = lectureOf(session);
        if (!lecture)
            return {};
        TimeCollection* grid = lecture->getTimeCollection();
        if (!grid)
            grid = document.school().getTimeCollection();
        if (!grid)
            return {};
        // The wisher answers 0 for a cell its grid does not have.
        const auto walk = m_walks.find(&document);
        CombinedWisher::ResourceSessions* shared = walk != m_walks.end() ? &walk->second : nullptr;
        const CombinedWisher wisher(session, grid, &document.school(), shared);
        const int wish = worstWish(wisher, session, *grid);
        if (wish != WishValue::possible && wish != WishValue::impossible && wish != WishValue::busy)
            return {};
        return {finding(session, *lecture, *grid, wish == WishValue::possible)};
    }

private:
    // The first slot's wish, unless a later slot of the session is impossible (forbidden) or its
    // first is fine and a later one discouraged: a double lesson that starts before a break or a
    // teacher's absence runs into it. A later slot's busy resources are the clash check's.
    static int worstWish(const CombinedWisher& wisher, const Session& session, const TimeCollection& grid)
    {
        int worst = wisher.getResourceWish(session.day, session.hour);
        const int end = std::min(session.hour + lengthAtLeastOne(session), grid.getNumSlots(session.day));
        for (int slot = session.hour + 1; slot < end && worst != WishValue::impossible; ++slot) {
            const int wish = wisher.getResourceWish(session.day, slot);
            if (wish == WishValue::impossible || (wish == WishValue::possible && worst == WishValue::good))
                worst = wish;
        }
        return worst;
    }

    static TimetableProblem finding(
        const Session& session, KTObject& lecture, const TimeCollection& grid, bool discouraged)
    {
        QString label = lecture.getDescription();
        if (label.isEmpty())
            label = sessionLabel(session);
        const auto strings = appStrings();
        const ProblemOptions options{
            .problemType = discouraged ? ProblemType::sessionOnDiscouragedSlot : ProblemType::sessionOnForbiddenSlot,
            .severity = discouraged ? ProblemSeverity::warning : ProblemSeverity::error,
            .entityId = QString::number(session.id),
            .entityType = QStringLiteral("Session")};
        const QString when = whenText(&grid, session.day, session.hour);
        if (discouraged) {
            return TimetableProblem(strings->problemSessionDiscouragedSlotTitle(),
                strings->problemSessionDiscouragedSlotDesc(label, when), &lecture, options);
        }
        return TimetableProblem(strings->problemSessionForbiddenSlotTitle(),
            strings->problemSessionForbiddenSlotDesc(label, when), &lecture, options);
    }

    std::map<const CheckedDocument*, CombinedWisher::ResourceSessions> m_walks;
};

// A placed session whose slots run past the last slot of its day cannot be held where it
// stands, whoever placed it there: a locked time of an imported file, a document edited by hand.
class SessionLengthCheck final : public CheckOf<Session> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(Session& session, CheckedDocument& document) override
    {
        // A child of a block is placed through its block, which this check sees itself.
        if (!isPlaced(session) || session.getMultiSession())
            return {};
        const TimeCollection* grid =
            session.getTimeCollection() ? session.getTimeCollection() : document.school().getTimeCollection();
        if (!grid)
            return {};
        const int length = lengthAtLeastOne(session);
        if (session.hour + length <= grid->getNumSlots(session.day))
            return {};
        KTObject* lecture = lectureOf(session);
        QString label = lecture ? lecture->getDescription() : QString();
        if (label.isEmpty())
            label = sessionLabel(session);
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemSessionPastDayEndTitle(),
            strings->problemSessionPastDayEndDesc(label, whenText(grid, session.day, session.hour), length), &session,
            {.problemType = ProblemType::sessionLengthIncorrect,
                .severity = ProblemSeverity::error,
                .entityId = QString::number(session.id),
                .entityType = QStringLiteral("Session")})};
    }
};

}  // namespace

const std::vector<CheckMaker>& sessionCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"CollisionsCheck", makeCheck<CollisionsCheck>},
        {"SessionLengthCheck", makeCheck<SessionLengthCheck>},
        {"UnfixedDroppedSessionCheck", makeCheck<UnfixedDroppedSessionCheck>},
        {"ForbiddenSlotCheck", makeCheck<ForbiddenSlotCheck>},
    };
    return makers;
}

}  // namespace kt
