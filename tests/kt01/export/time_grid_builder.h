// Builds time collections of exactly the slots a test names, for the export tests.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "kt01/time/time_collection.h"

namespace kt::test {

// One slot: start minute and duration in minutes.
using SlotSpec = std::pair<int, int>;

// A collection with one day per entry, each holding exactly the given slots (a day may be empty).
inline std::unique_ptr<TimeCollection> makeTimeGrid(const std::vector<std::vector<SlotSpec>>& days)
{
    auto collection = std::make_unique<TimeCollection>(QStringLiteral("Grid"));
    collection->initialize(static_cast<int>(days.size()));
    for (int day = 0; day < static_cast<int>(days.size()); ++day) {
        collection->setNumSlots(day, 0);
        for (const auto& [start, duration] : days[static_cast<std::size_t>(day)])
            collection->addSlot(day, start, duration, TimeCollection::kClassSlot);
    }
    return collection;
}

}  // namespace kt::test
