/*
 * Holds a width that changes in two ways: the layout moves the upper limit, and a drag adds
 * deltas. Both reject non-finite numbers before they reach the stored size. Listeners hear of
 * accepted deltas and of drag start and end.
 */
#include "kt01/ui/document/resizable_panel_controller.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QString>

#include "kt01/utils/console.h"

namespace kt {

// std::clamp would let NaN through, so a non-finite start becomes 200.
ResizablePanelController::ResizablePanelController(double initialSize)
    : m_size(std::isfinite(initialSize) ? std::clamp(initialSize, kMinSize, kInitialMaxSize) : kMinSize)
{
}

QString ResizablePanelController::formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole numbers keep one decimal, as in "175.0"; from 1e15 on, the shortest form is used.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void ResizablePanelController::updateMaxSize(double maxSize)
{
    if (!std::isfinite(maxSize) || maxSize < kMinSize) {
        Console::print(QStringLiteral("Invalid max size: ") + formatNumber(maxSize));
        return;
    }
    m_maxSize = maxSize;
    // Raising the maximum later doesn't bring back the larger size.
    m_size = std::min(m_size, m_maxSize);
}

void ResizablePanelController::updateSizeSafely(double delta)
{
    if (!std::isfinite(delta)) {
        Console::print(QStringLiteral("Invalid resize delta: ") + formatNumber(delta));
        return;
    }
    const double candidate = std::clamp(m_size + delta, kMinSize, m_maxSize);
    // Pushing further against a limit changes nothing and notifies nobody.
    if (!std::isfinite(candidate) || candidate < 0 || candidate == m_size)
        return;
    m_size = candidate;
    notifyListeners();
}

bool ResizablePanelController::isAtConstraint() const
{
    return m_size <= kMinSize || m_size >= m_maxSize;
}

void ResizablePanelController::startResize()
{
    m_resizing = true;
    notifyListeners();
}

void ResizablePanelController::endResize()
{
    m_resizing = false;
    notifyListeners();
}

}  // namespace kt
