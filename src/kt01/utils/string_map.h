// An insertion-ordered map from text to text (import parameters and similar small tables).
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace kt {

class StringMap {
public:
    using Entry = std::pair<QString, QString>;

    // Replaces the value of an existing key in place, or appends a new entry.
    void insert(const QString& key, const QString& value);
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const StringMap&) const = default;

private:
    std::vector<Entry> m_entries;
};

}  // namespace kt
