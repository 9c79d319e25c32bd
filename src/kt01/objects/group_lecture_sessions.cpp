// A group lecture's work on its sessions beyond the id list: creating and deleting sessions,
// freeing their rooms, the performed switch and the search for synchronised lectures.
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

namespace {

// The multi-session a session stands for or belongs to, or none.
MultiSession* multiSessionOf(Session& session)
{
    // The session itself is tested first, since a lecture may list a multi-session directly;
    // otherwise its membership decides, and the result may be null.
    if (auto* multi = dynamic_cast<MultiSession*>(&session))
        return multi;
    return session.getMultiSession();
}

}  // namespace

Session* GroupLecture::getSessionInOrder(int index) const
{
    const School* school = getSchool();
    // The index counts listed ids, not resolved sessions. With ids 4, 7, 9 and 7 unknown to the
    // school, index 1 gives null and index 2 gives session 9, although sessions() holds only two
    // entries.
    if (!school || index < 0 || index >= m_sessionIDs.size())
        return nullptr;
    return school->findSessionById(m_sessionIDs[index]);
}

void GroupLecture::createAdditionalSessions(int count)
{
    if (count <= 0)
        return;
    School* school = getSchool();
    if (!school) {
        LoggingSystem::logError(
            QStringLiteral("GroupLecture %1: Cannot create additional sessions - school is null").arg(id));
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Session> session = school->createSimpleLectureSession();
        // The session is completed before it is handed over. After the move only the pointer
        // returned by the school may be used.
        session->setLecture(this);
        session->setStatus(SessionStatus::free);
        session->setLocation(-1, -1);
        Session* stored = school->addSession(std::move(session));
        // A session the school does not take is not listed, so fewer than the requested number may
        // be added.
        if (!stored)
            continue;
        // Appended directly and not through addSessionID(), which would notify for each session;
        // the listeners hear once, after the loop.
        m_sessionIDs.append(idText(stored->id));
        LoggingSystem::logInfo(
            QStringLiteral("GroupLecture %1: Created additional session %2").arg(id).arg(stored->id));
    }
    notifyListeners();
}

void GroupLecture::deleteLastSession()
{
    const QString prefix = QStringLiteral("GroupLecture %1").arg(id);
    if (m_sessionIDs.isEmpty()) {
        LoggingSystem::logWarning(prefix + QStringLiteral(": Cannot delete last session - no sessions exist"));
        return;
    }
    // A copy is needed, because the list entry is removed before the id is used for the last time.
    const QString lastId = m_sessionIDs.last();
    School* school = getSchool();
    // Without a school nothing is changed: the id stays listed and the listeners are not notified.
    if (!school) {
        LoggingSystem::logError(
            prefix + QStringLiteral(": Cannot delete session %1 - school reference is null").arg(lastId));
        return;
    }
    Session* session = school->findSessionById(lastId);
    if (!session) {
        LoggingSystem::logWarning(prefix + QStringLiteral(": Session %1 not found in school registry").arg(lastId));
        // An id without a session is dropped, so the next call reaches the entry before it instead
        // of failing on the same one again.
        m_sessionIDs.removeLast();
        notifyListeners();
        return;
    }
    LoggingSystem::logInfo(prefix + QStringLiteral(": Deleting session %1").arg(lastId));
    // Rooms are taken off while the session still exists. A failure is logged for that room and
    // does not stop the others or the deletion.
    for (Room* room : session->getRooms()) {
        try {
            session->deleteRoom(*room);
            LoggingSystem::logInfo(QStringLiteral("  Removed room assignment: %1").arg(room->id));
        } catch (const std::exception& error) {
            LoggingSystem::logError(
                QStringLiteral("  Failed to remove room %1: %2").arg(QString::number(room->id), errorText(error)));
        }
    }
    if (session->className().contains(QLatin1String("MultiSession")))
        LoggingSystem::logInfo(QStringLiteral("  Cancelling MultiSession synchronization"));
    // The id goes before the school removes the session, so code running during the removal no
    // longer finds it here. It also stays off the list if the removal throws.
    m_sessionIDs.removeLast();
    try {
        // The school's removal releases the session from the multi-sessions that hold it and
        // drops its id from every list.
        school->removeSession(lastId);
        LoggingSystem::logInfo(QStringLiteral("  Session deleted from school registry"));
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("  Failed to delete session from school: ") + errorText(error));
    }
    notifyListeners();
}

