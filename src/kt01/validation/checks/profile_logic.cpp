/*
 * Weighs the placed sessions of one professor against the professor's profile and returns the
 * broken rules as problems. ProfileLogic::validate sets up a ProfileRun, whose constructor sorts
 * the sessions into day plans and fetches the time grid; run then applies the rules in a fixed
 * order. The rules share those plans and append to one list, which run hands out by moving it, so
 * an object serves for one run. Without a grid the week is taken as five days, and the rules on
 * half-days and on the daily stay are left out.
 */
#include "kt01/validation/checks/profile_logic.h"

#include <algorithm>
#include <map>
#include <set>

#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/profiles/profile_item.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/weekday_name.h"
#include "kt01/utils/console.h"
#include "kt01/validation/checks/check_support.h"

namespace kt {
namespace {

using namespace checks;
using profile_marks::isClassSlot;
using profile_marks::slotSpan;

// The placed sessions of one day, sorted by slot.
struct DayPlan {
    // A plan is created together with its first session, so no plan is empty and the number of
    // plans is the number of days in use.
    int day;
    std::vector<const Session*> sessions;
};

// What the per-day rules measure on one day.
struct DayMeasure {
    // Counts occupied slots, not sessions: a session of two slots adds 2.
    int count = 0;
    int gaps = 0;
};

// One run of the rules over one professor's placed sessions.
class ProfileRun {
public:
    // The profile and the professor are kept by reference and must outlive the object. The session
    // vector is read during construction alone, though the plans go on pointing to its sessions.
    ProfileRun(const ProfessorProfile& profile, const std::vector<Session*>& sessions, Professor& professor)
        : m_profile(profile)
        , m_professor(professor)
        , m_strings(appStrings())
    {
        groupByDay(sessions);
        m_grid = professor.getTimeCollection();
        // The free-day, half-day and consecutive-day rules take this as the length of the week.
        m_numDays = m_grid ? m_grid->getDays() : 5;
    }

    // The order of the calls is the order of the problems in the result: week-wide free time, then
    // the rules day by day, then the totals and the spread over the week.
    std::vector<TimetableProblem> run()
    {
        guarded("freeDays", [this] { freeDays(); });
        // halfDayBoundary reads the grid without testing it, so both half-day rules have to stay
        // behind this condition.
        if (m_grid) {
            guarded("freeAfternoons", [this] { freeHalfDays(false); });
            guarded("freeMornings", [this] { freeHalfDays(true); });
        }
        for (const DayPlan& plan : m_days)
            perDay(plan);
        sessionsPerWeek();
        weeklyStay();
        // The weekly stay above has a fallback of one hour per slot; the daily limit is applied
        // only where real slot times exist.
        if (m_grid)
            guarded("maxDailyPermanenceHours", [this] { dailyStay(); });
        guarded("balancedDays", [this] { balancedDays(); });
        guarded(
            "consecutive days", [this] { consecutiveDays(); }, "DEBUG: Error consecutive days: ");
        return std::move(m_found);
    }

private:
    // Catches any std::exception, so a rule that fails is logged and dropped while the next ones
    // go on. Problems it had already added remain. A given prefix replaces the standard text
    // together with the name in it.
    template <typename Rule>
    static void guarded(const char* what, Rule rule, const char* prefix = nullptr)
    {
        try {
            rule();
        } catch (const std::exception& error) {
            const QString head = prefix ? QString::fromLatin1(prefix)
                                        : QStringLiteral("DEBUG: Error reading %1: ").arg(QLatin1String(what));
            Console::print(head + QString::fromUtf8(error.what()));
        }
    }

    void groupByDay(const std::vector<Session*>& sessions)
    {
        for (const Session* session : sessions) {
            if (!isPlacedAndOccupying(*session))
                continue;
            auto it = std::find_if(
                m_days.begin(), m_days.end(), [&](const DayPlan& plan) { return plan.day == session->day; });
            // Plans stand in the order in which their days first occur among the sessions, not by
            // weekday. Code that needs neighbouring days therefore has to look them up by number.
            if (it == m_days.end())
                m_days.push_back({session->day, {session}});
            else
                it->sessions.push_back(session);
        }
        // longestRunInRow compares each session with the one before it and depends on this order.
        // Sessions that start on the same slot keep the order in which they came.
        for (DayPlan& plan : m_days) {
            std::stable_sort(plan.sessions.begin(), plan.sessions.end(),
                [](const Session* a, const Session* b) { return a->hour < b->hour; });
        }
    }

