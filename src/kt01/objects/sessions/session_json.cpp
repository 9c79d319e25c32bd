/*
 * Converts loosely typed JSON values into the id texts and ints that sessions store. The id
 * readers return none when the key has no value and pass everything else to scalarText, which
 * throws on lists and objects. The number readers have the range checked before the cast to int.
 */
#include "kt01/objects/sessions/session_json.h"

#include <limits>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/time_limits.h"

namespace kt::session_json {

namespace {
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}
}  // namespace

QString scalarText(const Json& value, const QString& what)
{
    // Strings are taken directly because dump() would add quotes; the text "12" and the number 12
    // thus give the same id.
    if (value.is_string())
        return fromUtf8(value.get_ref<const std::string&>());
    // A null list element keeps its text form; the look-up then simply finds nothing.
    if (value.is_number() || value.is_boolean() || value.is_null())
        return fromUtf8(value.dump());
    throw TypeError(
        QStringLiteral("type '%1' is not a subtype of type 'String' of '%2'").arg(json::typeName(value), what));
}

std::optional<QString> readIdText(const Json& obj, std::string_view key)
{
    const Json* value = json::member(obj, key);
    if (!value)
        return std::nullopt;
    return scalarText(*value, keyText(key));
}

std::optional<QStringList> readIdList(const Json& obj, std::string_view key)
{
    const Json* value = json::member(obj, key);
    if (!value)
        return std::nullopt;
    // An empty JSON list gives an empty list, not none; one unsuitable element makes the whole
    // read throw.
    QStringList texts;
    for (const Json& element : json::asList(*value, keyText(key)))
        texts.append(scalarText(element, keyText(key)));
    return texts;
}

int readDay(const Json& obj)
{
    return static_cast<int>(json::readBoundedInt(obj, "day", -1, time_limits::kMaxDays - 1, -1));
}

int readSlot(const Json& obj)
{
    return static_cast<int>(json::readBoundedInt(obj, "hour", -1, time_limits::kMaxSlotsPerDay - 1, -1));
}

int readLength(const Json& obj)
{
    return static_cast<int>(json::readBoundedInt(obj, "length", 0, time_limits::kMinutesPerDay, 1));
}

int readSmallInt(const Json& obj, std::string_view key, int fallback)
{
    // Read as 64 bits so that 3000000000 is still intact for the check and raises RangeError
    // instead of being narrowed.
    const qint64 value = json::readInt(obj, key, fallback);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw RangeError(QStringLiteral("Value of \"%1\" out of range: %2").arg(keyText(key)).arg(value));
    return static_cast<int>(value);
}

}  // namespace kt::session_json
