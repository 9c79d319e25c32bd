// One timed interval on one day of the week: a slot of a time collection, the span a session
// occupies, or a span a wish or usage look-up is asked about. Observable, but not a model
// object: its setters notify its listeners. Its owner is a time collection or the caller that
// built it for one question.
#pragma once

#include <QHashFunctions>
#include <QString>

#include "kt01/time/kt_time.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"

namespace kt {

class KTInterval : public Notifier {
public:
    KTInterval() = default;
    // The fields set directly; a new interval has no listeners to tell.
    KTInterval(int day, int startMinutes, int durationMinutes);
    // Copies carry the three fields, never the listeners.
    KTInterval(const KTInterval& other);
    KTInterval& operator=(const KTInterval& other);

    // Reads "day" (-1), "startMinutes" (0) and "durationMinutes" (0), defaults for missing or null
    // keys. Raises TypeError for a json that is not an object or a value that is not an integer,
    // and RangeError for a value beyond time_limits::kMaxMagnitude. Notifies nobody.
    static KTInterval fromJson(const Json& json);
    // {"day", "startMinutes", "durationMinutes"} in this order.
    Json toJson() const;

    int getDay() const { return m_day; }
    int getStartMinutes() const { return m_startMinutes; }
    int getDurationMinutes() const { return m_durationMinutes; }
    // Start plus duration, not reduced to one day.
    int getEndMinutes() const { return m_startMinutes + m_durationMinutes; }
    // Each setter stores the value and notifies, also when the value is unchanged.
    void setDay(int day);
    void setStartMinutes(int minutes);
    void setDurationMinutes(int minutes);

    // Day -1 means not placed in the week.
    bool isScheduled() const { return m_day != -1; }
    KTTime getStart() const { return KTTime::fromMinutes(m_startMinutes); }
    // The end as a time of day: 23:00 plus 60 minutes gives 00:00.
    KTTime getEnd() const { return KTTime::fromMinutes(getEndMinutes()); }
    // The end's hour, not reduced (23:00 plus 60 minutes gives 24).
    int getEndHour() const { return getEndMinutes() / 60; }
    // The end's minute, always 0..59.
    int getEndMinute() const;

    // Same scheduled day and the half-open spans [start, end) intersect; touching is no collision.
    bool isCollidingWith(const KTInterval& other) const;

    // "Unscheduled", or "Day 0: 08:00-09:00" with the raw day index and the end not reduced
    // ("Day 2: 23:00-25:00").
    QString format() const;
    QString toString() const { return format(); }

    friend bool operator==(const KTInterval& a, const KTInterval& b)
    {
        return a.m_day == b.m_day && a.m_startMinutes == b.m_startMinutes && a.m_durationMinutes == b.m_durationMinutes;
    }

private:
    int m_day = -1;
    int m_startMinutes = 0;
    int m_durationMinutes = 0;
};

inline size_t qHash(const KTInterval& interval, size_t seed = 0)
{
    return qHashMulti(seed, interval.getDay(), interval.getStartMinutes(), interval.getDurationMinutes());
}

}  // namespace kt
