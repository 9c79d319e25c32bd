/*
 * Draws a 270-degree arc and turns it with a timer that exists between the show and the hide
 * event. A tick changes the angle and asks for a repaint; painting just reads the angle.
 */
#include "kt01/ui/solver/busy_spinner.h"

#include <QPainter>

namespace kt {

namespace {

// A full turn a second, at 25 frames.
constexpr int kFrameMilliseconds = 40;
// Whole-number division: 360 * 40 / 1000 gives 14 degrees a frame.
constexpr int kStepDegrees = 360 * kFrameMilliseconds / 1000;
constexpr int kArcDegrees = 270;

}  // namespace

BusySpinner::BusySpinner(const QColor& colour, int side, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setFixedSize(side, side);
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(2.0, width() / 8.0);
    painter.setPen(QPen(m_colour, pen, Qt::SolidLine, Qt::RoundCap));
    // The stroke is centred on the path, so the inset keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Angles of QPainter::drawArc are in sixteenths of a degree.
    painter.drawArc(box, m_angle * 16, kArcDegrees * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_tick = Clock::current().periodic(std::chrono::milliseconds(kFrameMilliseconds), [this] {
        // Adding 360 keeps the angle in 0 to 359: 6 becomes 352.
        m_angle = (m_angle - kStepDegrees + 360) % 360;
        update();
    });
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.reset();
}

}  // namespace kt
