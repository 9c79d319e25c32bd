// Groups a teacher's multi-lecture sessions into summary rows, one per course sub-lecture and
// student-group set, with the minutes planned and placed (the teacher summary shows them). Holds
// non-owning pointers to the sessions for the length of one summary.
#pragma once

#include <optional>
#include <vector>

#include "kt01/objects/kt_object.h"

namespace kt {

class Room;
class Session;
class StudentGroup;

struct MultiSessionSummaryRow {
    KTObject* courseSubLecture = nullptr;  // the course sub-lecture the teacher teaches
    Room* room = nullptr;  // that sub-lecture's room in the sessions, or none
    std::vector<StudentGroup*> groups;  // the student groups of the sessions
    int totalMinutes = 0;
    int placedMinutes = 0;
};

class MultiSessionSorter {
public:
    // Keeps the first session of each id, in order.
    MultiSessionSorter(const std::vector<Session*>& sessions, const KTObject& professor);

    // The rows in the order of the first session of each row; plain multi-sessions and sessions
    // in which the teacher has no sub-lecture give none. Never raises: a session whose groups,
    // sub-lecture or room cannot be read is left out with a warning, any other failure is logged
    // and the rows built so far are returned.
    std::vector<MultiSessionSummaryRow> getSessionsSorted() const;

    // Same number of groups, and every group of the first is in the second.
    static bool isSameGroups(const std::vector<StudentGroup*>& a, const std::vector<StudentGroup*>& b);

private:
    struct SessionEntry {
        KTObject* courseSubLecture;
        Room* room;
        std::vector<StudentGroup*> groups;
    };
    std::optional<SessionEntry> describe(const Session& session) const;
    static void addToRows(std::vector<MultiSessionSummaryRow>& rows, const Session& session, SessionEntry entry);

    std::vector<Session*> m_sessions;
    const KTObject* m_professor;
};

}  // namespace kt
