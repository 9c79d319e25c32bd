// The order in which people read lists of names: letters by the rules of the interface language
// (the default locale), case and accents second, and runs of digits by their value, so that
// "Teacher 2" comes before "Teacher 10" and "Year 10" after "Year 9". The model keeps its own
// code-unit order for storage and look-ups; this order is for what the user sees.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <QCollatorSortKey>
#include <QString>

namespace kt {

// Negative, zero or positive as `a` comes before, with or after `b`.
int compareNatural(const QString& a, const QString& b);
// The key of a text in that order, for sorting many texts: compare keys with compare().
QCollatorSortKey naturalSortKey(const QString& text);

// Sorts the items by the text `textOf` gives each, in that order; equal texts keep their order.
template <typename T, typename TextOf>
void sortNaturally(std::vector<T>& items, TextOf textOf)
{
    std::vector<std::pair<QCollatorSortKey, T>> keyed;
    keyed.reserve(items.size());
    for (const T& item : items)
        keyed.emplace_back(naturalSortKey(textOf(item)), item);
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = keyed[i].second;
}

}  // namespace kt
