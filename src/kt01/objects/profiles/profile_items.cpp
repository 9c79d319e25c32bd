/*
 * Decides for the hours, free-time and lecture kinds when a limit's value can be in force and
 * which cells it then closes for further sessions. Each checkValue() compares the stored number
 * with the profile's grid and, for some kinds, with its boundaries; each calculateFull() reads the
 * occupancy summary, works out whether the limit is used up, and raises cells to 2. The markings
 * take only row lengths from the matrix, never its cell values, and cells are only ever raised, so
 * the order in which these kinds run over one matrix does not change the result.
 */
#include "kt01/objects/profiles/profile_items.h"

#include <cstdlib>
#include <exception>
#include <functional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/profiles/profile.h"
#include "kt01/objects/profiles/profile_owner.h"
#include "kt01/objects/school.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

using profile_marks::blockDay;
using profile_marks::isClassSlot;
using profile_marks::kDeactivated;
using profile_marks::limitText;
using profile_marks::raise;
using profile_marks::rowLength;
using profile_marks::slotSpan;

namespace {

// Raises to 2 the day's slots from the first on while they start before `limit`.
void blockMorning(const TimeCollection* tc, ProfileMatrix& matrix, int day, int limit)
{
    for (int slot = 0; slot < rowLength(matrix, day); ++slot) {
        const auto span = slotSpan(tc, day, slot);
        // Stopping at the first late slot relies on the slots being in ascending start order. Only
        // the start counts: with limit 720 a slot from 690 to 750 is still blocked, while one
        // starting at 720 ends the loop.
        if (!span || span->first >= limit)
            break;
        raise(matrix, day, slot, 2);
    }
}

// Raises to 2 the day's slots from the last backwards while they end after `limit`.
void blockAfternoon(const TimeCollection* tc, ProfileMatrix& matrix, int day, int limit)
{
    for (int slot = rowLength(matrix, day) - 1; slot >= 0; --slot) {
        const auto span = slotSpan(tc, day, slot);
        // Here only the end counts: with limit 780 a slot from 740 to 785 is blocked, and one
        // ending exactly at 780 stays open and ends the loop.
        if (!span || span->second <= limit)
            break;
        raise(matrix, day, slot, 2);
    }
}

// The comparison is strict, as in blockMorning(), so a first session starting exactly at
// morningEnd leaves the morning free. The day must lie inside the occupancy, because the vector is
// indexed without a check.
bool morningBusy(const ProfileOccupancy& occupancy, int day, int morningEnd)
{
    return occupancy.dayStarts[day] && *occupancy.dayStarts[day] < morningEnd;
}

bool afternoonBusy(const ProfileOccupancy& occupancy, int day, int afternoonStart)
{
    return occupancy.dayEnds[day] && *occupancy.dayEnds[day] > afternoonStart;
}

int countDays(const ProfileOccupancy& occupancy, const std::function<bool(int)>& test)
{
    int count = 0;
    for (int day = 0; day < occupancy.days(); ++day)
        count += test(day) ? 1 : 0;
    return count;
}

}  // namespace

// ---- Hours kinds ----

ProfileValue HoursItem::getValue() const
{
    if (m_hours)
        return *m_hours;
    return std::monostate{};
}

void HoursItem::setValue(const ProfileValue& value)
{
    if (const int* hours = std::get_if<int>(&value)) {
        m_hours = *hours;
        // Keeps the base integer in step in minutes, so rawInteger() gives 600 for 10 hours; code
        // that needs hours must read m_hours.
        storeInteger(*hours * 60);
    }
    updateActivation();
}

int HoursItem::weeklyStayHours(const ProfileOccupancy& occupancy)
{
    // A day counts from its first start to its last end, gaps included, and the rounding is
    // applied once to the week's sum. Days of 480 to 603 and 540 to 603 give 123 + 63 = 186
    // minutes: 3 hours with 6 left over, hence 4.
    int minutes = 0;
    for (int day = 0; day < occupancy.days(); ++day) {
        if (occupancy.dayStarts[day] && occupancy.dayEnds[day])
            minutes += std::abs(*occupancy.dayEnds[day] - *occupancy.dayStarts[day]);
    }
    return minutes / 60 + (minutes % 60 > 5 ? 1 : 0);
}

