// An insertion-ordered map from text keys to values with hashed look-ups: the solver's tables
// (placements, graph rows) hold thousands of entries, too many for a linear search.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

namespace kt::solver {

template <typename V>
class KeyedList {
public:
    using Entry = std::pair<QString, V>;

    const V* find(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    bool contains(const QString& key) const { return m_index.contains(key); }
    // Where the key stands in the insertion order; size() when it is absent.
    std::size_t position(const QString& key) const { return m_index.value(key, m_entries.size()); }
    // A new key goes to the end; an existing key keeps its position and takes the value.
    void insert(const QString& key, V value)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[*it].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }
    bool remove(const QString& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        const std::size_t position = *it;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
        m_index.erase(it);
        for (std::size_t i = position; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return true;
    }
    std::size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index;
};

}  // namespace kt::solver
