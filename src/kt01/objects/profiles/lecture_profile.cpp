/*
 * Builds a lecture's scheduling profile from five constraint items and a set of plain preference
 * fields, and converts it to and from a flat JSON record. The constructor hands the items to the
 * base class and keeps raw pointers to them. Writing and reading both go through the same two
 * tables, itemKeys for the items and visitPreferences for the fields, so the two directions use
 * the same keys.
 */
#include "kt01/objects/profiles/lecture_profile.h"

#include "kt01/objects/model_json.h"
#include "kt01/objects/profiles/profile_json.h"

namespace kt {

namespace {

// Puts a new item into the owning list and returns a non-owning pointer of its concrete type,
// which the list's element type would lose.
template <typename Item>
Item* adopt(std::vector<std::unique_ptr<ProfileItem>>& items)
{
    auto item = std::make_unique<Item>();
    Item* raw = item.get();
    items.push_back(std::move(item));
    return raw;
}

// The fields of the preferences, written and read in this order.
template <typename Profile, typename Visit>
void visitPreferences(Profile& p, Visit visit)
{
    // Profile is deduced as const when writing and mutable when reading, so one list serves both.
    // The strings are the stored keys; renaming one orphans the values in existing documents.
    visit("distributeDays", p.distributeDays);
    visit("concentrateDays", p.concentrateDays);
    visit("preferredTimeOfDay", p.preferredTimeOfDay);
    visit("allowDoubleSessions", p.allowDoubleSessions);
    visit("allowTripleSessions", p.allowTripleSessions);
    visit("maxSessionDuration", p.maxSessionDuration);
    visit("minSessionDuration", p.minSessionDuration);
    visit("preferredSessionDuration", p.preferredSessionDuration);
    visit("allowRoomSplit", p.allowRoomSplit);
    visit("allowProfessorSplit", p.allowProfessorSplit);
    visit("priority", p.priority);
    visit("difficulty", p.difficulty);
    visit("ludic", p.ludic);
}

}  // namespace

LectureProfile::LectureProfile(QString name)
    : Profile(std::move(name))
{
    std::vector<std::unique_ptr<ProfileItem>> items;
    m_maxConsecutiveDays = adopt<MaxConsecutiveDaysItem>(items);
    m_maxAfternoons = adopt<MaxAfternoonsItem>(items);
    m_maxMornings = adopt<MaxMorningsItem>(items);
    m_minDaysBetween = adopt<MinDaysBetweenSessionsItem>(items);
    m_sessionDistance = adopt<SessionDistanceItem>(items);
    // Moving the list transfers ownership without relocating the items, so the member pointers set
    // above still point at them.
    adoptItems(std::move(items));
}

std::vector<std::pair<std::string, ProfileItem*>> LectureProfile::itemKeys() const
{
    return {{"maxConsecutiveDays", m_maxConsecutiveDays}, {"maxAfternoons", m_maxAfternoons},
        {"maxMornings", m_maxMornings}, {"minDaysBetweenSessions", m_minDaysBetween},
        {"sessionDistance", m_sessionDistance}};
}

Json LectureProfile::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    // Each item becomes four flat keys, for example maxMornings_value, maxMornings_must,
    // maxMornings_severity and maxMornings_enabled.
    for (const auto& [key, item] : itemKeys()) {
        json[key + "_value"] = item->rawInteger();
        json[key + "_must"] = item->isMust;
        json[key + "_severity"] = item->severity;
        json[key + "_enabled"] = item->isEnabled();
    }
    visitPreferences(*this, [&](const char* key, const auto& field) { json[key] = field; });
    model_json::writeRecordTail(json, *this);
    return json;
}

std::unique_ptr<LectureProfile> LectureProfile::fromJson(const Json& json)
{
    auto profile = std::make_unique<LectureProfile>(json::readString(json, "name"));
    profile->id = profile_json::readId(json);
    for (const auto& [key, item] : profile->itemKeys()) {
        // Without a value key, setValue is not called and the item keeps what its constructor gave
        // it.
        if (json::member(json, key + "_value"))
            item->setValue(profile_json::readValue(json, key + "_value", -1));
        profile_json::readItemFlags(*item, json, key);
    }
    visitPreferences(*profile, [&](const char* key, auto& field) {
        using Field = std::decay_t<decltype(field)>;
        // The branch is chosen at compile time, since each reader fits only its own field type.
        // The field's current value is passed as the fallback.
        if constexpr (std::is_same_v<Field, bool>)
            field = json::readBool(json, key, field);
        else if constexpr (std::is_same_v<Field, QString>)
            field = json::readString(json, key, field);
        else
            field = profile_json::readValue(json, key, field);
    });
    model_json::readRecordTail(*profile, json, model_json::ImportParameters::strict);
    return profile;
}

}  // namespace kt
