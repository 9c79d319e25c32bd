// The placement status of a session, stored in documents and change records as its index.
#pragma once

#include <QString>

namespace kt {

enum class SessionStatus {
    fixed = 0,  // confirmed by the user or by accepting a solver proposal
    busy = 1,  // only ever arrives from a document or a change record
    autolocated = 2,  // placed by a solver, not yet accepted
    locked = 3,  // generated lunch and break sessions
    free = 4,  // not placed, or placement open; every new session
    unscheduled = 5,  // as busy
};

// The index written to documents (0..5).
int sessionStatusIndex(SessionStatus status);
// The status of a stored index; any index outside 0..5 reads as free.
SessionStatus sessionStatusFromIndex(qint64 index);
// The value's name ("fixed", "autolocated", ...).
QString sessionStatusName(SessionStatus status);
// The text form "SessionStatus.fixed".
QString toString(SessionStatus status);
// Whether a session with this status occupies its teachers, rooms and groups (fixed,
// autolocated, locked): usage counts, busy intervals and profile arrays count only these.
bool isPlacedStatus(SessionStatus status);

}  // namespace kt
