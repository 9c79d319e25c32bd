// The document JSON type (key order as written) and its strict readers.
// Readers give the default for a missing or null key and raise TypeError for a value of the
// wrong kind: an integer key rejects 3.5 and "3".
#pragma once

#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>

namespace kt {

using Json = nlohmann::ordered_json;

// QString <-> UTF-8 adapter used by every reader and writer.
inline std::string toUtf8(const QString& text)
{
    return text.toStdString();
}
inline QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

namespace json {

// The value under key, or nullptr when the key is missing, null, or obj is not an object.
const Json* member(const Json& obj, std::string_view key);

// A readable name of the value's kind for error messages ("int", "double", "String", ...).
QString typeName(const Json& value);

// An integer of the 64-bit range; like asInt for the value under key.
qint64 readInt(const Json& obj, std::string_view key, qint64 fallback);
std::optional<qint64> readOptionalInt(const Json& obj, std::string_view key);

// Ids and id counters from a document stay within ±2^53: the integers every JSON tool carries
// exactly, and far enough from the 64-bit limit that the next id can never overflow.
inline constexpr qint64 kMaxId = qint64(1) << 53;
// The one reader of a bounded integer from a document: the integer under key (fallback when
// missing or null) when it lies in min..max. TypeError for a value of another kind (3.5, "3"),
// RangeError ""<key>" out of range: <value> (must be <min>..<max>)" for any integer outside,
// also one beyond the 64-bit range.
qint64 readBoundedInt(const Json& obj, std::string_view key, qint64 min, qint64 max, qint64 fallback);
std::optional<qint64> readOptionalBoundedInt(const Json& obj, std::string_view key, qint64 min, qint64 max);
// The value itself as a bounded integer; `what` names it in the errors.
qint64 asBoundedInt(const Json& value, const QString& what, qint64 min, qint64 max);
// A document id: readBoundedInt within ±kMaxId.
inline qint64 readId(const Json& obj, std::string_view key, qint64 fallback = 0)
{
    return readBoundedInt(obj, key, -kMaxId, kMaxId, fallback);
}
// Any JSON number; integers are widened.
double readDouble(const Json& obj, std::string_view key, double fallback);
bool readBool(const Json& obj, std::string_view key, bool fallback);
QString readString(const Json& obj, std::string_view key, const QString& fallback = {});
std::optional<QString> readOptionalString(const Json& obj, std::string_view key);

// The value itself as one kind, raising TypeError that names `what` when it is of another kind.
// An integer beyond the 64-bit signed range (2^63 and above) raises RangeError instead of
// wrapping to a negative number.
qint64 asInt(const Json& value, const QString& what);
QString asString(const Json& value, const QString& what);
// The same, naming the key in the error; the key becomes text only then.
QString asString(const Json& value, std::string_view key);
// The value itself when it is a JSON array, else TypeError naming `what` (or the key).
const Json& asList(const Json& value, const QString& what);
const Json& asList(const Json& value, std::string_view key);
// The value itself when it is a JSON object, else TypeError naming `what`.
const Json& asObject(const Json& value, const QString& what);

// The text, or null when absent.
Json optionalText(const std::optional<QString>& text);
// The texts as a JSON array.
Json textArray(const QStringList& texts);

// A JSON text parsed, raising FormatException with the parser's reason when it is malformed or
// holds a number no double can carry (1e400).
Json parse(const QByteArray& utf8);

struct ParseLimits;

// Like parse, after a scan (the limits and their error are in json_limits.h) of the raw text
// that refuses too deep nesting, too long string values and too many values with
// ParseLimitError. The scan keeps no more than the open containers, so a hostile text cannot
// make the decoder exhaust memory or the stack.
Json parse(const QByteArray& utf8, const ParseLimits& limits);

// That scan alone: raises ParseLimitError where parse(utf8, limits) would, builds nothing.
void checkLimits(const QByteArray& utf8, const ParseLimits& limits);

// A variant (as carried by message maps) as JSON: maps become objects, lists arrays, an invalid
// or null variant null, a date and time its ISO-8601 text; other kinds their text form.
Json fromVariant(const QVariant& value);

}  // namespace json
}  // namespace kt

namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json& j, const QString& text) { j = text.toStdString(); }
    static void to_json(json& j, const QString& text) { j = text.toStdString(); }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, QString& text)
    {
        text = QString::fromStdString(j.template get<std::string>());
    }
};
}  // namespace nlohmann
