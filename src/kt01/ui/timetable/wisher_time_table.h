// A wish grid shown as a timetable: one wish box per slot of every day, coloured by the combined
// wish of that cell. A wish that cannot be computed shows as good and is logged.
#pragma once

#include <vector>

#include <QWidget>

namespace kt {

class TimeCollection;
class TimeTable;
class Wisher;

class WisherTimeTable : public QWidget {
    Q_OBJECT
public:
    WisherTimeTable(const Wisher& wisher, const TimeCollection& timeCollection, double dayWidth, double hourHeight,
        QWidget* parent = nullptr);

    TimeTable* timeTable() const { return m_timeTable; }
    // One row per day of the collection, one wish value per slot of that day.
    static std::vector<std::vector<int>> wishValues(const Wisher& wisher, const TimeCollection& timeCollection);

private:
    TimeTable* m_timeTable;
};

}  // namespace kt
