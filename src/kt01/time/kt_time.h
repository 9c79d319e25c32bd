// A time of day in whole minutes since midnight, with its text forms. An immutable value;
// there are no dates, seconds or time zones anywhere in the model.
#pragma once

#include <compare>

#include <QHashFunctions>
#include <QString>

#include "kt01/utils/json.h"

namespace kt {

class KTTime {
public:
    // The minutes brought into 0..1439 by whole days (-10 gives 23:50, 1500 gives 01:00).
    static KTTime fromMinutes(int minutes);
    // Raises ArgumentError "Hour must be 0-23, got h" (checked first) or
    // "Minute must be 0-59, got m".
    static KTTime fromHoursMinutes(int hour, int minute);
    // Reads "HH:mm" (one-digit parts accepted). Raises FormatException
    // `Invalid time format. Expected HH:mm, got "<text>"` for a text that is not two parts around
    // one colon, the same followed by ": " and the cause when a part is not a decimal integer;
    // the range errors of fromHoursMinutes pass through unchanged.
    static KTTime parse(const QString& text);

    int minutes() const { return m_minutes; }
    int getDayMinute() const { return m_minutes; }
    int getHour() const { return m_minutes / 60; }
    int getMinute() const { return m_minutes % 60; }

    // "HH:mm", both zero-padded (480 -> "08:00", 785 -> "13:05").
    QString toString() const;
    // {"minutes": minutes}
    Json toJson() const;

    // Negative, zero or positive as this time is earlier than, equal to or later than other.
    int compareTo(const KTTime& other) const { return (m_minutes > other.m_minutes) - (m_minutes < other.m_minutes); }
    friend bool operator==(const KTTime&, const KTTime&) = default;
    friend auto operator<=>(const KTTime&, const KTTime&) = default;

private:
    explicit KTTime(int minutes)
        : m_minutes(minutes)
    {
    }

    int m_minutes;
};

inline size_t qHash(const KTTime& time, size_t seed = 0)
{
    return ::qHash(time.minutes(), seed);
}

}  // namespace kt
