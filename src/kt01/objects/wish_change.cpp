/*
 * Renders a wish edit as text, giving the number of cells instead of listing them.
 */
#include "kt01/objects/wish_change.h"

namespace kt {

QString WishChange::toString() const
{
    return QStringLiteral("WishChange(cells: %1, newValue: %2)").arg(cells.size()).arg(newValue);
}

}  // namespace kt
