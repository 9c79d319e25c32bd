// The names of model objects in their order, for tests that compare what a panel lists.
#pragma once

#include <vector>

#include <QStringList>

namespace kt::test {

template <typename T>
QStringList namesOf(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects)
        names << object->name();
    return names;
}

}  // namespace kt::test
