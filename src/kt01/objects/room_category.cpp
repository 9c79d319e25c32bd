/*
 * Keeps a category's room list as id texts without repeats when rooms are added through addRoom,
 * and converts the category to and from its document form.
 */
#include "kt01/objects/room_category.h"

#include "kt01/objects/model_json.h"
#include "kt01/objects/room.h"

namespace kt {

void RoomCategory::addRoom(const Room& room)
{
    const QString roomId = model_json::idText(room.id);
    // The text form is compared, so the list must hold plain decimal ids; adding room 3 twice
    // leaves a single "3".
    if (!roomIDs.contains(roomId))
        roomIDs.append(roomId);
}

void RoomCategory::deleteRoom(const Room& room)
{
    roomIDs.removeOne(model_json::idText(room.id));
}

// The color is left out, so a category read back has the default white.
Json RoomCategory::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["equipmentSpecs"] = json::textArray(equipmentSpecs);
    json["minCapacity"] = minCapacity;
    json["maxCapacity"] = maxCapacity;
    json["roomIDs"] = json::textArray(roomIDs);
    model_json::writeRecordTail(json, *this);
    return json;
}

std::unique_ptr<RoomCategory> RoomCategory::fromJson(const Json& json)
{
    auto category = std::make_unique<RoomCategory>(json::readString(json, "name"));
    category->id = json::readId(json, "id");
    category->equipmentSpecs = model_json::readTextList(json, "equipmentSpecs");
    // Each bound is read separately, negative values included, and a minimum above the maximum is
    // kept as it stands.
    category->minCapacity = json::readBoundedInt(json, "minCapacity", -json::kMaxId, json::kMaxId, 0);
    category->maxCapacity = json::readBoundedInt(json, "maxCapacity", -json::kMaxId, json::kMaxId, 0);
    category->roomIDs = model_json::readTextList(json, "roomIDs");
    model_json::readRecordTail(*category, json, model_json::ImportParameters::strict);
    return category;
}

}  // namespace kt
