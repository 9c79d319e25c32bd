// A local date and time with microsecond precision, written as ISO-8601
// ("2026-12-13T07:13:04.123456"), as the documents and messages store it.
#pragma once

#include <compare>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kt {

class Timestamp {
public:
    Timestamp() = default;
    // The time of the clock in use (Clock::current()): the system's, unless a test installed a
    // ManualClock, so that everything stamped during the test reads the time the test set.
    static Timestamp now();
    static Timestamp fromMicroseconds(qint64 microsecondsSinceEpoch);
    // Reads "yyyy-MM-ddTHH:mm:ss[.ffffff][Z|±hh:mm]"; absent when the text is not such a time.
    // A time without zone is a local time of `zone` (the system's by default). A local time
    // that falls in a daylight-saving gap moves forward by the gap's length (02:30 on a spring
    // night in Berlin reads as 03:30), so a valid text always reads; in a repeated hour the
    // earlier instant is taken.
    static std::optional<Timestamp> parseIso(const QString& text);
    static std::optional<Timestamp> parseIso(const QString& text, const QTimeZone& zone);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    QDateTime toDateTime() const;
    // Local time with six fractional digits and no zone suffix.
    QString toIso() const;

    auto operator<=>(const Timestamp&) const = default;

private:
    qint64 m_micros = 0;
};

}  // namespace kt
