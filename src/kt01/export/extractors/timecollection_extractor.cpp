/*
 * Walks the items' sources, gathers their time collections through sourceTimeCollections and
 * reduces each new one to a sorted list of distinct slots. The set of seen ids spans all items, so
 * a collection shared by several is converted once.
 */
#include "kt01/export/extractors/timecollection_extractor.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include <QSet>

#include "kt01/export/extractors/export_source.h"
#include "kt01/export/timetable_item.h"
#include "kt01/time/time_collection.h"

namespace kt {

std::vector<TimeCollectionData> TimeCollectionExtractor::extractTimeCollections(
    const std::vector<ExportItem>& items, const ItemSessions* shared) const
{
    std::vector<TimeCollectionData> collections;
    QSet<qint64> seen;
    // Declared outside the branch because the reference below may point into it and must stay
    // valid for the whole loop.
    std::optional<ItemSessions> own;
    if (!shared)
        own.emplace(schoolOf(items));
    const ItemSessions& sessions = shared ? *shared : *own;
    for (const ExportItem& item : items) {
        for (const TimeCollection* collection :
            item.source ? sourceTimeCollections(*item.source, sessions) : std::vector<TimeCollection*>()) {
            if (!seen.contains(collection->id)) {
                seen.insert(collection->id);
                collections.push_back(extractTimeCollection(*collection));
            }
        }
    }
    return collections;
}

TimeCollectionData TimeCollectionExtractor::extractTimeCollection(const TimeCollection& collection)
{
    // Ordered by start, then duration: the sort order of the slots.
    std::set<std::pair<int, int>> intervals;
    int daysWithSlots = 0;
    for (int day = 0; day < collection.getDays(); ++day) {
        const std::vector<const KTInterval*> slots = collection.getTimeSlotsForDay(day);
        if (!slots.empty())
            ++daysWithSlots;
        for (const KTInterval* slot : slots)
            intervals.emplace(slot->getStartMinutes(), slot->getDurationMinutes());
    }
    TimeCollectionData data{QString::number(collection.id), daysWithSlots, {}};
    for (const auto& [start, duration] : intervals) {
        // The index is the list's size before the push, so slots number from 0 in sorted order;
        // start 480 and duration 45 end at minute 525.
        data.timeSlots.push_back({static_cast<int>(data.timeSlots.size()), KTTime::fromMinutes(start).toString(),
            KTTime::fromMinutes(start + duration).toString(), start, duration});
    }
    return data;
}

}  // namespace kt
