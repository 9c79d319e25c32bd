// The words the fix-sessions panel shows about one session's placement, in the user's language:
// its status by name, and the day and time it starts. Stateless.
#pragma once

#include <optional>

#include <QString>

#include "kt01/objects/sessions/session_status.h"

namespace kt {

class Session;
class TimeCollection;

// "Fixed", "Placed by the solver", "Locked", ...
QString sessionStatusLabel(SessionStatus status);

// Where the session starts, as "Monday 09:00", on the session's own time collection, else on
// `fallback`; none when the session is not on the grid (or its place is not in the collection).
std::optional<QString> sessionPlaceLabel(const Session& session, const TimeCollection* fallback);

}  // namespace kt
