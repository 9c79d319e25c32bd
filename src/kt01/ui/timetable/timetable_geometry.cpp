/*
 * Turns the slots of a time collection into pixel positions for a week grid: the area, the boxes,
 * and the rows with their times. boxRect and gridRows add up slot durations, so a pause between
 * two slots takes no room there, whereas timeColumnRows places its rows by clock time. Nothing is
 * stored between calls; the collection is read anew each time.
 */
#include "kt01/ui/timetable/timetable_geometry.h"

#include <algorithm>
#include <cmath>

#include "kt01/time/time_collection.h"

namespace kt {
namespace {

// Minutes of the slots [from, to) of the day that exist.
int slotMinutes(const TimeCollection& collection, int day, int from, int to)
{
    const auto slots = collection.getTimeSlotsForDay(day);
    int minutes = 0;
    // With four slots of 45 minutes, the range [3, 6) gives 45 and [4, 6) gives 0, which boxRect
    // takes as past the end.
    for (int slot = std::max(from, 0); slot < to && slot < static_cast<int>(slots.size()); ++slot)
        minutes += slots[static_cast<std::size_t>(slot)]->getDurationMinutes();
    return minutes;
}

}  // namespace

QSizeF TimeTableGeometry::areaSize(const TimeCollection& collection, double dayWidth, double hourHeight)
{
    int maxSlots = 0;
    for (int day = 0; day < collection.getDays(); ++day)
        maxSlots = std::max(maxSlots, collection.getNumSlots(day));
    // Each slot counts as a full hourHeight here, whatever its minutes: 5 days of 100 px with at
    // most 8 slots at 60 px give 500 x 480.
    return {collection.getDays() * dayWidth, maxSlots * hourHeight};
}

QRectF TimeTableGeometry::boxRect(
    const TimeCollection& collection, int day, int hour, int length, double dayWidth, double hourHeight)
{
    const double pixelsPerMinute = hourHeight / 60;
    const double top = slotMinutes(collection, day, 0, hour) * pixelsPerMinute;
    const int covered = slotMinutes(collection, day, hour, hour + length);
    // With hourHeight 60 and slots of 45 minutes, a box at hour 2 with length 2 has its top at 90
    // and a height of 90. A box of length 0 covers no minutes and gets a full hour too.
    const double height = covered == 0 ? hourHeight : covered * pixelsPerMinute;
    return {day * dayWidth, top, dayWidth, height};
}

std::vector<TimeTableGeometry::Row> TimeTableGeometry::gridRows(const TimeCollection& collection, double hourHeight)
{
    const double pixelsPerMinute = hourHeight / 60;
    const long long start = collection.getStartHour() * 60LL + collection.getStartMinute();
    std::vector<Row> rows;
    long long accumulated = 0;
    for (const KTInterval* slot : collection.getTimeSlotsForDay(0)) {
        // The sum grows before the row is added, so the row marks the slot's end: from 8:00, two
        // slots of 45 minutes are labelled 8:45 and 9:30.
        accumulated += slot->getDurationMinutes();
        rows.push_back({accumulated * pixelsPerMinute, formatMinuteOfDay(start + accumulated)});
    }
    return rows;
}

std::vector<TimeTableGeometry::Row> TimeTableGeometry::timeColumnRows(
    const TimeCollection& collection, double pixelsPerMinute, double startMinute)
{
    std::vector<Row> rows;
    const std::vector<const KTInterval*> slots = collection.getTimeSlotsForDay(0);
    // The day's first line gets the time the day starts, so that no row goes unlabelled (unless
    // the column begins later than the day).
    if (!slots.empty() && slots.front()->getStartMinutes() >= startMinute) {
        const int start = slots.front()->getStartMinutes();
        rows.push_back({(start - startMinute) * pixelsPerMinute, formatMinuteOfDay(start)});
    }
    for (const KTInterval* slot : slots) {
        // With startMinute 480 and 2 px per minute, a slot starting at 540 and lasting 45 minutes
        // ends at 585: its row lies at y = 210 and reads 9:45.
        const int end = slot->getStartMinutes() + slot->getDurationMinutes();
        rows.push_back({(end - startMinute) * pixelsPerMinute, formatMinuteOfDay(end)});
    }
    return rows;
}

QString TimeTableGeometry::formatMinuteOfDay(long long minutes)
{
    // The hour wraps at midnight and the minute is padded to two digits: 1470 gives 0:30 and 545
    // gives 9:05.
    const long long hour = ((minutes / 60) % 24 + 24) % 24;
    const long long minute = (minutes % 60 + 60) % 60;
    return QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'));
}

}  // namespace kt
