#include "kt01/import_export/fet/fet_hour_times.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kt {

namespace {

constexpr int kDefaultStart = 8 * 60;
constexpr int kDefaultDuration = 60;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kHalfDay = 12 * 60;
// A time read on a 12-hour clock lies at most this long after the time before it.
constexpr int kAfternoonReach = 6 * 60;
// The shortest slot a time collection holds.
constexpr int kShortestSlot = 5;

bool isDigitAt(const QString& text, qsizetype i)
{
    return i >= 0 && i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

int digitAt(const QString& text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

// A time "H:MM", "HH.MM" or "HHhMM" at `at`, not part of a longer number: its minutes after
// midnight and the position after it. `endOfDay` also takes 24:00.
std::optional<std::pair<int, qsizetype>> clockTimeAt(const QString& text, qsizetype at, bool endOfDay)
{
    if (!isDigitAt(text, at) || isDigitAt(text, at - 1))
        return std::nullopt;
    const qsizetype hourDigits = isDigitAt(text, at + 1) ? 2 : 1;
    const qsizetype separator = at + hourDigits;
    if (separator >= text.size())
        return std::nullopt;
    const QChar mark = text[separator];
    if (mark != u':' && mark != u'.' && mark != u'h' && mark != u'H')
        return std::nullopt;
    const qsizetype minute = separator + 1;
    if (!isDigitAt(text, minute) || !isDigitAt(text, minute + 1) || isDigitAt(text, minute + 2))
        return std::nullopt;
    qsizetype after = minute + 2;
    // Seconds ("08:15:00") belong to the time; "1.10.2024" is a date, not a time of the day.
    if (mark == u':' && after < text.size() && text[after] == u':' && isDigitAt(text, after + 1)
        && isDigitAt(text, after + 2) && !isDigitAt(text, after + 3))
        after += 3;
    else if (after < text.size() && (text[after] == u':' || text[after] == u'.') && isDigitAt(text, after + 1))
        return std::nullopt;
    const int hours = hourDigits == 2 ? digitAt(text, at) * 10 + digitAt(text, at + 1) : digitAt(text, at);
    const int minutes = digitAt(text, minute) * 10 + digitAt(text, minute + 1);
    const bool inDay = hours < 24 && minutes < 60;
    const bool midnight = endOfDay && hours == 24 && minutes == 0;
    if (!inDay && !midnight)
        return std::nullopt;
    return std::pair(hours * 60 + minutes, after);
}

bool isDash(QChar c)
{
    return c == u'-' || c == QChar(0x2013) || c == QChar(0x2014);
}

// Where the text goes on after the spaces from `at`.
qsizetype skipSpaces(const QString& text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

// Reads the hours' times as one day on a 12-hour or 24-hour clock: every start after the start
// before and not before the end before, every end after its start. A time that breaks the order
// is taken as the afternoon when that restores it within six hours; otherwise none of the times
// is taken.
std::optional<std::vector<std::optional<FetHourTimes>>> orderedDay(const QList<std::optional<FetHourTimes>>& hours)
{
    const auto afterwards = [](int time, int floor, int reference, bool strictly) -> std::optional<int> {
        const auto fits = [&](int value) { return strictly ? value > floor : value >= floor; };
        if (fits(time))
            return time;
        const int afternoon = time + kHalfDay;
        if (time < kHalfDay && fits(afternoon) && afternoon - reference <= kAfternoonReach)
            return afternoon;
        return std::nullopt;
    };
    std::vector<std::optional<FetHourTimes>> day(hours.begin(), hours.end());
    std::optional<FetHourTimes> last;
    for (std::optional<FetHourTimes>& hour : day) {
        if (!hour)
            continue;
        if (last) {
            const bool afterEnd = last->end.has_value();
            const std::optional<int> start =
                afterwards(hour->start, afterEnd ? *last->end : last->start, last->start, !afterEnd);
            if (!start || *start <= last->start)
                return std::nullopt;
            hour->start = *start;
        }
        if (hour->end) {
            const std::optional<int> end = afterwards(*hour->end, hour->start, hour->start, true);
            if (!end)
                return std::nullopt;
            hour->end = end;
        }
        last = hour;
    }
    return day;
}

// The most common of the lengths, the first of equals; none without lengths.
std::optional<int> mostCommon(const std::vector<int>& lengths)
{
    std::map<int, int> counts;
    for (const int length : lengths)
        ++counts[length];
    std::optional<int> best;
    int bestCount = 0;
    for (const int length : lengths) {
        if (counts[length] > bestCount) {
            best = length;
            bestCount = counts[length];
        }
    }
    return best;
}

using OrderedDay = std::vector<std::optional<FetHourTimes>>;

// The most common of the lengths the names give (an hour's own end, or the next hour's start),
// or the default length where none gives one.
int commonLength(const OrderedDay& day)
{
    std::vector<int> lengths;
    for (std::size_t i = 0; i < day.size(); ++i) {
        if (!day[i])
            continue;
        if (day[i]->end)
            lengths.push_back(*day[i]->end - day[i]->start);
        else if (i + 1 < day.size() && day[i + 1])
            lengths.push_back(day[i + 1]->start - day[i]->start);
    }
    return mostCommon(lengths).value_or(kDefaultDuration);
}

// The first timed hour after `i`, or the day's end.
std::size_t nextTimedHour(const OrderedDay& day, std::size_t i)
{
    do
        ++i;
    while (i < day.size() && !day[i]);
    return i;
}

// The periods (start, length) of one ordered day, filled in around its timed hours; each step
// answers false when the hours do not fit.
class DayPeriods {
public:
    DayPeriods(const OrderedDay& day, int common)
        : m_day(day)
        , m_common(common)
        , m_periods(day.size())
    {
    }

    // Hours before the first timed one lead up to it, each of the common length.
    bool leadUpTo(std::size_t firstTimed)
    {
        const int firstStart = m_day[firstTimed]->start;
        const int dayStart = firstStart - static_cast<int>(firstTimed) * m_common;
        return dayStart >= 0 && (firstTimed == 0 || share(0, firstTimed, dayStart, firstStart));
    }

    // Up to the next time: this hour until its end, the hours without a time between sharing the
    // rest; without an end, this hour shares too.
    bool fillUpToNext(std::size_t i, std::size_t next)
    {
        const FetHourTimes& hour = *m_day[i];
        const int nextStart = m_day[next]->start;
        if (!hour.end)
            return share(i, next, hour.start, nextStart);
        m_periods[i] = {hour.start, *hour.end - hour.start};
        return next == i + 1 || share(i + 1, next, *hour.end, nextStart);
    }

    // After the last time every hour takes the common length, from this hour's end.
    bool fillAfterLast(std::size_t i)
    {
        const FetHourTimes& hour = *m_day[i];
        m_periods[i] = {hour.start, hour.end ? *hour.end - hour.start : m_common};
        int running = hour.start + m_periods[i].second;
        for (std::size_t after = i + 1; after < m_day.size(); ++after) {
            m_periods[after] = {running, m_common};
            running += m_common;
        }
        return running <= kMinutesPerDay;
    }

    std::vector<std::pair<int, int>> take() { return std::move(m_periods); }

private:
    // Hours [first, last) share the minutes from `from` to `to` evenly, the last taking the rest.
    bool share(std::size_t first, std::size_t last, int from, int to)
    {
        const auto sharing = static_cast<int>(last - first);
        const int each = (to - from) / sharing;
        if (each < kShortestSlot)
            return false;
        for (std::size_t i = first; i < last; ++i) {
            const int start = from + static_cast<int>(i - first) * each;
            m_periods[i] = {start, i + 1 == last ? to - start : each};
        }
        return true;
    }

    const OrderedDay& m_day;
    int m_common;
    std::vector<std::pair<int, int>> m_periods;
};

// The periods of an ordered day with at least one time, or none when its hours do not fit.
std::optional<std::vector<std::pair<int, int>>> timedSlots(const OrderedDay& day)
{
    DayPeriods periods(day, commonLength(day));
    std::size_t i = day.front() ? 0 : nextTimedHour(day, 0);
    if (!periods.leadUpTo(i))
        return std::nullopt;
    while (i < day.size()) {
        const std::size_t next = nextTimedHour(day, i);
        if (!(next < day.size() ? periods.fillUpToNext(i, next) : periods.fillAfterLast(i)))
            return std::nullopt;
        i = next;
    }
    return periods.take();
}

}  // namespace

std::optional<FetHourTimes> fetHourTimes(const QString& name)
{
    for (qsizetype at = 0; at < name.size(); ++at) {
        const std::optional<std::pair<int, qsizetype>> start = clockTimeAt(name, at, false);
        if (!start)
            continue;
        FetHourTimes times{start->first, std::nullopt};
        qsizetype cursor = skipSpaces(name, start->second);
        if (cursor < name.size() && isDash(name[cursor])) {
            cursor = skipSpaces(name, cursor + 1);
            if (const std::optional<std::pair<int, qsizetype>> end = clockTimeAt(name, cursor, true))
                times.end = end->first;
        }
        return times;
    }
    return std::nullopt;
}

FetSlotTimes fetSlotTimes(const QList<std::optional<FetHourTimes>>& hours, int count)
{
    QList<std::optional<FetHourTimes>> day = hours.mid(0, count);
    while (day.size() < count)
        day.append(std::nullopt);
    const bool anyTime = std::any_of(day.begin(), day.end(), [](const auto& hour) { return hour.has_value(); });
    if (anyTime) {
        if (const auto ordered = orderedDay(day)) {
            if (auto timed = timedSlots(*ordered))
                return FetSlotTimes{std::move(*timed), false};
        }
    }
    // Periods of the day: more of them than the hours from 08:00 to midnight hold are made
    // shorter, so that the day still ends by midnight.
    const int duration = std::clamp((kMinutesPerDay - kDefaultStart) / std::max(1, count), 1, kDefaultDuration);
    FetSlotTimes invented{{}, true};
    for (int i = 0; i < count; ++i)
        invented.periods.emplace_back(kDefaultStart + i * duration, duration);
    return invented;
}

}  // namespace kt
