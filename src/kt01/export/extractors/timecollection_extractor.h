// Lists the time collections (time grids) the exported items are drawn on, each once, as the
// distinct slot intervals of its week. Used by the web bundle and the spreadsheet export; reads
// the model only.
#pragma once

#include <vector>

#include "kt01/export/export_json_models.h"
#include "kt01/export/export_models.h"

namespace kt {

class TimeCollection;

class TimeCollectionExtractor {
public:
    // The collections of every item's source, each once by id, in first-found order.
    std::vector<TimeCollectionData> extractTimeCollections(const std::vector<ExportItem>& items) const;
    // Each distinct (start, duration) slot of the week once, sorted by start then duration;
    // numberOfDays counts the days that have slots.
    static TimeCollectionData extractTimeCollection(const TimeCollection& collection);
};

}  // namespace kt
