/*
 * Keeps the position, size and stacking order of the windows on a canvas, and changes them by
 * dragging, resizing, maximizing and tiling. m_geometries holds each window's rectangle and
 * m_zOrder its place in the stack, front window first. A drag or resize runs as start, any number
 * of updates, then end, with the window concerned remembered in between. New rectangles pass
 * through clampSafe or clampIntoCanvas to stay on the canvas, and listeners are told after a
 * change. Adding or maximizing needs a canvas size; without one the request is tried once more
 * from a timer.
 */
#include "kt01/workspace/canvas_window_manager.h"

#include <algorithm>
#include <cmath>

#include "kt01/utils/error_logger.h"

namespace kt {
namespace {

const QString kContext = QStringLiteral("CanvasWindowManager");

// Clamps into [low, high]; when the range is empty (a canvas smaller than a window's minimum)
// the upper bound wins, so a window never ends up outside the canvas.
double clampSafe(double value, double low, double high)
{
    // A window wider than the canvas gives a negative upper bound, which becomes 0 and so pins the
    // window to the left or top edge.
    high = std::max(high, 0.0);
    // std::clamp requires low not to exceed high. For a minimum of 300 on a canvas of 200, low
    // drops to 200 and the result is 200.
    low = std::min(low, high);
    return std::clamp(value, low, high);
}

QString describe(const QSizeF& size)
{
    return QStringLiteral("Size(%1, %2)").arg(size.width()).arg(size.height());
}

QString describe(const QPointF& point)
{
    return QStringLiteral("Offset(%1, %2)").arg(point.x()).arg(point.y());
}

Json pointJson(const QPointF& point)
{
    return Json{{"dx", point.x()}, {"dy", point.y()}};
}

Json sizeJson(const QSizeF& size)
{
    return Json{{"width", size.width()}, {"height", size.height()}};
}

bool movesLeftEdge(ResizeEdge edge)
{
    return edge == ResizeEdge::left || edge == ResizeEdge::topLeft || edge == ResizeEdge::bottomLeft;
}

bool movesRightEdge(ResizeEdge edge)
{
    return edge == ResizeEdge::right || edge == ResizeEdge::topRight || edge == ResizeEdge::bottomRight;
}

bool movesTopEdge(ResizeEdge edge)
{
    return edge == ResizeEdge::top || edge == ResizeEdge::topLeft || edge == ResizeEdge::topRight;
}

bool movesBottomEdge(ResizeEdge edge)
{
    return edge == ResizeEdge::bottom || edge == ResizeEdge::bottomLeft || edge == ResizeEdge::bottomRight;
}

}  // namespace

// Must run before isMaximized is set. Once the flag is on, position and size describe the full
// canvas, and saving them would lose the rectangle to return to.
void WindowGeometry::savePreMaximizeState()
{
    if (isMaximized)
        return;
    previousPosition = position;
    previousSize = size;
}

// Without a saved rectangle the present one is kept. The saved values stay in place after the
// restore.
void WindowGeometry::restorePreMaximizeState()
{
    if (!previousPosition || !previousSize)
        return;
    position = *previousPosition;
    size = *previousSize;
}

// The previous rectangle is written only once it has been saved; isMinimized is always written as
// false.
Json WindowGeometry::toJson() const
{
    Json json{{"position", pointJson(position)}, {"size", sizeJson(size)}, {"isMaximized", isMaximized},
        {"isMinimized", false}};
    if (previousPosition)
        json["previousPosition"] = pointJson(*previousPosition);
    if (previousSize)
        json["previousSize"] = sizeJson(*previousSize);
    return json;
}

QString resizeEdgeName(ResizeEdge edge)
{
    // Indexed by the enum's numeric value, so the names must stay in the order in which ResizeEdge
    // declares its edges.
    static const char* const names[] = {
        "top", "bottom", "left", "right", "topLeft", "topRight", "bottomLeft", "bottomRight"};
    return QString::fromLatin1(names[static_cast<int>(edge)]);
}

CanvasWindowManager::~CanvasWindowManager() = default;

bool CanvasWindowManager::hasValidCanvasSize() const
{
    return m_canvasSize.width() > 0 && m_canvasSize.height() > 0;
}

// Both dimensions must be below their limits; a narrow but tall canvas is not compact.
bool CanvasWindowManager::isCompactSize(const QSizeF& size)
{
    return size.width() < kCompactWidth && size.height() < kCompactHeight;
}

bool CanvasWindowManager::isCompact() const
{
    return hasValidCanvasSize() && isCompactSize(m_canvasSize);
}

// Mirrors maximizeWindow: a known window can be maximized at any time, but a maximized one cannot
// be restored while the canvas is compact.
bool CanvasWindowManager::canToggleMaximize(const QString& id) const
{
    const auto found = m_geometries.find(id);
    return found != m_geometries.end() && (!found->second.isMaximized || !isCompact());
}

// An invalid size is logged and the last good one stays in force. An unchanged size returns early,
// so listeners are not told for nothing. Otherwise maximized windows take the new size and the
// others are fitted into it.
void CanvasWindowManager::setCanvasSize(const QSizeF& size)
{
    if (size.width() <= 0 || size.height() <= 0) {
        ErrorLogger::logWarning(
            kContext, QStringLiteral("Invalid canvas size: %1 (dimensions must be positive)").arg(describe(size)));
        return;
    }
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    for (auto& [id, geometry] : m_geometries) {
        if (geometry.isMaximized) {
            geometry.position = QPointF(0, 0);
            geometry.size = m_canvasSize;
        }
    }
    clampWindowsToCanvas();
    notifyListeners();
}

void CanvasWindowManager::clampWindowsToCanvas()
{
    for (auto& [id, geometry] : m_geometries) {
        if (geometry.isMaximized)
            continue;
        // The size is reduced first because the range of allowed positions depends on it. Windows
        // are only ever made smaller here; a canvas that grows again does not enlarge them.
        geometry.size = QSizeF(std::min(geometry.size.width(), m_canvasSize.width()),
            std::min(geometry.size.height(), m_canvasSize.height()));
        geometry.position = clampIntoCanvas(geometry.position, geometry.size);
    }
}

QPointF CanvasWindowManager::clampIntoCanvas(const QPointF& position, const QSizeF& size) const
{
    // On a canvas 1000 wide, a window 400 wide may have x from 0 to 600, so 700 becomes 600.
    return QPointF(clampSafe(position.x(), 0, m_canvasSize.width() - size.width()),
        clampSafe(position.y(), 0, m_canvasSize.height() - size.height()));
}

void CanvasWindowManager::deferUntilNextFrame(Clock::Callback callback)
{
    // Finished timers are swept out on each call, which keeps the list from growing with every
    // deferral.
    std::erase_if(m_deferred, [](const std::unique_ptr<ClockTimer>& timer) { return !timer->isActive(); });
    m_deferred.push_back(Clock::current().singleShot(std::chrono::milliseconds(0), std::move(callback)));
}

void CanvasWindowManager::addWindow(const QString& id)
{
    if (m_geometries.contains(id)) {
        ErrorLogger::logWarning(kContext, QStringLiteral("Window %1 already exists in canvas").arg(id));
        return;
    }
    if (!hasValidCanvasSize()) {
        ErrorLogger::logWarning(
            kContext, QStringLiteral("Cannot add window %1, canvas size not set: %2").arg(id, describe(m_canvasSize)));
        deferUntilNextFrame([this, id] {
            // Both conditions are tested again because the canvas size or the set of windows may
            // have changed before the timer fires. There is no second deferral if the canvas still
            // has no size.
            if (hasValidCanvasSize() && !m_geometries.contains(id))
                placeWindow(id);
        });
        return;
    }
    placeWindow(id);
}

// Expects the new window not to be in m_geometries yet, as the count of existing windows sets the
// place: the first is centred, later ones are shifted step by step.
QPointF CanvasWindowManager::defaultPosition(const QSizeF& size) const
{
    const double freeWidth = m_canvasSize.width() - size.width();
    const double freeHeight = m_canvasSize.height() - size.height();
    const auto count = static_cast<double>(m_geometries.size());
    if (count == 0)
        return clampIntoCanvas(QPointF(freeWidth / 2, freeHeight / 2), size);
    const auto cascade = [&](double freeSpace) {
        // Also keeps fmod from dividing by zero, which would give NaN.
        if (freeSpace <= 0)
            return 0.0;
        // Wraps the cascade around within the free space. With a step of 30, four windows present
        // and 100 free, 120 wraps to 20.
        const double offset = std::fmod(kCascadeStep * count, freeSpace);
        return offset < 0 ? offset + freeSpace : offset;
    };
    return clampIntoCanvas(QPointF(cascade(freeWidth), cascade(freeHeight)), size);
}

void CanvasWindowManager::placeWindow(const QString& id)
{
    WindowGeometry geometry;
    geometry.size = QSizeF(kDefaultWidthFactor * m_canvasSize.width(), kDefaultHeightFactor * m_canvasSize.height());
    // Computed before the window is stored below, so that it does not count itself.
    geometry.position = defaultPosition(geometry.size);
    m_geometries[id] = geometry;
    m_zOrder.insert(m_zOrder.begin(), id);
    ErrorLogger::logDebug(kContext,
        QStringLiteral("Added window %1 at %2 with size %3")
            .arg(id, describe(geometry.position), describe(geometry.size)));
    notifyListeners();
}

// Also ends a drag or resize of this window, so that no gesture keeps the id of a window that is
// gone. An unknown id changes nothing and notifies nobody.
void CanvasWindowManager::removeWindow(const QString& id)
{
    if (!m_geometries.erase(id))
        return;
    std::erase(m_zOrder, id);
    if (m_draggingId == id)
        endDrag();
    if (m_resizingId == id)
        endResize();
    ErrorLogger::logDebug(kContext, QStringLiteral("Removed window %1 from canvas").arg(id));
    notifyListeners();
}

// Returns a copy, so changing it does not move the window.
std::optional<WindowGeometry> CanvasWindowManager::getWindowGeometry(const QString& id) const
{
    const auto found = m_geometries.find(id);
    if (found == m_geometries.end())
        return std::nullopt;
    return found->second;
}

void CanvasWindowManager::bringToFront(const QString& id)
{
    if (m_zOrder.empty() || m_zOrder.front() == id)
        return;
    std::erase(m_zOrder, id);
    m_zOrder.insert(m_zOrder.begin(), id);
    notifyListeners();
}

// Works as a toggle: a window that is already maximized goes back to its saved rectangle. Either
// way it comes to the front.
void CanvasWindowManager::maximizeWindow(const QString& id)
{
    const auto found = m_geometries.find(id);
    if (found == m_geometries.end())
        return;
    if (!hasValidCanvasSize()) {
        ErrorLogger::logWarning(kContext,
            QStringLiteral("Cannot maximize window %1, canvas size not set: %2").arg(id, describe(m_canvasSize)));
        deferUntilNextFrame([this, id] {
            // Calling back only with a valid size keeps this from deferring itself over and over.
            if (hasValidCanvasSize())
                maximizeWindow(id);
        });
        return;
    }
    WindowGeometry& geometry = found->second;
    if (!geometry.isMaximized) {
        geometry.savePreMaximizeState();
        geometry.isMaximized = true;
        geometry.position = QPointF(0, 0);
        geometry.size = m_canvasSize;
        ErrorLogger::logDebug(kContext, QStringLiteral("Maximized window %1").arg(id));
    } else {
        // Returns before the window is raised or listeners are told, so a refused restore has no
        // effect at all.
        if (isCompact())
            return;
        geometry.isMaximized = false;
        geometry.restorePreMaximizeState();
        // The canvas may have shrunk while the window was maximized, leaving the saved position
        // out of range.
        geometry.position = clampIntoCanvas(geometry.position, geometry.size);
        ErrorLogger::logDebug(kContext, QStringLiteral("Restored window %1").arg(id));
    }
    // Reorders here instead of calling bringToFront, which would notify listeners a second time.
    if (!m_zOrder.empty() && m_zOrder.front() != id) {
        std::erase(m_zOrder, id);
        m_zOrder.insert(m_zOrder.begin(), id);
    }
    notifyListeners();
}

// Raises the window as well; listeners hear of the start only if that changed the order.
void CanvasWindowManager::startDrag(const QString& id, const QPointF& pointer)
{
    const auto found = m_geometries.find(id);
    if (found == m_geometries.end())
        return;
    m_draggingId = id;
    m_dragStartPosition = found->second.position;
    bringToFront(id);
    ErrorLogger::logDebug(kContext, QStringLiteral("Started dragging window %1 from %2").arg(id, describe(pointer)));
}

void CanvasWindowManager::updateDrag(const QPointF& delta)
{
    if (!m_draggingId)
        return;
    const auto found = m_geometries.find(*m_draggingId);
    if (found == m_geometries.end())
        return;
    WindowGeometry& geometry = found->second;
    // The delta is added to the current position, so it must be the movement since the last
    // update, not since the start. A window filling the canvas has no free range and stays at 0.
    geometry.position = clampIntoCanvas(geometry.position + delta, geometry.size);
    notifyListeners();
}

// May be called with no drag running; it then just clears empty fields.
void CanvasWindowManager::endDrag()
{
    if (m_draggingId)
        ErrorLogger::logDebug(kContext, QStringLiteral("Ended dragging window %1").arg(*m_draggingId));
    m_draggingId.reset();
    m_dragStartPosition.reset();
}

void CanvasWindowManager::startResize(const QString& id, ResizeEdge edge)
{
    const auto found = m_geometries.find(id);
    if (found == m_geometries.end())
        return;
    m_resizingId = id;
    m_resizeEdge = edge;
    m_resizeStartSize = found->second.size;
    m_resizeStartPosition = found->second.position;
    ErrorLogger::logDebug(
        kContext, QStringLiteral("Started resizing window %1 on edge %2").arg(id, resizeEdgeName(edge)));
}

void CanvasWindowManager::updateResize(const QPointF& delta)
{
    // startResize sets these four together and endResize clears them together. applyResize reads
    // three of them unchecked and relies on this test.
    if (!m_resizingId || !m_resizeEdge || !m_resizeStartSize || !m_resizeStartPosition)
        return;
    const auto found = m_geometries.find(*m_resizingId);
    if (found == m_geometries.end())
        return;
    applyResize(found->second, delta);
    notifyListeners();
}

// Works out the size first, then derives the position from it so that the edge opposite the
// dragged one stays put. A corner counts as two edges, changing width and height in one call.
void CanvasWindowManager::applyResize(WindowGeometry& geometry, const QPointF& delta)
{
    const ResizeEdge edge = *m_resizeEdge;
    const QPointF start = *m_resizeStartPosition;
    const QSizeF startSize = *m_resizeStartSize;
    double width = startSize.width();
    double height = startSize.height();
    if (movesLeftEdge(edge))
        width -= delta.x();
    if (movesRightEdge(edge))
        width += delta.x();
    if (movesTopEdge(edge))
        height -= delta.y();
    if (movesBottomEdge(edge))
        height += delta.y();
    width = clampSafe(width, kMinWidth, m_canvasSize.width());
    height = clampSafe(height, kMinHeight, m_canvasSize.height());

    double x = start.x();
    double y = start.y();
    // Uses the limited width, not the raw delta. From x 100 and width 400, a left-edge delta of 50
    // gives width 350 and x 150; the right edge stays at 500.
    if (movesLeftEdge(edge))
        x = clampSafe(start.x() + startSize.width() - width, 0, m_canvasSize.width() - width);
    if (movesTopEdge(edge))
        y = clampSafe(start.y() + startSize.height() - height, 0, m_canvasSize.height() - height);
    const QSizeF size(width, height);
    // Needed for right and bottom edges too. On a canvas 1000 wide, a window at 500 with width 400
    // pulled right by 200 becomes 600 wide and moves to 400.
    geometry.position = clampIntoCanvas(QPointF(x, y), size);
    geometry.size = size;
    // The result becomes the new start, so the next delta counts from here. Movement beyond a
    // limit is not remembered: pulling back takes effect at once.
    m_resizeStartPosition = geometry.position;
    m_resizeStartSize = geometry.size;
}

void CanvasWindowManager::endResize()
{
    if (m_resizingId)
        ErrorLogger::logDebug(kContext, QStringLiteral("Ended resizing window %1").arg(*m_resizingId));
    m_resizingId.reset();
    m_resizeEdge.reset();
    m_resizeStartSize.reset();
    m_resizeStartPosition.reset();
}

std::vector<QString> CanvasWindowManager::windowsToTile()
{
    std::vector<QString> ids;
    for (const QString& id : m_zOrder) {
        // Indexing m_geometries further on would create an entry for an id without one, so such
        // ids are left out.
        if (m_geometries.contains(id))
            ids.push_back(id);
    }
    // Leaves before anything is changed, so a lone maximized window stays maximized.
    if (ids.size() < 2)
        return {};
    for (const QString& id : ids) {
        WindowGeometry& geometry = m_geometries[id];
        if (geometry.isMaximized) {
            geometry.isMaximized = false;
            geometry.restorePreMaximizeState();
        }
    }
    return ids;
}

// Calls layout once per window from front to back, index 0 being the front one, and notifies once
// at the end. The layout must set both position and size; infoFormat needs a %1 for the count.
void CanvasWindowManager::tile(
    const char* infoFormat, const std::function<void(WindowGeometry&, int index, int count)>& layout)
{
    const std::vector<QString> ids = windowsToTile();
    if (ids.empty())
        return;
    const int count = static_cast<int>(ids.size());
    for (int index = 0; index < count; ++index) {
        WindowGeometry& geometry = m_geometries[ids[index]];
        layout(geometry, index, count);
        geometry.isMaximized = false;
    }
    ErrorLogger::logInfo(kContext, QString::fromLatin1(infoFormat).arg(count));
    notifyListeners();
}

void CanvasWindowManager::distributeGrid()
{
    const double canvasWidth = m_canvasSize.width();
    const double canvasHeight = m_canvasSize.height();
    tile("Distributed %1 windows in grid", [&](WindowGeometry& geometry, int index, int count) {
        // Columns are the square root rounded up and rows the count divided by columns rounded up.
        // Five windows give 3 columns and 2 rows, and index 4 lands in row 1, column 1. The count
        // is at least 2 here, so neither is zero.
        const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const int rows = (count + cols - 1) / cols;
        // The minimum widens narrow cells, then the canvas caps them. With 900 for three columns
        // and a minimum of 400, cells are 400 wide and the last moves from 800 back to 500,
        // overlapping its neighbour.
        const double cellWidth = std::min(std::max(canvasWidth / cols, kMinWidth), canvasWidth);
        const double cellHeight = std::min(std::max(canvasHeight / rows, kMinHeight), canvasHeight);
        const int row = index / cols;
        const int column = index % cols;
        geometry.position = QPointF(clampSafe(column * cellWidth, 0, canvasWidth - cellWidth),
            clampSafe(row * cellHeight, 0, canvasHeight - cellHeight));
        geometry.size = QSizeF(cellWidth, cellHeight);
        if (index == count - 1)
            ErrorLogger::logDebug(
                kContext, QStringLiteral("Tiled %1 windows in %2x%3 grid").arg(count).arg(cols).arg(rows));
    });
}

void CanvasWindowManager::distributeVertically()
{
    const double canvasWidth = m_canvasSize.width();
    const double canvasHeight = m_canvasSize.height();
    tile("Distributed %1 windows vertically", [&](WindowGeometry& geometry, int index, int count) {
        // Three windows on a height of 600 get 200 each, at 0, 200 and 400. If the minimum were
        // 250, the last would move from 500 to 350 and overlap the second.
        const double height = std::min(std::max(canvasHeight / count, kMinHeight), canvasHeight);
        geometry.position = QPointF(0, clampSafe(index * height, 0, canvasHeight - height));
        geometry.size = QSizeF(canvasWidth, height);
        if (index == count - 1)
            ErrorLogger::logDebug(kContext, QStringLiteral("Tiled %1 windows stacked").arg(count));
    });
}

void CanvasWindowManager::distributeHorizontally()
{
    const double canvasWidth = m_canvasSize.width();
    const double canvasHeight = m_canvasSize.height();
    tile("Distributed %1 windows horizontally", [&](WindowGeometry& geometry, int index, int count) {
        // The same rule as in distributeVertically, applied to the width: equal shares, raised to
        // the minimum, then capped at the canvas.
        const double width = std::min(std::max(canvasWidth / count, kMinWidth), canvasWidth);
        geometry.position = QPointF(clampSafe(index * width, 0, canvasWidth - width), 0);
        geometry.size = QSizeF(width, canvasHeight);
        if (index == count - 1)
            ErrorLogger::logDebug(kContext, QStringLiteral("Tiled %1 windows side by side").arg(count));
    });
}

}  // namespace kt
