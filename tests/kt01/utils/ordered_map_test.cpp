/*
 * Checks a string-keyed map that iterates in insertion order and counts that order as part of its
 * equality. Lookup, replacement and removal go by key alone.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "kt01/utils/ordered_map.h"
#include "kt01/utils/string_map.h"

namespace kt {
namespace {

TEST(OrderedMap, KeepsInsertionOrderAndReplacesInPlace)
{
    OrderedMap<QStringList> map;
    map.insert(QStringLiteral("b"), {QStringLiteral("1")});
    // Indexing an absent key first inserts an empty list, which puts "a" second, behind "b".
    map[QStringLiteral("a")].append(QStringLiteral("2"));
    // Inserting an existing key replaces its value but keeps its place, so "b" still comes first.
    map.insert(QStringLiteral("b"), {QStringLiteral("3")});
    std::vector<QString> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(*map.find(QStringLiteral("b")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(map.value(QStringLiteral("a")), QStringList{QStringLiteral("2")});
    EXPECT_FALSE(map.value(QStringLiteral("c")).has_value());
    EXPECT_EQ(map.find(QStringLiteral("c")), nullptr);

    EXPECT_TRUE(map.remove(QStringLiteral("b")));
    EXPECT_FALSE(map.remove(QStringLiteral("b")));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_FALSE(map.contains(QStringLiteral("b")));
}

TEST(OrderedMap, EqualityFollowsEntriesInOrder)
{
    StringMap a, b;
    a.insert(QStringLiteral("x"), QStringLiteral("1"));
    a.insert(QStringLiteral("y"), QStringLiteral("2"));
    b.insert(QStringLiteral("y"), QStringLiteral("2"));
    b.insert(QStringLiteral("x"), QStringLiteral("1"));
    // Both maps hold the same pairs, but x, y against y, x is unequal.
    EXPECT_FALSE(a == b);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    // Refilling after clear() starts a new order, now matching that of a.
    b.insert(QStringLiteral("x"), QStringLiteral("1"));
    b.insert(QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace kt
