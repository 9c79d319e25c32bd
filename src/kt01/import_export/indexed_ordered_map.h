// The insertion-ordered map of the importers, which build documents in the order of the foreign
// file they read. Unlike utils' OrderedMap it looks keys up by hash, for tables of thousands of
// records. A plain value type; each importer owns its maps.
#pragma once

#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>

namespace kt {

// A map that keeps its entries in insertion order with hashed look-ups: importers keep the
// order of a foreign file, whose thousands of records are too many for a linear table.
template <typename K, typename V>
class IndexedOrderedMap {
public:
    using Entry = std::pair<K, V>;

    const V* find(const K& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    bool contains(const K& key) const { return m_index.contains(key); }
    // The value of the key, appended with V{} when the key is new.
    V& operator[](const K& key)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd())
            return m_entries[*it].second;
        m_index.insert(key, m_entries.size());
        return m_entries.emplace_back(key, V{}).second;
    }
    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    QHash<K, std::size_t> m_index;
};

// The keys of a set in order of first insertion, with hashed look-ups: "the teachers of a unit,
// in order of first insertion" over files whose rows may all differ.
template <typename K>
class IndexedOrderedSet {
public:
    // Appends the key unless it is there already; true when it was new.
    bool insert(const K& key)
    {
        if (m_index.contains(key))
            return false;
        m_index.insert(key);
        m_items.append(key);
        return true;
    }
    bool contains(const K& key) const { return m_index.contains(key); }
    const QList<K>& items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QList<K> m_items;
    QSet<K> m_index;
};

}  // namespace kt
