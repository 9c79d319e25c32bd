/*
 * Ranks, compares and hashes room assignments, and wraps an object's plain room list into
 * assignments of one level. Equality and hash both look at the room behind the pointer, its source
 * and its inherited flag, so they have to change together.
 */
#include "kt01/interfaces/room_assignment.h"

#include <QHashFunctions>

#include "kt01/objects/room.h"

namespace kt {

int RoomAssignment::priority() const
{
    switch (source) {
    case RoomAssignmentSource::session:
        return 1;
    case RoomAssignmentSource::groupLecture:
        return 2;
    case RoomAssignmentSource::courseLecture:
        return 3;
    case RoomAssignmentSource::studentGroup:
        return 4;
    case RoomAssignmentSource::none:
        break;
    }
    return 99;
}

bool RoomAssignment::operator==(const RoomAssignment& other) const
{
    // Identical pointers, two nulls included, are settled by the first test; sameObject decides
    // for the others.
    const bool sameRoom = (room == other.room) || sameObject(room, other.room);
    return sameRoom && source == other.source && inherited == other.inherited;
}

std::size_t qHash(const RoomAssignment& assignment, std::size_t seed)
{
    // An assignment without a room hashes it as 0, since there is nothing to dereference.
    const std::size_t roomHash = assignment.room ? qHash(*assignment.room, seed) : 0;
    return qHashMulti(seed, roomHash, static_cast<int>(assignment.source), assignment.inherited);
}

std::vector<RoomAssignment> ownRoomAssignments(const std::vector<Room*>& rooms, RoomAssignmentSource source)
{
    std::vector<RoomAssignment> assignments;
    assignments.reserve(rooms.size());
    for (Room* room : rooms)
        assignments.push_back(RoomAssignment{room, source, false});
    return assignments;
}

}  // namespace kt
