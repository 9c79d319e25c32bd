// Where each document window sits on the canvas, the work area of the main window in which the
// document windows float: position, size, maximised state and stacking order, by window id. The
// canvas widgets call its operations from their gestures and redraw when it notifies. Geometry
// only; the workspace owns the single manager.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QString>

#include "kt01/utils/clock.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"

namespace kt {

struct WindowGeometry {
    QPointF position;
    QSizeF size;
    bool isMaximized = false;
    // Nothing minimises a canvas window; kept for the saved form.
    bool isMinimized = false;
    std::optional<QPointF> previousPosition;
    std::optional<QSizeF> previousSize;

    // Keeps the current geometry to come back to, unless the window is maximised already.
    void savePreMaximizeState();
    // Takes back the kept geometry when both parts of it exist.
    void restorePreMaximizeState();
    Json toJson() const;
};

enum class ResizeEdge { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

QString resizeEdgeName(ResizeEdge edge);

class CanvasWindowManager : public Notifier {
public:
    static constexpr double kDefaultWidthFactor = 0.6;
    static constexpr double kDefaultHeightFactor = 0.7;
    static constexpr double kCascadeStep = 30;
    static constexpr double kMinWidth = 200;
    static constexpr double kMinHeight = 150;
    static constexpr double kCompactWidth = 1000;
    static constexpr double kCompactHeight = 700;

    CanvasWindowManager() = default;
    ~CanvasWindowManager() override;

    const QSizeF& canvasSize() const { return m_canvasSize; }
    bool hasValidCanvasSize() const;
    // Too small for floating windows: narrower than 1000 and lower than 700 at once. The canvas
    // then keeps one view per document; one rule for the canvas and for the window controls.
    static bool isCompactSize(const QSizeF& size);
    bool isCompact() const;
    // Whether the window's maximise control acts: maximising always does, so that any document
    // can fill the canvas; restoring does not on a compact canvas.
    bool canToggleMaximize(const QString& id) const;
    // A size with a dimension of 0 or less is ignored (and logged).
    void setCanvasSize(const QSizeF& size);

    // Centred for the first window, cascaded by 30 for the others; put in front. Before the canvas
    // has a size the window is added after the next frame if the size is known by then.
    void addWindow(const QString& id);
    void removeWindow(const QString& id);
    std::optional<WindowGeometry> getWindowGeometry(const QString& id) const;
    // Front-most first.
    std::vector<QString> windowZOrder() const { return m_zOrder; }
    void bringToFront(const QString& id);
    // Toggles; a maximised window stays maximised on a compact canvas.
    void maximizeWindow(const QString& id);

    void startDrag(const QString& id, const QPointF& pointer);
    void updateDrag(const QPointF& delta);
    void endDrag();
    const std::optional<QString>& draggingWindowId() const { return m_draggingId; }

    void startResize(const QString& id, ResizeEdge edge);
    void updateResize(const QPointF& delta);
    void endResize();

    void distributeGrid();
    void distributeVertically();
    void distributeHorizontally();

private:
    QPointF defaultPosition(const QSizeF& size) const;
    void placeWindow(const QString& id);
    void deferUntilNextFrame(Clock::Callback callback);
    void applyResize(WindowGeometry& geometry, const QPointF& delta);
    QPointF clampIntoCanvas(const QPointF& position, const QSizeF& size) const;
    void clampWindowsToCanvas();
    // The windows to tile, front-most first, restored from maximised; empty below two windows.
    std::vector<QString> windowsToTile();
    void tile(const char* infoFormat, const std::function<void(WindowGeometry&, int index, int count)>& layout);

    QSizeF m_canvasSize{0, 0};
    std::map<QString, WindowGeometry> m_geometries;
    std::vector<QString> m_zOrder;
    std::optional<QString> m_draggingId;
    std::optional<QPointF> m_dragStartPosition;
    std::optional<QString> m_resizingId;
    std::optional<ResizeEdge> m_resizeEdge;
    std::optional<QSizeF> m_resizeStartSize;
    std::optional<QPointF> m_resizeStartPosition;
    std::vector<std::unique_ptr<ClockTimer>> m_deferred;
};

}  // namespace kt
