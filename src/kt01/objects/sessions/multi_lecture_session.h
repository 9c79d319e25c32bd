// The session of a group multi-lecture: one block that stands for all of its sub-lectures at
// once, with the rooms and the teacher chosen per sub-lecture and the priority recorded per
// room. Owned by the School; the group multi-lecture is a non-owning pointer (the field when set,
// else the parent), and the school it reaches through it resolves rooms and teachers by id.
#pragma once

#include <QStringList>

#include "kt01/objects/sessions/multi_session.h"
#include "kt01/utils/ordered_map.h"
#include "kt01/utils/string_map.h"

namespace kt {

class MultiLectureLink;
class SubLectureLink;

// Where the room choice of a multi-lecture session comes from; stored as its index.
enum class RoomPriority { session = 0, lecture = 1, course = 2, global = 3 };

namespace room_priority {
// The member with that value; session for any other value.
RoomPriority fromInt(qint64 value);
inline int toInt(RoomPriority priority)
{
    return static_cast<int>(priority);
}
}  // namespace room_priority

class MultiLectureSession : public MultiSession {
public:
    QString className() const override { return QStringLiteral("MultiLectureSession"); }

    // ---- Stored choices ----
    // Sub-lecture id text -> room id texts.
    const OrderedMap<QStringList>& subLectureRoomMappings() const { return m_roomMappings; }
    // Sub-lecture id text -> teacher id text.
    const StringMap& subLectureProfessorMappings() const { return m_professorMappings; }
    void setSubLectureProfessor(const KTObject& subLecture, const KTObject& professor);  // notifies
    // Room id text -> priority.
    const OrderedMap<RoomPriority>& roomPriorities() const { return m_roomPriorities; }
    void setRoomPriority(const KTObject& room, RoomPriority priority);  // notifies
    bool allowRoomSharing = false;
    bool requireSameBuilding = false;
    std::optional<QString> dataEnvironmentRef;

    // ---- Length ----
    // This kind's own length in slots: what getInterval covers. getDuration and addSession keep
    // using the base duration; both are read from the same key, so they agree after loading.
    int getLength() const override { return m_length; }
    // Slots above 0: length := slots, then setDuration(slots x 60); notifies.
    void setLength(int slotCount) override;
    // Minutes above 0: length := minutes / 60 rounded half away from zero, at least 1; notifies.
    void setDuration(int minutes);

    // ---- Group multi-lecture ----
    KTObject* getGroupMultiLecture() const { return m_groupMultiLecture; }
    // A lecture or none becomes the group multi-lecture; then the Session parent (and time
    // collection); notifies.
    void setParentLecture(KTObject* parent) override;
    // As setParentLecture for a lecture or none; anything else is refused with a warning.
    void setLecture(KTObject* lecture) override;
    // The group multi-lecture when it is a lecture.
    KTObject* getLecture() const override;
    // Its sub-lectures; empty without group multi-lecture.
    std::vector<SubLectureLink*> getSubLectures() const;

    // ---- Rooms and teachers ----
    // The first sub-lecture whose mapping holds the room's id, or whose mapping is absent or
    // empty and whose own rooms include the room.
    SubLectureLink* getSubLecture(const Room& room) const;
    // The first sub-lecture mapped to the teacher's id.
    SubLectureLink* getSubLectureForProfessor(const KTObject& professor) const;
    RoomPriority getRoomPriority(const KTObject& room) const;
    bool hasProfessor(const KTObject* professor) const;
    // Adds the room's id to the sub-lecture's mapping (created when absent); notifies only when
    // the id was new.
    void assignRoomToSubLecture(const SubLectureLink& subLecture, const Room& room);
    // Removes the room's id from an existing mapping and notifies.
    void deleteRoomForSubLecture(const SubLectureLink& subLecture, const Room& room);
    // Every mapped room and the own rooms of unmapped sub-lectures, in the school's room order.
    std::vector<Room*> getAllRooms() const;
    std::vector<Room*> rooms() const override { return getAllRooms(); }
    std::vector<Room*> getRooms() const override { return getAllRooms(); }
    // The sub-lecture's mapped rooms (school order), else its own rooms.
    std::vector<Room*> getRooms(const SubLectureLink& subLecture) const;

    // The sub-lecture's room and teacher choices move from the old id text to the new one (a
    // sub-lecture that was given an id after it was read with 0). No notification.
    void renameSubLectureKey(const QString& oldKey, const QString& newKey);

    // Empties the three maps, then the base release.
    void releaseResources() override;

    // The MultiSession keys ("type" and "length" in their places), then "subLectureRoomMappings",
    // "subLectureProfessorMappings", "roomPriorities", "allowRoomSharing",
    // "requireSameBuilding", "dataEnvironmentRef".
    Json toJson() const override;
    void fromJson(const Json& json) override;

protected:
    // Teachers, rooms and group of the group multi-lecture and its mappings; the children of the
    // multi-session play no part.
    std::shared_ptr<SessionResources> buildResources(int depth, QSet<QString> visited) const override;

private:
    const MultiLectureLink* multiLecture() const;
    SchoolLink* school() const;
    const QStringList* roomMappingOf(const SubLectureLink& subLecture) const;
    void addMappedProfessors(SessionResources& resources, const SchoolLink& school) const;
    static std::vector<Room*> schoolRoomsWithIds(const SchoolLink& school, const QSet<QString>& ids);

    OrderedMap<QStringList> m_roomMappings;
    StringMap m_professorMappings;
    OrderedMap<RoomPriority> m_roomPriorities;
    int m_length = 1;
    KTObject* m_groupMultiLecture = nullptr;
};

}  // namespace kt