    // A value of 0 or less switches a rule off even if its item is active. The limit on gaps does
    // not go through here, because 0 is a real limit for it.
    bool inForce(const ProfileItem& item, int value) const { return value > 0 && m_profile.isActive(&item); }

    // Problems are errors unless the caller says otherwise; the rules for compact and for balanced
    // days pass info.
    void add(ProblemType type, const QString& title, const QString& description,
        ProblemSeverity severity = ProblemSeverity::error)
    {
        m_found.emplace_back(title, description, &m_professor,
            ProblemOptions{.problemType = type,
                .severity = severity,
                .entityId = QString::number(m_professor.id),
                .entityType = QStringLiteral("Professor")});
    }

    // The start of a session's first slot and the end of its last, in minutes; none when the
    // grid lacks the first slot. A last slot the grid lacks ends with the first.
    std::optional<std::pair<int, int>> sessionSpan(const Session& session) const
    {
        const auto first = slotSpan(m_grid, session.day, session.hour);
        if (!first)
            return std::nullopt;
        const auto last = slotSpan(m_grid, session.day, session.hour + lengthAtLeastOne(session) - 1);
        return std::make_pair(first->first, last ? last->second : first->second);
    }

    void freeDays()
    {
        const int required = m_profile.freeDays();
        if (!inForce(m_profile.freeDaysItem(), required))
            return;
        // With five days and sessions on four of them one day is free, so a required number of 2
        // is reported.
        const int free = m_numDays - static_cast<int>(m_days.size());
        if (free < required) {
            add(ProblemType::profileDaysFree, m_strings->problemProfileLogicNotEnoughFreeDaysTitle(),
                m_strings->problemProfileLogicNotEnoughFreeDaysDesc(free, required));
        }
    }

    // The morning end or afternoon start of the profile, else the middle of the grid's day.
    int halfDayBoundary(bool morning) const
    {
        const std::optional<KTTime>& own = morning ? m_profile.getMorningEnd() : m_profile.getAfternoonStart();
        // A boundary at minute 0 is treated like a missing one and gives way to the middle of the
        // grid's day.
        if (own && own->minutes() > 0)
            return own->minutes();
        // A day from 480 to 960 minutes gets its boundary at 720.
        return (m_grid->getMorningStart().minutes() + m_grid->getAfternoonEnd().minutes()) / 2;
    }

    void freeHalfDays(bool mornings)
    {
        const int required = mornings ? m_profile.freeMornings() : m_profile.freeAfternoons();
        const ProfileItem& item = mornings ? static_cast<const ProfileItem&>(m_profile.freeMorningsItem())
                                           : static_cast<const ProfileItem&>(m_profile.freeAfternoonsItem());
        if (!inForce(item, required))
            return;
        const int boundary = halfDayBoundary(mornings);
        int used = 0;
        for (const DayPlan& plan : m_days) {
            // Days past the end of the week are left out, so that the used days cannot outnumber
            // the week and the free count cannot fall below 0.
            if (plan.day >= m_numDays)
                continue;
            const bool usesHalf = std::any_of(plan.sessions.begin(), plan.sessions.end(), [&](const Session* s) {
                const auto span = sessionSpan(*s);
                // A session across the boundary uses both halves: from 660 to 780 with 720 as
                // boundary it starts before and ends after it. One whose slot the grid lacks uses
                // neither half.
                return span && (mornings ? span->first < boundary : span->second > boundary);
            });
            used += usesHalf ? 1 : 0;
        }
        const int free = m_numDays - used;
        if (free >= required)
            return;
        if (mornings) {
            add(ProblemType::profileMorningsFree, m_strings->problemProfileLogicNotEnoughFreeMorningsTitle(),
                m_strings->problemProfileLogicNotEnoughFreeMorningsDesc(free, required));
        } else {
            add(ProblemType::profileAfternoonsFree, m_strings->problemProfileLogicNotEnoughFreeAfternoonsTitle(),
                m_strings->problemProfileLogicNotEnoughFreeAfternoonsDesc(free, required));
        }
    }

