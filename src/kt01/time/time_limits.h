// Bounds on time data taken from documents and foreign files, and the readers that apply them.
// They keep a damaged or hostile file from building an enormous grid and keep minute
// arithmetic far away from overflow.
#pragma once

#include <string_view>

#include <QString>

#include "kt01/utils/json.h"

namespace kt::time_limits {

// Days of one time collection or wish grid. Generous: imported timetables use up to 34
// "days" (mornings and afternoons counted apart, fortnights, block plans).
inline constexpr int kMaxDays = 64;
// Slots of one day: a whole day of the shortest slot the editors allow (5 minutes).
inline constexpr int kMaxSlotsPerDay = 288;
// Minutes of a day: no session is longer, whatever its slots.
inline constexpr int kMinutesPerDay = 1440;
// Largest magnitude of a stored time value (a day index, a start, a duration, a slot type).
// About two years of minutes; sums of a few such values stay far inside a 32-bit integer.
inline constexpr int kMaxMagnitude = 1'000'000;

// The value as an int; RangeError "<what> out of range: <value>" beyond ±kMaxMagnitude.
int toBoundedInt(qint64 value, const QString& what);
// The integer under key (fallback when missing or null) as an int: TypeError for a value of
// another kind, RangeError beyond ±kMaxMagnitude (json::readBoundedInt).
int readBoundedInt(const Json& obj, std::string_view key, int fallback);

}  // namespace kt::time_limits
