/*
 * Writes and reads a stand-by duty as a JSON record; its id is set after construction, and the
 * record tail is read with strict import parameters.
 */
#include "kt01/objects/stand_by.h"

#include "kt01/objects/model_json.h"

namespace kt {

Json StandBy::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    model_json::writeRecordTail(json, *this);
    return json;
}

std::unique_ptr<StandBy> StandBy::fromJson(const Json& json)
{
    auto standBy = std::make_unique<StandBy>(json::readString(json, "name"));
    standBy->id = json::readId(json, "id");
    model_json::readRecordTail(*standBy, json, model_json::ImportParameters::strict);
    return standBy;
}

}  // namespace kt
