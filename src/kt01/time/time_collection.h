// A school's weekly bell schedule: days of ordered slot intervals, each slot with a type
// (0 class, 1 break, 2 lunch). Everything placed in time refers to a collection by
// (day index, slot index). The School owns its collections (std::unique_ptr); the school's
// TimeMonitor and every other holder keep non-owning pointers or the id.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "kt01/objects/kt_object.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/kt_time.h"
#include "kt01/time/slot_layout.h"

namespace kt {

class TimeCollection;
class TimeMonitor;

// The owner of a school's collections (the School): it knows which collection is the master,
// the first of its list, whose latest end limits how far the others may grow their days.
class TimeCollectionOwner {
public:
    virtual ~TimeCollectionOwner() = default;
    // The first collection of the owner's list, or nullptr when it has none.
    virtual const TimeCollection* getMasterTimeCollection() const = 0;
};

// Implemented by the model objects whose data depend on a time grid (courses, student groups,
// course and group lectures). The collection never calls them; the school's reaction to a
// change of a collection does.
class TimeListener {
public:
    virtual ~TimeListener() = default;
    virtual void timeChanged() = 0;
};

class TimeCollection : public KTObject {
public:
    static constexpr int kClassSlot = 0;
    static constexpr int kBreakSlot = 1;
    static constexpr int kLunchSlot = 2;
    static constexpr int kMinSlotMinutes = 5;

    // The base name is the given name; the collection name is the given name, "No name" when empty.
    explicit TimeCollection(const QString& name = {});
    ~TimeCollection() override;

    QString className() const override { return QStringLiteral("TimeCollection"); }
    // The collection name (which may differ from the base name, see the constructor).
    QString getName() const override { return m_collectionName; }

    // ---- Construction and default shapes ----

    // n days of the default pattern: 8 back-to-back slots of slotDuration from the configured
    // start, all class slots. Notifies; does not ask the monitor to recompute.
    // Raises RangeError for n outside 0..time_limits::kMaxDays.
    void initialize(int numDays);
    // Brings a loaded collection into shape: no days -> 7 default days; an empty day -> 9 class
    // slots 08:00-17:00; slot-type rows rebuilt to match the days. True when something changed.
    // Neither logs nor notifies.
    bool repair();

    // ---- Queries (never change the collection) ----

    int getDays() const { return static_cast<int>(m_intervals.size()); }
    // 0 for a day outside 0..days-1.
    int getNumSlots(int day) const;
    // Raise ArgumentError "Invalid day: d (must be 0-n)" / "Invalid slot: s (must be 0-n)".
    void validateDaySlot(int day, int slot) const;
    const KTInterval& getInterval(int day, int slot) const;
    int getSlotType(int day, int slot) const;
    // The day's own intervals in slot order (pointers into the collection, valid until the next
    // edit of that day); empty for a day out of range.
    std::vector<const KTInterval*> getTimeSlotsForDay(int day) const;
    // The slot types of a day (a copy); empty for a day out of range.
    std::vector<int> getSlotTypesForDay(int day) const;

    int getSlotDuration() const { return m_slotDuration; }
    int getStartHour() const { return m_startHour; }
    int getStartMinute() const { return m_startMinute; }
    bool isAllEqual() const { return m_allEqual; }
    // The configured start; raises ArgumentError when startHour/startMinute are out of range.
    KTTime getMorningStart() const;
    // The latest end of the days' last slots; 20:00 without days or when that end is 0.
    KTTime getAfternoonEnd() const;
    // The first slot of the day, in list order, with start <= minute < end.
    std::optional<int> getSlotContainingHour(int day, int minute) const;
    // Every slot's span, day by day.
    SlotLayout getSlotLayout() const;
    int getWeekTotalSlots() const;
    // Mean slot length rounded half away from zero; slotDuration when there are no slots.
    int getAverageSlotDuration() const;
    // Summed minutes of the class slots (type 0) of the week.
    qint64 getWeeklyStayMinutes() const;
    // True only for a position inside the slot types whose type is break (1).
    bool isBreakSlotAt(int day, int slot) const;
    // One flag per day: the day has at least one slot.
    std::vector<bool> workingDays() const;
    // One row per day and one cell per slot, every cell T{} (0, false, nullopt, ...).
    template <typename T>
    std::vector<std::vector<T>> getWorkingMatrix() const;

    // The latest end of the master collection's days, when this collection has an owner, the
    // owner has a master, this collection is not the master and that end is above 0.
    std::optional<int> getMasterEnd() const;

    bool isValid() const { return validate().isEmpty(); }
    // The validity errors in a fixed order; empty for a valid collection.
    QStringList validate() const;

    TimeCollectionOwner* getSchool() const { return m_school; }
    void setSchool(TimeCollectionOwner* school) { m_school = school; }
    TimeMonitor* getTimeMonitor() const { return m_timeMonitor; }
    // Set and cleared by the TimeMonitor when it registers or drops this collection.
    void setTimeMonitor(TimeMonitor* monitor) { m_timeMonitor = monitor; }

