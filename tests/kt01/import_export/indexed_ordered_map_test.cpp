#include "kt01/import_export/indexed_ordered_map.h"

#include <QString>

#include <gtest/gtest.h>

namespace kt {
namespace {

// Sizes on both sides of the point where a map starts indexing its keys.
const std::vector<int> kSizes = {0, 1, int(kUnindexedEntries), int(kUnindexedEntries) + 1, 100};

TEST(IndexedOrderedMapTest, KeepsInsertionOrderAndFindsEveryKeyAtAnySize)
{
    for (const int size : kSizes) {
        SCOPED_TRACE(size);
        IndexedOrderedMap<QString, int> map;
        // Keys in an order that sorting or hashing would not keep.
        for (int i = size - 1; i >= 0; --i)
            map[QString::number(i)] = i * 10;
        for (int i = 0; i < size; ++i)
            map[QString::number(i)] += 1;
        ASSERT_EQ(map.size(), std::size_t(size));
        int expected = size - 1;
        for (const auto& [key, value] : map) {
            EXPECT_EQ(key, QString::number(expected));
            EXPECT_EQ(value, expected * 10 + 1);
            --expected;
        }
        for (int i = 0; i < size; ++i) {
            ASSERT_TRUE(map.contains(QString::number(i)));
            EXPECT_EQ(*map.find(QString::number(i)), i * 10 + 1);
        }
        EXPECT_FALSE(map.contains(QStringLiteral("x")));
        EXPECT_EQ(map.find(QString::number(size)), nullptr);
    }
}

// One grade spelt in several cases is one entry, under its first spelling, past the size at
// which the map starts indexing too.
TEST(IndexedOrderedMapTest, AnEntryNamedInAnyCaseIsOneEntryWithItsFirstSpelling)
{
    struct Named {
        QString name;
        int uses = 0;
    };
    IndexedOrderedMap<QString, Named> map;
    for (int i = 0; i < int(kUnindexedEntries) + 2; ++i) {
        ++entryNamed(map, QStringLiteral("Grade %1").arg(i)).uses;
        ++entryNamed(map, QStringLiteral("GRADE %1").arg(i)).uses;
        ++entryNamed(map, QStringLiteral("grade %1").arg(i)).uses;
    }
    ASSERT_EQ(map.size(), kUnindexedEntries + 2);
    int i = 0;
    for (const auto& [key, entry] : map) {
        EXPECT_EQ(key, QStringLiteral("grade %1").arg(i));
        EXPECT_EQ(entry.name, QStringLiteral("Grade %1").arg(i));
        EXPECT_EQ(entry.uses, 3);
        ++i;
    }
}

TEST(IndexedOrderedSetTest, TakesEachKeyOnceInOrderOfFirstInsertionAtAnySize)
{
    for (const int size : kSizes) {
        SCOPED_TRACE(size);
        IndexedOrderedSet<int> set;
        QList<int> expected;
        for (int i = 0; i < size; ++i) {
            EXPECT_TRUE(set.insert(size - i));
            expected.append(size - i);
        }
        for (int i = 0; i < size; ++i)
            EXPECT_FALSE(set.insert(i + 1));
        EXPECT_EQ(set.items(), expected);
        EXPECT_EQ(set.size(), size);
        for (int i = 1; i <= size; ++i)
            EXPECT_TRUE(set.contains(i));
        EXPECT_FALSE(set.contains(0));
        EXPECT_FALSE(set.contains(size + 1));
    }
}

}  // namespace
}  // namespace kt
