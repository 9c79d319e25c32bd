/*
 * Compares two sessions of the same day by minutes, or by slot indexes when neither start is above
 * 0.
 */
#include "kt01/objects/sessions/session_overlap.h"

#include "kt01/objects/sessions/session.h"

namespace kt {

bool sessionsOverlapInTime(const Session& a, const Session& b)
{
    if (a.day != b.day)
        return false;
    const int startA = a.getStartMinutes(a.day, a.hour);
    const int startB = b.getStartMinutes(b.day, b.hour);
    if (startA > 0 || startB > 0) {
        const int endA = startA + a.getDuration(a.day, a.hour);
        const int endB = startB + b.getDuration(b.day, b.hour);
        // Ends are exclusive: 480 to 540 and 540 to 600 do not overlap.
        return startA < endB && startB < endA;
    }
    return a.hour < b.hour + b.getLength() && b.hour < a.hour + a.getLength();
}

}  // namespace kt
