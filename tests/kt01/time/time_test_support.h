// Small builders shared by the time model tests: collections from compact day lists and a
// stand-in for the school that names the master collection.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "kt01/time/time_collection.h"

namespace kt::test {

// (start minute, duration) of one slot.
using SlotSpec = std::pair<int, int>;
using DaySpec = std::vector<SlotSpec>;

// The document form of a collection with these days; every slot type 0 unless types are given.
inline Json collectionJson(const std::vector<DaySpec>& days, const std::vector<std::vector<int>>& types = {})
{
    Json intervals = Json::array();
    Json slotTypes = Json::array();
    for (std::size_t day = 0; day < days.size(); ++day) {
        Json daySlots = Json::array();
        Json typesOfDay = Json::array();
        for (std::size_t slot = 0; slot < days[day].size(); ++slot) {
            daySlots.push_back(
                KTInterval(static_cast<int>(day), days[day][slot].first, days[day][slot].second).toJson());
            typesOfDay.push_back(types.empty() ? 0 : types[day][slot]);
        }
        intervals.push_back(std::move(daySlots));
        slotTypes.push_back(std::move(typesOfDay));
    }
    return Json{{"id", 1}, {"name", "Test"}, {"startHour", 8}, {"intervals", intervals}, {"slotTypes", slotTypes}};
}

inline std::unique_ptr<TimeCollection> makeCollection(
    const std::vector<DaySpec>& days, const std::vector<std::vector<int>>& types = {})
{
    return TimeCollection::fromJson(collectionJson(days, types));
}

// The (start, duration) pairs of one day, for comparisons.
inline DaySpec slotsOf(const TimeCollection& collection, int day)
{
    DaySpec daySlots;
    for (const KTInterval* interval : collection.getTimeSlotsForDay(day))
        daySlots.emplace_back(interval->getStartMinutes(), interval->getDurationMinutes());
    return daySlots;
}

// Stands in for the school: the first collection of its list is the master.
class FakeOwner : public TimeCollectionOwner {
public:
    explicit FakeOwner(const TimeCollection* master)
        : m_master(master)
    {
    }
    const TimeCollection* getMasterTimeCollection() const override { return m_master; }

private:
    const TimeCollection* m_master;
};

}  // namespace kt::test
