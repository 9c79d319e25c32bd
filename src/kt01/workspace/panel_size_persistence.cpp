/*
 * Reads and writes one width in the preference store under a single key. Loading and saving share
 * one range check, so a bad value is neither handed out nor written. A std::exception from the
 * store is logged and becomes an empty result or false, so callers have no such error to handle.
 */
#include "kt01/workspace/panel_size_persistence.h"

#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

void log(const QString& line)
{
    Console::print(QStringLiteral("PanelSizePersistence: ") + line);
}

}  // namespace

// Zero is valid: 0 and 250.5 pass, -1 fails.
bool PanelSizePersistence::isValidWidth(double width)
{
    return std::isfinite(width) && width >= 0;
}

std::optional<double> PanelSizePersistence::loadTreePanelWidth()
{
    try {
        const auto width = m_store.getDouble(kTreeWidthKey);
        if (!width)
            return std::nullopt;
        if (isValidWidth(*width))
            return width;
        log(QStringLiteral("Invalid saved tree panel width: %1, removing").arg(*width));
        // Removal has its own try, so a failure here is logged as such and the load still ends
        // with no width.
        try {
            m_store.remove(kTreeWidthKey);
        } catch (const std::exception& error) {
            log(QStringLiteral("Failed to remove invalid entry %1: %2").arg(kTreeWidthKey, errorText(error)));
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        log(QStringLiteral("Failed to load tree panel width: ") + errorText(error));
        return std::nullopt;
    }
}

bool PanelSizePersistence::saveTreePanelWidth(double width)
{
    if (!isValidWidth(width)) {
        log(QStringLiteral("Invalid tree panel width: %1").arg(width));
        return false;
    }
    try {
        m_store.setDouble(kTreeWidthKey, width);
        return true;
    } catch (const std::exception& error) {
        log(QStringLiteral("Failed to save tree panel width: ") + errorText(error));
        return false;
    }
}

}  // namespace kt
