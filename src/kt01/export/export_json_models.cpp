/*
 * Builds JSON from the plain values from the inside out: a containing value calls toJson on what
 * it holds, through listJson for vectors, so a timetable pulls in its sessions and the manifest
 * its items, branding and labels. Text goes through toUtf8 on the way. A missing value is either
 * left out, through putIfPresent, or written as null, and code that reads the files depends on
 * which of the two a key uses. The methods change no state, so they can be called in any order.
 */
#include "kt01/export/export_json_models.h"

namespace kt {

namespace {

// Only an optional without a value drops the key: a startMinutes of 0 is still written as 0, and
// an empty text as an empty text.
template <typename Value>
void putIfPresent(Json& json, const char* key, const std::optional<Value>& value)
{
    if (!value)
        return;
    // Decided at compile time, so toUtf8 is compiled for text only and numbers are stored as they
    // are.
    if constexpr (std::is_same_v<Value, QString>)
        json[key] = toUtf8(*value);
    else
        json[key] = *value;
}

template <typename Item>
Json listJson(const std::vector<Item>& items)
{
    // Made an array before the loop, so an empty vector still gives a list.
    Json list = Json::array();
    for (const Item& item : items)
        list.push_back(item.toJson());
    return list;
}

Json textListJson(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toUtf8(text));
    return list;
}

}  // namespace

Json ColorData::toJson() const
{
    return Json{{"backgroundColor", toUtf8(backgroundColor)}, {"fontColor", toUtf8(fontColor)}};
}

Json SessionData::toJson() const
{
    // The colours' object is the starting point and the other keys are added to it, so both
    // colours stand beside the times, not nested under a key of their own.
    Json json = ColorData{backgroundColor, fontColor}.toJson();
    json["timeSlot"] = timeSlot;
    json["dayOfWeek"] = dayOfWeek;
    json["duration"] = duration;
    putIfPresent(json, "lectureName", lectureName);
    putIfPresent(json, "professorName", professorName);
    putIfPresent(json, "studentGroupName", studentGroupName);
    putIfPresent(json, "courseName", courseName);
    putIfPresent(json, "roomName", roomName);
    putIfPresent(json, "multiSessionRef", multiSessionRef);
    putIfPresent(json, "timeCollectionId", timeCollectionId);
    putIfPresent(json, "startMinutes", startMinutes);
    putIfPresent(json, "slotDurationMinutes", slotDurationMinutes);
    putIfPresent(json, "durationMinutes", durationMinutes);
    return json;
}

Json MultiSessionDetail::toJson() const
{
    return Json{{"id", toUtf8(id)}, {"fullContent", toUtf8(fullContent)}};
}

Json TimetableData::toJson() const
{
    Json json{{"id", toUtf8(id)}, {"name", toUtf8(name)}, {"type", toUtf8(type)},
        {"timeCollectionIds", textListJson(timeCollectionIds)}, {"sessions", listJson(sessions)}};
    // No value gives null, while a vector that is present but empty gives an empty list.
    json["multiSessionDetails"] = multiSessionDetails ? listJson(*multiSessionDetails) : Json(nullptr);
    return json;
}

Json TimeSlotData::toJson() const
{
    return Json{{"index", index}, {"startTime", toUtf8(startTime)}, {"endTime", toUtf8(endTime)},
        {"startMinutes", startMinutes}, {"durationMinutes", durationMinutes}};
}

Json TimeCollectionData::toJson() const
{
    Json json{{"id", toUtf8(id)}, {"numberOfDays", numberOfDays}, {"timeSlots", listJson(timeSlots)}};
    json["startTimesPerDay"] = nullptr;
    return json;
}

Json SchoolBranding::toJson() const
{
    Json json;
    json["logoFile"] = logoFile ? Json(toUtf8(*logoFile)) : Json(nullptr);
    json["colorPalette"] = ColorData{QStringLiteral("#1976D2"), QStringLiteral("#FFFFFF")}.toJson();
    return json;
}

Json ManifestItem::toJson() const
{
    Json json{
        {"id", toUtf8(id)}, {"name", toUtf8(name)}, {"type", toUtf8(type)}, {"timetableFile", toUtf8(timetableFile)}};
    putIfPresent(json, "course", course);
    return json;
}

Json ManifestData::toJson() const
{
    return Json{{"version", toUtf8(version)}, {"exportDate", toUtf8(exportDate)}, {"schoolName", toUtf8(schoolName)},
        {"branding", branding.toJson()}, {"items", listJson(items)},
        {"timeCollectionFiles", textListJson(timeCollectionFiles)}, {"labels", labels.toJson()}};
}

}  // namespace kt
