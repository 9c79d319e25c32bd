#include "kt01/ui/timetable/time_table_grid_painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include "kt01/time/time_collection.h"
#include "kt01/ui/timetable/timetable_geometry.h"

namespace kt {

void drawGridText(QPainter& painter, const QString& text, QPointF point, const QColor& color, GridText flags)
{
    QFont font = flags.mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : painter.font();
    font.setPixelSize(10);
    if (flags.mono)
        font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    if (flags.alignVerticalCenter)
        point.ry() -= size.height() / 2;
    if (flags.alignRight)
        point.rx() -= size.width();
    else if (flags.alignCenter)
        point.rx() -= size.width() / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(point, size), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

namespace {

// A line across the top, one across at each row and the row's time right-aligned at labelRight.
void paintRows(QPainter& painter, const std::vector<TimeTableGeometry::Row>& rows, double width, double labelRight,
    const QColor& lineColor, const QColor& labelColor)
{
    painter.save();
    painter.setPen(QPen(lineColor, 1));
    painter.drawLine(QLineF(0, 0, width, 0));
    for (const auto& row : rows)
        painter.drawLine(QLineF(0, row.y, width, row.y));
    painter.restore();
    for (const auto& row : rows)
        drawGridText(painter, row.label, {labelRight, row.y}, labelColor,
            {.alignRight = true, .alignVerticalCenter = true, .mono = true});
}

}  // namespace

TimeTableGridPainter::TimeTableGridPainter(
    const TimeCollection& collection, double dayWidth, double hourHeight, QColor lineColor, QColor labelColor)
    : m_collection(&collection)
    , m_dayWidth(dayWidth)
    , m_hourHeight(hourHeight)
    , m_lineColor(lineColor)
    , m_labelColor(labelColor)
{
}

void TimeTableGridPainter::paint(QPainter& painter, const QSizeF& size) const
{
    painter.save();
    painter.setPen(QPen(m_lineColor, 1));
    for (int day = 0; day <= m_collection->getDays(); ++day)
        painter.drawLine(QLineF(day * m_dayWidth, 0, day * m_dayWidth, size.height()));
    painter.restore();
    paintRows(painter, TimeTableGeometry::gridRows(*m_collection, m_hourHeight), size.width(), -kLabelGap, m_lineColor,
        m_labelColor);
}

TimeColumnPainter::TimeColumnPainter(
    const TimeCollection& collection, double pixelsPerMinute, QColor lineColor, QColor labelColor, double startMinute)
    : m_collection(&collection)
    , m_pixelsPerMinute(pixelsPerMinute)
    , m_lineColor(lineColor)
    , m_labelColor(labelColor)
    , m_startMinute(startMinute)
{
}

void TimeColumnPainter::paint(QPainter& painter, const QSizeF& size) const
{
    painter.save();
    painter.setPen(QPen(m_lineColor, 1));
    painter.drawLine(QLineF(size.width(), 0, size.width(), size.height()));
    painter.restore();
    paintRows(painter, TimeTableGeometry::timeColumnRows(*m_collection, m_pixelsPerMinute, m_startMinute), size.width(),
        kLabelRight, m_lineColor, m_labelColor);
}

bool TimeColumnPainter::shouldRepaint(const TimeColumnPainter& previous) const
{
    return m_pixelsPerMinute != previous.m_pixelsPerMinute || m_lineColor != previous.m_lineColor
        || m_labelColor != previous.m_labelColor || m_startMinute != previous.m_startMinute
        || m_collection != previous.m_collection;
}

}  // namespace kt
