// The model event passed up the parent chain group lecture -> student group -> course -> school.
#pragma once

namespace kt {

class KTObject;

enum class KTObjectEventType { create, del, change, add };

// `del` stands for the design's "delete", a reserved word here.
struct KTObjectEvent {
    KTObjectEventType type;
    KTObject* source;
};

}  // namespace kt
