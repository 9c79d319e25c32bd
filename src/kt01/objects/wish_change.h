// One edit of the wishes panel, kept for undo and redo: the cells it touched, their values before
// and the value written into all of them.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "kt01/objects/cell_position.h"

namespace kt {

struct WishChange {
    QSet<CellPosition> cells;
    QHash<CellPosition, int> oldValues;
    int newValue = 0;

    // "WishChange(cells: 3, newValue: 2)"
    QString toString() const;
};

}  // namespace kt
