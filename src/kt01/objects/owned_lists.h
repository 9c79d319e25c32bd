// The lists through which model objects own others (std::unique_ptr), and the retired list where
// removed objects stay alive until their document closes. A removed object is marked deleted and
// retired, so a panel or cache that still holds a pointer to it never dangles; the School keeps
// one retired list for the document, and a course or group without a school keeps its own.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "kt01/objects/kt_object.h"

namespace kt {

class Retirement {
public:
    void retire(std::unique_ptr<KTObject> object)
    {
        if (object)
            m_objects.push_back(std::move(object));
    }
    bool holds(const KTObject* object) const
    {
        return std::any_of(m_objects.begin(), m_objects.end(), [&](const auto& held) { return held.get() == object; });
    }
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<std::unique_ptr<KTObject>> m_objects;
};

// Moves the entry holding `object` out of `owned`; nullptr when it is not there.
template <typename T>
std::unique_ptr<T> takeOut(std::vector<std::unique_ptr<T>>& owned, const KTObject* object)
{
    const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& held) { return held.get() == object; });
    if (it == owned.end())
        return nullptr;
    std::unique_ptr<T> taken = std::move(*it);
    owned.erase(it);
    return taken;
}

// The first owned object with the id, or nullptr.
template <typename T>
T* findOwnedById(const std::vector<std::unique_ptr<T>>& owned, qint64 id)
{
    const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& object) { return object->id == id; });
    return it == owned.end() ? nullptr : it->get();
}

// Non-owning pointers to the owned objects, in order.
template <typename T>
std::vector<T*> pointersOf(const std::vector<std::unique_ptr<T>>& owned)
{
    std::vector<T*> pointers;
    pointers.reserve(owned.size());
    for (const auto& object : owned)
        pointers.push_back(object.get());
    return pointers;
}

}  // namespace kt
