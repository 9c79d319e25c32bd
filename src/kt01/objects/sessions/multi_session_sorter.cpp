/*
 * Builds a teacher's summary rows in three steps. The constructor drops repeated sessions,
 * describe turns a kept session into its sub-lecture, room and groups or rejects it, and addToRows
 * merges that entry into a matching row or opens a new one. The rows point at the same objects as
 * the sessions, so they must not outlive them.
 */
#include "kt01/objects/sessions/multi_session_sorter.h"

#include <algorithm>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

// Only the professor's address is kept, so the professor must outlive the sorter. The session
// pointers are dereferenced here and must not be null.
MultiSessionSorter::MultiSessionSorter(const std::vector<Session*>& sessions, const KTObject& professor)
    : m_professor(&professor)
{
    for (Session* session : sessions) {
        const bool seen =
            std::any_of(m_sessions.begin(), m_sessions.end(), [&](const Session* s) { return *s == *session; });
        if (!seen)
            m_sessions.push_back(session);
    }
}

// Order does not matter: [A, B] matches [B, A], while [A, B] against [A, B, C] already fails on
// size. Checking one direction is enough only for lists that do not repeat a group.
bool MultiSessionSorter::isSameGroups(const std::vector<StudentGroup*>& a, const std::vector<StudentGroup*>& b)
{
    return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](StudentGroup* g) {
        // Equal ids, not the same object: a retired group and its stand-in count as one.
        return std::any_of(b.begin(), b.end(), [g](const StudentGroup* other) { return sameObject(other, g); });
    });
}

std::optional<MultiSessionSorter::SessionEntry> MultiSessionSorter::describe(const Session& session) const
{
    if (!dynamic_cast<const MultiSession*>(&session))
        return std::nullopt;
    SessionEntry entry{nullptr, nullptr, {}};
    try {
        entry.groups = session.getGroups();
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("MultiSessionSorter: Error getting groups for session %1: %2")
                                      .arg(session.id)
                                      .arg(errorText(error)));
        return std::nullopt;
    }
    // The class name must match exactly, so a subclass reporting another name gives no row even
    // though the cast would accept it.
    const auto* multiLecture = session.className() == QLatin1String("MultiLectureSession")
        ? dynamic_cast<const MultiLectureSession*>(&session)
        : nullptr;
    if (!multiLecture)
        return std::nullopt;
    try {
        const SubLectureLink* subLecture = multiLecture->getSubLectureForProfessor(*m_professor);
        if (!subLecture)
            return std::nullopt;
        entry.courseSubLecture = subLecture->getCourseSubLecture();
        const std::vector<Room*> rooms = multiLecture->getRooms(*subLecture);
        // Only the first room represents the sub-lecture in the summary.
        entry.room = rooms.empty() ? nullptr : rooms.front();
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("MultiSessionSorter: Error getting lecture/room for session %1: %2")
                                      .arg(session.id)
                                      .arg(errorText(error)));
        return std::nullopt;
    }
    // Rows are keyed by the course sub-lecture, so an entry without one could not be matched.
    if (!entry.courseSubLecture)
        return std::nullopt;
    return entry;
}

void MultiSessionSorter::addToRows(
    std::vector<MultiSessionSummaryRow>& rows, const Session& session, SessionEntry entry)
{
    // An unplaced session still counts towards the total. With Session's own duration rules,
    // length 2 and day -1 add 120 planned and 0 placed minutes.
    const int total = session.getDuration(session.day, session.hour);
    const std::optional<KTInterval> interval = session.getInterval();
    const int placed = interval && session.day != -1 ? interval->getDurationMinutes() : 0;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const MultiSessionSummaryRow& r) {
        return sameObject(r.courseSubLecture, entry.courseSubLecture) && isSameGroups(entry.groups, r.groups);
    });
    if (row == rows.end()) {
        rows.push_back({entry.courseSubLecture, entry.room, std::move(entry.groups), total, placed});
        return;
    }
    // The latest session that has a room decides the row's room; one without a room leaves the
    // earlier choice in place.
    if (entry.room)
        row->room = entry.room;
    row->totalMinutes += total;
    row->placedMinutes += placed;
}

std::vector<MultiSessionSummaryRow> MultiSessionSorter::getSessionsSorted() const
{
    // Declared outside the try block so that the rows finished before an exception are still
    // returned.
    std::vector<MultiSessionSummaryRow> rows;
    try {
        for (const Session* session : m_sessions) {
            if (std::optional<SessionEntry> entry = describe(*session))
                addToRows(rows, *session, std::move(*entry));
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("MultiSessionSorter: Error sorting sessions: ") + errorText(error));
    }
    return rows;
}

}  // namespace kt
