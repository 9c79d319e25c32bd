// One limit of a constraint profile ("at most 2 gaps a day", "one free morning"): its value,
// its flags, whether the value puts it in force, and the marks it sets on a day x slot wish
// matrix for the owner's remaining sessions. Every kind derives from ProfileItem; the Profile
// owns its items (std::unique_ptr) and each item keeps a non-owning back-reference to it.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "kt01/time/kt_time.h"
#include "kt01/utils/json.h"

namespace kt {

class Profile;
class ProfileOwner;
class TimeCollection;

// The types an item's value can have; the keyed setter converts text by it.
enum class ProfileValueType { integer, time, boolean };

// An item value, or a boundary of a profile: none, an integer, a time or a flag.
using ProfileValue = std::variant<std::monostate, int, KTTime, bool>;

// The placement of one owner, summarised per day of its grid (Profile::updateArrays). Times are
// minutes since midnight; an end at midnight is 1440, so it stays later than every start.
struct ProfileOccupancy {
    std::vector<std::optional<int>> dayStarts;  // earliest start of a placed session, per day
    std::vector<std::optional<int>> dayEnds;  // latest end of a placed session, per day
    std::vector<int> sessionsPerDay;
    std::vector<std::vector<bool>> usage;  // per day, per slot (every row has day 0's count)

    int days() const { return static_cast<int>(dayEnds.size()); }
    bool hasSessions(int day) const { return day >= 0 && day < days() && dayStarts[day].has_value(); }
};

// One row per day, one value per slot: the wish scale (0 good, 1 possible, 2 impossible).
using ProfileMatrix = std::vector<std::vector<int>>;

class ProfileItem {
public:
    virtual ~ProfileItem() = default;
    ProfileItem(const ProfileItem&) = delete;
    ProfileItem& operator=(const ProfileItem&) = delete;

    // The class name, the "type" of the item's JSON.
    virtual QString className() const = 0;
    // The names the keyed access of a profile matches (upper-cased).
    virtual QString getName() const = 0;
    virtual QString getDescription() const = 0;
    virtual ProfileValueType getType() const { return ProfileValueType::integer; }
    // The kind's value: its integer, its hours or its time.
    virtual ProfileValue getValue() const { return m_value; }
    // Stores a value of the kind's type, then re-evaluates the activation. A value of another
    // type stores nothing; some kinds re-evaluate all the same (reevaluatesForeignValues).
    virtual void setValue(const ProfileValue& value);
    // "" when the value is valid and in force; "deactivated" when unset; otherwise an error code
    // "profile_error_..." (never shown, it only keeps the item out of force).
    virtual QString checkValue() const = 0;
    // Raises cells of the matrix for the owner's current placement. Called for active items only;
    // every kind returns without marks when a value or boundary it needs is missing.
    virtual void calculateFull(const ProfileOwner& owner, const TimeCollection* tc, ProfileMatrix& matrix,
        const ProfileOccupancy& occupancy) const = 0;
    // "type", "isMust", "enabled", "severity", "priority", "value", then the kind's own keys.
    Json toJson() const;
    // A diagnostic text: name, ": ", value, " (enabled)" or " (disabled)" unless the kind has its own.
    virtual QString toString() const;

    // Whether two items stand for the same limit. Most kinds compare by identity; a few compare
    // by kind, value and flags (see their classes).
    virtual bool sameAs(const ProfileItem& other) const { return this == &other; }

    // ---- Flags ----
    bool isMust = false;
    int severity = 1;
    int priority = 0;
    bool isEnabled() const { return m_enabled; }
    // Stores the flag and re-evaluates the activation.
    void setEnabled(bool enabled);

    // ---- Profile link ----
    Profile* getProfile() const { return m_profile; }
    // Set by the profile that creates the item; activation is evaluated from then on.
    void setProfile(Profile* profile) { m_profile = profile; }
    // Puts the item in or out of force in its profile: in force when it is enabled and
    // checkValue() accepts its value. Without a profile nothing happens; an error leaves the
    // activation as it was.
    void updateActivation();

    // The stored integer (minutes for the hours and time kinds); -1 when unset.
    int rawInteger() const { return m_value; }

protected:
    ProfileItem() = default;
    void storeInteger(int value) { m_value = value; }
    // The kind's extra JSON keys after "value".
    virtual void writeExtraJson(Json&) const { }
    // Whether a value of a foreign type still re-evaluates the activation.
    virtual bool reevaluatesForeignValues() const { return false; }
    // The number of days of the profile's grid; 0 without a profile or grid.
    int gridDays() const;
    // The profile's grid, or none.
    const TimeCollection* grid() const;

private:
    Profile* m_profile = nullptr;
    bool m_enabled = true;
    int m_value = -1;
};

// Helpers shared by the kinds' marking.
namespace profile_marks {
// What checkValue() gives for a value that leaves the item out of force without being an error.
inline const QString kDeactivated = QStringLiteral("deactivated");
// The number of slots in the day's row; 0 for a day outside the matrix.
int rowLength(const ProfileMatrix& matrix, int day);
// Sets the cell to value when it is lower; positions outside the matrix are ignored.
void raise(ProfileMatrix& matrix, int day, int slot, int value);
// Raises every cell of the row to 2 when the row exists.
void blockDay(ProfileMatrix& matrix, int day);
// The slot's start and end minutes in tc (the end not reduced to one day); none when tc lacks it.
std::optional<std::pair<int, int>> slotSpan(const TimeCollection* tc, int day, int slot);
// Whether tc says the slot is a class slot (false when tc lacks it).
bool isClassSlot(const TimeCollection* tc, int day, int slot);
// "Head: " + word + value + tail ("StayMaxItem: max 10 hours weekly stay"), or
// "Head: deactivated" for a value below 1.
QString limitText(const QString& head, const QString& word, int value, const QString& tail);
}  // namespace profile_marks

}  // namespace kt
