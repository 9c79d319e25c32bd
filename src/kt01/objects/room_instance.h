// The one concrete kind of room: a Room that knows its category and its student group by id and
// can be shown in the fix-sessions panel. Owned by the School like every room.
#pragma once

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/room.h"

namespace kt {

class RoomCategory;
class StudentGroup;

class RoomInstance : public Room, public PanelSchedulable {
public:
    explicit RoomInstance(QString name)
        : Room(std::move(name))
    {
    }
    static std::unique_ptr<RoomInstance> withName(QString name)
    {
        return std::make_unique<RoomInstance>(std::move(name));
    }

    QString className() const override { return QStringLiteral("RoomInstance"); }

    // categoryID becomes the category's id text (none for none) and the category records the
    // room. A previous category keeps the room in its list. Notifies.
    void setCategory(RoomCategory* category);
    // groupID becomes the group's id text; notifies.
    void setGroup(const StudentGroup& group);
    // A room knows its category and group by id only; look them up in the school.
    RoomCategory* getCategory() const { return nullptr; }
    StudentGroup* getGroup() const { return nullptr; }
    // Opaque white.
    QString getColor() const { return QStringLiteral("#FFFFFF"); }

    std::vector<Session*> getSessions() const override { return Room::getSessions(); }
    // The Room release, then a second pass that takes the room off the cached sessions again.
    void releaseResources() override;

    // "RoomInstance(id: 3, name: Lab, students: 20)"
    QString toString() const;
};

// Rooms are equal when their id, name, capacity, group and category are; this replaces the
// id-only equality of model objects.
bool operator==(const RoomInstance& a, const RoomInstance& b);
size_t qHash(const RoomInstance& room, size_t seed = 0);

}  // namespace kt
