/*
 * Keeps a profile's items, the list of those in force, the boundaries between morning and
 * afternoon, and a per-day summary of one owner's sessions. A new school or grid first moves the
 * boundaries and then re-evaluates the items, which call back into activate or deActivate. Keyed
 * writes reach an item through its setValue. For evaluation, updateArrays rebuilds the stored
 * summary, while calculate works on the occupancy its caller passes and lets the active items mark
 * the matrix. The active list holds raw pointers into the owned items, so it must never outlive
 * them.
 */
#include "kt01/objects/profiles/profile.h"

#include <algorithm>
#include <exception>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/profiles/profile_owner.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

const QString kMorningEnd = QStringLiteral("morningEnd");
const QString kAfternoonStart = QStringLiteral("afternoonStart");
const QString kLunchRangeStart = QStringLiteral("lunchRangeStart");
const QString kLunchRangeEnd = QStringLiteral("lunchRangeEnd");
// Upper case because it is appended to keys that have already been upper-cased.
const QString kItemSuffix = QStringLiteral("ITEM");

// Rethrowing is the way to get at the message behind an exception_ptr. The pointer must not be
// null, so callers pass current_exception from inside a catch block.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The caller must pass the key already upper-cased; only the candidate is converted here.
// "MAXGAPS" matches a candidate "MaxGapsItem" through the suffix, but "MAXGAPSITEM" does not match
// a candidate "MaxGaps".
bool matchesKey(const QString& upperKey, const QString& candidate)
{
    const QString upper = candidate.toUpper();
    return upperKey == upper || upperKey + kItemSuffix == upper;
}

// Widens [first, second] by the span.
void widen(std::optional<std::pair<int, int>>& range, int start, int end)
{
    // The result covers any gap between the spans: 700-720 widened by 760-780 becomes 700-780.
    if (!range)
        range = std::make_pair(start, end);
    else
        range = std::make_pair(std::min(range->first, start), std::max(range->second, end));
}

}  // namespace

Profile::Profile(QString name)
    : KTObject(std::move(name))
{
}

Profile::~Profile() = default;

std::vector<ProfileItem*> Profile::items() const
{
    std::vector<ProfileItem*> result;
    result.reserve(m_items.size());
    for (const auto& item : m_items)
        result.push_back(item.get());
    return result;
}

bool Profile::isActive(const ProfileItem* item) const
{
    return std::find(m_activeItems.begin(), m_activeItems.end(), item) != m_activeItems.end();
}

void Profile::activate(ProfileItem* item)
{
    // Listing an item twice would make calculate run it twice, hence the check. An item already
    // listed keeps its place.
    if (item && !isActive(item))
        m_activeItems.push_back(item);
}

void Profile::deActivate(ProfileItem* item)
{
    // The others keep their order. An item that is activated again later goes to the end of the
    // list.
    std::erase(m_activeItems, item);
}

void Profile::adoptItems(std::vector<std::unique_ptr<ProfileItem>> items)
{
    // The active list points into the old items, which the next assignment destroys, so it is
    // emptied first.
    m_activeItems.clear();
    m_items = std::move(items);
    for (const auto& item : m_items)
        item->setProfile(this);
}

void Profile::appendItem(std::unique_ptr<ProfileItem> item)
{
    // The profile must be set first, because an item without one skips its activation. The address
    // it may put in the active list stays valid after the move below, since only the owning
    // pointer moves.
    item->setProfile(this);
    item->updateActivation();
    m_items.push_back(std::move(item));
}

void Profile::refreshActivation()
{
    // Walks the owned items and not the active list, which changes during the loop.
    for (const auto& item : m_items)
        item->updateActivation();
}

void Profile::setSchool(School* school)
{
    m_school = school;
    // Without a grid the earlier boundaries stay as they are. They are derived before the refresh
    // so that items are checked against the new ones.
    if (school && school->getTimeCollection())
        deriveTimeBoundaries();
    refreshActivation();
}

void Profile::applyTimeCollection(TimeCollection* tc)
{
    // The grid is not owned and must outlive its use here. Null lifts the imposed grid, and the
    // school's collection applies again.
    m_imposedTimeCollection = tc;
    deriveTimeBoundaries();
    refreshActivation();
}

