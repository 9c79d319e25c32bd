// The teacher kinds about gaps, sessions per day, sessions in a row and the stay in school.
#include <cstdlib>

#include "kt01/objects/profiles/profile.h"
#include "kt01/objects/profiles/profile_items.h"
#include "kt01/objects/profiles/profile_owner.h"
#include "kt01/time/time_collection.h"

namespace kt {

using profile_marks::blockDay;
using profile_marks::isClassSlot;
using profile_marks::kDeactivated;
using profile_marks::limitText;
using profile_marks::raise;
using profile_marks::rowLength;
using profile_marks::slotSpan;

namespace {

// Items are equal when the other one casts to the same kind and agrees in number, must flag and
// enabled state. An item that fails the cast counts as different, even with the same number;
// severity plays no part.
template <typename Kind>
bool sameValueAndFlags(const Kind& self, const ProfileItem& other)
{
    const auto* same = dynamic_cast<const Kind*>(&other);
    return same && same->rawInteger() == self.rawInteger() && same->isMust == self.isMust
        && same->isEnabled() == self.isEnabled();
}

// The first and last occupied slot of the row, or none.
std::optional<std::pair<int, int>> occupiedRange(const std::vector<bool>& row)
{
    std::optional<std::pair<int, int>> range;
    for (int slot = 0; slot < static_cast<int>(row.size()); ++slot) {
        if (!row[slot])
            continue;
        if (!range)
            range = std::make_pair(slot, slot);
        range->second = slot;
    }
    return range;
}

// Empty class slotCount strictly between from and to.
int emptyClassSlotsBetween(const std::vector<bool>& row, const TimeCollection* tc, int day, int from, int to)
{
    int count = 0;
    for (int slot = from + 1; slot < to; ++slot) {
        // The bounds test must come before row[slot] is read, because gapSlotsAfterPlacing may
        // pass a slot beyond the row as an end. Breaks are not counted as gaps.
        if (slot >= 0 && slot < static_cast<int>(row.size()) && !row[slot] && isClassSlot(tc, day, slot))
            ++count;
    }
    return count;
}

// Raises to 2 every empty class slot of a day with sessions for which `blocks` holds.
template <typename Blocks>
void markGapSlots(const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy, Blocks blocks)
{
    for (int day = 0; day < static_cast<int>(occupancy.usage.size()); ++day) {
        const std::vector<bool>& row = occupancy.usage[day];
        if (!occupiedRange(row))
            continue;
        const int slotCount = std::min(static_cast<int>(row.size()), rowLength(matrix, day));
        for (int slot = 0; slot < slotCount; ++slot) {
            if (!row[slot] && isClassSlot(tc, day, slot)
                && blocks(gapSlotsAfterPlacing(occupancy.usage, tc, day, slot)))
                raise(matrix, day, slot, 2);
        }
    }
}

QString sessionsText(const QString& head, int value)
{
    if (value <= 0)
        return head + QStringLiteral(": disabled");
    return head + QStringLiteral(": ") + QString::number(value) + QStringLiteral(" sessions");
}

}  // namespace

// ---- Gaps ----

int gapSlotsAfterPlacing(const std::vector<std::vector<bool>>& usage, const TimeCollection* tc, int day, int slot)
{
    // Counts the gaps the day would have with a session added at an empty slot; the row itself is
    // not changed. With class slots only and sessions at 1 and 4, slots 2 and 3 are gaps, so the
    // base count is 2. A day outside the usage or without sessions gives 0.
    if (day < 0 || day >= static_cast<int>(usage.size()))
        return 0;
    const std::vector<bool>& row = usage[day];
    const auto range = occupiedRange(row);
    if (!range)
        return 0;
    const int gaps = emptyClassSlotsBetween(row, tc, day, range->first, range->second);
    // Inside the span a class slot fills a counted gap, so slot 2 gives 1. A break was never
    // counted, so placing there leaves the number alone.
    if (slot > range->first && slot < range->second)
        return isClassSlot(tc, day, slot) ? gaps - 1 : gaps;
    if (slot < range->first)
        return gaps + emptyClassSlotsBetween(row, tc, day, slot, range->first);
    // Past the span, the empty class slots on the way become gaps: slot 6 adds slot 5 and gives 3.
    if (slot > range->second)
        return gaps + emptyClassSlotsBetween(row, tc, day, range->second, slot);
    return gaps;
}

// Zero is a real limit, meaning no gaps at all, so only a negative number deactivates the item.
QString MaxGapsItem::checkValue() const
{
    return rawInteger() < 0 ? kDeactivated : QString();
}

void MaxGapsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (rawInteger() < 0)
        return;
    // With a limit of 2 and sessions at 1 and 4, slot 6 would make 3 gaps and is raised, while
    // slot 0 keeps 2 and is not.
    markGapSlots(tc, matrix, occupancy, [&](int gaps) { return gaps > rawInteger(); });
}

