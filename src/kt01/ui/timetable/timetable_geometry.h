// Where things lie on a week grid: day columns of equal width, slot rows as high as their minutes,
// and the times written beside the rows. Pure arithmetic over a time collection, shared by the
// grid widget, its painters and every panel that lays boxes over a grid.
#pragma once

#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kt {

class TimeCollection;

struct TimeTableGeometry {
    // One horizontal line of a grid or time column and the time written at it.
    struct Row {
        double y = 0;
        QString label;
    };

    // n days x dayWidth by m x hourHeight, m being the most slots any day has.
    static QSizeF areaSize(const TimeCollection& collection, double dayWidth, double hourHeight);
    // The rectangle of a box on its own day's slots; a box starting past the day's last slot gets
    // one hour of height at the bottom of the day.
    static QRectF boxRect(
        const TimeCollection& collection, int day, int hour, int length, double dayWidth, double hourHeight);
    // The rows of day 0, each at the end of its slot, labelled with the collection's start time
    // plus the minutes so far.
    static std::vector<Row> gridRows(const TimeCollection& collection, double hourHeight);
    // The rows of day 0 for a time column whose top shows `startMinute`: the first slot's start,
    // then each slot's end, labelled with that time.
    static std::vector<Row> timeColumnRows(
        const TimeCollection& collection, double pixelsPerMinute, double startMinute);
    // "9:45", "13:05", "0:30": the hour modulo 24 without a leading zero.
    static QString formatMinuteOfDay(long long minutes);
};

}  // namespace kt