    // Slot marks over every slot of the day; gaps are the unmarked class slots between the first
    // and the last mark (a break or lunch slot is never a gap).
    DayMeasure measure(const DayPlan& plan) const
    {
        // With a grid the day has the grid's slots. Without one it reaches as far as the latest
        // end among the day's sessions, so that no session is cut off.
        int slotCount = m_grid ? m_grid->getNumSlots(plan.day) : 0;
        if (!m_grid) {
            for (const Session* session : plan.sessions)
                slotCount = std::max(slotCount, session->hour + lengthAtLeastOne(*session));
        }
        std::vector<bool> marked(static_cast<size_t>(std::max(slotCount, 0)), false);
        DayMeasure result;
        for (const Session* session : plan.sessions) {
            for (int i = 0; i < lengthAtLeastOne(*session); ++i) {
                const int slot = session->hour + i;
                // Slots outside the day are neither marked nor counted; the test also keeps the
                // index within the vector.
                if (slot < 0 || slot >= slotCount)
                    continue;
                marked[static_cast<size_t>(slot)] = true;
                // Raised for each session that covers the slot: two sessions on one slot count 2,
                // though the slot is marked once and makes no difference to the gaps.
                ++result.count;
            }
        }
        const auto first = std::find(marked.begin(), marked.end(), true);
        // This exit protects the next step: with no mark at all, the search from the back would
        // end before the start of the vector.
        if (first == marked.end())
            return result;
        // The base of a reverse iterator points one past the element it stands for, hence the step
        // back.
        const auto last = std::find(marked.rbegin(), marked.rend(), true).base() - 1;
        for (auto it = first; it != last; ++it) {
            const int slot = static_cast<int>(it - marked.begin());
            // With marks on slots 1, 2 and 5 and a break on slot 3, just slot 4 is a gap and the
            // count is 1. Without a grid breaks are unknown, and each unmarked slot in between
            // counts.
            if (!*it && (!m_grid || isClassSlot(m_grid, plan.day, slot)))
                ++result.gaps;
        }
        return result;
    }

    // Gives the length in sessions, not in slots, and expects them sorted by slot. The result is
    // at least 1, even for a day with a single session.
    static int longestRunInRow(const DayPlan& plan)
    {
        int longest = 1;
        int run = 1;
        for (size_t i = 1; i < plan.sessions.size(); ++i) {
            const Session& previous = *plan.sessions[i - 1];
            // A session at hour 1 with duration 2 ends before slot 3, so one at hour 3 continues
            // the run and one at hour 4 starts a new one. Overlapping sessions continue it too.
            run = plan.sessions[i]->hour <= previous.hour + previous.duration ? run + 1 : 1;
            longest = std::max(longest, run);
        }
        return longest;
    }

