/*
 * Turns a session's status and grid position into localized text, taking the wording from the app
 * strings on each call. Both functions only read their arguments.
 */
#include "kt01/fix_sessions/session_texts.h"

#include "generated/messages.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/weekday_name.h"

namespace kt {

QString sessionStatusLabel(SessionStatus status)
{
    const auto strings = appStrings();
    switch (status) {
    case SessionStatus::fixed:
        return strings->sessionStatusFixed();
    case SessionStatus::busy:
        return strings->sessionStatusBusy();
    case SessionStatus::autolocated:
        return strings->sessionStatusAutolocated();
    case SessionStatus::locked:
        return strings->sessionStatusLocked();
    case SessionStatus::free:
        return strings->sessionStatusFree();
    case SessionStatus::unscheduled:
        return strings->sessionStatusUnscheduled();
    }
    // Reached only by a value outside the listed statuses, which then reads as free.
    return strings->sessionStatusFree();
}

std::optional<QString> sessionPlaceLabel(const Session& session, const TimeCollection* fallback)
{
    // The fallback serves only a session without a collection of its own; it is not tried when the
    // session's own collection lacks the place.
    const TimeCollection* collection = session.getTimeCollection() ? session.getTimeCollection() : fallback;
    // The day is checked before its slot count is asked for, so both lookups get valid indexes.
    // With 5 days, day 4 is the last accepted.
    if (!collection || session.day < 0 || session.day >= collection->getDays() || session.hour < 0
        || session.hour >= collection->getNumSlots(session.day))
        return std::nullopt;
    const QString start = collection->getInterval(session.day, session.hour).getStart().toString();
    return appStrings()->fixSessionsPanelDayHour(weekdayName(session.day), start);
}

}  // namespace kt
