/*
 * Builds the eleven items of a teacher's week and carries them, with the plain fields, to and from
 * the JSON document form. One static table ties each key to a getter, a setter and an item, and
 * both toJson and fromJson walk it, so the two directions agree on keys and order. The constructor
 * creates the items, keeps typed raw pointers to them and hands ownership to the base class. The
 * accessors follow those pointers without a null check, so they rely on the constructor having
 * filled each one.
 */
#include "kt01/objects/profiles/professor_profile.h"

#include "kt01/objects/model_json.h"
#include "kt01/objects/profiles/profile_json.h"

namespace kt {

// The value travels through read and write, in the unit of the profile's own accessors, while item
// reaches the flags. The item column is a plain function pointer because the accessors return
// different item classes, so their member pointers have no common type.
struct ProfessorProfile::ItemKey {
    const char* key;
    int (ProfessorProfile::*read)() const;
    void (ProfessorProfile::*write)(int);
    ProfileItem& (*item)(const ProfessorProfile&);
};

namespace {
// Wraps one item accessor as a free function. The returned reference converts to the ProfileItem
// base, which gives every instantiation the same signature and lets the table hold them in one
// column.
template <auto Accessor>
ProfileItem& itemOf(const ProfessorProfile& profile)
{
    return (profile.*Accessor)();
}
}  // namespace

// The table is built on the first call and shared by all profiles. It holds only member and
// function pointers, no objects, so the profile is supplied at each use.
const std::vector<ProfessorProfile::ItemKey>& ProfessorProfile::itemKeys()
{
    static const std::vector<ItemKey> keys{
        {"freeAfternoons", &ProfessorProfile::freeAfternoons, &ProfessorProfile::setFreeAfternoons,
            &itemOf<&ProfessorProfile::freeAfternoonsItem>},
        {"freeDays", &ProfessorProfile::freeDays, &ProfessorProfile::setFreeDays,
            &itemOf<&ProfessorProfile::freeDaysItem>},
        {"freeMornings", &ProfessorProfile::freeMornings, &ProfessorProfile::setFreeMornings,
            &itemOf<&ProfessorProfile::freeMorningsItem>},
        {"maxGaps", &ProfessorProfile::maxGaps, &ProfessorProfile::setMaxGaps, &itemOf<&ProfessorProfile::maxGapsItem>},
        {"minGaps", &ProfessorProfile::minGaps, &ProfessorProfile::setMinGaps, &itemOf<&ProfessorProfile::minGapsItem>},
        {"maxPermanenceHours", &ProfessorProfile::maxPermanenceHours, &ProfessorProfile::setMaxPermanenceHours,
            &itemOf<&ProfessorProfile::stayMaxItem>},
        {"minPermanenceHours", &ProfessorProfile::minPermanenceHours, &ProfessorProfile::setMinPermanenceHours,
            &itemOf<&ProfessorProfile::stayMinItem>},
        {"maxDailyPermanenceHours", &ProfessorProfile::maxDailyPermanenceHours,
            &ProfessorProfile::setMaxDailyPermanenceHours, &itemOf<&ProfessorProfile::maxDailyStayItem>},
        {"maxContinuousSessions", &ProfessorProfile::maxContinuousSessions, &ProfessorProfile::setMaxContinuousSessions,
            &itemOf<&ProfessorProfile::maxContinuousSessionsItem>},
        {"maxDailySessions", &ProfessorProfile::maxDailySessions, &ProfessorProfile::setMaxDailySessions,
            &itemOf<&ProfessorProfile::maxSessionsDayItem>},
        {"minDailySessions", &ProfessorProfile::minDailySessions, &ProfessorProfile::setMinDailySessions,
            &itemOf<&ProfessorProfile::minSessionsDayItem>},
    };
    return keys;
}

ProfessorProfile::ProfessorProfile(QString name)
    : Profile(std::move(name))
{
    auto freeAfternoons = std::make_unique<FreeAfternoonsItem>();
    auto freeDays = std::make_unique<FreeDaysItem>();
    auto freeMornings = std::make_unique<FreeMorningsItem>();
    auto maxGaps = std::make_unique<MaxGapsItem>();
    auto minGaps = std::make_unique<MinGapsItem>();
    auto stayMax = std::make_unique<StayMaxItem>();
    auto stayMin = std::make_unique<StayMinItem>();
    auto maxDailyStay = std::make_unique<MaxDailyStayItem>();
    auto maxContinuous = std::make_unique<MaxContinuousSessionsItem>();
    auto maxSessionsDay = std::make_unique<MaxSessionsDayItem>();
    auto minSessionsDay = std::make_unique<MinSessionsDayItem>();
    // The raw pointers must be taken before the moves below, because a moved-from unique_ptr is
    // null. The items themselves stay at their heap addresses, so these pointers remain valid as
    // long as the base class keeps the items.
    m_freeAfternoons = freeAfternoons.get();
    m_freeDays = freeDays.get();
    m_freeMornings = freeMornings.get();
    m_maxGaps = maxGaps.get();
    m_minGaps = minGaps.get();
    m_stayMax = stayMax.get();
    m_stayMin = stayMin.get();
    m_maxDailyStay = maxDailyStay.get();
    m_maxContinuous = maxContinuous.get();
    m_maxSessionsDay = maxSessionsDay.get();
    m_minSessionsDay = minSessionsDay.get();
    std::vector<std::unique_ptr<ProfileItem>> items;
    // This order becomes the item order of the base class: keyed searches and re-evaluation follow
    // it. It matches the order of the key table.
    items.push_back(std::move(freeAfternoons));
    items.push_back(std::move(freeDays));
    items.push_back(std::move(freeMornings));
    items.push_back(std::move(maxGaps));
    items.push_back(std::move(minGaps));
    items.push_back(std::move(stayMax));
    items.push_back(std::move(stayMin));
    items.push_back(std::move(maxDailyStay));
    items.push_back(std::move(maxContinuous));
    items.push_back(std::move(maxSessionsDay));
    items.push_back(std::move(minSessionsDay));
    // Adopting sets the back pointers but evaluates nothing, so no item is in force until a value
    // or flag is written or the profile is refreshed.
    adoptItems(std::move(items));
}

int ProfessorProfile::maxDailyPermanenceHours() const
{
    const auto& time = m_maxDailyStay->timeValue();
    // An unset time and 00:00 both read as 0 here.
    return time ? time->minutes() : 0;
}

void ProfessorProfile::setMaxDailyPermanenceHours(int minutes)
{
    // Splits the minutes for the time type: 450 becomes 7 hours and 30 minutes. A 0 passes the
    // time 00:00, not an unset value.
    m_maxDailyStay->setValue(KTTime::fromHoursMinutes(minutes / 60, minutes % 60));
}

void ProfessorProfile::setValue(const QString& key, const QString& text)
{
    // This limit is a plain field with no item behind it, so the base search could not find it.
    // The key must match exactly, including case.
    if (key == QStringLiteral("maxSessions")) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // "12" gives 12 and "0" gives 0, while "-3" and "abc" both give -1, meaning no limit.
        maxSessions = ok && value >= 0 ? value : -1;
        return;
    }
    Profile::setValue(key, text);
}

