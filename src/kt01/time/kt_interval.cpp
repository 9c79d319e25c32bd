/*
 * Implements a span of minutes on one weekday that tells its listeners about changes made through
 * its setters, while construction and assignment stay silent. The end is derived from start and
 * duration and may pass 24:00; the collision test and the text use it unreduced.
 */
#include "kt01/time/kt_interval.h"

#include "kt01/time/time_limits.h"

namespace kt {

namespace {
// Minutes of the hour of a minute count, 0..59 also for negative counts.
int minuteOfHour(int minutes)
{
    // The remainder takes the sign of the count: -10 % 60 is -10, and adding 60 gives 50.
    const int m = minutes % 60;
    return m < 0 ? m + 60 : m;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
}  // namespace

KTInterval::KTInterval(int day, int startMinutes, int durationMinutes)
    : m_day(day)
    , m_startMinutes(startMinutes)
    , m_durationMinutes(durationMinutes)
{
}

KTInterval::KTInterval(const KTInterval& other)
    : Notifier()
    , m_day(other.m_day)
    , m_startMinutes(other.m_startMinutes)
    , m_durationMinutes(other.m_durationMinutes)
{
}

// The base class is left out of the assignment, so this interval keeps its own listeners, and they
// are not told of the new values.
KTInterval& KTInterval::operator=(const KTInterval& other)
{
    m_day = other.m_day;
    m_startMinutes = other.m_startMinutes;
    m_durationMinutes = other.m_durationMinutes;
    return *this;
}

KTInterval KTInterval::fromJson(const Json& json)
{
    json::asObject(json, QStringLiteral("KTInterval"));
    return KTInterval(time_limits::readBoundedInt(json, "day", -1),
        time_limits::readBoundedInt(json, "startMinutes", 0), time_limits::readBoundedInt(json, "durationMinutes", 0));
}

Json KTInterval::toJson() const
{
    Json json = Json::object();
    json["day"] = m_day;
    json["startMinutes"] = m_startMinutes;
    json["durationMinutes"] = m_durationMinutes;
    return json;
}

void KTInterval::setDay(int day)
{
    m_day = day;
    notifyListeners();
}

void KTInterval::setStartMinutes(int minutes)
{
    m_startMinutes = minutes;
    notifyListeners();
}

void KTInterval::setDurationMinutes(int minutes)
{
    m_durationMinutes = minutes;
    notifyListeners();
}

int KTInterval::getEndMinute() const
{
    return minuteOfHour(getEndMinutes());
}

bool KTInterval::isCollidingWith(const KTInterval& other) const
{
    // Two unplaced intervals share day -1 but no real day, so they must not count as colliding.
    if (m_day != other.m_day || m_day == -1)
        return false;
    // Strict comparisons keep touching spans apart: for 480-540 and 540-600 the test 540 > 540
    // fails.
    return getEndMinutes() > other.m_startMinutes && other.getEndMinutes() > m_startMinutes;
}

QString KTInterval::format() const
{
    if (!isScheduled())
        return QStringLiteral("Unscheduled");
    return QStringLiteral("Day %1: %2:%3-%4:%5")
        .arg(QString::number(m_day), twoDigits(m_startMinutes / 60), twoDigits(minuteOfHour(m_startMinutes)),
            twoDigits(getEndHour()), twoDigits(getEndMinute()));
}

}  // namespace kt
