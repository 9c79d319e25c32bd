/*
 * Pins how fitColumnWidths shares out a table's width when the natural column widths do not all
 * fit. The tests pass natural widths, one floor per column and the available pixels, then compare
 * the result with hand-worked widths or with the available total. A floor equal to the natural
 * width makes a column uncuttable.
 */
#include "kt01/ui/lists/column_fit.h"

#include <numeric>

#include <gtest/gtest.h>

namespace kt {
namespace {

struct FitCase {
    const char* what;
    std::vector<int> natural;
    int available;
    std::vector<int> expected;
};

// A floor of 64 for every column but the last (the row buttons), which is kept whole.
std::vector<int> floorsFor(const std::vector<int>& natural)
{
    std::vector<int> floors(natural.size(), 64);
    if (!floors.empty())
        floors.back() = natural.back();
    return floors;
}

TEST(ColumnFit, TheWidestColumnsGiveWayFirstDownToTheirFloors)
{
    // In the shared cut, 500 less the untouched 70 and 80 leaves 350, so both wide columns end at
    // 175. Floors win over the available width: 64 + 64 + 80 = 208 is returned even for 100.
    const std::vector<FitCase> cases{
        {"everything fits", {200, 100, 80}, 400, {200, 100, 80}},
        {"exactly fits", {200, 100, 80}, 380, {200, 100, 80}},
        {"only the widest is cut", {300, 100, 80}, 400, {220, 100, 80}},
        {"the two widest share the cut", {300, 250, 70, 80}, 500, {175, 175, 70, 80}},
        {"spare pixels go to cut columns, left first", {300, 300, 80}, 381, {151, 150, 80}},
        {"narrow columns under the floor stay as they are", {500, 40, 80}, 200, {80, 40, 80}},
        {"not even the floors fit", {500, 400, 80}, 100, {64, 64, 80}},
        {"the kept column is never cut", {100, 100, 400}, 450, {64, 64, 400}},
        {"no columns", {}, 10, {}},
        {"a single cut column", {100, 80}, 150, {70, 80}},
    };
    for (const FitCase& fit : cases) {
        SCOPED_TRACE(fit.what);
        const std::vector<int> widths = fitColumnWidths(fit.natural, floorsFor(fit.natural), fit.available);
        EXPECT_EQ(widths, fit.expected);
    }
}

TEST(ColumnFit, ACutTableFillsTheWidthExactly)
{
    const std::vector<int> natural{413, 97, 260, 188, 71, 150};
    // The floors add up to 470 and the natural widths to 1179, so each width tried, 497 to 1163,
    // needs a cut that the floors still allow.
    for (int available = 497; available < 1180; available += 37) {
        const std::vector<int> widths = fitColumnWidths(natural, floorsFor(natural), available);
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), available) << available;
        for (std::size_t column = 0; column < natural.size(); ++column)
            EXPECT_LE(widths[column], natural[column]);
    }
}

// The name column may keep more than the others: its floor is higher.
TEST(ColumnFit, AHigherFloorKeepsAColumnWider)
{
    // Sharing 500 - 90 = 410 evenly would give about 136 each; the first column's floor holds it
    // at 160, and the other two split the remaining 250.
    EXPECT_EQ(fitColumnWidths({400, 300, 200, 90}, {160, 64, 64, 90}, 500), (std::vector<int>{160, 125, 125, 90}));
}

}  // namespace
}  // namespace kt
