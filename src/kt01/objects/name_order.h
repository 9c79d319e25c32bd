// The name rules the school and its courses keep their lists by: names are compared trimmed and
// lower-cased, code unit by code unit, both to sort a list and to find a duplicate name.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QString>

namespace kt {

inline QString nameKey(const QString& name)
{
    return name.trimmed().toLower();
}

// Sorts the owned objects by nameKey of their base name; equal keys keep their order.
template <typename T>
void sortByNameKey(std::vector<std::unique_ptr<T>>& objects)
{
    std::stable_sort(objects.begin(), objects.end(),
        [](const auto& a, const auto& b) { return nameKey(a->name()) < nameKey(b->name()); });
}

// The first object whose name has the same key as `name`, or nullptr.
template <typename T>
T* findByNameKey(const std::vector<std::unique_ptr<T>>& objects, const QString& name)
{
    const QString key = nameKey(name);
    const auto it = std::find_if(
        objects.begin(), objects.end(), [&](const auto& object) { return nameKey(object->name()) == key; });
    return it == objects.end() ? nullptr : it->get();
}

}  // namespace kt
