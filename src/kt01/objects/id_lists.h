// Helpers for the id lists with which model objects name each other (decimal id texts): resolving
// them through a lookup, selecting listed objects, appending once, and keeping one object per id.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "kt01/objects/model_json.h"

namespace kt::id_lists {

// The objects `find` gives for the ids, in list order; ids it does not find are left out.
template <typename T, typename Find>
std::vector<T*> resolve(const QStringList& ids, Find find)
{
    std::vector<T*> found;
    for (const QString& text : ids) {
        if (T* object = find(text))
            found.push_back(object);
    }
    return found;
}

// The ids that the texts name, sorted, each once; texts that name no id are left out.
inline std::vector<qint64> namedIds(const QStringList& ids)
{
    std::vector<qint64> named;
    named.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString& text : ids) {
        if (const std::optional<qint64> id = model_json::idNamedBy(text))
            named.push_back(*id);
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    return named;
}

// The objects, in their own order, whose id text is in the list. The texts are read as numbers
// once, so no object's id is written as text: checks ask this of every lecture.
template <typename T>
std::vector<T*> selectListed(const std::vector<T*>& objects, const QStringList& ids)
{
    std::vector<T*> listed;
    if (ids.isEmpty())
        return listed;
    const std::vector<qint64> named = namedIds(ids);
    for (T* object : objects) {
        if (std::binary_search(named.begin(), named.end(), object->id))
            listed.push_back(object);
    }
    return listed;
}

// The texts in their order, each once (its first place): a whole list read in linear time,
// where appending one by one would search the growing list at every step.
inline QStringList distinct(const QStringList& texts)
{
    // Most lists hold one or two ids, which need no table.
    if (texts.size() < 2)
        return texts;
    QStringList unique;
    unique.reserve(texts.size());
    QSet<QString> seen;
    seen.reserve(texts.size());
    for (const QString& text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            unique.append(text);
        }
    }
    return unique;
}

// Appends the text unless the list holds it; true when it was appended.
inline bool appendOnce(QStringList& list, const QString& text)
{
    if (list.contains(text))
        return false;
    list.append(text);
    return true;
}

// One entry per id text: a later object with a known id takes the first one's place.
template <typename T>
std::vector<T*> uniqueById(const std::vector<T*>& objects)
{
    std::vector<T*> unique;
    QHash<QString, std::size_t> positions;
    for (T* object : objects) {
        const QString key = model_json::idText(object->id);
        if (const auto it = positions.constFind(key); it != positions.constEnd()) {
            unique[*it] = object;
            continue;
        }
        positions.insert(key, unique.size());
        unique.push_back(object);
    }
    return unique;
}

}  // namespace kt::id_lists
