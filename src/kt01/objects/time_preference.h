// A teacher's or lecture's preference for one cell of the week grid, with its scale.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/json.h"
#include "kt01/utils/kt_color.h"

namespace kt {

enum class PreferenceLevel { impossible, veryDifficult, difficult, possible, preferred, veryPreferred };

// The enumerator's name ("veryPreferred").
QString preferenceLevelName(PreferenceLevel level);
// The level with that exact (case-sensitive) name, if any.
std::optional<PreferenceLevel> preferenceLevelFromName(const QString& name);
// 0 for impossible, very difficult and difficult; 1 for possible; 2 for preferred and very preferred.
int preferenceLevelValue(PreferenceLevel level);
// "Impossible", "Very Difficult", "Difficult", "Possible", "Good", "Very Preferred".
QString preferenceLevelLabel(PreferenceLevel level);
// The main shade of the level's colour swatch (red, orange, yellow or green).
KTColor preferenceLevelColor(PreferenceLevel level);

struct TimePreference {
    int day = 0;
    int hour = 0;
    PreferenceLevel level = PreferenceLevel::possible;
    std::optional<QString> comment;

    // {"day", "hour", "level" (name), "comment" (text or null)}
    Json toJson() const;
    // "day" and "hour" must be integers (TypeError otherwise); a missing or unknown "level"
    // gives possible; "comment" is optional text.
    static TimePreference fromJson(const Json& json);

    bool operator==(const TimePreference&) const = default;
};

}  // namespace kt
