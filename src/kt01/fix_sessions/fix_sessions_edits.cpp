// The edits of the fix-sessions model: drops, the session menu's actions, bulk free/remove and
// the copy from another group. Each changes the model first, then reports one change record per
// session to the document. An edit that cannot be done changes nothing and says why.
#include <algorithm>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/copy/copy_timetable_service.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

// Tells whether an edit may still touch the session, which a widget can hold on to longer than the
// model does.
bool FixSessionsModel::isStillPresent(const Session& session) const
{
    // A virtual session is not looked up in the school. Its id is enough, since a refresh replaces
    // the object by a new one with the same id.
    if (isVirtual(session))
        return findShownSession(session.id) != nullptr;
    // For a real session the school must return this very object: another object under the same
    // id, or a session marked as deleted, counts as gone.
    const Session* inSchool = school().findSessionById(QString::number(session.id));
    return inSchool == &session && !inSchool->isDeleted();
}

// Reads day, hour and status from the session at the time of the call, so it has to run after the
// change has been made.
void FixSessionsModel::report(const Session& session, const QString& description)
{
    m_dataEnvironment.applyChange(DataChange::sessionPlacement(
        session.id, session.day, session.hour, sessionStatusIndex(session.status), description));
}

// Common path of the single-session edits. The presence check comes before the change, so a
// refusal leaves everything as it was. The refresh and the notification follow, and the document
// hears of it last, when the model's lists already show the new state. A virtual session passed in
// outlives this refresh because refreshSessions keeps the replaced generation for one more round.
EditOutcome FixSessionsModel::editSession(
    Session& session, const std::function<void()>& change, const QString& description)
{
    if (!isStillPresent(session))
        return EditOutcome::refused(appStrings()->fixSessionsPanelSessionGone());
    change();
    refreshSessions();
    notifyChanged();
    report(session, description);
    return EditOutcome::success();
}

EditOutcome FixSessionsModel::onSessionDropped(Session& session, int day, int slot)
{
    // A session that is gone skips the cell check on purpose: editSession then refuses it with the
    // message that it is gone, not with the one about the cell.
    if (isStillPresent(session) && !canAcceptDrop(session, day, slot))
        return EditOutcome::refused(appStrings()->fixSessionsPanelCellRefused());
    // The old place is forgotten before the new one is recorded under the selected source's key.
    // For a virtual session that record is what carries the drop over, since the refresh builds a
    // new object and copies day and hour from the record.
    const auto change = [&] {
        session.setLocation(day, slot);
        m_maps->forgetLocation(session.id);
        if (m_selectedSource)
            m_maps->recordLocation(getSourceKey(*m_selectedSource), session.id, day, slot);
        // Marks the session as the last drop, which refreshSessions keeps for as long as the
        // session is on the grid.
        m_selectedSessionId = session.id;
        m_draggingSession = nullptr;
    };
    return editSession(
        session, change, QStringLiteral("Session %1 moved to %2, %3").arg(session.id).arg(day).arg(slot));
}

// Day and hour -1 mean "not placed". The recorded place and status must go too, or the next
// refresh would put the session back where it was.
EditOutcome FixSessionsModel::dropOnUnplacedBox(Session& session)
{
    const auto change = [&] {
        session.setLocation(-1, -1);
        session.setStatus(SessionStatus::free);
        m_maps->forgetLocation(session.id);
        m_maps->forgetStatus(session.id);
        m_selectedSessionId.reset();
        m_draggingSession = nullptr;
    };
    return editSession(session, change, QStringLiteral("Session %1 unplaced").arg(session.id));
}

// Leaves day and hour alone. The status is also recorded under the selected source's key, so that
// a regenerated virtual session with a recorded place gets it back.
EditOutcome FixSessionsModel::fix(Session& session)
{
    const auto change = [&] {
        session.setStatus(SessionStatus::fixed);
        m_maps->forgetStatus(session.id);
        if (m_selectedSource)
            m_maps->recordStatus(getSourceKey(*m_selectedSource), session.id, sessionStatusIndex(SessionStatus::fixed));
        m_selectedSessionId.reset();
    };
    return editSession(session, change, QStringLiteral("Session %1 status set to Fixed").arg(session.id));
}

// Unlike fix, this records nothing and keeps the selection: a missing status record already means
// that no status is restored at the refresh.
EditOutcome FixSessionsModel::unfix(Session& session)
{
    const auto change = [&] {
        session.setStatus(SessionStatus::free);
        m_maps->forgetStatus(session.id);
    };
    return editSession(session, change, QStringLiteral("Session %1 status set to Free").arg(session.id));
}

