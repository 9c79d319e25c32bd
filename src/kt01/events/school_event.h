// The event a school fires to its listeners when an entity is created, updated or deleted.
#pragma once

#include <QString>

namespace kt {

class KTObject;

enum class SchoolEventType { create, update, del };

struct SchoolEvent {
    SchoolEventType type;
    KTObject* entity;

    // "SchoolEvent(type: SchoolEventType.create, entity: Professor(Ann))"
    QString toString() const;
};

// Receives the school's entity events.
class SchoolEventListener {
public:
    virtual ~SchoolEventListener() = default;
    virtual void onSchoolEvent(const SchoolEvent& event) = 0;
};

}  // namespace kt
