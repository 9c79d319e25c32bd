/*
 * Finds keys by a linear scan over the entries, and replaces a value without moving its entry.
 */
#include "kt01/utils/string_map.h"

#include <algorithm>

namespace kt {

void StringMap::insert(const QString& key, const QString& value)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    // Inserting a, b and then a again leaves a first, with its new value.
    if (it != m_entries.end())
        it->second = value;
    else
        m_entries.emplace_back(key, value);
}

std::optional<QString> StringMap::value(const QString& key) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

}  // namespace kt
