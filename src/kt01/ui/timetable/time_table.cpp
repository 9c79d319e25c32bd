/*
 * Lays out timetable boxes over a painted week grid inside a horizontal scroll area. The
 * constructor sizes the grid area from the collection, then gives each box its parent, rectangle
 * and first build. Day width and hour height are fixed at construction and feed both the grid
 * painter and TimeTableGeometry, so lines and boxes share one scale.
 */
#include "kt01/ui/timetable/time_table.h"

#include <cmath>

#include <QPainter>
#include <QScrollBar>

#include "kt01/time/time_collection.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/time_table_box.h"
#include "kt01/ui/timetable/time_table_grid_painter.h"
#include "kt01/ui/timetable/timetable_geometry.h"

namespace kt {
namespace {

// The grid area: paints the lines beneath the boxes, which are its children.
class GridArea : public QWidget {
public:
    GridArea(const TimeCollection& collection, double dayWidth, double hourHeight)
        : m_collection(collection)
        , m_dayWidth(dayWidth)
        , m_hourHeight(hourHeight)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        TimeTableGridPainter(m_collection, m_dayWidth, m_hourHeight, colors.border, colors.textSecondary)
            .paint(painter, QSizeF(size()));
    }

private:
    const TimeCollection& m_collection;
    double m_dayWidth;
    double m_hourHeight;
};

// Rounds the edges, not the width, so that neighbours meet without gap or overlap. QRect's
// bottom-right corner is inclusive, hence the -1: edges 10.4 and 20.6 give pixels 10 to 20, and a
// box starting at 20.6 begins at 21.
QRect pixelRect(const QRectF& rect)
{
    const int left = static_cast<int>(std::lround(rect.left()));
    const int top = static_cast<int>(std::lround(rect.top()));
    return QRect(QPoint(left, top),
        QPoint(static_cast<int>(std::lround(rect.right())) - 1, static_cast<int>(std::lround(rect.bottom())) - 1));
}

}  // namespace

TimeTable::TimeTable(const TimeCollection& timeCollection, std::vector<TimeTableBox*> boxes, double hourHeight,
    double dayWidth, QWidget* parent)
    : QScrollArea(parent)
    , m_timeCollection(&timeCollection)
    , m_boxes(std::move(boxes))
    , m_hourHeight(hourHeight)
    , m_dayWidth(dayWidth)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    auto* area = new GridArea(timeCollection, dayWidth, hourHeight);
    const QSizeF size = TimeTableGeometry::areaSize(timeCollection, dayWidth, hourHeight);
    area->setFixedSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    setWidget(area);
    // Must follow setWidget, because placeBoxes parents the boxes to area(), which returns that
    // widget.
    placeBoxes();
}

void TimeTable::placeBoxes()
{
    for (TimeTableBox* box : m_boxes) {
        box->setParent(area());
        box->setGeometry(pixelRect(TimeTableGeometry::boxRect(
            *m_timeCollection, box->day(), box->hour(), box->length(), m_dayWidth, m_hourHeight)));
        // Built after setGeometry so that the visual starts at the box's final size; show is
        // needed because setParent hides a widget.
        box->build();
        box->show();
    }
}

QSize TimeTable::sizeHint() const
{
    // Room for the horizontal scroll bar is reserved even while it is hidden, so its appearance
    // does not cover the lowest rows.
    return area()->size() + QSize(0, horizontalScrollBar()->sizeHint().height());
}

}  // namespace kt
