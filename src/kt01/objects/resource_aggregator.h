// The rooms and teachers a group multi-lecture actually uses: only the sub-lectures its group
// follows count. Stateless; the lists hold non-owning pointers into the school.
#pragma once

#include <vector>

namespace kt {

class GroupMultiLecture;
class Professor;
class Room;

class ResourceAggregator {
public:
    // The rooms of the followed sub-lectures, each room (by id) once, in first-seen order.
    static std::vector<Room*> getActiveRooms(const GroupMultiLecture& lecture);
    // The first teacher of each followed sub-lecture, found in the sub-lecture's school; each
    // teacher (by id) once, in first-seen order.
    static std::vector<Professor*> getActiveProfessors(const GroupMultiLecture& lecture);
};

}  // namespace kt
