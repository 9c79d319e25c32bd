/*
 * Holds a weekly grid as two parallel lists, the intervals of each day and their slot types, and
 * edits, loads and saves them. Row and entry positions must match in both lists, so edits that add
 * or remove slots change both, and readers of a type check the lengths first. Edits validate
 * before they change anything, and many then let the time monitor calculate before the listeners
 * are told. Loading reads the start time and the rows, repairs empty days and ends in a shape
 * check that refuses a grid whose lists disagree.
 */
#include "kt01/time/time_collection.h"

#include <algorithm>
#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/time/time_limits.h"
#include "kt01/time/time_monitor.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {
constexpr int kDefaultDaySlots = 8;
// Repaired days have a fixed shape, nine 60-minute slots from 08:00 to 17:00, independent of the
// collection's own start time and slot duration.
constexpr int kRepairDaySlots = 9;
constexpr int kRepairDayStart = 8 * 60;
constexpr int kRepairSlotMinutes = 60;
constexpr int kEmptyDayStart = 8 * 60;
constexpr int kDefaultAfternoonEnd = 20 * 60;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kDefaultLoadedDays = 7;

QString noNameIfEmpty(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("No name") : name;
}

// The limit itself is still allowed; the first count beyond it raises FormatException.
void checkCount(qsizetype count, int limit, const QString& what)
{
    if (count > limit)
        throw FormatException(
            QStringLiteral("%1 (%2, at most %3)").arg(what, QString::number(count), QString::number(limit)));
}
}  // namespace

TimeCollection::TimeCollection(const QString& name)
    : KTObject(name)
    , m_collectionName(noNameIfEmpty(name))
{
}

TimeCollection::~TimeCollection()
{
    // The monitor is told that this collection is going away, so that it does not go on using a
    // destroyed object.
    if (m_timeMonitor)
        m_timeMonitor->forgetCollection(this);
}

// ---- Construction and default shapes ----

void TimeCollection::initialize(int numDays)
{
    resetDays(numDays);
    notifyListeners();
}

// Rebuilds the grid without notifying, which lets repair use it silently; initialize adds the
// notification. The count is checked first, so a refused one leaves the old grid intact. With a
// start of 08:00 and 60-minute slots, each day gets eight slots ending at 16:00.
void TimeCollection::resetDays(int numDays)
{
    if (numDays < 0 || numDays > time_limits::kMaxDays)
        throw RangeError(
            QStringLiteral("Invalid number of days: %1 (must be 0-%2)").arg(numDays).arg(time_limits::kMaxDays));
    m_intervals.clear();
    m_intervals.resize(static_cast<std::size_t>(numDays));
    m_slotTypes.assign(static_cast<std::size_t>(numDays), {});
    const int start = m_startHour * 60 + m_startMinute;
    for (int day = 0; day < numDays; ++day) {
        appendIntervals(day, start, m_slotDuration, kDefaultDaySlots);
        m_slotTypes[day].assign(kDefaultDaySlots, kClassSlot);
    }
}

// Adds intervals back to back and leaves the slot types alone, so the caller has to bring the type
// row to the same length. Start 480, duration 60 and count 3 give starts of 480, 540 and 600.
void TimeCollection::appendIntervals(int day, int start, int duration, int count)
{
    for (int k = 0; k < count; ++k)
        m_intervals[day].push_back(std::make_unique<KTInterval>(day, start + k * duration, duration));
}

// Makes the grid pass validate and returns whether anything changed; it notifies nobody. Empty
// days are filled before the type rows are compared, because filling changes the lengths that the
// rows must match.
bool TimeCollection::repair()
{
    if (m_intervals.empty()) {
        resetDays(kDefaultLoadedDays);
        return true;
    }
    bool changed = false;
    for (int day = 0; day < getDays(); ++day) {
        if (!m_intervals[day].empty())
            continue;
        appendIntervals(day, kRepairDayStart, kRepairSlotMinutes, kRepairDaySlots);
        // A day without a type row is skipped here, since indexing it would run out of bounds; the
        // resize below creates the row and the last loop fills it.
        if (day < static_cast<int>(m_slotTypes.size()))
            m_slotTypes[day].assign(kRepairDaySlots, kClassSlot);
        changed = true;
    }
    if (m_slotTypes.size() != m_intervals.size()) {
        m_slotTypes.resize(m_intervals.size());
        changed = true;
    }
    for (int day = 0; day < getDays(); ++day) {
        if (m_slotTypes[day].size() != m_intervals[day].size()) {
            // A row of the wrong length cannot be matched to its slots, so all its types give way
            // to class slots. With 8 intervals and 7 types, the day ends up with 8 class slots.
            m_slotTypes[day].assign(m_intervals[day].size(), kClassSlot);
            changed = true;
        }
    }
    return changed;
}

