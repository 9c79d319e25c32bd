/*
 * Turns the wish for one cell of a time grid into JSON and back, and gives each preference level
 * its name, value, label and colour. All four come from one table, which is indexed by the enum's
 * numeric value.
 */
#include "kt01/objects/time_preference.h"

#include <array>

#include "kt01/time/time_limits.h"

namespace kt {

namespace {
struct LevelInfo {
    PreferenceLevel level;
    const char* name;
    int value;
    const char* label;
    const char* colorHex;
};

// The rows must stand in the order of PreferenceLevel, since info() does not look at the level
// field; a row out of place would give another level's data.
constexpr std::array<LevelInfo, 6> kLevels = {{
    {PreferenceLevel::impossible, "impossible", 0, "Impossible", "#F44336"},
    {PreferenceLevel::veryDifficult, "veryDifficult", 0, "Very Difficult", "#F44336"},
    {PreferenceLevel::difficult, "difficult", 0, "Difficult", "#FF9800"},
    {PreferenceLevel::possible, "possible", 1, "Possible", "#FFEB3B"},
    {PreferenceLevel::preferred, "preferred", 2, "Good", "#4CAF50"},
    {PreferenceLevel::veryPreferred, "veryPreferred", 2, "Very Preferred", "#4CAF50"},
}};

const LevelInfo& info(PreferenceLevel level)
{
    return kLevels[static_cast<std::size_t>(level)];
}

// A required cell coordinate: TypeError when missing or not an integer, RangeError outside
// 0..limit - 1 (the time limits' days or slots).
int cellValue(const Json& json, const char* key, int limit)
{
    const Json* value = json::member(json, key);
    return static_cast<int>(json::asBoundedInt(value ? *value : Json(nullptr), QLatin1String(key), 0, limit - 1));
}
}  // namespace

QString preferenceLevelName(PreferenceLevel level)
{
    return QLatin1String(info(level).name);
}

std::optional<PreferenceLevel> preferenceLevelFromName(const QString& name)
{
    for (const LevelInfo& candidate : kLevels) {
        // The match is exact, on the stored name and not the label: "preferred" is found, "Good"
        // is not.
        if (name == QLatin1String(candidate.name))
            return candidate.level;
    }
    return std::nullopt;
}

int preferenceLevelValue(PreferenceLevel level)
{
    // Several levels share a value: difficult and impossible both give 0, preferred and
    // veryPreferred both 2, so a level cannot be recovered from it.
    return info(level).value;
}

QString preferenceLevelLabel(PreferenceLevel level)
{
    return QLatin1String(info(level).label);
}

KTColor preferenceLevelColor(PreferenceLevel level)
{
    return KTColor::fromHex(QLatin1String(info(level).colorHex));
}

Json TimePreference::toJson() const
{
    Json json = Json::object();
    json["day"] = day;
    json["hour"] = hour;
    json["level"] = preferenceLevelName(level);
    json["comment"] = comment ? Json(*comment) : Json(nullptr);
    return json;
}

TimePreference TimePreference::fromJson(const Json& json)
{
    TimePreference preference;
    preference.day = cellValue(json, "day", time_limits::kMaxDays);
    preference.hour = cellValue(json, "hour", time_limits::kMaxSlotsPerDay);
    const Json* level = json::member(json, "level");
    // A level that is missing or not a string keeps the default of TimePreference; an unknown
    // string becomes possible.
    if (level && level->is_string())
        preference.level =
            preferenceLevelFromName(fromUtf8(level->get<std::string>())).value_or(PreferenceLevel::possible);
    preference.comment = json::readOptionalString(json, "comment");
    return preference;
}

}  // namespace kt
