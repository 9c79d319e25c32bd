/*
 * Builds times of day from minute counts, from hour and minute pairs or from text, and writes them
 * back. The private constructor checks nothing, so the factories keep the value in 0..1439:
 * fromMinutes wraps, fromHoursMinutes refuses, and parse ends in fromHoursMinutes.
 */
#include "kt01/time/kt_time.h"

#include <QRegularExpression>
#include <QStringList>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {
constexpr int kMinutesPerDay = 24 * 60;

QString formatError(const QString& text)
{
    return QStringLiteral("Invalid time format. Expected HH:mm, got \"%1\"").arg(text);
}

// A part of a time text as a decimal integer (an optional sign, then digits).
int parseTimePart(const QString& text, const QString& part)
{
    // The pattern is tested first because toInt alone would also accept surrounding spaces. A sign
    // passes here, so "-1:00" is refused later by the hour check.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = decimal.match(part).hasMatch();
    // Digits that overflow an int clear ok, so they raise the same error as text that is no
    // number.
    const int value = ok ? part.toInt(&ok) : 0;
    if (!ok)
        throw FormatException(formatError(text) + QStringLiteral(": Invalid decimal number \"%1\"").arg(part));
    return value;
}
}  // namespace

KTTime KTTime::fromMinutes(int minutes)
{
    // The remainder of a negative count lies above -1440, so adding one day is enough to bring it
    // into range.
    const int wrapped = minutes % kMinutesPerDay;
    return KTTime(wrapped < 0 ? wrapped + kMinutesPerDay : wrapped);
}

KTTime KTTime::fromHoursMinutes(int hour, int minute)
{
    if (hour < 0 || hour > 23)
        throw ArgumentError(QStringLiteral("Hour must be 0-23, got %1").arg(hour));
    if (minute < 0 || minute > 59)
        throw ArgumentError(QStringLiteral("Minute must be 0-59, got %1").arg(minute));
    return KTTime(hour * 60 + minute);
}

KTTime KTTime::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        throw FormatException(formatError(text));
    const int hour = parseTimePart(text, parts[0]);
    const int minute = parseTimePart(text, parts[1]);
    return fromHoursMinutes(hour, minute);
}

QString KTTime::toString() const
{
    return QStringLiteral("%1:%2").arg(getHour(), 2, 10, QLatin1Char('0')).arg(getMinute(), 2, 10, QLatin1Char('0'));
}

Json KTTime::toJson() const
{
    Json json = Json::object();
    json["minutes"] = m_minutes;
    return json;
}

}  // namespace kt
