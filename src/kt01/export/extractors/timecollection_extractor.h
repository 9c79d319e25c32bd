// Lists the time collections (time grids) the exported items are drawn on, each once, as the
// distinct slot intervals of its week. Used by the web bundle and the spreadsheet export; reads
// the model only.
#pragma once

#include <vector>

#include "kt01/export/export_json_models.h"
#include "kt01/export/export_models.h"

namespace kt {

class ItemSessions;
class TimeCollection;

class TimeCollectionExtractor {
public:
    // The collections of every item's source, each once by id, in first-found order. The items'
    // sessions are looked up in `sessions` when given (the run's index), else in an index of their
    // own.
    std::vector<TimeCollectionData> extractTimeCollections(
        const std::vector<ExportItem>& items, const ItemSessions* sessions = nullptr) const;
    // Each distinct (start, duration) slot of the week once, sorted by start then duration;
    // numberOfDays counts the days that have slots.
    static TimeCollectionData extractTimeCollection(const TimeCollection& collection);
};

}  // namespace kt