QString HoursItem::checkHours(const QString& errorCode) const
{
    const TimeCollection* tc = grid();
    if (!m_hours || !tc)
        return kDeactivated;
    // Multiplied in 64 bits so that a huge hour count cannot overflow and slip under the limit. A
    // stay equal to the weekly minutes is still accepted.
    if (static_cast<qint64>(*m_hours) * 60 > tc->getWeeklyStayMinutes())
        return errorCode;
    return *m_hours < 1 ? kDeactivated : QString();
}

QString HoursItem::hoursText(const QString& word, const QString& tail) const
{
    // Missing hours become 0, which limitText() words as deactivated.
    return limitText(getName(), word, m_hours.value_or(0), tail);
}

// ---- Free days, mornings and afternoons ----

QString FreeDaysItem::checkValue() const
{
    // Without a profile or grid gridDays() is 0, so a positive value is an error here, while the
    // unset -1 falls through to deactivated.
    if (rawInteger() > gridDays())
        return QStringLiteral("profile_error_too_many_free_days");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void FreeDaysItem::calculateFull(
    const ProfileOwner&, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    const int busy = countDays(occupancy, [&](int day) { return occupancy.hasSessions(day); });
    // As long as more days are empty than must stay free, another day may still be opened. With 5
    // days and a value of 2, two busy days leave 3 empty and nothing is marked; a third busy day
    // leaves 2, and both are blocked.
    if (occupancy.days() - busy > rawInteger())
        return;
    for (int day = 0; day < occupancy.days(); ++day) {
        if (!occupancy.hasSessions(day))
            blockDay(matrix, day);
    }
}

void FreeDaysItem::writeExtraJson(Json& json) const
{
    json["numDays"] = rawInteger();
}

QString FreeMorningsItem::checkValue() const
{
    if (rawInteger() > gridDays())
        return QStringLiteral("profile_error_too_many_free_mornings");
    // The morning end is judged only for a value of at least 1 and when profile, boundary and
    // school all exist. An end equal to the school's morning start is an error too, as no morning
    // would remain.
    if (rawInteger() > 0 && getProfile() && getProfile()->getMorningEnd() && getProfile()->getSchool()) {
        try {
            const TimeCollection* master = getProfile()->getSchool()->getTimeCollection();
            if (master && *getProfile()->getMorningEnd() <= master->getMorningStart())
                return QStringLiteral("profile_error_wrong_morning_end");
        } catch (const ArgumentError& error) {
            // A document may carry a start hour outside the day: the morning start is then
            // unknown and the end is not judged against it.
            Console::print(QStringLiteral("FreeMorningsItem: no morning start to compare with: ") + errorText(error));
        }
    }
    return rawInteger() < 1 ? kDeactivated : QString();
}

void FreeMorningsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!getProfile() || !getProfile()->getMorningEnd())
        return;
    const int morningEnd = getProfile()->getMorningEnd()->minutes();
    const int busy = countDays(occupancy, [&](int day) { return morningBusy(occupancy, day, morningEnd); });
    // The same counting as for free days, but a day with sessions only after the morning end still
    // counts as a free morning.
    if (occupancy.days() - busy > rawInteger())
        return;
    for (int day = 0; day < occupancy.days(); ++day) {
        // Caught inside the loop, so a failure on one day is printed and the remaining days still
        // get their marks.
        try {
            if (!morningBusy(occupancy, day, morningEnd))
                blockMorning(tc, matrix, day, morningEnd);
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("Error in FreeMorningsItem.calculate: ") + errorText(error));
        }
    }
}

void FreeMorningsItem::writeExtraJson(Json& json) const
{
    json["numMornings"] = rawInteger();
    // A constant; the boundary used for marking is read from the profile.
    json["timeMorningEnd"] = 0;
}

QString FreeAfternoonsItem::checkValue() const
{
    if (rawInteger() > gridDays())
        return QStringLiteral("profile_error_too_many__free_afternoons");
    if (rawInteger() > 0 && getProfile() && getProfile()->getAfternoonStart() && getProfile()->getSchool()) {
        const TimeCollection* master = getProfile()->getSchool()->getTimeCollection();
        // An afternoon starting at or after the school's afternoon end would be empty, so equality
        // is an error as well.
        if (master && *getProfile()->getAfternoonStart() >= master->getAfternoonEnd())
            return QStringLiteral("profile_error_wrong_afternoon_start");
    }
    return rawInteger() < 1 ? kDeactivated : QString();
}

void FreeAfternoonsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!getProfile() || !getProfile()->getAfternoonStart())
        return;
    const int afternoonStart = getProfile()->getAfternoonStart()->minutes();
    // A day whose last session ends exactly at afternoonStart counts as free, matching the end
    // test in blockAfternoon().
    const int busy = countDays(occupancy, [&](int day) { return afternoonBusy(occupancy, day, afternoonStart); });
    if (occupancy.days() - busy > rawInteger())
        return;
    for (int day = 0; day < occupancy.days(); ++day) {
        if (!afternoonBusy(occupancy, day, afternoonStart))
            blockAfternoon(tc, matrix, day, afternoonStart);
    }
}

void FreeAfternoonsItem::writeExtraJson(Json& json) const
{
    json["numAfternoons"] = rawInteger();
    json["timeAfternoon"] = 0;
}

// ---- Lecture kinds: mornings, afternoons, consecutive days, days and slots between ----

QString MaxMorningsItem::checkValue() const
{
    if (rawInteger() > gridDays())
        return QStringLiteral("profile_error_too_many_max_mornings");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MaxMorningsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!getProfile() || !getProfile()->getMorningEnd())
        return;
    const int morningEnd = getProfile()->getMorningEnd()->minutes();
    // Marks appear only when the number of busy mornings equals the limit exactly; below or above
    // it the matrix is left alone.
    if (countDays(occupancy, [&](int day) { return morningBusy(occupancy, day, morningEnd); }) != rawInteger())
        return;
    // Runs over every matrix row, so mornings that already hold sessions are blocked along with
    // the empty ones.
    for (int day = 0; day < static_cast<int>(matrix.size()); ++day)
        blockMorning(tc, matrix, day, morningEnd);
}