    // Called once for each day that has a placed session, so a free day is never reported for
    // having too few sessions or gaps. One measurement serves the rules on slots and gaps.
    void perDay(const DayPlan& plan)
    {
        const DayMeasure day = measure(plan);
        // The day by its name: a teacher reads "Tuesday", not "Day 2".
        const QString dayName = weekdayName(plan.day);
        // Compact days are a wish both solvers weigh as a cost, like balanced days: a timetable
        // that leaves a gap still keeps every rule, so the gap is told, not called an error.
        if (m_profile.compactSessions && day.gaps > 0) {
            add(ProblemType::profileMaxGaps, m_strings->problemProfileLogicSessionsNotCompactTitle(),
                m_strings->problemProfileLogicSessionsNotCompactDesc(dayName, day.gaps), ProblemSeverity::info);
        }
        guarded("maxDailySessions", [&] {
            // The limit is held against occupied slots: a session of two slots and one of a single
            // slot make 3 and break a limit of 2.
            const int limit = m_profile.maxDailySessions();
            if (inForce(m_profile.maxSessionsDayItem(), limit) && day.count > limit) {
                add(ProblemType::profileMaxSessionsDay, m_strings->problemProfileLogicTooManySessionsInDayTitle(),
                    m_strings->problemProfileLogicTooManySessionsInDayDesc(dayName, day.count, limit));
            }
        });
        // Here 0 means that no gap is allowed, and a negative number switches the rule off. That
        // is why the item's state is tested directly and not through inForce.
        const int maxGaps = m_profile.maxGaps();
        if (maxGaps >= 0 && m_profile.isActive(&m_profile.maxGapsItem()) && day.gaps > maxGaps) {
            add(ProblemType::profileMaxGaps, m_strings->problemProfileLogicTooManyGapsTitle(),
                m_strings->problemProfileLogicTooManyGapsDesc(dayName, day.gaps, maxGaps));
        }
        guarded("minDailySessions", [&] {
            const int minimum = m_profile.minDailySessions();
            if (inForce(m_profile.minSessionsDayItem(), minimum) && day.count < minimum) {
                add(ProblemType::profileMaxSessionsDay, m_strings->problemProfileLogicTooFewSessionsInDayTitle(),
                    m_strings->problemProfileLogicTooFewSessionsInDayDesc(dayName, day.count, minimum));
            }
        });
        guarded("maxContinuousSessions", [&] {
            const int limit = m_profile.maxContinuousSessions();
            if (!inForce(m_profile.maxContinuousSessionsItem(), limit) || plan.sessions.size() < 2)
                return;
            const int run = longestRunInRow(plan);
            if (run > limit) {
                add(ProblemType::profileMaxSessionsDay, m_strings->problemProfileLogicTooManyConsecutiveSessionsTitle(),
                    m_strings->problemProfileLogicTooManyConsecutiveSessionsDesc(dayName, run, limit));
            }
        });
        // A day with one occupied slot has no room for a gap between sessions and is exempt from
        // the minimum.
        const int minGaps = m_profile.minGaps();
        if (inForce(m_profile.minGapsItem(), minGaps) && day.count > 1 && day.gaps < minGaps) {
            add(ProblemType::profileMinGaps, m_strings->problemProfileLogicTooFewGapsTitle(),
                m_strings->problemProfileLogicTooFewGapsDesc(dayName, day.gaps, minGaps));
        }
    }

    void sessionsPerWeek()
    {
        // This limit is a plain field of the profile with no item to be active or not, so a value
        // of 0 or less is its off state.
        if (m_profile.maxSessions <= 0)
            return;
        int total = 0;
        for (const DayPlan& plan : m_days) {
            for (const Session* session : plan.sessions)
                total += session->duration;
        }
        if (total > m_profile.maxSessions) {
            add(ProblemType::profileMaxSessions, m_strings->problemProfileLogicTooManySessionsTotalTitle(),
                m_strings->problemProfileLogicTooManySessionsTotalDesc(total, m_profile.maxSessions));
        }
    }

    // From the start of the day's first slot to the end of its last, in minutes; without a grid
    // every slot counts as an hour. None when no slot of the day can be read.
    std::optional<std::pair<int, int>> dayStay(const DayPlan& plan) const
    {
        // Widens to the earliest start and the latest end, whatever lies between: sessions from
        // 480 to 600 and from 720 to 780 give a stay of 300 minutes, free time included. Sessions
        // with unreadable slots are passed over.
        std::optional<std::pair<int, int>> stay;
        for (const Session* session : plan.sessions) {
            std::optional<std::pair<int, int>> span;
            if (m_grid)
                span = sessionSpan(*session);
            else
                span = std::make_pair(session->hour * 60, (session->hour + lengthAtLeastOne(*session)) * 60);
            if (!span)
                continue;
            stay =
                stay ? std::make_pair(std::min(stay->first, span->first), std::max(stay->second, span->second)) : *span;
        }
        return stay;
    }

    void weeklyStay()
    {
        // Adds up the stays of the separate days, so the time between two days does not count and
        // a day without a readable slot adds nothing.
        qint64 minutes = 0;
        for (const DayPlan& plan : m_days) {
            if (const auto stay = dayStay(plan))
                minutes += stay->second - stay->first;
        }
        guarded("maxPermanenceHours", [&] {
            const int hours = m_profile.maxPermanenceHours();
            // The profile gives this limit in hours while the stay is in minutes: 20 hours allow
            // 1200 minutes, and exactly 1200 still passes.
            if (inForce(m_profile.stayMaxItem(), hours) && minutes > hours * 60) {
                add(ProblemType::profileMaxStay, m_strings->problemProfileLogicWeeklyStayTooLongTitle(),
                    m_strings->problemProfileLogicWeeklyStayTooLongDesc(minutes, hours * 60));
            }
        });
        guarded("minPermanenceHours", [&] {
            const int hours = m_profile.minPermanenceHours();
            // A professor with no placed session has a stay of 0 minutes and falls short of any
            // minimum in force.
            if (inForce(m_profile.stayMinItem(), hours) && minutes < hours * 60) {
                add(ProblemType::profileMinStay, m_strings->problemProfileLogicWeeklyStayTooShortTitle(),
                    m_strings->problemProfileLogicWeeklyStayTooShortDesc(minutes, hours * 60));
            }
        });
    }

