/*
 * Adds to Room the links to a category and a group, a second release pass over the sessions, and
 * equality and hashing by value.
 */
#include "kt01/objects/room_instance.h"

#include <QHashFunctions>

#include "kt01/objects/model_json.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/student_group.h"

namespace kt {

void RoomInstance::setCategory(RoomCategory* category)
{
    // With no category the id is cleared and no category's list is touched.
    categoryID = category ? std::optional(model_json::idText(category->id)) : std::nullopt;
    if (category)
        category->addRoom(*this);
    notifyListeners();
}

void RoomInstance::setGroup(const StudentGroup& group)
{
    groupID = model_json::idText(group.id);
    notifyListeners();
}

void RoomInstance::releaseResources()
{
    // The base release comes first because it fills the session cache that the loop below reads.
    Room::releaseResources();
    // The cache still holds the sessions found before the release.
    for (Session* session : getSessions()) {
        if (auto* multi = dynamic_cast<MultiLectureSession*>(session)) {
            // In a multi-lecture session the room belongs to one sub-lecture, so it is removed
            // from that one; without a match nothing is done.
            if (const SubLectureLink* subLecture = multi->getSubLecture(*this))
                multi->deleteRoomForSubLecture(*subLecture, *this);
        } else if (dynamic_cast<SimpleLectureSession*>(session)) {
            session->deleteRoom(*this);
        }
    }
}

QString RoomInstance::toString() const
{
    return QStringLiteral("RoomInstance(id: %1, name: %2, students: %3)")
        .arg(QString::number(id), name(), QString::number(numStudents));
}

bool operator==(const RoomInstance& a, const RoomInstance& b)
{
    return a.id == b.id && a.name() == b.name() && a.numStudents == b.numStudents && a.groupID == b.groupID
        && a.categoryID == b.categoryID;
}

// Hashes the same five fields that equality compares, so equal rooms get equal hashes. A missing
// group or category hashes like an empty text, though equality tells them apart.
size_t qHash(const RoomInstance& room, size_t seed)
{
    return qHashMulti(seed, room.id, room.name(), room.numStudents, room.groupID.value_or(QString()),
        room.categoryID.value_or(QString()));
}

}  // namespace kt
