// The insertion-ordered map of the importers, which build documents in the order of the foreign
// file they read. Unlike utils' OrderedMap it looks keys up by hash, for tables of thousands of
// records. A plain value type; each importer owns its maps.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kt {

// Most maps and sets of an import hold a handful of entries (the teachers of one lesson, the
// subjects of one class), for which a hash table costs more memory and time than the search it
// saves: up to this many entries they are searched in order, and indexed once they grow past it.
inline constexpr std::size_t kUnindexedEntries = 8;

// A map that keeps its entries in insertion order with hashed look-ups: importers keep the
// order of a foreign file, whose thousands of records are too many for a linear table.
template <typename K, typename V>
class IndexedOrderedMap {
public:
    using Entry = std::pair<K, V>;

    const V* find(const K& key) const
    {
        const std::optional<std::size_t> position = positionOf(key);
        return position ? &m_entries[*position].second : nullptr;
    }
    bool contains(const K& key) const { return positionOf(key).has_value(); }
    // The value of the key, appended with V{} when the key is new.
    V& operator[](const K& key)
    {
        if (const std::optional<std::size_t> position = positionOf(key))
            return m_entries[*position].second;
        m_entries.emplace_back(key, V{});
        if (!m_index.isEmpty()) {
            m_index.insert(key, m_entries.size() - 1);
        } else if (m_entries.size() > kUnindexedEntries) {
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                m_index.insert(m_entries[i].first, i);
        }
        return m_entries.back().second;
    }
    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::optional<std::size_t> positionOf(const K& key) const
    {
        if (m_index.isEmpty()) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].first == key)
                    return i;
            }
            return std::nullopt;
        }
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? std::nullopt : std::optional<std::size_t>(*it);
    }

    std::vector<Entry> m_entries;
    // Empty up to kUnindexedEntries entries.
    QHash<K, std::size_t> m_index;
};

// The entry filed under the lower-cased name, given that name when new: a foreign file spells
// one grade or class in several cases, and the document keeps the first spelling.
template <typename V>
V& entryNamed(IndexedOrderedMap<QString, V>& map, const QString& name)
{
    const QString key = name.toLower();
    const bool isNew = !map.contains(key);
    V& entry = map[key];
    if (isNew)
        entry.name = name;
    return entry;
}

// The keys of a set in order of first insertion, with hashed look-ups: "the teachers of a unit,
// in order of first insertion" over files whose rows may all differ.
template <typename K>
class IndexedOrderedSet {
public:
    // Appends the key unless it is there already; true when it was new.
    bool insert(const K& key)
    {
        if (contains(key))
            return false;
        m_items.append(key);
        if (!m_index.isEmpty())
            m_index.insert(key);
        else if (std::size_t(m_items.size()) > kUnindexedEntries)
            m_index = QSet<K>(m_items.cbegin(), m_items.cend());
        return true;
    }
    bool contains(const K& key) const { return m_index.isEmpty() ? m_items.contains(key) : m_index.contains(key); }
    const QList<K>& items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QList<K> m_items;
    // Empty up to kUnindexedEntries keys.
    QSet<K> m_index;
};

}  // namespace kt
