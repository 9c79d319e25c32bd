// A constraint profile: a named, reusable set of limits (items) attached to teachers
// (ProfessorProfile) or group lectures (LectureProfile). It owns its items (std::unique_ptr),
// keeps the ones in force, derives from the school's grid where the morning ends and the
// afternoon starts, summarises one owner's placed sessions per day and lets the items in force
// mark a wish matrix for the owner's remaining sessions. The School owns its profiles; the
// profile's school and imposed grid are non-owning pointers.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kt01/objects/kt_object.h"
#include "kt01/objects/profiles/profile_item.h"

namespace kt {

class School;

class Profile : public KTObject {
public:
    ~Profile() override;

    // ---- Items ----
    std::vector<ProfileItem*> items() const;
    // The items in force, in the order they were activated.
    const std::vector<ProfileItem*>& activeItems() const { return m_activeItems; }
    bool isActive(const ProfileItem* item) const;
    // Appends the item unless it is listed; removes it (no effect when absent).
    void activate(ProfileItem* item);
    void deActivate(ProfileItem* item);

    // ---- School and grid ----
    School* getSchool() const { return m_school; }
    // Stores the school, derives the time boundaries from its grid and re-evaluates which items
    // are in force (their limits depend on the grid).
    void setSchool(School* school);
    // Imposes a grid, derives the boundaries again and re-evaluates the items.
    void applyTimeCollection(TimeCollection* tc);
    // The imposed grid, else the school's master collection, else none.
    TimeCollection* getTimeCollection() const override;
    // Derives the boundaries when the morning end or the afternoon start is unknown.
    void ensureTimeBoundaries();

    // ---- Time boundaries ----
    const std::optional<KTTime>& getMorningEnd() const { return m_morningEnd; }
    const std::optional<KTTime>& getAfternoonStart() const { return m_afternoonStart; }
    const std::optional<KTTime>& getLunchRangeStart() const { return m_lunchRangeStart; }
    const std::optional<KTTime>& getLunchRangeEnd() const { return m_lunchRangeEnd; }
    void setAfternoonStart(std::optional<KTTime> time) { m_afternoonStart = time; }
    void setLunchRangeStart(std::optional<KTTime> time) { m_lunchRangeStart = time; }
    void setLunchRangeEnd(std::optional<KTTime> time) { m_lunchRangeEnd = time; }

    // ---- Keyed access ----
    // "morningEnd", "afternoonStart", "lunchRangeStart", "lunchRangeEnd" (exact) read a boundary;
    // any other key finds the first item whose description or name, upper-cased, equals the key
    // upper-cased, with or without "ITEM" appended. None when nothing matches. Never raises.
    ProfileValue getValue(const QString& key) const;
    // The same search (also by class name) with the text converted by the item's type: an integer
    // (-1 when it does not parse), a time "HH:mm", a flag ("true"). A boundary key takes a time.
    // An error is written to the console and changes nothing.
    virtual void setValue(const QString& key, const QString& text);

    // ---- Evaluation for one owner ----
    // Rebuilds the arrays from the owner's fixed, locked and autolocated sessions.
    void updateArrays(const ProfileOwner& owner);
    const ProfileOccupancy& occupancy() const { return m_occupancy; }
    // The per-slot occupancy; empty before the first updateArrays.
    std::vector<std::vector<bool>> getUsage() const { return m_occupancy.usage; }
    // Every item in force marks the matrix, in activation order.
    void calculate(const ProfileOwner& owner, const TimeCollection* tc, ProfileMatrix& matrix,
        const ProfileOccupancy& occupancy) const;

protected:
    explicit Profile(QString name);
    // Takes the kind's items in their order and points them at this profile.
    void adoptItems(std::vector<std::unique_ptr<ProfileItem>> items);
    // Takes one more item after the kind's own and evaluates its activation.
    void appendItem(std::unique_ptr<ProfileItem> item);
    // Re-evaluates every item's activation, in item order.
    void refreshActivation();

private:
    void deriveTimeBoundaries();
    // The earliest start and latest end of the placed sessions of the school's group lectures of
    // that course lecture (Lunch -10, Break -11), in the given grid.
    std::optional<std::pair<int, int>> specialLectureSpan(const TimeCollection& tc, qint64 courseLectureId) const;
    ProfileItem* findItem(const QString& key, bool byClassName) const;
    void setBoundary(const QString& key, const QString& text);

    std::vector<std::unique_ptr<ProfileItem>> m_items;
    std::vector<ProfileItem*> m_activeItems;
    School* m_school = nullptr;
    TimeCollection* m_imposedTimeCollection = nullptr;
    ProfileOccupancy m_occupancy;
    std::optional<KTTime> m_morningEnd;
    std::optional<KTTime> m_afternoonStart;
    std::optional<KTTime> m_lunchRangeStart;
    std::optional<KTTime> m_lunchRangeEnd;
};

}  // namespace kt