TimeCollection* Profile::getTimeCollection() const
{
    if (m_imposedTimeCollection)
        return m_imposedTimeCollection;
    return m_school ? m_school->getTimeCollection() : nullptr;
}

void Profile::ensureTimeBoundaries()
{
    // If the grid and the school yield no lunch window, both boundaries stay empty and every call
    // derives them again.
    if (!m_afternoonStart || !m_morningEnd)
        deriveTimeBoundaries();
}

// Requires a school, which the caller checks. The result is empty when no session of that course
// lecture can be placed in the grid.
std::optional<std::pair<int, int>> Profile::specialLectureSpan(const TimeCollection& tc, qint64 courseLectureId) const
{
    std::optional<std::pair<int, int>> span;
    // Group lectures give the course lecture id as text, so the number is converted once for the
    // comparisons.
    const QString idText = QString::number(courseLectureId);
    for (const GroupLecture* lecture : m_school->getGroupLectures()) {
        if (!lecture || lecture->getCourseLectureID() != idText)
            continue;
        for (const Session* session : lecture->sessions()) {
            if (!session || session->getDay() < 0 || session->getHour() < 0)
                continue;
            // A length of 0 or less counts as one slot. A session at hour 3 with length 2
            // therefore ends in slot 4.
            const int length = session->getLength() > 0 ? session->getLength() : 1;
            const int day = session->getDay();
            const int last = session->getHour() + length - 1;
            if (day >= tc.getDays() || last >= tc.getNumSlots(day))
                continue;  // a session the grid cannot place is skipped
            widen(span, tc.getInterval(day, session->getHour()).getStartMinutes(),
                tc.getInterval(day, last).getEndMinutes());
        }
    }
    return span;
}

// Searches for a lunch window in three steps: lunch slots in the grid, then placed Lunch sessions,
// then placed Break sessions. The first step that finds something decides. One window serves the
// whole week, so lunch at 12:00-13:00 on one day and 12:30-13:30 on another ends the morning at
// 12:00 and starts the afternoon at 13:30.
void Profile::deriveTimeBoundaries()
{
    const TimeCollection* tc = getTimeCollection();
    if (!tc)
        return;
    std::optional<std::pair<int, int>> lunch;
    for (int day = 0; day < tc->getDays(); ++day) {
        for (int slot = 0; slot < tc->getNumSlots(day); ++slot) {
            if (tc->getSlotType(day, slot) == TimeCollection::kLunchSlot) {
                const KTInterval& interval = tc->getInterval(day, slot);
                widen(lunch, interval.getStartMinutes(), interval.getEndMinutes());
            }
        }
    }
    if (!lunch && m_school) {
        lunch = specialLectureSpan(*tc, CourseLecture::kLunchId);
        if (!lunch)
            lunch = specialLectureSpan(*tc, CourseLecture::kBreakId);
    }
    if (lunch) {
        m_morningEnd = KTTime::fromMinutes(lunch->first);
        m_afternoonStart = KTTime::fromMinutes(lunch->second);
    } else {
        // A grid without lunch clears boundaries left from an earlier grid or set by hand.
        m_morningEnd.reset();
        m_afternoonStart.reset();
    }
    // Without a lunch window of its own the profile gets one of no length at the morning end.
    if (m_morningEnd && !m_lunchRangeEnd) {
        // Once filled, the range is kept: a later derivation that moves the morning end does not
        // move it.
        m_lunchRangeEnd = m_morningEnd;
        m_lunchRangeStart = m_morningEnd;
    }
}

// The first match in item order wins. Class names count only when asked for, which setValue does
// and getValue does not.
ProfileItem* Profile::findItem(const QString& key, bool byClassName) const
{
    const QString upperKey = key.toUpper();
    for (const auto& item : m_items) {
        if (matchesKey(upperKey, item->getDescription()) || matchesKey(upperKey, item->getName())
            || (byClassName && matchesKey(upperKey, item->className())))
            return item.get();
    }
    return nullptr;
}

ProfileValue Profile::getValue(const QString& key) const
{
    try {
        // The explicit return type lets the lambda return either a time or the empty alternative.
        auto boundary = [](const std::optional<KTTime>& time) -> ProfileValue {
            if (time)
                return *time;
            return std::monostate{};
        };
        if (key == kMorningEnd)
            return boundary(m_morningEnd);
        if (key == kAfternoonStart)
            return boundary(m_afternoonStart);
        if (key == kLunchRangeEnd)
            return boundary(m_lunchRangeEnd);
        if (key == kLunchRangeStart)
            return boundary(m_lunchRangeStart);
        if (const ProfileItem* item = findItem(key, false))
            return item->getValue();
    } catch (...) {
        Console::print(QStringLiteral("Error in Profile.getValue: ") + errorText(std::current_exception()));
    }
    return std::monostate{};
}

