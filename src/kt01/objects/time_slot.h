// One band of the time column of a timetable grid: start and end as "HH:mm" texts and minutes.
#pragma once

#include <QString>

namespace kt {

class TimeSlot {
public:
    // Minutes after midnight shown as two-digit hours and minutes; 1440 or more is not wrapped
    // (1500 shows as "25:00").
    static TimeSlot fromMinutes(int startMinutes, int endMinutes);

    const QString& start() const { return m_start; }
    const QString& end() const { return m_end; }
    int startMinutes() const { return m_startMinutes; }
    int endMinutes() const { return m_endMinutes; }

    // "08:00-08:45"
    QString timeRange() const;
    // "TimeSlot(08:00-08:45)"
    QString toString() const;

    // Equal minute values; the texts follow from them.
    bool operator==(const TimeSlot& other) const
    {
        return m_startMinutes == other.m_startMinutes && m_endMinutes == other.m_endMinutes;
    }

private:
    TimeSlot(int startMinutes, int endMinutes);

    QString m_start;
    QString m_end;
    int m_startMinutes;
    int m_endMinutes;
};

size_t qHash(const TimeSlot& slot, size_t seed = 0);

}  // namespace kt
