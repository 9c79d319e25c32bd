// Helpers for the id lists with which model objects name each other (decimal id texts): resolving
// them through a lookup, selecting listed objects, appending once, and keeping one object per id.
#pragma once

#include <vector>

#include <QHash>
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

// The objects, in their own order, whose id text is in the list.
template <typename T>
std::vector<T*> selectListed(const std::vector<T*>& objects, const QStringList& ids)
{
    std::vector<T*> listed;
    for (T* object : objects) {
        if (ids.contains(model_json::idText(object->id)))
            listed.push_back(object);
    }
    return listed;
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
