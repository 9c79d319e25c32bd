// A room that an object may use, with the level that assigned it. Rooms inherited from a parent
// level lose to the object's own: the lower priority number wins.
#pragma once

#include <cstddef>
#include <vector>

namespace kt {

class Room;

enum class RoomAssignmentSource { session, groupLecture, courseLecture, studentGroup, none };

struct RoomAssignment {
    Room* room = nullptr;  // non-owning; the school owns its rooms
    RoomAssignmentSource source = RoomAssignmentSource::none;
    // True when taken over from another level (a session's copies of its lecture's rooms).
    bool inherited = false;

    // 1 session, 2 group lecture, 3 course lecture, 4 student group, 99 none.
    int priority() const;

    // Rooms compare by id; source and inherited flag must match too.
    bool operator==(const RoomAssignment& other) const;
};

std::size_t qHash(const RoomAssignment& assignment, std::size_t seed = 0);

// An object's own rooms (not inherited), each assigned from the given level, in order.
std::vector<RoomAssignment> ownRoomAssignments(const std::vector<Room*>& rooms, RoomAssignmentSource source);

}  // namespace kt
