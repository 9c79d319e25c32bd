/*
 * Writes the day and slot of a cell as readable text.
 */
#include "kt01/objects/cell_position.h"

namespace kt {

QString CellPosition::toString() const
{
    return QStringLiteral("CellPosition(day: %1, slot: %2)").arg(day).arg(slot);
}

}  // namespace kt