QString MaxGapsItem::toString() const
{
    if (rawInteger() < 0)
        return QStringLiteral("Max Gaps: disabled");
    return QStringLiteral("Max Gaps: ") + QString::number(rawInteger());
}

bool MaxGapsItem::sameAs(const ProfileItem& other) const
{
    return sameValueAndFlags(*this, other);
}

void MaxGapsItem::writeExtraJson(Json& json) const
{
    json["maxGaps"] = rawInteger();
    json["numSessions"] = 0;
}

// A gap count is at least 0, so a minimum below 1 could exclude nothing and deactivates the item.
QString MinGapsItem::checkValue() const
{
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MinGapsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (rawInteger() < 1)
        return;
    // A slot is raised when the day would still fall short after placing there. With a minimum of
    // 3 and sessions at 1 and 4, slot 2 leaves 1 gap and is raised, slot 6 makes 3 and is not.
    markGapSlots(tc, matrix, occupancy, [&](int gaps) { return gaps < rawInteger(); });
}

void MinGapsItem::writeExtraJson(Json& json) const
{
    json["minGaps"] = rawInteger();
    json["numSessions"] = 0;
}

// ---- Sessions per day ----

QString MaxSessionsDayItem::checkValue() const
{
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MaxSessionsDayItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (rawInteger() < 1 || !tc)
        return;
    for (int day = 0; day < tc->getDays() && day < static_cast<int>(occupancy.sessionsPerDay.size()); ++day) {
        // A day at the limit is already full, hence >=: with a limit of 4, a day with 4 sessions
        // is blocked and one with 3 stays open.
        if (occupancy.sessionsPerDay[day] >= rawInteger())
            blockDay(matrix, day);
    }
}

QString MaxSessionsDayItem::toString() const
{
    return sessionsText(QStringLiteral("Max Sessions Per Day"), rawInteger());
}

bool MaxSessionsDayItem::sameAs(const ProfileItem& other) const
{
    return sameValueAndFlags(*this, other);
}

void MaxSessionsDayItem::writeExtraJson(Json& json) const
{
    json["maxSessionsPerDay"] = rawInteger();
}

QString MinSessionsDayItem::checkValue() const
{
    return rawInteger() < 1 ? kDeactivated : QString();
}

// Blocks the days that need no more sessions, but only when every unplaced session is needed
// elsewhere. With a minimum of 3 and counts 3, 1, 2, 0, 4 the short days need 2 + 1 + 3 = 6, and
// 10 are placed. For an owner with 16 sessions the remaining 6 just fit, so the days with 3 and 4
// are blocked; with 17, one session is free to go anywhere and nothing is marked.
void MinSessionsDayItem::calculateFull(
    const ProfileOwner& owner, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (rawInteger() < 1)
        return;
    std::vector<int> missing;
    int need = 0;
    int placed = 0;
    for (int count : occupancy.sessionsPerDay) {
        missing.push_back(rawInteger() - count);
        // Clamped at 0 so that a day above the minimum does not cancel the need of a short one: a
        // count of 4 gives -1 here.
        need += std::max(missing.back(), 0);
        placed += count;
    }
    // Only when the unplaced sessions just fill the short days must they all go there.
    if (owner.getNumSessions() - placed != need)
        return;
    // When nothing is left to place and no day is short, both sides of the test were 0 and every
    // counted day is blocked.
    for (int day = 0; day < static_cast<int>(missing.size()); ++day) {
        if (missing[day] <= 0)
            blockDay(matrix, day);
    }
}

QString MinSessionsDayItem::toString() const
{
    return sessionsText(QStringLiteral("Min Sessions Per Day"), rawInteger());
}

bool MinSessionsDayItem::sameAs(const ProfileItem& other) const
{
    return sameValueAndFlags(*this, other);
}

