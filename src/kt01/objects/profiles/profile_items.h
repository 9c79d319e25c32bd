// The sixteen kinds of profile items. A ProfessorProfile holds the eleven teacher kinds, a
// LectureProfile the five lecture kinds (MaxConsecutiveDays, MaxAfternoons, MaxMornings,
// MinDaysBetweenSessions, SessionDistance). Each kind is small: its names, its activation rule
// (checkValue), its marking (calculateFull) and its extra JSON keys.
#pragma once

#include "kt01/objects/profiles/profile_item.h"

namespace kt {

// The declarations every kind repeats.
#define KT_PROFILE_ITEM_KIND(Kind)                                                                                     \
public:                                                                                                                \
    QString className() const override                                                                                 \
    {                                                                                                                  \
        return QStringLiteral(#Kind);                                                                                  \
    }                                                                                                                  \
    QString checkValue() const override;                                                                               \
    void calculateFull(const ProfileOwner& owner, const TimeCollection* tc, ProfileMatrix& matrix,                     \
        const ProfileOccupancy& occupancy) const override;

// An integer kind that, unlike the plain ones, re-evaluates its activation also when it is given
// a value of another type.
class ReevaluatingIntegerItem : public ProfileItem {
protected:
    bool reevaluatesForeignValues() const override { return true; }
};

// A kind whose value is whole hours; the stored integer is the minutes.
class HoursItem : public ProfileItem {
public:
    // The hours, or none.
    std::optional<int> hours() const { return m_hours; }
    ProfileValue getValue() const override;
    void setValue(const ProfileValue& value) override;

protected:
    bool reevaluatesForeignValues() const override { return true; }
    // The weekly stay of the placement in whole hours, a started hour counting when more than
    // five minutes of it are used (125 minutes are 2 hours, 126 are 3).
    static int weeklyStayHours(const ProfileOccupancy& occupancy);
    // "deactivated", errorCode or "" by the hours and the grid's weekly class minutes.
    QString checkHours(const QString& errorCode) const;
    // "Name: " + word + hours + tail, or "Name: deactivated" below 1 hour.
    QString hoursText(const QString& word, const QString& tail) const;

private:
    std::optional<int> m_hours = -1;
};

class FreeAfternoonsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(FreeAfternoonsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }

protected:
    void writeExtraJson(Json& json) const override;
};

class FreeDaysItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(FreeDaysItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }

protected:
    void writeExtraJson(Json& json) const override;
};

class FreeMorningsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(FreeMorningsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }

protected:
    void writeExtraJson(Json& json) const override;
};

// Compares by value and flags.
class MaxGapsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxGapsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Max Gaps"); }
    QString toString() const override;
    bool sameAs(const ProfileItem& other) const override;

protected:
    void writeExtraJson(Json& json) const override;
};

class MinGapsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MinGapsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Min Gaps"); }

protected:
    void writeExtraJson(Json& json) const override;
};

class StayMaxItem : public HoursItem {
    KT_PROFILE_ITEM_KIND(StayMaxItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Maximum Weekly Stay"); }
    QString toString() const override;

protected:
    void writeExtraJson(Json& json) const override;
};

// The one soft kind: it marks 1 (possible), never 2.
class StayMinItem : public HoursItem {
    KT_PROFILE_ITEM_KIND(StayMinItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Minimum Weekly Stay"); }
    QString toString() const override;

protected:
    void writeExtraJson(Json& json) const override;
};

// A time of day read as minutes; a new item holds 23:59.
class MaxDailyStayItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxDailyStayItem)
    MaxDailyStayItem();
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Maximum Daily Stay Time"); }
    ProfileValueType getType() const override { return ProfileValueType::time; }
    ProfileValue getValue() const override;
    void setValue(const ProfileValue& value) override;
    QString toString() const override;
    const std::optional<KTTime>& timeValue() const { return m_timeValue; }

protected:
    bool reevaluatesForeignValues() const override { return true; }
    void writeExtraJson(Json& json) const override;

private:
    std::optional<KTTime> m_timeValue;
};

class MaxContinuousSessionsItem : public ReevaluatingIntegerItem {
    KT_PROFILE_ITEM_KIND(MaxContinuousSessionsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Maximum Continuous Sessions"); }
    QString toString() const override;

protected:
    void writeExtraJson(Json& json) const override;
};

// Compares by value and flags.
class MaxSessionsDayItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxSessionsDayItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Maximum Sessions Per Day"); }
    QString toString() const override;
    bool sameAs(const ProfileItem& other) const override;

protected:
    void writeExtraJson(Json& json) const override;
};

// Compares by value and flags.
class MinSessionsDayItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MinSessionsDayItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Minimum Sessions Per Day"); }
    QString toString() const override;
    bool sameAs(const ProfileItem& other) const override;

protected:
    void writeExtraJson(Json& json) const override;
};

// Named "MaxDaysConsecutiveItem"; found by the keyed setter through its class name.
class MaxConsecutiveDaysItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxConsecutiveDaysItem)
    QString getName() const override { return QStringLiteral("MaxDaysConsecutiveItem"); }
    QString getDescription() const override { return getName(); }
};

class MaxAfternoonsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxAfternoonsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }
};

class MaxMorningsItem : public ProfileItem {
    KT_PROFILE_ITEM_KIND(MaxMorningsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }
};

class MinDaysBetweenSessionsItem : public ReevaluatingIntegerItem {
    KT_PROFILE_ITEM_KIND(MinDaysBetweenSessionsItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Minimum Days Between Sessions"); }
    QString toString() const override;

protected:
    void writeExtraJson(Json& json) const override;
};

class SessionDistanceItem : public ReevaluatingIntegerItem {
    KT_PROFILE_ITEM_KIND(SessionDistanceItem)
    QString getName() const override { return className(); }
    QString getDescription() const override { return QStringLiteral("Session Distance"); }
    QString toString() const override;

protected:
    void writeExtraJson(Json& json) const override;
};

#undef KT_PROFILE_ITEM_KIND

// The gap slots the day would have after one more session at the slot.
int gapSlotsAfterPlacing(const std::vector<std::vector<bool>>& usage, const TimeCollection* tc, int day, int slot);

}  // namespace kt
