/*
 * Turns mouse movement into width deltas for the controller and paints itself from the
 * controller's state. A left press starts a drag, each move sends the distance since the last one,
 * and release or hiding ends it through finishDrag(). m_lastX holds the last pointer position and
 * doubles as the sign that a drag is under way.
 */
#include "kt01/ui/document/resize_handle.h"

#include <QMouseEvent>
#include <QPainter>

#include "kt01/ui/document/resizable_panel_controller.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {

ResizeHandle::ResizeHandle(ResizablePanelController& controller, std::function<void()> onResizeEnd, QWidget* parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_onResizeEnd(std::move(onResizeEnd))
{
    setFixedWidth(kThickness);
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
    setController(controller);
}

ResizeHandle::~ResizeHandle() = default;

void ResizeHandle::setController(ResizablePanelController& controller)
{
    m_controller = &controller;
    // Repaints on controller changes, since the colours depend on its drag state and limits.
    m_subscription = controller.subscribe([this] { update(); });
    update();
}

bool ResizeHandle::isHighlighted() const
{
    return m_hovered || m_controller->isResizing();
}

QColor ResizeHandle::stripColor() const
{
    if (!isHighlighted())
        return Qt::transparent;
    if (m_controller->isAtConstraint())
        return kLimitStrip;
    return withOpacity(AppTheme::of(this).roles.primary, 0.3);
}

QColor ResizeHandle::barColor() const
{
    const ThemeRoles& roles = AppTheme::of(this).roles;
    if (!isHighlighted())
        return roles.divider;
    return m_controller->isAtConstraint() ? kLimitBar : roles.primary;
}

void ResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), stripColor());
    // Centres a 4 by 40 bar: in an 8 by 400 strip the centre is (4, 200), so the bar starts at (2,
    // 180).
    const QRectF bar(QRectF(rect()).center() - QPointF(2, 20), QSizeF(4, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor());
    painter.drawRoundedRect(bar, 2, 2);
}

void ResizeHandle::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ResizeHandle::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Global coordinates are needed because the strip itself moves as the width changes, which
    // would distort local positions.
    m_lastX = event->globalPosition().x();
    m_controller->startResize();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastX)
        return;
    const double x = event->globalPosition().x();
    const double delta = x - *m_lastX;
    m_lastX = x;
    if (delta != 0)
        m_controller->updateSizeSafely(delta);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        finishDrag();
}

void ResizeHandle::hideEvent(QHideEvent* event)
{
    // A drag cut short by the handle going away counts as cancelled.
    finishDrag();
    QWidget::hideEvent(event);
}

void ResizeHandle::finishDrag()
{
    if (!m_lastX)
        return;
    // Cleared before the calls below, so a release followed by a hide can't end the same drag
    // twice.
    m_lastX.reset();
    m_controller->endResize();
    if (m_onResizeEnd)
        m_onResizeEnd();
}

}  // namespace kt
