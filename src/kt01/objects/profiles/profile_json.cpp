/*
 * Reads ids, item values and item flags from a profile's JSON, rejecting numbers outside their
 * range with a RangeError before they reach an object.
 */
#include "kt01/objects/profiles/profile_json.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/profiles/profile_item.h"

namespace kt::profile_json {

namespace {

// 2^53, up to which a double holds every whole number exactly.
constexpr qint64 kMaxId = qint64(1) << 53;

qint64 readBounded(const Json& json, const std::string& key, qint64 fallback, qint64 min, qint64 max)
{
    // Checked at 64 bits, before readValue() narrows to int; the fallback must lie in the range
    // too.
    const qint64 value = json::readInt(json, key, fallback);
    if (value < min || value > max) {
        throw RangeError(QStringLiteral("Invalid value (%1): Not in inclusive range %2..%3: %4")
                             .arg(QString::fromStdString(key))
                             .arg(min)
                             .arg(max)
                             .arg(value));
    }
    return value;
}

}  // namespace

qint64 readId(const Json& json)
{
    return readBounded(json, "id", 0, 0, kMaxId);
}

int readValue(const Json& json, const std::string& key, int fallback)
{
    return static_cast<int>(readBounded(json, key, fallback, -kMaxValue, kMaxValue));
}

void readItemFlags(ProfileItem& item, const Json& json, const std::string& key)
{
    // An absent key resets isMust to false, whereas absent severity and enabled keys keep the
    // item's present state.
    item.isMust = json::readBool(json, key + "_must", false);
    if (json::member(json, key + "_severity"))
        item.severity = readValue(json, key + "_severity", item.severity);
    if (json::member(json, key + "_enabled"))
        item.setEnabled(json::readBool(json, key + "_enabled", true));
}

}  // namespace kt::profile_json