Json ProfessorProfile::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    for (const ItemKey& entry : itemKeys()) {
        const std::string key = entry.key;
        const ProfileItem& item = entry.item(*this);
        // Reads through the profile's getter and not the item's own value, so the daily stay is
        // written as a number of minutes and not as a time.
        json[key] = (this->*entry.read)();
        // The minimum-gaps limit is always stored as a wish.
        json[key + "_must"] = key == "minGaps" ? false : item.isMust;
        json[key + "_severity"] = item.severity;
        json[key + "_enabled"] = item.isEnabled();
        // This field has no item of its own, so it is slipped in from inside the loop to follow
        // the daily stay.
        if (key == "maxDailyPermanenceHours")
            json["exactCenterPermanenceHours"] = exactCenterPermanenceHours;
    }
    json["maxSessions"] = maxSessions;
    json["maxConsecutiveDays"] = maxConsecutiveDays;
    json["compactSessions"] = compactSessions;
    json["balancedDays"] = balancedDays;
    model_json::writeRecordTail(json, *this);
    return json;
}

std::unique_ptr<ProfessorProfile> ProfessorProfile::fromJson(const Json& json)
{
    // The unique_ptr owns the profile until the return, so a reader that raises halfway discards
    // the partly filled object. No school is attached yet, so items see a grid of 0 days until
    // setSchool evaluates them again.
    auto profile = std::make_unique<ProfessorProfile>(json::readString(json, "name"));
    profile->id = profile_json::readId(json);
    for (const ItemKey& entry : itemKeys()) {
        const std::string key = entry.key;
        const int value = profile_json::readValue(json, key, 0);
        (profile.get()->*entry.write)(value);
        profile_json::readItemFlags(entry.item(*profile), json, key);
        if (key == "maxDailyPermanenceHours")
            profile->exactCenterPermanenceHours = profile_json::readValue(json, "exactCenterPermanenceHours", 0);
    }
    // The defaults repeat the field initialisers: a missing session limit means none (-1), a
    // missing day limit is 0.
    profile->maxSessions = profile_json::readValue(json, "maxSessions", -1);
    profile->maxConsecutiveDays = profile_json::readValue(json, "maxConsecutiveDays", 0);
    profile->compactSessions = json::readBool(json, "compactSessions", false);
    profile->balancedDays = json::readBool(json, "balancedDays", false);
    model_json::readRecordTail(*profile, json, model_json::ImportParameters::strict);
    return profile;
}

}  // namespace kt
