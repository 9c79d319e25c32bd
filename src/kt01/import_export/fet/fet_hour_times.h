#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QString>

namespace kt {

// The clock time a FET hour's name gives: "08:15", "8.15", "08h15", optionally after a label
// ("1ª 08:15", "Pd1 (07:10-07:50)"), and the end when a second time follows after a dash
// ("08:15-09:10", "8:15 - 9:10"). Minutes after midnight.
struct FetHourTimes {
    int start = 0;
    std::optional<int> end;

    bool operator==(const FetHourTimes&) const = default;
};

// The first clock time in the name, with its end; none when the name holds no time of the day
// (hours 0 to 23, minutes 0 to 59, not part of a longer number).
std::optional<FetHourTimes> fetHourTimes(const QString& name);

// The periods of a FET day: (start, duration) in minutes, one per hour.
struct FetSlotTimes {
    std::vector<std::pair<int, int>> periods;
    // True when the names gave no clock times that fit one day, so the periods were timed from
    // 08:00, one after another.
    bool invented = false;
};

// The periods of the first `count` hours (hours past the list have no time), taken from the times their names give when those read as one day's
// clock: each start after the one before (a morning time after noon read as the afternoon, as
// on a 12-hour clock), no hour ending after the next begins, and the day ending by midnight. An
// hour lasts until its given end, else until the next hour's start; the last hour, and one
// followed by an hour without a time, lasts the most common of those lengths. Hours without a
// time share the gap between their neighbours. Otherwise the periods run from 08:00, an hour each
// (shorter when more hours than fit before midnight), and the times are marked invented.
FetSlotTimes fetSlotTimes(const QList<std::optional<FetHourTimes>>& hours, int count);

}  // namespace kt
