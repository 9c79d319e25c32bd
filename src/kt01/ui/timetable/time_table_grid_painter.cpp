/*
 * Draws the horizontal time lines of a week grid and of the time column beside it, together with
 * the times written at them. Both painters take their rows from TimeTableGeometry, turn them into
 * placed labels through rowLabels, and hand rows and labels to paintRows. Their labels() methods
 * return the same rectangles that paint() draws, so label positions can be asked for without a
 * painter. Both keep a plain pointer to the time collection, which must therefore outlive them.
 */
#include "kt01/ui/timetable/time_table_grid_painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include "kt01/time/time_collection.h"
#include "kt01/ui/timetable/timetable_geometry.h"

namespace kt {

namespace {

// Where a grid label sits relative to its point: moved up by half its height, left by its width
// (right-aligned) or half of it; monospace weight 500 when `mono`.
struct GridText {
    // When both horizontal flags are set, alignRight wins, because gridTextRect tests it first.
    bool alignCenter = false;
    bool alignRight = false;
    bool alignVerticalCenter = false;
    bool mono = false;
};

QFont gridFont(QFont font, bool mono)
{
    // The system's fixed font replaces the one passed in, so size and weight have to be set after
    // this step.
    if (mono)
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    if (mono)
        font.setWeight(QFont::Medium);
    return font;
}

QRectF gridTextRect(const QFont& font, const QString& text, QPointF point, GridText flags)
{
    const QFontMetricsF metrics(font);
    // The box has the text's own size: a 30 x 12 label, right-aligned and vertically centred at
    // (64, 100), gets its top-left corner at (34, 94).
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    if (flags.alignVerticalCenter)
        point.ry() -= size.height() / 2;
    if (flags.alignRight)
        point.rx() -= size.width();
    else if (flags.alignCenter)
        point.rx() -= size.width() / 2;
    return {point, size};
}

void drawText(QPainter& painter, const QFont& font, const QString& text, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The rectangle is already aligned and as large as the text, so top-left alignment places the
    // text without shifting it a second time.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// The time of each row, right-aligned at labelRight and centred on its line within the height.
// Labels centred on their rows, kept between `top` and `bottom`.
std::vector<GridLabel> rowLabels(
    const std::vector<TimeTableGeometry::Row>& rows, double labelRight, double top, double bottom)
{
    const QFont font = gridFont(QFont(), true);
    std::vector<GridLabel> labels;
    for (const auto& row : rows) {
        QRectF rect = gridTextRect(
            font, row.label, {labelRight, row.y}, {.alignRight = true, .alignVerticalCenter = true, .mono = true});
        // The top is corrected last, so it wins when a label is taller than the room. With top 0
        // and bottom 300, a label 12 high centred on a row at 300 spans 294 to 306 and is moved to
        // 288 to 300.
        if (rect.bottom() > bottom)
            rect.moveBottom(bottom);
        if (rect.top() < top)
            rect.moveTop(top);
        labels.push_back({row.label, rect});
    }
    return labels;
}

// A line across the top, one across at each row, and the rows' labels.
void paintRows(QPainter& painter, const std::vector<TimeTableGeometry::Row>& rows, const std::vector<GridLabel>& labels,
    double width, const QColor& lineColor, const QColor& labelColor)
{
    painter.save();
    painter.setPen(QPen(lineColor, 1));
    // This line is drawn on its own because gridRows yields only slot ends, none of which marks
    // the start of the day.
    painter.drawLine(QLineF(0, 0, width, 0));
    for (const auto& row : rows)
        painter.drawLine(QLineF(0, row.y, width, row.y));
    painter.restore();
    // Must be the font rowLabels measured with, or the texts would no longer fit their rectangles.
    const QFont font = gridFont(QFont(), true);
    for (const GridLabel& label : labels)
        drawText(painter, font, label.text, label.rect, labelColor);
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
    // The last day needs a closing line, so the loop includes getDays(): 5 days of 100 px give six
    // lines, from x = 0 to x = 500.
    for (int day = 0; day <= m_collection->getDays(); ++day)
        painter.drawLine(QLineF(day * m_dayWidth, 0, day * m_dayWidth, size.height()));
    painter.restore();
    paintRows(painter, TimeTableGeometry::gridRows(*m_collection, m_hourHeight), labels(size), size.width(),
        m_lineColor, m_labelColor);
}

std::vector<GridLabel> TimeTableGridPainter::labels(const QSizeF& size) const
{
    // The negative right edge puts the labels outside the grid, ending at x = -8, so they show
    // only if the painter is not clipped to the grid.
    return rowLabels(TimeTableGeometry::gridRows(*m_collection, m_hourHeight), -kLabelGap, 0, size.height());
}

TimeColumnPainter::TimeColumnPainter(const TimeCollection& collection, double pixelsPerMinute, QColor lineColor,
    QColor labelColor, double startMinute, double labelRoom)
    : m_collection(&collection)
    , m_pixelsPerMinute(pixelsPerMinute)
    , m_lineColor(lineColor)
    , m_labelColor(labelColor)
    , m_startMinute(startMinute)
    , m_labelRoom(labelRoom)
{
}

void TimeColumnPainter::paint(QPainter& painter, const QSizeF& size) const
{
    painter.save();
    painter.setPen(QPen(m_lineColor, 1));
    painter.drawLine(QLineF(size.width(), 0, size.width(), size.height()));
    painter.restore();
    paintRows(painter, TimeTableGeometry::timeColumnRows(*m_collection, m_pixelsPerMinute, m_startMinute), labels(size),
        size.width(), m_lineColor, m_labelColor);
}

std::vector<GridLabel> TimeColumnPainter::labels(const QSizeF& size) const
{
    // The limits widen by the label room on both sides. With a room of 6, a label 12 high at y = 0
    // may span -6 to 6 and stays centred on its line; with a room of 0 it is pushed down to 0 to
    // 12.
    return rowLabels(TimeTableGeometry::timeColumnRows(*m_collection, m_pixelsPerMinute, m_startMinute), kLabelRight,
        -m_labelRoom, size.height() + m_labelRoom);
}

bool TimeColumnPainter::shouldRepaint(const TimeColumnPainter& previous) const
{
    // The collection is compared by address, so a change inside the same collection does not count
    // as a difference.
    return m_pixelsPerMinute != previous.m_pixelsPerMinute || m_lineColor != previous.m_lineColor
        || m_labelColor != previous.m_labelColor || m_startMinute != previous.m_startMinute
        || m_labelRoom != previous.m_labelRoom || m_collection != previous.m_collection;
}

}  // namespace kt
