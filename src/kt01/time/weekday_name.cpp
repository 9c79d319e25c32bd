/*
 * Picks the localised text for a zero-based day index, fetching the strings at each call instead
 * of keeping them.
 */
#include "kt01/time/weekday_name.h"

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

QString weekdayName(int day)
{
    const auto strings = appStrings();
    switch (day) {
    case 0:
        return strings->monday();
    case 1:
        return strings->tuesday();
    case 2:
        return strings->wednesday();
    case 3:
        return strings->thursday();
    case 4:
        return strings->friday();
    case 5:
        return strings->saturday();
    case 6:
        return strings->sunday();
    default:
        // Shown numbers count from 1, so index 7 gives day 8; a negative index also ends here.
        return strings->fixSessionsPanelDayNumber(day + 1);
    }
}

}  // namespace kt
