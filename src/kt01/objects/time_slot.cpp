/*
 * Turns a timetable band's two minute values into clock texts once, at construction, so the range
 * text, equality and hash rest on the same two numbers.
 */
#include "kt01/objects/time_slot.h"

#include <QHashFunctions>

namespace kt {

namespace {
// Hours truncated toward zero, minutes as a non-negative remainder, both padded to two digits.
QString clockText(int minutes)
{
    const int hours = minutes / 60;
    // Adding 60 before the second remainder lifts a negative one: -30 gives hours 0 and rest 30,
    // shown as "00:30".
    const int rest = ((minutes % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}
}  // namespace

TimeSlot::TimeSlot(int startMinutes, int endMinutes)
    : m_start(clockText(startMinutes))
    , m_end(clockText(endMinutes))
    , m_startMinutes(startMinutes)
    , m_endMinutes(endMinutes)
{
}

TimeSlot TimeSlot::fromMinutes(int startMinutes, int endMinutes)
{
    return TimeSlot(startMinutes, endMinutes);
}

QString TimeSlot::timeRange() const
{
    return m_start + QLatin1Char('-') + m_end;
}

QString TimeSlot::toString() const
{
    return QStringLiteral("TimeSlot(") + timeRange() + QLatin1Char(')');
}

size_t qHash(const TimeSlot& slot, size_t seed)
{
    // Hashes the same two values that operator== compares, so equal slots hash alike.
    return qHashMulti(seed, slot.startMinutes(), slot.endMinutes());
}

}  // namespace kt
