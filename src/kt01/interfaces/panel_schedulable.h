// Implemented by the objects whose week can be shown and edited in the fix-sessions panel:
// teachers, student groups, room instances, meetings and group lectures. The panel factory
// requires it before it builds such a panel. Implementers are KTObjects (getName and id come
// from there, through dynamic_cast<KTObject*>).
#pragma once

#include <vector>

namespace kt {

class Session;

class PanelSchedulable {
public:
    virtual ~PanelSchedulable() = default;

    // Every session that uses the object, placed or not.
    virtual std::vector<Session*> getSessions() const = 0;
};

}  // namespace kt
