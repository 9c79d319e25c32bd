/*
 * Builds a timetable widget with one preference box per slot. wishValues first reads the wishes
 * into one row per day; the constructor then makes a box from each value and hands them all to a
 * TimeTable that fills the widget. The wishes are read once, during construction, and this class
 * does not refresh them later.
 */
#include "kt01/ui/timetable/wisher_time_table.h"

#include <exception>

#include <QVBoxLayout>

#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/timetable/preferences_box.h"
#include "kt01/ui/timetable/time_table.h"
#include "kt01/utils/console.h"

namespace kt {

std::vector<std::vector<int>> WisherTimeTable::wishValues(const Wisher& wisher, const TimeCollection& timeCollection)
{
    std::vector<std::vector<int>> values;
    for (int day = 0; day < timeCollection.getDays(); ++day) {
        auto& row = values.emplace_back();
        for (int slot = 0; slot < timeCollection.getNumSlots(day); ++slot) {
            // Caught per cell, so one failure costs only its own value. The 0 keeps the row
            // complete; without it later wishes would move to the wrong slot, since the
            // constructor uses the position as the slot number.
            try {
                row.push_back(wisher.getWish(day, slot));
            } catch (const std::exception& error) {
                Console::print(QStringLiteral("Error getting wish: ") + QString::fromUtf8(error.what()));
                row.push_back(0);
            }
        }
    }
    return values;
}

WisherTimeTable::WisherTimeTable(
    const Wisher& wisher, const TimeCollection& timeCollection, double dayWidth, double hourHeight, QWidget* parent)
    : QWidget(parent)
{
    std::vector<TimeTableBox*> boxes;
    const auto values = wishValues(wisher, timeCollection);
    for (std::size_t day = 0; day < values.size(); ++day) {
        for (std::size_t slot = 0; slot < values[day].size(); ++slot)
            boxes.push_back(new PreferencesBox(static_cast<int>(day), static_cast<int>(slot), values[day][slot]));
    }
    // hourHeight goes before dayWidth here, the reverse of this constructor's own order; both are
    // doubles, so the compiler would not notice a swap.
    m_timeTable = new TimeTable(timeCollection, std::move(boxes), hourHeight, dayWidth, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_timeTable);
}

}  // namespace kt
