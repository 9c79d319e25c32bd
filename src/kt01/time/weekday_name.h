// The name every screen, check and export gives a day of the week by its index in a time
// collection.
#pragma once

#include <QString>

namespace kt {

// "Monday" ... "Sunday" for 0 to 6 in the interface language; a week longer than seven days goes on
// with "Day 8", "Day 9", ... so that no two days of one collection share a name.
QString weekdayName(int day);

}  // namespace kt
