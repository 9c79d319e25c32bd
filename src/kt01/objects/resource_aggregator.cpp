/*
 * Collects what a multi-lecture uses by walking its sub-lectures, skipping those not followed, and
 * adding rooms or first teachers to a list that refuses repeats. Rooms come straight from the
 * sub-lecture; teachers are held as ids, so they need the school, which is reached through group
 * and course.
 */
#include "kt01/objects/resource_aggregator.h"

#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

// Null is refused too, so a failed lookup can be passed straight in. The list is searched at each
// add, and the first-seen order is kept.
template <typename T>
void addOnceById(std::vector<T*>& list, T* object)
{
    const auto sameId = [&](const T* held) { return sameObject(held, object); };
    if (object && std::none_of(list.begin(), list.end(), sameId))
        list.push_back(object);
}

// The school the sub-lecture reaches through its multi-lecture's group and that group's course.
const School* schoolOf(const GroupSubLecture& sub)
{
    const GroupMultiLecture* parent = sub.getLecture();
    const StudentGroup* group = parent ? parent->getGroup() : nullptr;
    const Course* course = group ? group->getCourse() : nullptr;
    return course ? course->getSchool() : nullptr;
}

}  // namespace

std::vector<Room*> ResourceAggregator::getActiveRooms(const GroupMultiLecture& lecture)
{
    std::vector<Room*> active;
    for (const GroupSubLecture* sub : lecture.subLectures()) {
        if (!sub->isDoOptional())
            continue;
        for (Room* room : sub->rooms())
            addOnceById(active, room);
    }
    return active;
}

std::vector<Professor*> ResourceAggregator::getActiveProfessors(const GroupMultiLecture& lecture)
{
    std::vector<Professor*> active;
    for (const GroupSubLecture* sub : lecture.subLectures()) {
        const QStringList teacherIds = sub->professorIDs();
        if (!sub->isDoOptional() || teacherIds.isEmpty())
            continue;
        // Without a school the id cannot be resolved, so the sub-lecture adds no teacher and the
        // walk goes on.
        const School* school = schoolOf(*sub);
        if (!school)
            continue;
        // Only the first teacher of a sub-lecture counts; an unreadable id reads as 0.
        const qint64 teacherId = teacherIds.front().toLongLong();
        addOnceById(active, school->findProfessorById(teacherId));
    }
    return active;
}

}  // namespace kt