// ---- Queries ----

int TimeCollection::getNumSlots(int day) const
{
    // An unknown day counts as having no slots, so loops over the result need no range check of
    // their own.
    return isDayInRange(day) ? static_cast<int>(m_intervals[day].size()) : 0;
}

void TimeCollection::validateDaySlot(int day, int slot) const
{
    // The day is checked first, as getNumSlots gives 0 for an unknown day and the error would then
    // blame the slot.
    checkDay(day);
    const int daySlots = getNumSlots(day);
    if (slot < 0 || slot >= daySlots)
        throw ArgumentError(QStringLiteral("Invalid slot: %1 (must be 0-%2)").arg(slot).arg(daySlots - 1));
}

void TimeCollection::checkDay(int day) const
{
    if (!isDayInRange(day))
        throw ArgumentError(QStringLiteral("Invalid day: %1 (must be 0-%2)").arg(day).arg(getDays() - 1));
}

// Guards the direct indexing of m_slotTypes: once the lengths agree, a slot index that
// validateDaySlot accepted is valid for the type row too. A missing row counts as length 0.
void TimeCollection::checkSlotTypes(int day) const
{
    const qsizetype types =
        day < static_cast<int>(m_slotTypes.size()) ? static_cast<qsizetype>(m_slotTypes[day].size()) : 0;
    if (types != getNumSlots(day)) {
        throw StateError(QStringLiteral("Day %1: slotTypes length (%2) != intervals length (%3)")
                             .arg(day)
                             .arg(types)
                             .arg(getNumSlots(day)));
    }
}

const KTInterval& TimeCollection::getInterval(int day, int slot) const
{
    validateDaySlot(day, slot);
    return *m_intervals[day][slot];
}

int TimeCollection::getSlotType(int day, int slot) const
{
    validateDaySlot(day, slot);
    checkSlotTypes(day);
    return m_slotTypes[day][slot];
}

// The pointers are borrowed from the collection. They stay valid when slots are added, but not
// once their slot is removed or its day is rebuilt.
std::vector<const KTInterval*> TimeCollection::getTimeSlotsForDay(int day) const
{
    std::vector<const KTInterval*> daySlots;
    if (!isDayInRange(day))
        return daySlots;
    daySlots.reserve(m_intervals[day].size());
    for (const auto& interval : m_intervals[day])
        daySlots.push_back(interval.get());
    return daySlots;
}

std::vector<int> TimeCollection::getSlotTypesForDay(int day) const
{
    if (day < 0 || day >= static_cast<int>(m_slotTypes.size()))
        return {};
    return m_slotTypes[day];
}

KTTime TimeCollection::getMorningStart() const
{
    return KTTime::fromHoursMinutes(m_startHour, m_startMinute);
}

// Looks at the last entry of each day, so it relies on slots being stored in time order. The
// result is 0 for a grid without slots, which callers take as "no end".
int TimeCollection::latestDayEnd() const
{
    int latest = 0;
    for (const Day& day : m_intervals) {
        if (!day.empty())
            latest = std::max(latest, day.back()->getEndMinutes());
    }
    return latest;
}

KTTime TimeCollection::getAfternoonEnd() const
{
    const int latest = latestDayEnd();
    // An end at or past midnight is wrapped into a time of day: 1440 gives 00:00.
    return KTTime::fromMinutes(latest == 0 ? kDefaultAfternoonEnd : latest);
}

