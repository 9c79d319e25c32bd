// The span of a placed session over a time axis: which minutes of its day it occupies, and over
// how many consecutive cells of an axis (the rows of an individual timetable, the columns of the
// school report and of the poster sheets) its box extends from the cell it starts in. One rule for
// every exporter, so a double period looks the same in each. Pure functions; they change nothing.
//
//     std::vector<AxisCell> axis = ...;                           // one cell per row, in row order
//     const int rows = axisSpan(axis, row, sessionTimeRange(session));   // at least 1
#pragma once

#include <optional>
#include <vector>

namespace kt {

class Session;

// One cell of a time axis: one interval of one day. Cells of one day are consecutive.
struct AxisCell {
    int day = 0;  // day index, 0 is the first day of the week
    int start = 0;  // first minute of the cell, counted from midnight
    int end = 0;  // start plus the interval's duration

    bool operator==(const AxisCell&) const = default;
};

// The minutes a placed session occupies on its day; end is always after start.
struct TimeRange {
    int start = 0;
    int end = 0;

    bool operator==(const TimeRange&) const = default;
};

// From the start of the session's first slot to the latest end among its slots, read in the
// session's own time collection. A length below 1 counts as one slot; slots past the day's last
// one are not counted. None for an unplaced session, one without a time collection, or a place
// the collection does not have. Never raises.
std::optional<TimeRange> sessionTimeRange(const Session& session);

// How many consecutive cells, the one at `index` included, the session's box covers: the cell at
// the index (where the caller found the session starting) plus each following cell of the same
// day that lies wholly inside the range, up to the first one that does not. 1 without a range or
// for an index outside the axis.
int axisSpan(const std::vector<AxisCell>& axis, int index, const std::optional<TimeRange>& range);

}  // namespace kt