void Profile::setBoundary(const QString& key, const QString& text)
{
    // Parsing comes before any assignment, so if it raises, the old boundary stays. The last
    // branch takes whatever key is left, so callers must pass one of the four boundary keys.
    const KTTime time = KTTime::parse(text);
    if (key == kMorningEnd)
        m_morningEnd = time;
    else if (key == kAfternoonStart)
        m_afternoonStart = time;
    else if (key == kLunchRangeEnd)
        m_lunchRangeEnd = time;
    else
        m_lunchRangeStart = time;
}

void Profile::setValue(const QString& key, const QString& text)
{
    try {
        if (key == kMorningEnd || key == kAfternoonStart || key == kLunchRangeEnd || key == kLunchRangeStart) {
            setBoundary(key, text);
            return;
        }
        // A key that matches no item is ignored without a message.
        ProfileItem* item = findItem(key, true);
        if (!item)
            return;
        switch (item->getType()) {
        case ProfileValueType::integer: {
            bool ok = false;
            const int value = text.toInt(&ok);
            // toInt returns 0 on failure, so without the flag "abc" would be stored as a real 0.
            item->setValue(ok ? value : -1);
            break;
        }
        case ProfileValueType::time:
            item->setValue(KTTime::parse(text));
            break;
        case ProfileValueType::boolean:
            // Any text other than "true", in whatever case, counts as false.
            item->setValue(text.toLower() == QStringLiteral("true"));
            break;
        }
    } catch (...) {
        Console::print(QStringLiteral("Error in Profile.setValue: ") + errorText(std::current_exception()));
    }
}

void Profile::updateArrays(const ProfileOwner& owner)
{
    const TimeCollection* tc = owner.getTimeCollection();
    // Without a grid the arrays take a week of 5 days with 8 slots.
    const int days = tc ? tc->getDays() : 5;
    const int slotCount = tc ? tc->getNumSlots(0) : 8;
    ProfileOccupancy occupancy;
    occupancy.dayStarts.assign(days, std::nullopt);
    occupancy.dayEnds.assign(days, std::nullopt);
    occupancy.sessionsPerDay.assign(days, 0);
    occupancy.usage.assign(days, std::vector<bool>(slotCount, false));
    for (const Session* session : owner.getSessions()) {
        if (!session || !isPlacedStatus(session->getStatus()))
            continue;
        const int day = session->getDay();
        if (day < 0 || day >= days)
            continue;
        // Slots outside the row are dropped one by one, but the session still counts for its day
        // below. It counts once, whatever its length.
        for (int i = 0; i < session->getLength(); ++i) {
            const int slot = session->getHour() + i;
            if (slot >= 0 && slot < slotCount)
                occupancy.usage[day][slot] = true;
        }
        ++occupancy.sessionsPerDay[day];
        if (const std::optional<KTInterval> interval = session->getInterval()) {
            // For a session from 23:00 to midnight the start is 1380 and the duration 60, so the
            // end is 1440, a value a time of day could not hold.
            const int start = KTTime::fromMinutes(interval->getStartMinutes()).minutes();
            // The end keeps its distance from the start: a session ending at midnight ends at 1440.
            const int end = start + interval->getDurationMinutes();
            if (!occupancy.dayStarts[day] || start < *occupancy.dayStarts[day])
                occupancy.dayStarts[day] = start;
            if (!occupancy.dayEnds[day] || end > *occupancy.dayEnds[day])
                occupancy.dayEnds[day] = end;
        }
    }
    // The summary is built aside and moved in last, so an exception on the way leaves the previous
    // one intact.
    m_occupancy = std::move(occupancy);
}

void Profile::calculate(
    const ProfileOwner& owner, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    // A copy: an item must not see the list change under it.
    const std::vector<ProfileItem*> active = m_activeItems;
    for (const ProfileItem* item : active)
        item->calculateFull(owner, tc, matrix, occupancy);
}

}  // namespace kt
