/*
 * Converts a session's status between enum, stored index and text. The enum's numeric values
 * double as positions in the name table, so both must keep the same order.
 */
#include "kt01/objects/sessions/session_status.h"

#include <array>

namespace kt {

namespace {
constexpr std::array<const char*, 6> kNames = {"fixed", "busy", "autolocated", "locked", "free", "unscheduled"};
}  // namespace

int sessionStatusIndex(SessionStatus status)
{
    return static_cast<int>(status);
}

SessionStatus sessionStatusFromIndex(qint64 index)
{
    // The range is tested before the cast, so -1 or 6 gives free and not a status without a name.
    if (index < 0 || index >= static_cast<qint64>(kNames.size()))
        return SessionStatus::free;
    return static_cast<SessionStatus>(index);
}

QString sessionStatusName(SessionStatus status)
{
    return QString::fromLatin1(kNames[static_cast<std::size_t>(sessionStatusIndex(status))]);
}

QString toString(SessionStatus status)
{
    return QStringLiteral("SessionStatus.") + sessionStatusName(status);
}

bool isPlacedStatus(SessionStatus status)
{
    return status == SessionStatus::fixed || status == SessionStatus::autolocated || status == SessionStatus::locked;
}

}  // namespace kt
