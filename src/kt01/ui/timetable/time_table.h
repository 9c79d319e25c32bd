// One week of a time collection drawn as a grid: day columns of equal width, slot rows as high as
// their minutes, and the timetable boxes placed on it in list order (later boxes on top). The
// grid area scrolls horizontally when it is wider than the view. Owns its boxes (Qt parent); the
// School owns the collection.
#pragma once

#include <vector>

#include <QScrollArea>

namespace kt {

class TimeCollection;
class TimeTableBox;

class TimeTable : public QScrollArea {
    Q_OBJECT
public:
    // Takes the boxes over and builds each of them.
    TimeTable(const TimeCollection& timeCollection, std::vector<TimeTableBox*> boxes, double hourHeight,
        double dayWidth, QWidget* parent = nullptr);

    const TimeCollection& timeCollection() const { return *m_timeCollection; }
    const std::vector<TimeTableBox*>& boxes() const { return m_boxes; }
    double hourHeight() const { return m_hourHeight; }
    double dayWidth() const { return m_dayWidth; }
    // The widget the grid is painted on and the boxes are children of.
    QWidget* area() const { return widget(); }

    QSize sizeHint() const override;

private:
    void placeBoxes();

    const TimeCollection* m_timeCollection;
    std::vector<TimeTableBox*> m_boxes;
    double m_hourHeight;
    double m_dayWidth;
};

}  // namespace kt