QString MaxAfternoonsItem::checkValue() const
{
    // One stricter than the mornings: a grid of 5 days accepts at most 4.
    if (rawInteger() > gridDays() - 1)
        return QStringLiteral("profile_error_too_many_max_afternoons");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MaxAfternoonsItem::calculateFull(
    const ProfileOwner&, const TimeCollection* tc, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    if (!getProfile() || !getProfile()->getAfternoonStart())
        return;
    const int afternoonStart = getProfile()->getAfternoonStart()->minutes();
    if (countDays(occupancy, [&](int day) { return afternoonBusy(occupancy, day, afternoonStart); }) != rawInteger())
        return;
    for (int day = 0; day < static_cast<int>(matrix.size()); ++day)
        blockAfternoon(tc, matrix, day, afternoonStart);
}

QString MaxConsecutiveDaysItem::checkValue() const
{
    if (rawInteger() > 4)
        return QStringLiteral("profile_error_too_many_consecutive_days");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MaxConsecutiveDaysItem::calculateFull(
    const ProfileOwner&, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    const int week = occupancy.days();
    auto busy = [&](int day) { return occupancy.hasSessions(day); };
    switch (rawInteger()) {
    case 1:
        for (int d = 0; d < week; ++d) {
            if (busy(d)) {
                // For the first and last day a neighbour lies outside the matrix; blockDay()
                // ignores such rows, so the cases below need no bounds checks for it either.
                blockDay(matrix, d - 1);
                blockDay(matrix, d + 1);
            }
        }
        break;
    case 2:
        for (int d = 0; d + 1 < week; ++d) {
            // Days 1 and 2 busy block days 0 and 3, since either would make a run of three. Past
            // the week's end busy() is false, so asking for d + 2 is harmless on the last pass.
            if (busy(d) && busy(d + 1)) {
                blockDay(matrix, d - 1);
                blockDay(matrix, d + 2);
            } else if (busy(d) && busy(d + 2)) {
                blockDay(matrix, d + 1);
            }
        }
        break;
    case 3:
        for (int d = 0; d + 2 < week; ++d) {
            if (busy(d) && busy(d + 1) && busy(d + 2)) {
                blockDay(matrix, d - 1);
                blockDay(matrix, d + 3);
            } else if (d + 3 < week) {
                // Three busy days out of four with one hole: filling the hole would make a run of
                // four. Days 0, 1 and 3 busy block day 2; days 0, 2 and 3 busy block day 1.
                if (busy(d) && busy(d + 1) && busy(d + 3))
                    blockDay(matrix, d + 2);
                else if (busy(d) && busy(d + 2) && busy(d + 3))
                    blockDay(matrix, d + 1);
            }
        }
        break;
    default:
        break;  // 4 is accepted but sets no marks
    }
}

QString MinDaysBetweenSessionsItem::checkValue() const
{
    // Tested first, because without a grid the day count is 0 and even a value of 0 would be
    // reported as an error instead of deactivated.
    if (!grid())
        return kDeactivated;
    if (rawInteger() > gridDays() - 1)
        return QStringLiteral("profile_error_too_many_days_between_sessions");
    return rawInteger() < 1 ? kDeactivated : QString();
}

void MinDaysBetweenSessionsItem::calculateFull(
    const ProfileOwner&, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    for (int day = 0; day < occupancy.days(); ++day) {
        if (occupancy.sessionsPerDay[day] <= 0)
            continue;
        // The session's own day stays open, and the reach does not wrap round the week. With a
        // value of 2, a session on day 1 of 5 blocks days 0, 2 and 3; day -1 is ignored.
        for (int j = 1; j <= rawInteger(); ++j) {
            blockDay(matrix, day - j);
            blockDay(matrix, day + j);
        }
    }
}

QString MinDaysBetweenSessionsItem::toString() const
{
    return limitText(getName(), QStringLiteral("min "), rawInteger(), QStringLiteral(" days between sessions"));
}

void MinDaysBetweenSessionsItem::writeExtraJson(Json& json) const
{
    json["minDaysBetween"] = rawInteger();
}

QString SessionDistanceItem::checkValue() const
{
    return rawInteger() < 1 ? kDeactivated : QString();
}

void SessionDistanceItem::calculateFull(
    const ProfileOwner&, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy& occupancy) const
{
    // The week's cells as one ring, day after day; each day starts at its offset in the ring.
    std::vector<std::pair<int, int>> ring;
    // Offsets are collected rather than computed as day times slots, because matrix rows may
    // differ in length.
    std::vector<int> offsets;
    for (int day = 0; day < static_cast<int>(matrix.size()); ++day) {
        offsets.push_back(static_cast<int>(ring.size()));
        for (int slot = 0; slot < rowLength(matrix, day); ++slot)
            ring.emplace_back(day, slot);
    }
    const int size = static_cast<int>(ring.size());
    // An empty ring must leave here, as the steps below take a remainder by its size.
    if (size == 0)
        return;
    for (int day = 0; day < occupancy.days() && day < static_cast<int>(matrix.size()); ++day) {
        if (!occupancy.hasSessions(day))
            continue;
        const std::vector<bool>& row = occupancy.usage[day];
        // Bounded by both rows: usage rows all have day 0's slot count, which can differ from this
        // matrix row.
        for (int slot = 0; slot < static_cast<int>(row.size()) && slot < rowLength(matrix, day); ++slot) {
            if (!row[slot])
                continue;
            const int position = offsets[day] + slot;
            for (int step = 1; step <= rawInteger(); ++step) {
                const auto& [afterDay, afterSlot] = ring[(position + step) % size];
                // The remainder of a negative number is negative in C++, so size is added before
                // reducing again. With 5 days of 4 slots, a session at position 1 and step 3 gives
                // -2, then 18, which is day 4, slot 2: the distance carries over from the week's
                // start to its end.
                const auto& [beforeDay, beforeSlot] = ring[((position - step) % size + size) % size];
                raise(matrix, afterDay, afterSlot, 2);
                raise(matrix, beforeDay, beforeSlot, 2);
            }
        }
    }
}

QString SessionDistanceItem::toString() const
{
    return limitText(getName(), QStringLiteral("min "), rawInteger(), QStringLiteral(" slots between sessions"));
}

void SessionDistanceItem::writeExtraJson(Json& json) const
{
    json["sessionDistance"] = rawInteger();
}

}  // namespace kt
