// The short texts an export prints in a session's cell: lecture name, teachers, rooms and
// student group. Every operation reads the session defensively and returns text, never raising:
// a failure while reading is logged and counts as "nothing found". Stateless; the session stays the caller's.
#pragma once

#include <QString>

namespace kt {

class KTObject;
class Session;

class SessionDisplayUtils {
public:
    // The lecture's alias (unless blank) or name, else the course's name, else "Session". A plain
    // multi-session shows the distinct names of its children, or "MultiSession" without any.
    static QString getLectureNameDisplay(const Session& session);
    // The names of the session's teachers, joined with ", "; unnamed teachers are left out.
    static QString getProfessorDisplay(const Session& session);
    // The names of the session's rooms, joined with ", "; without any, the assigned room's name
    // for a session that has a room of its own (not stand-by, multi or meeting sessions).
    static QString getRoomDisplay(const Session& session);
    // The label of the student group of the session's lecture (its description, else its name).
    static QString getStudentGroupDisplay(const Session& session);

    // The lecture of a session: its parent when it has one, else its lecture; none on failure.
    static KTObject* lectureOf(const Session& session);

private:
    static QString lectureName(const Session& session, int depth);
    static QString multiSessionName(const Session& session, int depth);
};

}  // namespace kt