// The argument is in minutes since midnight, and a slot's end belongs to the next slot: with
// 480-540 and 540-600, minute 540 gives slot 1. A minute in a gap gives none.
std::optional<int> TimeCollection::getSlotContainingHour(int day, int minute) const
{
    if (!isDayInRange(day))
        return std::nullopt;
    const Day& daySlots = m_intervals[day];
    for (std::size_t s = 0; s < daySlots.size(); ++s) {
        if (daySlots[s]->getStartMinutes() <= minute && daySlots[s]->getEndMinutes() > minute)
            return static_cast<int>(s);
    }
    return std::nullopt;
}

SlotLayout TimeCollection::getSlotLayout() const
{
    SlotLayout layout;
    layout.reserve(m_intervals.size());
    for (const Day& day : m_intervals) {
        std::vector<SlotSpan>& spans = layout.emplace_back();
        spans.reserve(day.size());
        for (const auto& interval : day)
            spans.push_back({interval->getStartMinutes(), interval->getEndMinutes()});
    }
    return layout;
}

int TimeCollection::getWeekTotalSlots() const
{
    int total = 0;
    for (const Day& day : m_intervals)
        total += static_cast<int>(day.size());
    return total;
}

// The mean of all slots, with halves rounded away from zero: durations 45 and 50 average 47.5 and
// give 48. Without slots the configured duration stands in, which also avoids dividing by zero.
int TimeCollection::getAverageSlotDuration() const
{
    qint64 sum = 0;
    qint64 count = 0;
    for (const Day& day : m_intervals) {
        for (const auto& interval : day)
            sum += interval->getDurationMinutes();
        count += static_cast<qint64>(day.size());
    }
    if (count == 0)
        return m_slotDuration;
    return static_cast<int>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

qint64 TimeCollection::getWeeklyStayMinutes() const
{
    qint64 minutes = 0;
    for (int day = 0; day < getDays(); ++day) {
        for (int slot = 0; slot < getNumSlots(day); ++slot) {
            // The lenient look-up gives -1 where a type is missing, so this sum can run on a grid
            // whose type rows are too short instead of raising an error.
            if (typeAtOr(day, slot, -1) == kClassSlot)
                minutes += m_intervals[day][slot]->getDurationMinutes();
        }
    }
    return minutes;
}

// Bounds are taken from the type rows, not from the intervals, so any pair of indexes may be
// passed without an exception.
int TimeCollection::typeAtOr(int day, int slot, int fallback) const
{
    if (day < 0 || slot < 0 || day >= static_cast<int>(m_slotTypes.size())
        || slot >= static_cast<int>(m_slotTypes[day].size()))
        return fallback;
    return m_slotTypes[day][slot];
}

bool TimeCollection::isBreakSlotAt(int day, int slot) const
{
    return typeAtOr(day, slot, -1) == kBreakSlot;
}

std::vector<bool> TimeCollection::workingDays() const
{
    std::vector<bool> flags;
    flags.reserve(m_intervals.size());
    for (const Day& day : m_intervals)
        flags.push_back(!day.empty());
    return flags;
}

// The time beyond which slots must not be extended or appended here. There is no bound without a
// school or master, when this collection is the master itself, or when the master has no slots.
std::optional<int> TimeCollection::getMasterEnd() const
{
    const TimeCollection* master = m_school ? m_school->getMasterTimeCollection() : nullptr;
    if (!master || master == this)
        return std::nullopt;
    const int end = master->latestDayEnd();
    return end > 0 ? std::optional<int>(end) : std::nullopt;
}

// Collects the mismatches in shape as texts instead of stopping at the first. The times and types
// of the slots are not examined.
QStringList TimeCollection::validate() const
{
    if (m_intervals.empty())
        return {QStringLiteral("TimeCollection has 0 days")};
    QStringList errors;
    for (int day = 0; day < getDays(); ++day) {
        if (m_intervals[day].empty())
            errors << QStringLiteral("Day %1 has 0 slots").arg(day);
    }
    if (m_slotTypes.size() != m_intervals.size()) {
        errors << QStringLiteral("slotTypes length (%1) != intervals length (%2)")
                      .arg(m_slotTypes.size())
                      .arg(m_intervals.size());
    }
    // The lists may differ in length at this point, so only days present in both are compared; the
    // difference itself is already reported above.
    const int checkedDays = std::min(getDays(), static_cast<int>(m_slotTypes.size()));
    for (int day = 0; day < checkedDays; ++day) {
        if (m_slotTypes[day].size() != m_intervals[day].size()) {
            errors << QStringLiteral("Day %1: slotTypes length (%2) != intervals length (%3)")
                          .arg(day)
                          .arg(m_slotTypes[day].size())
                          .arg(m_intervals[day].size());
        }
    }
    return errors;
}

// ---- Editing ----

void TimeCollection::recomputeAndNotify()
{
    // The monitor calculates before the listeners run, so a listener that reads it does not see
    // results from before the edit.
    if (m_timeMonitor)
        m_timeMonitor->calculate();
    notifyListeners();
}

std::vector<int>& TimeCollection::typeRow(int day)
{
    // A missing row only exists in a collection that is already invalid; growing the list
    // never hides data and keeps appends in bounds.
    if (day >= static_cast<int>(m_slotTypes.size()))
        m_slotTypes.resize(static_cast<std::size_t>(day) + 1);
    return m_slotTypes[day];
}

void TimeCollection::setName(const QString& name)
{
    m_collectionName = name;
    storeName(name);
    notifyListeners();
}

void TimeCollection::setStartHour(int hour)
{
    if (hour < 0 || hour > 23)
        throw ArgumentError(QStringLiteral("Start hour must be between 0 and 23"));
    m_startHour = hour;
    notifyListeners();
}

void TimeCollection::setStartMinute(int minute)
{
    if (minute < 0 || minute > 59)
        throw ArgumentError(QStringLiteral("Start minute must be between 0 and 59"));
    m_startMinute = minute;
    notifyListeners();
}

// Moves the whole day so that its first slot begins at the given minute, keeping durations and
// gaps. Slots at 480 and 540 moved to 450 end up at 450 and 510.
void TimeCollection::moveStart(int day, int start)
{
    if (!isDayInRange(day))
        throw ArgumentError(QStringLiteral("Invalid day: %1").arg(day));
    if (m_intervals[day].empty())
        throw StateError(QStringLiteral("Cannot move start of day with no slots"));
    if (start < 0 || start >= kMinutesPerDay)
        throw ArgumentError(QStringLiteral("Start time must be between 0 and 1439 minutes"));
    // Worked out before the loop, because the loop's first step changes the very start it is
    // derived from.
    const int shift = start - m_intervals[day].front()->getStartMinutes();
    for (const auto& interval : m_intervals[day])
        interval->setStartMinutes(interval->getStartMinutes() + shift);
    recomputeAndNotify();
}

// Turning the flag on overwrites the later days with the first day's slots and types; turning it
// off leaves the days as they are.
void TimeCollection::setAllEqual(bool value)
{
    m_allEqual = value;
    if (value && !m_intervals.empty())
        copyFirstDayToOthers();
    recomputeAndNotify();
}

void TimeCollection::copyFirstDayToOthers()
{
    const Day& first = m_intervals.front();
    // A copy, not a reference: typeRow may grow m_slotTypes in the loop, which would leave a
    // reference to row 0 dangling.
    const std::vector<int> firstTypes = typeRow(0);
    for (int day = 1; day < getDays(); ++day) {
        Day copy;
        copy.reserve(first.size());
        // Each day gets new intervals of its own carrying its own day index, so later edits of one
        // day do not reach another.
        for (const auto& interval : first)
            copy.push_back(
                std::make_unique<KTInterval>(day, interval->getStartMinutes(), interval->getDurationMinutes()));
        m_intervals[day] = std::move(copy);
        typeRow(day) = firstTypes;
    }
}

// Appends at the end of the day without comparing times. Other methods take a day's last entry as
// its latest slot, so slots should be added in time order. An unknown day is ignored without an
// error.
void TimeCollection::addSlot(int day, int start, int duration, int type)
{
    if (!isDayInRange(day))
        return;
    m_intervals[day].push_back(std::make_unique<KTInterval>(day, start, duration));
    typeRow(day).push_back(type);
    notifyListeners();
}

void TimeCollection::setSlotType(int day, int slot, int type)
{
    validateDaySlot(day, slot);
    checkSlotTypes(day);
    // A day may have one lunch slot. The slot being set is left out of the search, so setting
    // lunch again on the lunch slot is accepted.
    if (type == kLunchSlot && hasOtherLunchSlot(day, slot))
        throw StateError(QStringLiteral("Day %1 already has a lunch slot").arg(day));
    m_slotTypes[day][slot] = type;
    recomputeAndNotify();
}

bool TimeCollection::hasOtherLunchSlot(int day, int slot) const
{
    // Indexes the row directly, so the caller must have run checkSlotTypes for this day.
    const std::vector<int>& types = m_slotTypes[day];
    for (int s = 0; s < static_cast<int>(types.size()); ++s) {
        if (s != slot && types[s] == kLunchSlot)
            return true;
    }
    return false;
}

// Splits a slot at an offset counted from its own start, not from midnight. Offset 20 in a slot of
// 480-540 gives 480-500 and 500-540, and the day's end stays where it was.
void TimeCollection::insertSlotDivider(int day, int slot, int offset)
{
    validateDaySlot(day, slot);
    checkSlotTypes(day);
    KTInterval& interval = *m_intervals[day][slot];
    const int duration = interval.getDurationMinutes();
    if (offset <= 0 || offset >= duration)
        throw ArgumentError(
            QStringLiteral("Invalid divider position: %1 (must be between 0 and %2)").arg(offset).arg(duration));
    if (offset < kMinSlotMinutes || duration - offset < kMinSlotMinutes)
        throw ArgumentError(QStringLiteral("Both resulting slots must be at least 5 minutes"));

    auto second = std::make_unique<KTInterval>(day, interval.getStartMinutes() + offset, duration - offset);
    interval.setDurationMinutes(offset);
    // The vector holds pointers, so the insertion moves those and not the intervals. The type is
    // inserted at the same position to keep both lists in step.
    m_intervals[day].insert(m_intervals[day].begin() + slot + 1, std::move(second));
    std::vector<int>& types = m_slotTypes[day];
    types.insert(types.begin() + slot + 1, types[slot]);
    recomputeAndNotify();
}

// The first slot takes over the second's duration and keeps its own type: 480-540 and 540-570
// become 480-570. All checks run before the first change, so a refused merge leaves the day
// untouched.
void TimeCollection::mergeSlots(int day, int slot1, int slot2)
{
    validateDaySlot(day, slot1);
    validateDaySlot(day, slot2);
    if (slot2 != slot1 + 1)
        throw ArgumentError(QStringLiteral("Can only merge adjacent slots (slot2 must be slot1 + 1)"));
    checkSlotTypes(day);

    KTInterval& first = *m_intervals[day][slot1];
    // The second duration has to be read before the erase below, which destroys that interval.
    first.setDurationMinutes(first.getDurationMinutes() + m_intervals[day][slot2]->getDurationMinutes());
    m_intervals[day].erase(m_intervals[day].begin() + slot2);
    m_slotTypes[day].erase(m_slotTypes[day].begin() + slot2);
    recomputeAndNotify();
}

// Moves the end of one slot and pushes the later ones along, so their durations stay and the day's
// end moves by delta. With 480-540 and 540-600, a delta of 15 gives 480-555 and 555-615. For the
// last slot there is nothing to push.
void TimeCollection::moveSlotDivider(int day, int slot, int delta)
{
    validateDaySlot(day, slot);
    KTInterval& interval = *m_intervals[day][slot];
    if (interval.getDurationMinutes() + delta < kMinSlotMinutes)
        throw ArgumentError(QStringLiteral("Resulting slot too small (min 5 min)"));

    interval.setDurationMinutes(interval.getDurationMinutes() + delta);
    Day& daySlots = m_intervals[day];
    for (std::size_t later = static_cast<std::size_t>(slot) + 1; later < daySlots.size(); ++later)
        daySlots[later]->setStartMinutes(daySlots[later]->getStartMinutes() + delta);
    recomputeAndNotify();
}

void TimeCollection::extendLastSlot(int day, int delta)
{
    if (delta == 0)
        return;
    // When all days are equal the day argument is not used, so it is not checked either.
    if (!m_allEqual && !isDayInRange(day))
        throw RangeError(QStringLiteral("Invalid day: %1 (must be 0-%2)").arg(day).arg(getDays() - 1));
    // Looked up once, so every day in the loop is held to the same bound.
    const std::optional<int> masterEnd = getMasterEnd();
    if (m_allEqual) {
        for (int d = 0; d < getDays(); ++d)
            extendLastSlotOfDay(d, delta, masterEnd);
    } else {
        extendLastSlotOfDay(day, delta, masterEnd);
    }
    notifyListeners();
}

// Growth is cut off at the master's end, while shrinking is limited by the minimum slot length
// alone. A change that would leave the slot too short is dropped without an error.
void TimeCollection::extendLastSlotOfDay(int day, int delta, const std::optional<int>& masterEnd)
{
    if (m_intervals[day].empty())
        return;
    KTInterval& last = *m_intervals[day].back();
    int newDuration = last.getDurationMinutes() + delta;
    if (delta > 0 && masterEnd) {
        const int end = last.getEndMinutes();
        if (end + delta > *masterEnd) {
            // A slot ending at 1000 with a master end of 1030 has room for 30 minutes, so a delta
            // of 60 adds 30. A slot already at or past that end stays as it is.
            const int room = *masterEnd - end;
            if (room <= 0)
                return;
            newDuration = last.getDurationMinutes() + room;
        }
    }
    if (newDuration >= kMinSlotMinutes)
        last.setDurationMinutes(newDuration);
}

// The length of the list decides: the same number of days keeps the grid, and a different number
// rebuilds every day with default slots.
void TimeCollection::setWorkingDays(const std::vector<bool>& days)
{
    if (static_cast<qsizetype>(days.size()) == getDays())
        return;
    // A list longer than the limit stays longer after clamping, so initialize refuses it.
    initialize(static_cast<int>(std::min<std::size_t>(days.size(), time_limits::kMaxDays + 1)));
}

void TimeCollection::setSessionsPerDay(int slotsPerDay)
{
    for (int day = 0; day < getDays(); ++day) {
        // Days without slots stay empty. Each other day goes through setNumSlots, so the monitor
        // and the listeners run once per such day.
        if (!m_intervals[day].empty())
            setNumSlots(day, slotsPerDay);
    }
}

void TimeCollection::setNumSlots(int day, int numSlots)
{
    checkDay(day);
    if (numSlots < 0 || numSlots > time_limits::kMaxSlotsPerDay) {
        throw ArgumentError(QStringLiteral("Invalid number of slots: %1 (must be 0-%2)")
                                .arg(numSlots)
                                .arg(time_limits::kMaxSlotsPerDay));
    }
    const int current = getNumSlots(day);
    if (current < numSlots)
        appendDefaultSlots(day, numSlots - current);
    else if (current > numSlots)
        truncateDay(day, numSlots);
    // Reached even when the count was already right, so a call without effect still recalculates
    // and notifies.
    recomputeAndNotify();
}

// May add fewer slots than asked, since it stops at the master's end. After a last end of 900,
// with 60-minute slots and a master end of 1000, three requested slots become 900-960 and
// 960-1000; the third would start at 1020 and is dropped.
void TimeCollection::appendDefaultSlots(int day, int count)
{
    // Read once before the loop, because each append changes which slot is last. A day without
    // slots begins at 08:00, whatever the collection's start time.
    const int lastEnd = m_intervals[day].empty() ? kEmptyDayStart : m_intervals[day].back()->getEndMinutes();
    const std::optional<int> masterEnd = getMasterEnd();
    for (int k = 0; k < count; ++k) {
        const int start = lastEnd + k * m_slotDuration;
        if (masterEnd && start >= *masterEnd)
            return;
        const int duration = (masterEnd && start + m_slotDuration > *masterEnd) ? *masterEnd - start : m_slotDuration;
        // A remainder shorter than the minimum is left unused instead of becoming a tiny slot.
        if (duration < kMinSlotMinutes)
            return;
        m_intervals[day].push_back(std::make_unique<KTInterval>(day, start, duration));
        typeRow(day).push_back(kClassSlot);
    }
}

void TimeCollection::truncateDay(int day, int numSlots)
{
    // Destroys the intervals beyond the new count, so pointers to them obtained earlier must no
    // longer be used.
    m_intervals[day].resize(static_cast<std::size_t>(numSlots));
    std::vector<int>& types = typeRow(day);
    // The row is only ever shortened here; one that was already too short is not filled up.
    if (static_cast<int>(types.size()) > numSlots)
        types.resize(static_cast<std::size_t>(numSlots));
}

// ---- Document form ----

Json TimeCollection::toJson() const
{
    Json intervals = Json::array();
    for (const Day& day : m_intervals) {
        Json daySlots = Json::array();
        for (const auto& interval : day)
            daySlots.push_back(interval->toJson());
        intervals.push_back(std::move(daySlots));
    }
    Json json = Json::object();
    json["id"] = id;
    json["name"] = m_collectionName;
    json["slotDuration"] = m_slotDuration;
    json["allEqual"] = m_allEqual;
    json["startHour"] = m_startHour;
    json["startMinute"] = m_startMinute;
    // Loading uses this count when "intervals" is absent; otherwise the rows themselves give the
    // number of days.
    json["days"] = getDays();
    json["intervals"] = std::move(intervals);
    json["slotTypes"] = m_slotTypes;
    json["masterID"] = nullptr;
    return json;
}

std::unique_ptr<TimeCollection> TimeCollection::fromJson(const Json& json)
{
    json::asObject(json, QStringLiteral("TimeCollection"));
    const std::optional<QString> name = json::readOptionalString(json, "name");
    auto collection = std::make_unique<TimeCollection>(name.value_or(QStringLiteral("No name")));
    // Set early because the messages of the reading steps below name the collection by its id.
    collection->id = json::readId(json, "id");
    // The constructor turns an empty name into "No name"; this assignment keeps an empty one if
    // that is what was read.
    collection->m_collectionName = name.value_or(QStringLiteral("No name"));
    collection->m_slotDuration = time_limits::readBoundedInt(json, "slotDuration", 60);
    collection->m_allEqual = json::readBool(json, "allEqual", true);
    // Has to come before the days are read, since readDays builds its default slots from the start
    // time and the slot duration.
    collection->readStartTime(json);
    if (const Json* intervals = json::member(json, "intervals")) {
        collection->readIntervals(json, *intervals);
    } else {
        collection->readDays(json);
        // Runs after readDays, which fills the rows with class slots; types in the document then
        // replace them.
        collection->readSlotTypes(json);
    }
    collection->checkLoaded();
    return collection;
}

QString TimeCollection::logPrefix() const
{
    return QStringLiteral("TimeCollection %1: ").arg(id);
}

// An explicit "startHour" wins. Otherwise the first slot of the first day gives the start, so 510
// minutes become hour 8 and minute 30. With neither, the members keep the values they had.
void TimeCollection::readStartTime(const Json& json)
{
    if (json::member(json, "startHour")) {
        m_startHour = time_limits::readBoundedInt(json, "startHour", 8);
        m_startMinute = time_limits::readBoundedInt(json, "startMinute", 0);
        return;
    }
    const std::optional<qint64> first = firstSlotStart(json);
    if (!first)
        return;
    // Checked while still 64 bits wide, so a huge number is refused here and not cut down to a
    // plausible int.
    if (*first < 0 || *first >= kMinutesPerDay) {
        throw FormatException(logPrefix()
            + QStringLiteral("the first slot starts at %1 minutes, outside the day (0-1439), so "
                             "it gives no start time")
                  .arg(*first));
    }
    m_startHour = static_cast<int>(*first / 60);
    m_startMinute = static_cast<int>(*first % 60);
}

std::optional<qint64> TimeCollection::firstSlotStart(const Json& json)
{
    // Any shape other than [[{"startMinutes": integer}, ...], ...] gives no start time.
    const Json* intervals = json::member(json, "intervals");
    if (!intervals || !intervals->is_array() || intervals->empty())
        return std::nullopt;
    const Json& firstDay = intervals->front();
    if (!firstDay.is_array() || firstDay.empty())
        return std::nullopt;
    const Json* start = json::member(firstDay.front(), "startMinutes");
    if (!start || !start->is_number_integer())
        return std::nullopt;
    return start->get<qint64>();
}

void TimeCollection::readIntervals(const Json& json, const Json& intervals)
{
    const Json& days = json::asList(intervals, QStringLiteral("intervals"));
    // Runs before the conversion, so an oversized list is refused before any interval is built.
    checkShapeLimits(days, QStringLiteral("intervals"));
    try {
        m_intervals = convertDays(days);
    } catch (const KTException& error) {
        // Default days in their place would drop every placement on this grid unseen.
        throw FormatException(logPrefix() + QStringLiteral("Failed to load intervals: %1").arg(error.message()));
    }
    // The types are read before the repair, because the repair fits their rows to the filled days.
    // The other order would let the document's rows undo that.
    readSlotTypes(json);
    repairEmptyDaysAfterLoading();
}

void TimeCollection::checkShapeLimits(const Json& days, const QString& key) const
{
    checkCount(static_cast<qsizetype>(days.size()), time_limits::kMaxDays,
        logPrefix() + QStringLiteral("too many days in \"%1\"").arg(key));
    for (std::size_t day = 0; day < days.size(); ++day) {
        // Entries that are not lists are passed over here and left to the step that converts them.
        if (days[day].is_array()) {
            checkCount(static_cast<qsizetype>(days[day].size()), time_limits::kMaxSlotsPerDay,
                logPrefix() + QStringLiteral("too many slots on day %1 of \"%2\"").arg(day).arg(key));
        }
    }
}

std::vector<TimeCollection::Day> TimeCollection::convertDays(const Json& days)
{
    // Built apart from the collection, so a slot that fails to parse leaves m_intervals as it was.
    std::vector<Day> converted;
    converted.reserve(days.size());
    for (const Json& dayJson : days) {
        Day day;
        for (const Json& slotJson : json::asList(dayJson, QStringLiteral("intervals day")))
            day.push_back(std::make_unique<KTInterval>(KTInterval::fromJson(slotJson)));
        converted.push_back(std::move(day));
    }
    return converted;
}

void TimeCollection::readDays(const Json& json)
{
    const qint64 days = json::readInt(json, "days", kDefaultLoadedDays);
    if (days < 0 || days > time_limits::kMaxDays) {
        throw FormatException(logPrefix()
            + QStringLiteral("\"days\" must be between 0 and %1, got %2").arg(time_limits::kMaxDays).arg(days));
    }
    initialize(static_cast<int>(days));
}

void TimeCollection::readSlotTypes(const Json& json)
{
    const Json* value = json::member(json, "slotTypes");
    // Without the key the present rows stay: the defaults made by readDays, or none at all when
    // intervals were read.
    if (!value)
        return;
    const Json& rows = json::asList(*value, QStringLiteral("slotTypes"));
    checkShapeLimits(rows, QStringLiteral("slotTypes"));
    std::vector<std::vector<int>> types;
    types.reserve(rows.size());
    for (const Json& row : rows) {
        std::vector<int>& typesOfDay = types.emplace_back();
        for (const Json& type : json::asList(row, QStringLiteral("slotTypes row")))
            typesOfDay.push_back(
                time_limits::toBoundedInt(json::asInt(type, QStringLiteral("slot type")), QStringLiteral("slot type")));
    }
    // Stored after every row has been read, so an error halfway does not leave a partly replaced
    // list.
    m_slotTypes = std::move(types);
}

void TimeCollection::repairEmptyDaysAfterLoading()
{
    bool anyEmpty = false;
    for (int day = 0; day < getDays(); ++day) {
        if (m_intervals[day].empty()) {
            // Logged before the repair, because afterwards the filled days can no longer be told
            // from the others.
            LoggingSystem::logWarning(
                logPrefix() + QStringLiteral("Day %1 has 0 slots, will initialize with defaults").arg(day));
            anyEmpty = true;
        }
    }
    // Without an empty day there is no repair, so type rows that do not fit are left for
    // checkLoaded to refuse.
    if (!anyEmpty)
        return;
    repair();
    LoggingSystem::logWarning(logPrefix() + QStringLiteral("Repaired %1 days with default slots").arg(getDays()));
}

void TimeCollection::checkLoaded() const
{
    const QStringList errors = validate();
    if (errors.isEmpty())
        return;
    // The log gets the full list of mismatches, while the exception carries just the id. As
    // fromJson throws here, its caller never receives an invalid collection.
    LoggingSystem::logError(
        logPrefix() + QStringLiteral("Validation failed after loading: ") + errors.join(QStringLiteral(", ")));
    throw StateError(QStringLiteral("TimeCollection %1 is invalid after deserialization").arg(id));
}

}  // namespace kt
