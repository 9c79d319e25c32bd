// Owning pointers to Qt objects that may be released from inside their own signals: the object
// goes when control is back in the event loop.
#pragma once

#include <memory>

#include <QObject>

namespace kt {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

}  // namespace kt
