// The painters of a week grid: the grid lines with the time at each row (TimeTableGridPainter) and
// the time column beside a grid (TimeColumnPainter). They paint straight onto a canvas; the time
// column says when its inputs changed so its owner repaints only then.
#pragma once

#include <vector>

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kt {

class TimeCollection;

// A time written at a row line and the rectangle it is drawn in. The rectangle is centred on
// the line, but never leaves the canvas at the top or the bottom: the time at the first or the
// last line of a column would otherwise be cut in half.
struct GridLabel {
    QString text;
    QRectF rect;
};

class TimeTableGridPainter {
public:
    static constexpr double kLabelGap = 8;

    TimeTableGridPainter(
        const TimeCollection& collection, double dayWidth, double hourHeight, QColor lineColor, QColor labelColor);

    // Vertical lines at every day boundary, a line at the top and one at the end of each of day 0's
    // slots, with the end time right-aligned 8 px left of the grid.
    void paint(QPainter& painter, const QSizeF& size) const;
    std::vector<GridLabel> labels(const QSizeF& size) const;
    // The grid is rebuilt with its widget and always repaints.
    bool shouldRepaint(const TimeTableGridPainter&) const { return true; }

private:
    const TimeCollection* m_collection;
    double m_dayWidth;
    double m_hourHeight;
    QColor m_lineColor;
    QColor m_labelColor;
};

class TimeColumnPainter {
public:
    static constexpr double kWidth = 72;
    static constexpr double kLabelRight = 64;

    // `labelRoom`: the room above the top line and below the bottom one where the first and last
    // labels may stand, centred on their lines.
    TimeColumnPainter(const TimeCollection& collection, double pixelsPerMinute, QColor lineColor, QColor labelColor,
        double startMinute, double labelRoom = 0);

    // A line down the right edge, one across the top and one at each end of day 0's slots; the
    // day's start time beside the top line and each end time beside its line.
    void paint(QPainter& painter, const QSizeF& size) const;
    std::vector<GridLabel> labels(const QSizeF& size) const;
    // True when a scale, colour, start minute, label room or the collection (by identity) differs.
    bool shouldRepaint(const TimeColumnPainter& previous) const;

    double width() const { return kWidth; }

private:
    const TimeCollection* m_collection;
    double m_pixelsPerMinute;
    QColor m_lineColor;
    QColor m_labelColor;
    double m_startMinute;
    double m_labelRoom;
};

}  // namespace kt
