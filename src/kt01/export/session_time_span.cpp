#include "kt01/export/session_time_span.h"

#include <algorithm>

#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

// The end of the range after extending it over the following slots of the day; a slot the
// collection does not have ends the extension (the session runs past the day's last slot).
int extendedEnd(const TimeCollection& collection, int day, int firstSlot, int length, int end)
{
    for (int k = 1; k < length; ++k) {
        const int slot = firstSlot + k;
        if (slot >= collection.getNumSlots(day))
            break;
        end = std::max(end, collection.getInterval(day, slot).getEndMinutes());
    }
    return end;
}

}  // namespace

std::optional<TimeRange> sessionTimeRange(const Session& session)
{
    const TimeCollection* collection = session.getTimeCollection();
    const int day = session.getDay();
    const int slot = session.getHour();
    // A place the collection does not have (no such day or slot): the times cannot be worked out.
    if (!collection || day < 0 || slot < 0 || slot >= collection->getNumSlots(day))
        return std::nullopt;
    const KTInterval& first = collection->getInterval(day, slot);
    const int start = first.getStartMinutes();
    const int end = extendedEnd(*collection, day, slot, std::max(1, session.getLength()), first.getEndMinutes());
    if (end <= start)
        return std::nullopt;
    return TimeRange{start, end};
}

int axisSpan(const std::vector<AxisCell>& axis, int index, const std::optional<TimeRange>& range)
{
    if (!range || index < 0 || index >= static_cast<int>(axis.size()))
        return 1;
    const int day = axis[static_cast<std::size_t>(index)].day;
    int span = 1;
    for (auto cell = axis.begin() + index + 1; cell != axis.end(); ++cell) {
        const bool inside =
            cell->day == day && cell->start < range->end && cell->start >= range->start && cell->end <= range->end;
        if (!inside)
            break;
        ++span;
    }
    return span;
}

}  // namespace kt
