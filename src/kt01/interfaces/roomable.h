// Implemented by the model objects that carry room assignments: student groups, meetings,
// course lectures and sub-lectures, group lectures and group sub-lectures, sessions.
// Implementers are KTObjects (reach id and name through dynamic_cast<KTObject*>).
#pragma once

#include <vector>

#include "kt01/interfaces/room_assignment.h"

namespace kt {

class Room;

class Roomable {
public:
    virtual ~Roomable() = default;

    // The rooms the object uses, each with the level it comes from.
    virtual std::vector<RoomAssignment> getEnhancedRoomAssignments() const = 0;
    // Records the room as one of the object's own and notifies.
    virtual void assignRoom(Room& room) = 0;
    // Drops the room from the object's own rooms when present and notifies.
    virtual void removeRoom(Room& room) = 0;
};

}  // namespace kt
