// A small map from text keys to values that keeps its entries in insertion order, as the
// documents' JSON objects do. Meant for short tables; look-ups are linear.
#pragma once

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace kt {

template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;

    // The stored value, or nullptr.
    const V* find(const QString& key) const
    {
        const auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
        return it == m_entries.end() ? nullptr : &it->second;
    }
    V* find(const QString& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    // A copy of the stored value, or none.
    std::optional<V> value(const QString& key) const
    {
        const V* found = find(key);
        return found ? std::optional<V>(*found) : std::nullopt;
    }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value of the key, appended with V{} when the key is new.
    V& operator[](const QString& key)
    {
        if (V* found = find(key))
            return *found;
        return m_entries.emplace_back(key, V{}).second;
    }
    // Replaces the value of an existing key in place, or appends a new entry.
    void insert(const QString& key, V value) { (*this)[key] = std::move(value); }
    bool remove(const QString& key)
    {
        return std::erase_if(m_entries, [&](const Entry& e) { return e.first == key; }) > 0;
    }
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<Entry> m_entries;
};

}  // namespace kt
