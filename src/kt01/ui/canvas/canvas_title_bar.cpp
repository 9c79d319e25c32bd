/*
 * Draws the title bar and turns mouse gestures on it into calls on the workspace and its window
 * manager. setLook() stores the state and passes the matching part to the controls, and
 * paintEvent() draws from what was stored. Press, move and release share two fields: m_lastPointer
 * holds a value while a left press lasts, and m_dragStarted says that the manager has been told of
 * a drag. This keeps startDrag(), updateDrag() and endDrag() in that order.
 */
#include "kt01/ui/canvas/canvas_title_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "kt01/ui/canvas/canvas_workspace.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"

namespace kt {

namespace {

constexpr int kLeadingGap = 10;
constexpr double kCornerRadius = 8;

}  // namespace

CanvasTitleBar::CanvasTitleBar(CanvasWorkspace& workspace, DocumentWindow& window, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_window(window)
{
    setFixedHeight(kHeight);
    CanvasWorkspace* host = &workspace;
    const QString windowId = window.id();
    m_controls = new PlatformHeaderIcons(
        [host, &window] { runDetached(host->requestCloseWindow(window), QStringLiteral("CanvasTitleBar.close")); },
        [host, windowId] { host->windowManager().maximizeWindow(windowId); }, {}, this);
    m_controls->adjustSize();
}

QColor CanvasTitleBar::foreground() const
{
    const ThemeRoles& roles = AppTheme::of(this).roles;
    if (m_active)
        return roles.onPrimary;
    return roles.onSurfaceVariant.isValid() ? roles.onSurfaceVariant : roles.onSurface;
}

void CanvasTitleBar::setLook(const QString& title, bool active, bool isMaximized, bool canMaximize)
{
    m_title = title;
    m_active = active;
    m_isMaximized = isMaximized;
    // foreground() reads m_active, so the new look must be stored before the controls get their
    // colour.
    m_controls->setState({.isMaximized = isMaximized, .canMaximize = canMaximize, .iconColor = foreground()});
    m_controls->adjustSize();
    m_controls->move(kLeadingGap, (kHeight - m_controls->height()) / 2);
    update();
}

void CanvasTitleBar::paintEvent(QPaintEvent*)
{
    const ThemeRoles& roles = AppTheme::of(this).roles;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the content continues the window below.
    const QRectF area = rect();
    QPainterPath path;
    path.addRoundedRect(area, kCornerRadius, kCornerRadius);
    QPainterPath bottomHalf;
    bottomHalf.addRect(area.adjusted(0, area.height() / 2, 0, 0));
    // The added lower half squares the bottom corners: in a bar 40 high it covers y 20 to 40,
    // which includes the 8-pixel curves.
    path = path.united(bottomHalf);
    const QColor highest = roles.surfaceContainerHighest.isValid() ? roles.surfaceContainerHighest : roles.surface;
    painter.fillPath(path, m_active ? roles.primary : highest);

    const int left = m_controls->geometry().right() + 1;
    // The space taken at the left is kept free at the right too, so the title is centred on the
    // whole bar. Two 28-pixel buttons at x 10 give left = 66, and a bar 400 wide leaves 268 for
    // the title.
    const QRect titleRect(left, 0, std::max(0, width() - left - left), height());
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(foreground());
    const QString shown = painter.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void CanvasTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_workspace.setActiveWindow(&m_window);
    m_lastPointer = event->globalPosition();
    m_dragStarted = false;
    event->accept();
}

void CanvasTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastPointer)
        return;
    const QPointF pointer = event->globalPosition();
    const QPointF delta = pointer - *m_lastPointer;
    if (delta.isNull())
        return;
    // Advances even when no drag follows, so a window restored during the press does not jump by
    // the distance gathered until then.
    m_lastPointer = pointer;
    CanvasWindowManager& manager = m_workspace.windowManager();
    const auto geometry = manager.getWindowGeometry(m_window.id());
    if (!geometry || geometry->isMaximized)
        return;
    // The first real movement opens the drag, so a plain click never reaches startDrag() or
    // endDrag().
    if (!m_dragStarted) {
        m_dragStarted = true;
        m_workspace.setActiveWindow(&m_window);
        manager.bringToFront(m_window.id());
        manager.startDrag(m_window.id(), pointer);
    }
    manager.updateDrag(delta);
}

void CanvasTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endGesture();
}

void CanvasTitleBar::endGesture()
{
    // Taken before the reset: isDragging() is already false when the manager and the listeners of
    // dragEnded() run.
    const bool wasDragging = m_dragStarted;
    m_lastPointer.reset();
    m_dragStarted = false;
    if (wasDragging) {
        m_workspace.windowManager().endDrag();
        Q_EMIT dragEnded();
    }
}

}  // namespace kt
