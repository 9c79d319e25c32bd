/*
 * Checks an ordering in which runs of digits compare as numbers and letters compare without case.
 * The comparison function and the sort are tested side by side, since the sort must also keep
 * equal texts in their given order.
 */
#include "kt01/utils/natural_order.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

namespace kt {
namespace {

QStringList sortedNaturally(QStringList names)
{
    std::vector<QString> items(names.begin(), names.end());
    // The key function returns the item itself, as the items here are already the texts to
    // compare.
    sortNaturally(items, [](const QString& name) { return name; });
    return QStringList(items.begin(), items.end());
}

TEST(NaturalOrderTest, NumbersSortByTheirValueAndLettersIgnoreCase)
{
    struct Case {
        QStringList given;
        QStringList sorted;
    };
    const Case cases[] = {
        {{"Teacher 1", "Teacher 10", "Teacher 100", "Teacher 2"},
            {"Teacher 1", "Teacher 2", "Teacher 10", "Teacher 100"}},
        {{"Year 10", "Year 2", "Year 11", "Year 1"}, {"Year 1", "Year 2", "Year 10", "Year 11"}},
        {{"b", "A", "a2", "a10"}, {"A", "a2", "a10", "b"}},
        {{"Room B12", "Room A2", "Room B3"}, {"Room A2", "Room B3", "Room B12"}},
        // Equal texts keep their order.
        {{"Maths", "maths", "MATHS"}, {"Maths", "maths", "MATHS"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedNaturally(c.given), c.sorted) << c.given.join(u',').toStdString();
    EXPECT_LT(compareNatural(QStringLiteral("Group 9"), QStringLiteral("Group 10")), 0);
    EXPECT_GT(compareNatural(QStringLiteral("Group 10"), QStringLiteral("group 9")), 0);
    // Texts differing only in case compare as equal, so only a stable sort keeps "Maths", "maths",
    // "MATHS" as given.
    EXPECT_EQ(compareNatural(QStringLiteral("lab"), QStringLiteral("LAB")), 0);
}

}  // namespace
}  // namespace kt
