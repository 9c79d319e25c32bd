// One of the eight invisible zones along the edges and corners of a canvas window that resize
// it: it shows the resize cursor of its edge and forwards a drag to the window manager, which
// moves the edge and keeps the window at least 200 x 150.
#pragma once

#include <optional>

#include <QPointF>
#include <QRect>
#include <QWidget>

#include "kt01/workspace/canvas_window_manager.h"

namespace kt {

class CanvasResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 8;

    CanvasResizeHandle(ResizeEdge edge, QString windowId, CanvasWindowManager& manager, QWidget* parent);

    ResizeEdge edge() const { return m_edge; }
    // The zone's rectangle inside a window of the given size.
    static QRect zoneRect(ResizeEdge edge, const QSize& windowSize);
    static Qt::CursorShape cursorFor(ResizeEdge edge);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void finish();

    ResizeEdge m_edge;
    QString m_windowId;
    CanvasWindowManager& m_manager;
    std::optional<QPointF> m_lastPointer;
};

}  // namespace kt