void MinSessionsDayItem::writeExtraJson(Json& json) const
{
    json["minSessionsPerDay"] = rawInteger();
    json["numSessions"] = 0;
}

// ---- Sessions in a row ----

QString MaxContinuousSessionsItem::checkValue() const
{
    if (!getProfile() || !grid())
        return kDeactivated;
    if (rawInteger() > gridDays())
        return QStringLiteral("profile_error_too_many_continuous_sessions");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MaxContinuousSessionsItem::calculateFull(
    const ProfileOwner& owner, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    const int limit = rawInteger();
    if (limit < 1)
        return;
    // Day lengths and slot types come from the owner's own grid; the grid passed in is ignored.
    const TimeCollection* ownerGrid = owner.getTimeCollection();
    for (int day = 0; day < static_cast<int>(occupancy.usage.size()); ++day) {
        if (day >= static_cast<int>(occupancy.sessionsPerDay.size()) || occupancy.sessionsPerDay[day] < limit)
            continue;
        const std::vector<bool>& row = occupancy.usage[day];
        // A row may be longer than the day: the walk ends at the day's last slot.
        const int slotCount = ownerGrid ? std::min(static_cast<int>(row.size()), ownerGrid->getNumSlots(day))
                                        : static_cast<int>(row.size());
        // run counts occupied slots, while start and end bound the stretch including its breaks.
        // With a limit of 3 and sessions at 2, 3 and 4, the empty slot 5 finds run at 3 and raises
        // slots 1 and 5. If 4 is a break and 5 is occupied instead, the run still reaches 3, and
        // slots 1 and 6 are raised.
        int run = 0;
        int start = -1;
        int end = -1;
        // The slotCount right before and after the run, also at the edges of the day: a run that
        // touches slot 0 or the last slot is limited like any other.
        auto markNeighbours = [&] {
            raise(matrix, day, start - 1, 2);
            raise(matrix, day, end + 1, 2);
        };
        for (int slot = 0; slot < slotCount; ++slot) {
            if (row[slot]) {
                ++run;
                if (start == -1)
                    start = slot;
                end = slot;
            } else if (run == limit) {
                markNeighbours();
            } else if (!ownerGrid || ownerGrid->getSlotType(day, slot) == TimeCollection::kBreakSlot) {
                if (start != -1)
                    end = slot;  // a break does not end the run
            } else {
                run = 0;
                start = end = -1;
            }
        }
        // A run that lasts to the end of the day meets no empty slot in the loop, so it is marked
        // here.
        if (run == limit)
            markNeighbours();
    }
}

QString MaxContinuousSessionsItem::toString() const
{
    return limitText(getName(), QStringLiteral("max "), rawInteger(), QStringLiteral(" continuous sessions"));
}

void MaxContinuousSessionsItem::writeExtraJson(Json& json) const
{
    json["maxContinuousSessions"] = rawInteger();
}

// ---- Stay in school ----

QString StayMaxItem::checkValue() const
{
    return checkHours(QStringLiteral("profile_error_too_many_stay_max"));
}

void StayMaxItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!hours() || *hours() < 1 || !getProfile() || !getProfile()->getSchool())
        return;
    // A weekly stay equal to the limit still counts as within it, so marking begins only above it.
    if (weeklyStayHours(occupancy) <= *hours())
        return;
    // The stay may not grow: nothing outside the current daily spans, nothing on empty days.
    for (int day = 0; day < static_cast<int>(matrix.size()); ++day) {
        const bool known = day < occupancy.days() && occupancy.dayStarts[day] && occupancy.dayEnds[day];
        if (!known) {
            blockDay(matrix, day);
            continue;
        }
        for (int slot = 0; slot < rowLength(matrix, day); ++slot) {
            const auto span = slotSpan(tc, day, slot);
            // Reaching over either end is enough. With a day from 480 to 780, a slot from 780 to
            // 825 is raised and one from 600 to 645 is not.
            if (span && (span->second > *occupancy.dayEnds[day] || span->first < *occupancy.dayStarts[day]))
                raise(matrix, day, slot, 2);
        }
    }
}

QString StayMaxItem::toString() const
{
    return hoursText(QStringLiteral("max "), QStringLiteral(" hours weekly stay"));
}