    // ---- Editing ----
    // Every check precedes every change: an operation that raises leaves the collection as it was
    // and notifies nobody. "Recompute" means the monitor's calculate(), run before the
    // notification. Each successful operation notifies the listeners once unless noted.

    // Collection name and base name; notifies.
    void setName(const QString& name) override;
    // 0..23, else ArgumentError; slots stay; notifies.
    void setStartHour(int hour);
    // 0..59, else ArgumentError; slots stay; notifies.
    void setStartMinute(int minute);
    // Shifts every slot of the day so the first starts at `start` (0..1439). Recompute.
    void moveStart(int day, int start);
    // True copies day 0's slots and types to every other day. Recompute, also for false.
    void setAllEqual(bool value);
    // Appends a slot without checks (used to copy another collection's days); a day out of
    // range does nothing at all. Notifies, no recompute.
    void addSlot(int day, int start, int duration, int type);
    // At most one lunch slot (type 2) per day. Recompute.
    void setSlotType(int day, int slot, int type);
    // Splits the slot `offset` minutes after its start; both parts at least 5 minutes. Recompute.
    void insertSlotDivider(int day, int slot, int offset);
    // slot1's duration becomes the sum; slot2 (which must be slot1 + 1) goes. Recompute.
    void mergeSlots(int day, int slot1, int slot2);
    // Resizes the slot by delta and moves every later slot of the day by delta. Recompute.
    void moveSlotDivider(int day, int slot, int delta);
    // Grows or shrinks the last slot (of every day when allEqual), capped at the master end and
    // never below 5 minutes; a day that cannot change is left alone. Delta 0 does nothing.
    // Raises RangeError for a day out of range when not allEqual. Notifies, no recompute.
    void extendLastSlot(int day, int delta);
    // A list of another length rebuilds every day with the default pattern (initialize); the
    // flag values themselves are not used.
    void setWorkingDays(const std::vector<bool>& days);
    // setNumSlots(d, n) for every day that has slots.
    void setSessionsPerDay(int slotsPerDay);
    // Appends slotDuration slots after the day's end (08:00 on an empty day), capped at the
    // master end, or drops slots from position n. n must lie in 0..time_limits::kMaxSlotsPerDay.
    // Recompute and notify, also when nothing changed.
    void setNumSlots(int day, int numSlots);

    // ---- Document form ----

    // "id", "name", "slotDuration", "allEqual", "startHour", "startMinute", "days", "intervals",
    // "slotTypes", "masterID" (always null), in this order.
    Json toJson() const override;
    // Empty days are repaired with a log line. Raises TypeError for scalar keys of the wrong
    // kind, a non-array "intervals" or malformed "slotTypes"; FormatException for malformed
    // "intervals" content (a day that is no list, a slot that is no object: default days would
    // silently drop what is placed on the grid), for more days or slots than the limits allow or
    // a first slot (used as the start time) outside the day; RangeError for absurd minute
    // values; StateError when the result is still invalid.
    static std::unique_ptr<TimeCollection> fromJson(const Json& json);

private:
    using Day = std::vector<std::unique_ptr<KTInterval>>;

    bool isDayInRange(int day) const { return day >= 0 && day < getDays(); }
    void checkDay(int day) const;
    // StateError when the day's slot-type row does not match its slots (an invalid collection).
    void checkSlotTypes(int day) const;
    int typeAtOr(int day, int slot, int fallback) const;
    std::vector<int>& typeRow(int day);
    int latestDayEnd() const;
    bool hasOtherLunchSlot(int day, int slot) const;

    void resetDays(int numDays);
    void appendIntervals(int day, int start, int duration, int count);
    void copyFirstDayToOthers();
    void extendLastSlotOfDay(int day, int delta, const std::optional<int>& masterEnd);
    void appendDefaultSlots(int day, int count);
    void truncateDay(int day, int numSlots);
    void recomputeAndNotify();

    QString logPrefix() const;
    static std::optional<qint64> firstSlotStart(const Json& json);
    static std::vector<Day> convertDays(const Json& days);
    void checkShapeLimits(const Json& days, const QString& key) const;
    void readStartTime(const Json& json);
    void readIntervals(const Json& json, const Json& intervals);
    void readDays(const Json& json);
    void readSlotTypes(const Json& json);
    void repairEmptyDaysAfterLoading();
    void checkLoaded() const;

    std::vector<Day> m_intervals;
    std::vector<std::vector<int>> m_slotTypes;
    int m_slotDuration = 60;
    QString m_collectionName;
    int m_startHour = 8;
    int m_startMinute = 0;
    bool m_allEqual = true;
    TimeCollectionOwner* m_school = nullptr;
    TimeMonitor* m_timeMonitor = nullptr;
};

template <typename T>
std::vector<std::vector<T>> TimeCollection::getWorkingMatrix() const
{
    std::vector<std::vector<T>> matrix;
    matrix.reserve(m_intervals.size());
    for (const Day& day : m_intervals)
        matrix.emplace_back(day.size(), T{});
    return matrix;
}

}  // namespace kt
