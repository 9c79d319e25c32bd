// The constraint profile that teachers share: eleven items about a teacher's week (free days,
// mornings and afternoons, gaps, weekly and daily stay, sessions in a row and per day) and a few
// plain limits and preferences. The School owns its professor profiles; a teacher names one by id.
#pragma once

#include <memory>

#include "kt01/objects/profiles/profile.h"
#include "kt01/objects/profiles/profile_items.h"

namespace kt {

class ProfessorProfile : public Profile {
public:
    explicit ProfessorProfile(QString name = {});
    QString className() const override { return QStringLiteral("ProfessorProfile"); }

    // ---- Plain fields ----
    int exactCenterPermanenceHours = 0;  // stored and copied only
    bool compactSessions = false;
    bool balancedDays = false;
    int maxSessions = -1;  // most sessions in the week; -1 for none
    int maxConsecutiveDays = 0;

    // ---- Item accessors: every write goes through the item's setValue ----
    int freeAfternoons() const { return m_freeAfternoons->rawInteger(); }
    void setFreeAfternoons(int value) { m_freeAfternoons->setValue(value); }
    int freeDays() const { return m_freeDays->rawInteger(); }
    void setFreeDays(int value) { m_freeDays->setValue(value); }
    int freeMornings() const { return m_freeMornings->rawInteger(); }
    void setFreeMornings(int value) { m_freeMornings->setValue(value); }
    int maxGaps() const { return m_maxGaps->rawInteger(); }
    void setMaxGaps(int value) { m_maxGaps->setValue(value); }
    int minGaps() const { return m_minGaps->rawInteger(); }
    void setMinGaps(int value) { m_minGaps->setValue(value); }
    // Hours, despite the names of the two below; 0 when unset.
    int maxPermanenceHours() const { return m_stayMax->hours().value_or(0); }
    void setMaxPermanenceHours(int hours) { m_stayMax->setValue(hours); }
    int minPermanenceHours() const { return m_stayMin->hours().value_or(0); }
    void setMinPermanenceHours(int hours) { m_stayMin->setValue(hours); }
    // Minutes of the daily stay time; 0 when unset. Writing raises ArgumentError for minutes
    // outside 0..1439.
    int maxDailyPermanenceHours() const;
    void setMaxDailyPermanenceHours(int minutes);
    int maxContinuousSessions() const { return m_maxContinuous->rawInteger(); }
    void setMaxContinuousSessions(int value) { m_maxContinuous->setValue(value); }
    int maxDailySessions() const { return m_maxSessionsDay->rawInteger(); }
    void setMaxDailySessions(int value) { m_maxSessionsDay->setValue(value); }
    int minDailySessions() const { return m_minSessionsDay->rawInteger(); }
    void setMinDailySessions(int value) { m_minSessionsDay->setValue(value); }

    // The items themselves, for the flags.
    FreeAfternoonsItem& freeAfternoonsItem() const { return *m_freeAfternoons; }
    FreeDaysItem& freeDaysItem() const { return *m_freeDays; }
    FreeMorningsItem& freeMorningsItem() const { return *m_freeMornings; }
    MaxGapsItem& maxGapsItem() const { return *m_maxGaps; }
    MinGapsItem& minGapsItem() const { return *m_minGaps; }
    StayMaxItem& stayMaxItem() const { return *m_stayMax; }
    StayMinItem& stayMinItem() const { return *m_stayMin; }
    MaxDailyStayItem& maxDailyStayItem() const { return *m_maxDailyStay; }
    MaxContinuousSessionsItem& maxContinuousSessionsItem() const { return *m_maxContinuous; }
    MaxSessionsDayItem& maxSessionsDayItem() const { return *m_maxSessionsDay; }
    MinSessionsDayItem& minSessionsDayItem() const { return *m_minSessionsDay; }

    // "maxSessions" takes an integer (-1 when it does not parse or is negative); every other key
    // goes to the profile's keyed setter.
    void setValue(const QString& key, const QString& text) override;

    // The 54 keys of the document form: "id", "name", four keys per item ("freeAfternoons",
    // "freeAfternoons_must", "freeAfternoons_severity", "freeAfternoons_enabled", ...) with
    // "exactCenterPermanenceHours" after the daily stay, then the plain fields and the tail.
    Json toJson() const override;
    // Missing item values read as 0 (so maxGaps 0 is in force); "_enabled" and "_severity" only
    // when present. Raises TypeError for a value of the wrong kind and RangeError for a number
    // outside what the model holds.
    static std::unique_ptr<ProfessorProfile> fromJson(const Json& json);

private:
    // The eleven keys with their items and accessors, in document order.
    struct ItemKey;
    static const std::vector<ItemKey>& itemKeys();

    FreeAfternoonsItem* m_freeAfternoons = nullptr;
    FreeDaysItem* m_freeDays = nullptr;
    FreeMorningsItem* m_freeMornings = nullptr;
    MaxGapsItem* m_maxGaps = nullptr;
    MinGapsItem* m_minGaps = nullptr;
    StayMaxItem* m_stayMax = nullptr;
    StayMinItem* m_stayMin = nullptr;
    MaxDailyStayItem* m_maxDailyStay = nullptr;
    MaxContinuousSessionsItem* m_maxContinuous = nullptr;
    MaxSessionsDayItem* m_maxSessionsDay = nullptr;
    MinSessionsDayItem* m_minSessionsDay = nullptr;
};

}  // namespace kt
