// An insertion-ordered map from text to text (import parameters and similar small tables).
#pragma once

#include <QString>

#include "kt01/utils/ordered_map.h"

namespace kt {

using StringMap = OrderedMap<QString>;

}  // namespace kt
