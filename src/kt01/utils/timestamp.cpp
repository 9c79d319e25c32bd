#include "kt01/utils/timestamp.h"

#include <chrono>

#include <QRegularExpression>

namespace kt {

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    return fromMicroseconds(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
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

std::optional<Timestamp> Timestamp::parseIso(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    QString base = m.captured(1);
    base[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(base, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    const QString zone = m.captured(3);
    if (!zone.isEmpty())
        dt = QDateTime::fromString(base + zone, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;

    const QString digits = (m.captured(2) + QStringLiteral("000000")).left(6);
    return fromMicroseconds(dt.toSecsSinceEpoch() * 1000000 + digits.toLongLong());
}

}  // namespace kt
