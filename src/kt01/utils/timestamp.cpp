#include "kt01/utils/timestamp.h"

#include <QRegularExpression>

#include "kt01/utils/clock.h"

namespace kt {

Timestamp Timestamp::now()
{
    return Clock::current().now();
}

Timestamp Timestamp::fromMicroseconds(qint64 microsecondsSinceEpoch)
{
    Timestamp t;
    t.m_micros = microsecondsSinceEpoch;
    return t;
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(m_micros / 1000);
}

QString Timestamp::toIso() const
{
    const qint64 fraction = ((m_micros % 1000000) + 1000000) % 1000000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch((m_micros - fraction) / 1000000);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

namespace {

// The instant of a wall-clock time of the zone, given as its seconds read as if UTC. Offsets
// are tried from before and after the moment; when neither gives back the wall time, the time
// lies in a gap and the offset from before it moves it forward by the gap's length.
qint64 localSecondsToInstant(qint64 wallSeconds, const QTimeZone& zone)
{
    constexpr qint64 kDay = 24 * 3600;
    const auto offsetAt = [&](qint64 instant) {
        return static_cast<qint64>(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc())));
    };
    const qint64 before = offsetAt(wallSeconds - kDay);
    const qint64 after = offsetAt(wallSeconds + kDay);
    for (const qint64 offset : {before, after}) {
        const qint64 instant = wallSeconds - offset;
        if (offsetAt(instant) == offset)
            return instant;
    }
    return wallSeconds - before;
}

}  // namespace

std::optional<Timestamp> Timestamp::parseIso(const QString& text)
{
    return parseIso(text, QTimeZone::systemTimeZone());
}

std::optional<Timestamp> Timestamp::parseIso(const QString& text, const QTimeZone& zone)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    QString base = m.captured(1);
    base[10] = QLatin1Char('T');
    // Read as UTC first: a UTC wall time always exists, so only a wrong date or time fails.
    const QDateTime wall = QDateTime::fromString(base + QLatin1Char('Z'), Qt::ISODate);
    if (!wall.isValid())
        return std::nullopt;
    qint64 seconds = 0;
    const QString zoneText = m.captured(3);
    if (zoneText.isEmpty()) {
        seconds = zone.isValid() ? localSecondsToInstant(wall.toSecsSinceEpoch(), zone) : wall.toSecsSinceEpoch();
    } else {
        const QDateTime dt = QDateTime::fromString(base + zoneText, Qt::ISODate);
        if (!dt.isValid())
            return std::nullopt;
        seconds = dt.toSecsSinceEpoch();
    }
    const QString digits = (m.captured(2) + QStringLiteral("000000")).left(6);
    return fromMicroseconds(seconds * 1000000 + digits.toLongLong());
}

}  // namespace kt
