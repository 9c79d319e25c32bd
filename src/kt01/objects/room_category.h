// A category of rooms (laboratories, gyms, ...) with its equipment and capacity range. It lists
// its rooms by id and never resolves them. Owned by the School (std::unique_ptr).
#pragma once

#include <memory>

#include <QStringList>

#include "kt01/objects/kt_object.h"

namespace kt {

class Room;

class RoomCategory : public KTObject {
public:
    explicit RoomCategory(QString name = {})
        : KTObject(std::move(name))
    {
    }
    QString className() const override { return QStringLiteral("RoomCategory"); }

    QStringList equipmentSpecs;
    qint64 minCapacity = 0;  // stored, not enforced
    qint64 maxCapacity = 0;  // stored, not enforced
    QString color = QStringLiteral("#FFFFFF");  // not stored in documents
    QStringList roomIDs;

    // Appends the room's id text unless present; no notification.
    void addRoom(const Room& room);
    // Removes the first occurrence of the room's id text; no notification.
    void deleteRoom(const Room& room);

    // "id", "name", "equipmentSpecs", "minCapacity", "maxCapacity", "roomIDs", "imported",
    // "additional", "importParameters".
    Json toJson() const override;
    // Raises TypeError for values of the wrong kind (a number among the room ids, for example).
    static std::unique_ptr<RoomCategory> fromJson(const Json& json);
};

}  // namespace kt
