/*
 * Converts a cell note to and from JSON, checking each field before a value is built. fromJson
 * finds all three fields, converts the numbers, and hands the result to the constructor, which
 * alone judges the sign of day and hour. Neither number has an upper bound here beyond the range
 * of int.
 */
#include "kt01/objects/comment.h"

#include <climits>
#include <cstdint>
#include <utility>

#include <QHashFunctions>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {
const Json& requiredField(const Json& json, const char* key)
{
    // A value that is not an object takes the same path as a missing key, so an array or null
    // raises the missing-field error.
    const auto it = json.is_object() ? json.find(key) : json.end();
    if (it == json.end())
        throw FormatException(QStringLiteral("Missing required field: ") + QLatin1String(key));
    return *it;
}

[[noreturn]] void raiseFieldType(const char* key, const char* expected, const Json& value)
{
    throw FormatException(QStringLiteral("Field \"%1\" must be %2, got %3")
                              .arg(QLatin1String(key), QLatin1String(expected), json::typeName(value)));
}

int intField(const Json& value, const char* key)
{
    if (!value.is_number_integer())
        raiseFieldType(key, "an integer", value);
    // The two integer kinds are tested apart because a huge unsigned value would wrap if read as
    // signed: 2147483647 passes, while 2147483648 and -2147483649 raise RangeError.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::uint64_t(INT_MAX)
                                                 : std::in_range<int>(value.get<std::int64_t>());
    if (!fits)
        throw RangeError(
            QStringLiteral("Field \"%1\" is out of range: %2").arg(QLatin1String(key), fromUtf8(value.dump())));
    return value.get<int>();
}
}  // namespace

Comment::Comment(int day, int hour, QString comment)
    : m_day(day)
    , m_hour(hour)
    , m_comment(std::move(comment))
{
    if (day < 0)
        throw ArgumentError(QStringLiteral("Day must be non-negative"));
    if (hour < 0)
        throw ArgumentError(QStringLiteral("Hour must be non-negative"));
}

Comment Comment::fromJson(const Json& json)
{
    // All three are looked up before any is converted, so a missing "comment" is reported ahead of
    // a "day" of the wrong type.
    const Json& day = requiredField(json, "day");
    const Json& hour = requiredField(json, "hour");
    const Json& text = requiredField(json, "comment");
    const int dayValue = intField(day, "day");
    const int hourValue = intField(hour, "hour");
    if (!text.is_string())
        raiseFieldType("comment", "a string", text);
    return Comment(dayValue, hourValue, fromUtf8(text.get<std::string>()));
}

Json Comment::toJson() const
{
    Json json = Json::object();
    json["day"] = m_day;
    json["hour"] = m_hour;
    json["comment"] = m_comment;
    return json;
}

QString Comment::toString() const
{
    return QStringLiteral("Comment(day: %1, hour: %2, comment: '%3')")
        .arg(QString::number(m_day), QString::number(m_hour), m_comment);
}

size_t qHash(const Comment& comment, size_t seed)
{
    return qHashMulti(seed, comment.day(), comment.hour(), comment.comment());
}

}  // namespace kt
