// The model event passed up the parent chain group lecture -> student group -> course -> school.
#pragma once

namespace kt {

class KTObject;

enum class KTObjectEventType { create, del, change, add };

// `del` is the "delete" event; the word itself is reserved in C++.
struct KTObjectEvent {
    KTObjectEventType type;
    KTObject* source;
};

}  // namespace kt
