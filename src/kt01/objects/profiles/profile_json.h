// The readers shared by the document forms of the two profile kinds.
#pragma once

#include <string>

#include "kt01/utils/json.h"

namespace kt {

class ProfileItem;

namespace profile_json {

// The largest magnitude of an item value, a severity or a plain profile number: far beyond any
// week, small enough for every sum the items make.
constexpr qint64 kMaxValue = 1000000;

// "id": an integer 0..2^53, 0 when missing.
qint64 readId(const Json& json);
// An integer within +-kMaxValue; the fallback when missing or null. Raises TypeError for a value
// that is not an integer and RangeError for one out of range.
int readValue(const Json& json, const std::string& key, int fallback);
// key + "_must" (false when missing) sets the must flag; key + "_severity" and key + "_enabled"
// change the item only when present, the enabled flag last.
void readItemFlags(ProfileItem& item, const Json& json, const std::string& key);

}  // namespace profile_json
}  // namespace kt
