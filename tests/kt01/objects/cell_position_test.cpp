/*
 * Checks the value types behind wish editing: cells compare and hash by day and slot in that
 * order, so (1, 2) and (2, 1) stay apart in both Qt and standard sets, and a change describes
 * itself as text.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include <QSet>

#include "kt01/objects/cell_position.h"
#include "kt01/objects/wish_change.h"

using kt::CellPosition;

TEST(CellPosition, EqualCellsFindEachOtherInBothKindsOfSet)
{
    const CellPosition cell{1, 2};
    EXPECT_EQ(cell, (CellPosition{1, 2}));
    EXPECT_NE(cell, (CellPosition{2, 1}));
    EXPECT_EQ(qHash(cell), qHash(CellPosition{1, 2}));

    const QSet<CellPosition> qtSet{{1, 2}, {2, 1}};
    const std::unordered_set<CellPosition> stdSet{{1, 2}, {2, 1}};
    EXPECT_TRUE(qtSet.contains(cell));
    EXPECT_TRUE(stdSet.contains(cell));
    EXPECT_FALSE(qtSet.contains(CellPosition{1, 1}));
    EXPECT_EQ(cell.toString(), "CellPosition(day: 1, slot: 2)");
}

TEST(WishChange, TextCountsCellsAndNamesTheNewValue)
{
    // Cell (0, 1) is given twice but counts once, so three entries make 2 cells. Old values are
    // kept per cell.
    const kt::WishChange change{{{0, 0}, {0, 1}, {0, 1}}, {{{0, 0}, 1}, {{0, 1}, 0}}, 2};
    EXPECT_EQ(change.toString(), "WishChange(cells: 2, newValue: 2)");
    EXPECT_EQ(change.oldValues.value(CellPosition{0, 0}), 1);
}