// Has the same effect on the session and the records as dropOnUnplacedBox, but is not the end of a
// drag, so the dragged session stays untouched.
EditOutcome FixSessionsModel::freeRemove(Session& session)
{
    const auto change = [&] {
        session.setStatus(SessionStatus::free);
        session.setLocation(-1, -1);
        m_maps->forgetLocation(session.id);
        m_maps->forgetStatus(session.id);
        m_selectedSessionId.reset();
    };
    return editSession(session, change, QStringLiteral("Session %1 unplaced/removed").arg(session.id));
}

// Works on the sessions of entitySessions, which leaves out locked ones. It does not go through
// editSession: all sessions are changed first, followed by one refresh and one notification, and
// then one report per session.
BulkOutcome FixSessionsModel::freeRemoveAll(BulkFreeMode choice)
{
    BulkOutcome outcome;
    const std::vector<Session*> sessions = entitySessions();
    for (Session* session : sessions) {
        // Removing also takes away the place and the assigned room. The other mode resets the
        // status and leaves the session where it is.
        if (choice == BulkFreeMode::remove) {
            session->setLocation(-1, -1);
            session->setStatus(SessionStatus::free);
            session->setAssignedRoom(nullptr);
        } else {
            session->setStatus(SessionStatus::free);
        }
        outcome.changedIds.push_back(session->id);
    }
    // Done in both modes, since refreshSessions writes recorded places and statuses back onto
    // sessions and could undo what was just set.
    for (qint64 id : outcome.changedIds) {
        m_maps->forgetLocation(id);
        m_maps->forgetStatus(id);
    }
    // A session that was merely freed is still on the grid and may stay selected, so the selection
    // is dropped for removal alone.
    if (m_selectedSessionId
        && std::find(outcome.changedIds.begin(), outcome.changedIds.end(), *m_selectedSessionId)
            != outcome.changedIds.end()
        && choice == BulkFreeMode::remove)
        m_selectedSessionId.reset();
    refreshSessions();
    notifyChanged();
    for (Session* session : sessions)
        report(*session, QStringLiteral("Session %1 freed/removed").arg(session->id));
    outcome.placed = static_cast<int>(sessions.size());
    outcome.message = appStrings()->freeRemoveResult(outcome.placed);
    return outcome;
}

// Offers the other groups of the school, without the group itself and without diversification
// groups. For an entity that is not a student group the list is empty.
std::vector<KTObject*> FixSessionsModel::copyCandidates() const
{
    std::vector<KTObject*> candidates;
    if (m_kind != EntityKind::studentGroup)
        return candidates;
    for (StudentGroup* group : school().studentGroups()) {
        if (group && group->id != m_schedulable->id && !group->isDiversification())
            candidates.push_back(group);
    }
    return candidates;
}

BulkOutcome FixSessionsModel::copyTimetableFrom(KTObject& sourceGroup)
{
    BulkOutcome outcome;
    // This check also makes the cast to StudentGroup below valid. Other kinds get an empty outcome
    // without a message.
    if (m_kind != EntityKind::studentGroup)
        return outcome;
    const CopyTimetableResult result =
        CopyTimetableService::copy(sourceGroup, *static_cast<StudentGroup*>(m_schedulable));
    // The service has already placed these sessions, so older records have to go before the
    // refresh, which would otherwise write the earlier places over the copied ones.
    for (const Session* session : result.changedSessions) {
        m_maps->forgetLocation(session->id);
        m_maps->forgetStatus(session->id);
        outcome.changedIds.push_back(session->id);
    }
    refreshSessions();
    notifyChanged();
    for (const Session* session : result.changedSessions)
        report(*session, QStringLiteral("Session %1 placed by copy").arg(session->id));
    outcome.placed = result.placed;
    outcome.skipped = result.skipped;
    outcome.message = appStrings()->copyTimetableResult(result.placed, result.skipped);
    return outcome;
}

// A group "9A" in a course named "Year 9" becomes "Year 9 - 9A", and without a named course just
// "9A". A group with an empty name falls through to the general rule: getName first, then name,
// then "?".
QString FixSessionsModel::entityLabel(const KTObject* entity)
{
    if (!entity)
        return QStringLiteral("?");
    if (const auto* group = dynamic_cast<const StudentGroup*>(entity); group && !group->name().isEmpty()) {
        const Course* course = group->getCourse();
        if (course && !course->name().isEmpty())
            return course->name() + QStringLiteral(" - ") + group->name();
        return group->name();
    }
    const QString name = entity->getName().isEmpty() ? entity->name() : entity->getName();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

}  // namespace kt
