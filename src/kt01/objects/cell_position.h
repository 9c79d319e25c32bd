// The address of one cell of a week grid (day, slot); the key of wish-grid selections.
#pragma once

#include <cstddef>
#include <functional>

#include <QHashFunctions>
#include <QString>

namespace kt {

struct CellPosition {
    int day = 0;
    int slot = 0;

    // "CellPosition(day: 1, slot: 2)"
    QString toString() const;

    bool operator==(const CellPosition&) const = default;
};

inline size_t qHash(const CellPosition& cell, size_t seed = 0)
{
    return ::qHash(cell.day, seed) ^ ::qHash(cell.slot, seed);
}

}  // namespace kt

template <>
struct std::hash<kt::CellPosition> {
    std::size_t operator()(const kt::CellPosition& cell) const noexcept { return kt::qHash(cell); }
};