void StayMaxItem::writeExtraJson(Json& json) const
{
    json["stayMinutes"] = rawInteger();
    json["numSessions"] = 0;
}

QString StayMinItem::checkValue() const
{
    return checkHours(QStringLiteral("profile_error_too_many_stay_min"));
}

void StayMinItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!hours() || *hours() < 1 || !getProfile() || !getProfile()->getSchool())
        return;
    if (weeklyStayHours(occupancy) >= *hours())
        return;
    // Placements that widen a day's span are preferred: the slotCount inside it are only possible.
    for (int day = 0; day < occupancy.days(); ++day) {
        if (!occupancy.dayStarts[day] || !occupancy.dayEnds[day])
            continue;
        for (int slot = 0; slot < rowLength(matrix, day); ++slot) {
            const auto span = slotSpan(tc, day, slot);
            // Both comparisons are strict, so a slot that shares the day's start or end is not
            // marked. With a day from 480 to 780, a slot from 600 to 645 gets level 1 and one from
            // 480 to 525 gets none.
            if (span && span->second < *occupancy.dayEnds[day] && span->first > *occupancy.dayStarts[day])
                raise(matrix, day, slot, 1);
        }
    }
}

QString StayMinItem::toString() const
{
    return hoursText(QStringLiteral("min "), QStringLiteral(" hours weekly stay (soft constraint)"));
}

void StayMinItem::writeExtraJson(Json& json) const
{
    json["stayMinutes"] = rawInteger();
    json["numSessions"] = 0;
    json["isYellow"] = true;
}

MaxDailyStayItem::MaxDailyStayItem()
{
    // The starting limit is 1439 minutes, the longest stretch two clock times of one day can span,
    // so a new item restricts nothing until a smaller time is set.
    setValue(KTTime::fromHoursMinutes(23, 59));
}

ProfileValue MaxDailyStayItem::getValue() const
{
    if (m_timeValue)
        return *m_timeValue;
    return std::monostate{};
}

// Only a KTTime changes the limit; any other alternative leaves the old time in place, yet
// activation is still updated. The integer is stored along with the time because the calculation
// reads the time and the JSON form writes the integer, so the two must agree.
void MaxDailyStayItem::setValue(const ProfileValue& value)
{
    if (const KTTime* time = std::get_if<KTTime>(&value)) {
        m_timeValue = *time;
        storeInteger(time->minutes());
    }
    updateActivation();
}

// A limit of 0:00 counts as deactivated, just like no time.
QString MaxDailyStayItem::checkValue() const
{
    return !m_timeValue || m_timeValue->minutes() == 0 ? kDeactivated : QString();
}

void MaxDailyStayItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!m_timeValue || !getProfile() || !getProfile()->getSchool())
        return;
    const int max = m_timeValue->minutes();
    for (int day = 0; day < occupancy.days(); ++day) {
        if (!occupancy.dayStarts[day] || !occupancy.dayEnds[day])
            continue;
        const int first = *occupancy.dayStarts[day];
        const int last = *occupancy.dayEnds[day];
        for (int slot = 0; slot < rowLength(matrix, day); ++slot) {
            const auto span = slotSpan(tc, day, slot);
            if (!span)
                continue;
            // Each test measures from the far end of the day to the slot's outer edge. With a
            // limit of 360 and a day from 480 to 780, a slot from 825 to 870 would stretch the
            // stay to 390 and is raised; one from 780 to 825 makes 345 and is not. A slot inside
            // the span does not lengthen the stay and is not marked.
            if ((span->second > last && std::abs(first - span->second) > max)
                || (span->first < first && std::abs(last - span->first) > max))
                raise(matrix, day, slot, 2);
        }
    }
}

QString MaxDailyStayItem::toString() const
{
    if (!m_timeValue)
        return QStringLiteral("MaxDailyStayItem: deactivated");
    // The minute is padded to two digits, so 6 hours 5 minutes prints as 6:05.
    return QStringLiteral("MaxDailyStayItem: max %1:%2 daily stay")
        .arg(m_timeValue->getHour())
        .arg(m_timeValue->getMinute(), 2, 10, QLatin1Char('0'));
}

void MaxDailyStayItem::writeExtraJson(Json& json) const
{
    json["maxDailyStayMinutes"] = rawInteger();
    json["timeValue"] = m_timeValue ? m_timeValue->toJson() : Json(nullptr);
}

}  // namespace kt