void GroupLecture::freeAllRoomAssignments()
{
    for (Session* session : sessions()) {
        for (const RoomAssignment& assignment : session->getEnhancedRoomAssignments()) {
            // An inherited room does not belong to the session itself, so there is nothing to take
            // off at this level.
            if (assignment.inherited)
                continue;
            // Caught for each room, so one failure leaves the remaining rooms and sessions to be
            // handled.
            try {
                session->deleteRoom(*assignment.room);
            } catch (const std::exception& error) {
                LoggingSystem::logError(QStringLiteral("GroupLecture %1: Failed to free room %2 on session %3: %4")
                                            .arg(QString::number(id), QString::number(assignment.room->id),
                                                QString::number(session->id), errorText(error)));
            }
        }
    }
    notifyListeners();
}

std::vector<GroupLecture*> GroupLecture::getSynchLectures() const
{
    QSet<const GroupLecture*> visited;
    return getSynchLectures(visited);
}

std::vector<GroupLecture*> GroupLecture::getSynchLectures(QSet<const GroupLecture*>& visited) const
{
    // The set is shared by the whole search. A lecture already in it adds nothing, which ends the
    // recursion when lectures are linked in a circle.
    if (visited.contains(this))
        return {};
    visited.insert(this);
    std::vector<GroupLecture*> found;
    // Asks the virtual method, so that a kind can search through sessions other than its own.
    for (Session* session : synchronisedSessions()) {
        MultiSession* multi = multiSessionOf(*session);
        if (!multi)
            continue;
        for (Session* child : multi->getChildSessions(MultiSession::kEveryWeek)) {
            // The cast gives null for a parent that is not a group lecture, and such children are
            // skipped.
            auto* lecture = dynamic_cast<GroupLecture*>(child->getParentLecture());
            if (!lecture || lecture == this || visited.contains(lecture))
                continue;
            // The search goes depth first, and the call below marks the lecture as visited at
            // once. If A shares a multi-session with B, and B another with C, then A gets B, C;
            // B's way back to A is cut because A is already in the set.
            found.push_back(lecture);
            const std::vector<GroupLecture*> further = lecture->getSynchLectures(visited);
            found.insert(found.end(), further.begin(), further.end());
        }
    }
    return found;
}

void GroupLecture::setDoOptional(bool performed)
{
    // Setting the same value again does nothing, so sessions are not generated twice and the
    // listeners are not disturbed.
    if (performed == m_doOptional)
        return;
    // Stored before the session work, so code called from there sees the new state. The flag keeps
    // its new value even if sessions cannot be created.
    m_doOptional = performed;
    const QString prefix = QStringLiteral("GroupLecture %1").arg(id);
    School* school = getSchool();
    if (performed) {
        if (!courseLecture()) {
            LoggingSystem::logError(prefix + QStringLiteral(": Cannot create sessions - CourseLecture not found"));
        } else if (!school) {
            LoggingSystem::logError(prefix + QStringLiteral(": Cannot create sessions - School not found"));
        } else {
            LoggingSystem::logInfo(prefix + QStringLiteral(": Creating sessions for optional lecture"));
            // A failure to generate is logged and not passed on, so the listeners still hear of
            // the changed flag.
            try {
                const int created = school->generateSessionsForGroupLecture(*this);
                LoggingSystem::logInfo(prefix + QStringLiteral(": Created %1 sessions").arg(created));
            } catch (const std::exception& error) {
                LoggingSystem::logError(prefix + QStringLiteral(": Failed to create sessions: ") + errorText(error));
            }
        }
    } else if (!school) {
        // A detached lecture keeps all its ids, which is what lets fromJson() set the flag before
        // the lists are read.
        LoggingSystem::logWarning(prefix + QStringLiteral(": Cannot cleanup resources - school reference is null"));
    } else {
        LoggingSystem::logInfo(prefix
            + QStringLiteral(": Cleaning up resources (%1 sessions, %2 professors, %3 rooms)")
                  .arg(m_sessionIDs.size())
                  .arg(m_professorIDs.size())
                  .arg(m_roomIDs.size()));
        // Walks a copy, because removing a session from the school also drops its id from the
        // lists, and the loop must not run over a list that is changing.
        for (const QString& sessionId : QStringList(m_sessionIDs))
            school->removeSession(sessionId);
        // Clears what is left, such as ids of sessions the school did not know.
        m_sessionIDs.clear();
        m_professorIDs.clear();
        m_roomIDs.clear();
        LoggingSystem::logInfo(prefix + QStringLiteral(": Resource cleanup complete"));
    }
    notifyListeners();
}

bool GroupLecture::shouldShowAllPanels() const
{
    const CourseLecture* lecture = courseLecture();
    // False only for an optional lecture that is not performed. The null test must come first, and
    // performs() is virtual, so a multi-lecture answers through its sub-lectures.
    return !lecture || !lecture->optional || performs();
}

}  // namespace kt
