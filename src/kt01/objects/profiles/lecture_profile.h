// The constraint profile shared by group lectures: five items about how one group lecture's
// sessions spread over the week (consecutive days, mornings, afternoons, days and slots between
// sessions) and distribution preferences stored with it. The School owns its lecture profiles;
// a group lecture names one by id.
#pragma once

#include <memory>

#include "kt01/objects/profiles/profile.h"
#include "kt01/objects/profiles/profile_items.h"

namespace kt {

class LectureProfile : public Profile {
public:
    explicit LectureProfile(QString name = {});
    QString className() const override { return QStringLiteral("LectureProfile"); }

    // ---- Preferences, stored, copied and written with the profile ----
    bool distributeDays = false;
    bool concentrateDays = false;
    QString preferredTimeOfDay;
    bool allowDoubleSessions = false;
    bool allowTripleSessions = false;
    int maxSessionDuration = 0;
    int minSessionDuration = 0;
    int preferredSessionDuration = 0;
    bool allowRoomSplit = false;
    bool allowProfessorSplit = false;
    int priority = 5;
    int difficulty = 0;
    int ludic = 0;

    MaxConsecutiveDaysItem& maxConsecutiveDaysItem() const { return *m_maxConsecutiveDays; }
    MaxAfternoonsItem& maxAfternoonsItem() const { return *m_maxAfternoons; }
    MaxMorningsItem& maxMorningsItem() const { return *m_maxMornings; }
    MinDaysBetweenSessionsItem& minDaysBetweenSessionsItem() const { return *m_minDaysBetween; }
    SessionDistanceItem& sessionDistanceItem() const { return *m_sessionDistance; }

    // The 38 keys of the document form: "id", "name", four keys per item
    // ("maxConsecutiveDays_value", "_must", "_severity", "_enabled", ...), the preferences, the tail.
    Json toJson() const override;
    // An item value missing from the map leaves the item unset (-1) and out of force. Raises
    // TypeError for a value of the wrong kind and RangeError for a number out of range.
    static std::unique_ptr<LectureProfile> fromJson(const Json& json);

private:
    // The key stems and items in document order.
    std::vector<std::pair<std::string, ProfileItem*>> itemKeys() const;

    MaxConsecutiveDaysItem* m_maxConsecutiveDays = nullptr;
    MaxAfternoonsItem* m_maxAfternoons = nullptr;
    MaxMorningsItem* m_maxMornings = nullptr;
    MinDaysBetweenSessionsItem* m_minDaysBetween = nullptr;
    SessionDistanceItem* m_sessionDistance = nullptr;
};

}  // namespace kt
