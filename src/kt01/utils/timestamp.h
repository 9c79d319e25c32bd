// A local date and time with microsecond precision, written as ISO-8601
// ("2026-12-13T07:13:04.123456"), as the documents and messages store it.
#pragma once

#include <compare>
#include <optional>

#include <QDateTime>
#include <QString>

namespace kt {

class Timestamp {
public:
    Timestamp() = default;
    static Timestamp now();
    static Timestamp fromMicroseconds(qint64 microsecondsSinceEpoch);
    // Reads "yyyy-MM-ddTHH:mm:ss[.ffffff][Z|±hh:mm]"; absent when the text is not such a time.
    static std::optional<Timestamp> parseIso(const QString& text);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    QDateTime toDateTime() const;
    // Local time with six fractional digits and no zone suffix.
    QString toIso() const;

    auto operator<=>(const Timestamp&) const = default;

private:
    qint64 m_micros = 0;
};

}  // namespace kt
