/*
 * Turns a left-button drag on one edge or corner into startResize, updateResize and endResize
 * calls on the window manager. m_lastPointer doubles as the drag state: it is set from press to
 * release, and without it moves and releases do nothing.
 */
#include "kt01/ui/canvas/canvas_resize_handle.h"

#include <QMouseEvent>

namespace kt {

CanvasResizeHandle::CanvasResizeHandle(ResizeEdge edge, QString windowId, CanvasWindowManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_windowId(std::move(windowId))
    , m_manager(manager)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(cursorFor(edge));
}

QRect CanvasResizeHandle::zoneRect(ResizeEdge edge, const QSize& windowSize)
{
    // The side zones stop one thickness short of the corners, so the zones do not overlap. In a
    // 400 x 300 window the top zone is 384 x 8 at (8, 0) and the top right corner is 8 x 8 at
    // (392, 0).
    const int t = kThickness;
    const int w = windowSize.width();
    const int h = windowSize.height();
    switch (edge) {
    case ResizeEdge::top:
        return {t, 0, w - 2 * t, t};
    case ResizeEdge::bottom:
        return {t, h - t, w - 2 * t, t};
    case ResizeEdge::left:
        return {0, t, t, h - 2 * t};
    case ResizeEdge::right:
        return {w - t, t, t, h - 2 * t};
    case ResizeEdge::topLeft:
        return {0, 0, t, t};
    case ResizeEdge::topRight:
        return {w - t, 0, t, t};
    case ResizeEdge::bottomLeft:
        return {0, h - t, t, t};
    case ResizeEdge::bottomRight:
        return {w - t, h - t, t, t};
    }
    return {};
}

Qt::CursorShape CanvasResizeHandle::cursorFor(ResizeEdge edge)
{
    switch (edge) {
    case ResizeEdge::top:
    case ResizeEdge::bottom:
        return Qt::SizeVerCursor;
    case ResizeEdge::left:
    case ResizeEdge::right:
        return Qt::SizeHorCursor;
    case ResizeEdge::topLeft:
    case ResizeEdge::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeEdge::topRight:
    case ResizeEdge::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

void CanvasResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Global coordinates are needed because the handle itself moves with the edge it drags, which
    // would distort local positions.
    m_lastPointer = event->globalPosition();
    m_manager.startResize(m_windowId, m_edge);
    event->accept();
}

void CanvasResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastPointer)
        return;
    const QPointF pointer = event->globalPosition();
    // Each move sends the step since the last one, not the distance from the press: x going 100,
    // 105, 107 sends 5, then 2.
    const QPointF delta = pointer - *m_lastPointer;
    m_lastPointer = pointer;
    if (!delta.isNull())
        m_manager.updateResize(delta);
}

void CanvasResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        finish();
}

void CanvasResizeHandle::finish()
{
    // Keeps endResize() paired with a startResize() from this handle.
    if (!m_lastPointer)
        return;
    m_lastPointer.reset();
    m_manager.endResize();
}

}  // namespace kt
