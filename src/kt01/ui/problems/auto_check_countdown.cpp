/*
 * Shows how much of a time span has passed as a filled sector, with the time left as text. The
 * repeating timer and setCycleStart both lead to refresh, which reads the clock once and derives
 * the fraction and the text from that one moment. Painting uses the stored fraction alone, so the
 * disc changes only after a refresh.
 */
#include "kt01/ui/problems/auto_check_countdown.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "kt01/utils/clock.h"

namespace kt {

namespace {

qint64 elapsedMilliseconds(Timestamp now, Timestamp start)
{
    // Whole milliseconds, the fraction dropped.
    return (now.microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 1000;
}

}  // namespace

AutoCheckCountdown::AutoCheckCountdown(
    Timestamp cycleStart, std::chrono::milliseconds interval, QColor sweepColour, QColor trackColour, QWidget* parent)
    : QWidget(parent)
    , m_cycleStart(cycleStart)
    , m_interval(interval)
    , m_sweepColour(sweepColour)
    , m_trackColour(trackColour)
{
    setFixedSize(14, 14);
    refresh();
    m_timer = Clock::current().periodic(std::chrono::milliseconds(500), [this] { refresh(); });
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
AutoCheckCountdown::~AutoCheckCountdown() = default;

void AutoCheckCountdown::setCycleStart(Timestamp cycleStart)
{
    m_cycleStart = cycleStart;
    refresh();
}

double AutoCheckCountdown::progressAt(Timestamp now, Timestamp start, std::chrono::milliseconds interval)
{
    // At least 1, so that an interval of zero does not divide by zero.
    const double total = static_cast<double>(std::max<qint64>(1, interval.count()));
    // 150 s into a 300 s interval gives 0.5; once the interval has run out the result stays at 1.
    return std::clamp(static_cast<double>(elapsedMilliseconds(now, start)) / total, 0.0, 1.0);
}

QString AutoCheckCountdown::textAt(Timestamp now, Timestamp start, std::chrono::milliseconds interval)
{
    const qint64 total = interval.count();
    // The interval must not be negative, as std::clamp needs a lower bound no greater than the
    // upper one.
    const qint64 remaining = std::clamp<qint64>(total - elapsedMilliseconds(now, start), 0, total);
    // With a 300000 ms interval and 90400 ms elapsed, 209600 ms remain, which round to 210 s and
    // read 3:30.
    const qint64 seconds = std::llround(static_cast<double>(remaining) / 1000.0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void AutoCheckCountdown::refresh()
{
    const Timestamp now = Clock::current().now();
    const double progress = progressAt(now, m_cycleStart, m_interval);
    m_text = textAt(now, m_cycleStart, m_interval);
    setToolTip(m_text);
    // Repaint only when the drawing changes.
    if (progress != m_progress) {
        // The field starts at -1, outside the range of progressAt, so the first refresh always
        // gets here; after the cycle has run out the fraction stays at 1 and repaints stop.
        m_progress = progress;
        update();
    }
}

void AutoCheckCountdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_trackColour);
    painter.drawEllipse(centre, radius, radius);
    if (m_progress > 0) {
        QPainterPath sector;
        sector.moveTo(centre);
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Qt's angles run anticlockwise from three o'clock: start at twelve, sweep clockwise.
        sector.arcTo(box, 90.0, -360.0 * m_progress);
        sector.closeSubpath();
        painter.setBrush(m_sweepColour);
        painter.drawPath(sector);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_sweepColour, 1));
    // Half a pixel inside the disc, because the 1-pixel pen is centred on the path and its outer
    // half would otherwise be cut off at the widget's edge.
    painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

}  // namespace kt