    void dailyStay()
    {
        // Despite its name this value is used as minutes, unlike the weekly limits: it is compared
        // with the stay directly and goes to hoursText, which takes minutes. A limit of 390 is
        // shown as "6h 30m".
        const int limit = m_profile.maxDailyPermanenceHours();
        if (!inForce(m_profile.maxDailyStayItem(), limit))
            return;
        for (const DayPlan& plan : m_days) {
            const auto stay = dayStay(plan);
            if (!stay || stay->second <= stay->first || stay->second - stay->first <= limit)
                continue;
            add(ProblemType::profileMaxStay, m_strings->problemProfileLogicDailyStayTooLongTitle(),
                m_strings->problemProfileLogicDailyStayTooLongDesc(weekdayName(plan.day),
                    ProfileLogic::hoursText(stay->second - stay->first), ProfileLogic::hoursText(limit)));
        }
    }

    void balancedDays()
    {
        // Days without sessions have no plan and do not enter the comparison, so a free day never
        // makes the week uneven. With fewer than two days there is nothing to compare.
        if (!m_profile.balancedDays || m_days.size() < 2)
            return;
        std::vector<int> loads;
        for (const DayPlan& plan : m_days) {
            int load = 0;
            for (const Session* session : plan.sessions)
                load += session->duration;
            loads.push_back(load);
        }
        const auto [smallest, largest] = std::minmax_element(loads.begin(), loads.end());
        // A difference of one slot is tolerated: loads of 4, 5 and 4 pass, while 3, 5 and 4 differ
        // by 2 and are told at info level.
        if (*largest - *smallest > 1) {
            add(ProblemType::profileBalancedDays, m_strings->problemProfileLogicDaysNotBalancedTitle(),
                m_strings->problemProfileLogicDaysNotBalancedDesc(*smallest, *largest, *largest - *smallest),
                ProblemSeverity::info);
        }
    }

    void consecutiveDays()
    {
        const int limit = m_profile.maxConsecutiveDays;
        if (limit <= 0)
            return;
        int longest = 0;
        int run = 0;
        // Goes through the weekdays by number because the plans are not sorted by day. Days 0, 1,
        // 2 and 4 give runs of 1, 2, 3, 0 and 1, so the longest is 3. Days beyond the week are not
        // looked at.
        for (int day = 0; day < m_numDays; ++day) {
            const bool used =
                std::any_of(m_days.begin(), m_days.end(), [day](const DayPlan& plan) { return plan.day == day; });
            run = used ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > limit) {
            add(ProblemType::profileConsecutiveDays, m_strings->problemProfileLogicTooManyConsecutiveDaysTitle(),
                m_strings->problemProfileLogicTooManyConsecutiveDaysDesc(longest, limit));
        }
    }

    const ProfessorProfile& m_profile;
    Professor& m_professor;
    // The shared pointer keeps the texts alive for the whole run and gives all problems of it the
    // same set.
    std::shared_ptr<const S> m_strings;
    const TimeCollection* m_grid = nullptr;
    int m_numDays = 5;
    std::vector<DayPlan> m_days;
    std::vector<TimetableProblem> m_found;
};

}  // namespace

// Builds a fresh run for each call, so nothing carries over from one professor to the next.
std::vector<TimetableProblem> ProfileLogic::validate(
    const ProfessorProfile& profile, const std::vector<Session*>& sessions, Professor& professor)
{
    return ProfileRun(profile, sessions, professor).run();
}

// The minutes are left out when they are zero, the hours never: 120 gives "2h", 90 gives "1h 30m"
// and 45 gives "0h 45m".
QString ProfileLogic::hoursText(int minutes)
{
    QString text = QString::number(minutes / 60) + QLatin1Char('h');
    if (minutes % 60 != 0)
        text += QLatin1Char(' ') + QString::number(minutes % 60) + QLatin1Char('m');
    return text;
}

}  // namespace kt
