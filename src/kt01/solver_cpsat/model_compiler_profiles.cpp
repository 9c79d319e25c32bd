// Lecture and professor profiles as rules on the placement literals: days and slots between a
// lecture's sessions, consecutive days, mornings and afternoons, a preferred half of the day,
// and a professor's weekly and daily counts and free days. A profile item constrains only while
// it is in force in its profile; a rule that cannot be met never becomes an empty domain (which
// a validating solver rejects as an invalid model) but a clause that closes the day, with a
// warning.
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

constexpr int kDaysWithoutGrid = 5;

// The item's value while it is in force in the profile, else -1.
int itemVal(const Profile& profile, const ProfileItem& item)
{
    return profile.isActive(&item) ? item.rawInteger() : -1;
}

void warn(const QString& text)
{
    Console::print(QStringLiteral("[CPSAT] warning: ") + text);
}

// Every (candidate, literal) of the sessions, in order.
template <typename Visit>
void forEachCandidate(const std::vector<const CompiledSession*>& sessions, Visit visit)
{
    for (const CompiledSession* session : sessions) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j)
            visit(session->candidates[j], session->vars[j]);
    }
}

// The literals of the candidates the filter takes, by day, days in order of first appearance.
std::vector<std::pair<int, std::vector<int>>> literalsByDay(
    const std::vector<const CompiledSession*>& sessions, const std::function<bool(const CandidateSlot&)>& take)
{
    std::vector<std::pair<int, std::vector<int>>> days;
    forEachCandidate(sessions, [&](const CandidateSlot& candidate, int literal) {
        if (!take(candidate))
            return;
        auto found =
            std::find_if(days.begin(), days.end(), [&](const auto& entry) { return entry.first == candidate.day; });
        if (found == days.end())
            days.emplace_back(candidate.day, std::vector<int>{literal});
        else
            found->second.push_back(literal);
    });
    return days;
}

// The candidates of one day with the periods each would fill: a teacher's daily and weekly limits
// count periods, a double period two, as the validation of the profile counts them.
struct DayLoad {
    int day = 0;
    std::vector<int> literals;
    std::vector<std::int64_t> periods;
    std::int64_t most = 0;  // the sum of periods
};

std::int64_t periodsOf(const CompiledSession& session)
{
    return std::max(1, session.adapter ? session.adapter->slotLength() : 1);
}

// The load of every day with a candidate, days in order of first appearance.
std::vector<DayLoad> loadByDay(const std::vector<const CompiledSession*>& sessions)
{
    std::vector<DayLoad> days;
    for (const CompiledSession* session : sessions) {
        const std::int64_t periods = periodsOf(*session);
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const int day = session->candidates[j].day;
            auto found = std::find_if(days.begin(), days.end(), [day](const DayLoad& load) { return load.day == day; });
            if (found == days.end())
                found = days.insert(days.end(), DayLoad{day, {}, {}, 0});
            found->literals.push_back(session->vars[j]);
            found->periods.push_back(periods);
            found->most += periods;
        }
    }
    return days;
}

bool anyCandidate(const CandidateSlot&)
{
    return true;
}

std::optional<int> minutesOf(const std::optional<KTTime>& time)
{
    return time ? std::optional<int>(time->minutes()) : std::nullopt;
}

// The profile's morning end and afternoon start after deriving them; none for what stays unset
// or when deriving fails.
std::pair<std::optional<int>, std::optional<int>> boundariesOf(Profile& profile)
{
    try {
        profile.ensureTimeBoundaries();
        return {minutesOf(profile.getMorningEnd()), minutesOf(profile.getAfternoonStart())};
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

ModelCompiler::DayVars ModelCompiler::_dayUsedVars(const SessionRefs& sessions, const QString& prefix)
{
    return _halfDayUsedVars(sessions, prefix, anyCandidate);
}

ModelCompiler::DayVars ModelCompiler::_halfDayUsedVars(
    const SessionRefs& sessions, const QString& prefix, const std::function<bool(const CandidateSlot&)>& take)
{
    const auto days = literalsByDay(sessions, take);
    DayVars used;
    for (const auto& [day, literals] : days)
        used.emplace_back(day, indicatorOf(QStringLiteral("%1_d%2").arg(prefix).arg(day), literals));
    return used;
}

void ModelCompiler::capUsedDays(const DayVars& used, int days, int free, const QString& what)
{
    if (used.empty())
        return;
    std::vector<int> vars;
    for (const auto& [day, var] : used)
        vars.push_back(var);
    if (days - free >= 0) {
        _addLinear(vars, 0, days - free);
        return;
    }
    warn(QStringLiteral("%1 asks for %2 free days of %3; none of them can be used").arg(what).arg(free).arg(days));
    for (const int var : vars)
        addBoolOr({_not(var)});
}

void ModelCompiler::capConsecutiveDays(const DayVars& used, int days, int consecutive)
{
    for (int start = 0; start + consecutive < days; ++start) {
        std::vector<int> window;
        for (const auto& [day, var] : used) {
            if (day >= start && day <= start + consecutive)
                window.push_back(var);
        }
        if (static_cast<int>(window.size()) > consecutive)
            _addLinear(window, 0, consecutive);
    }
}

QHash<qint64, ModelCompiler::SessionRefs> ModelCompiler::sessionsByProfessor(const Sessions& sessions)
{
    QHash<qint64, SessionRefs> byProfessor;
    for (const CompiledSession& session : sessions) {
        for (const qint64 id : session.professorIds)
            byProfessor[id].push_back(&session);
    }
    return byProfessor;
}

// ---- Lecture profiles ----

void ModelCompiler::forbidWithinWindows(const SessionRefs& group,
    const std::function<int(const CandidateSlot&)>& positionOf, int positions, int width, bool around)
{
    // Windows of `width` positions from each start; past the end they wrap around the week, or
    // (not around) end with the last one that still fits.
    const int starts = width >= positions ? 1 : (around ? positions : positions - width + 1);
    for (int start = 0; start < starts; ++start) {
        std::vector<int> literals;
        std::set<const CompiledSession*> holders;
        for (const CompiledSession* session : group) {
            for (std::size_t j = 0; j < session->candidates.size(); ++j) {
                const int offset = (positionOf(session->candidates[j]) - start + positions) % std::max(positions, 1);
                if (width >= positions || offset < width) {
                    literals.push_back(session->vars[j]);
                    holders.insert(session);
                }
            }
        }
        m_work += static_cast<long long>(literals.size());
        if (holders.size() >= 2)
            addAtMostOne(literals);
    }
}

ModelCompiler::Steps ModelCompiler::_addLectureProfiles(const Sessions& sessions)
{
    std::vector<SessionRefs> groups;
    QHash<const GroupLecture*, std::size_t> positions;
    for (const CompiledSession& session : sessions) {
        const auto found = positions.constFind(session.lecture);
        if (found == positions.constEnd()) {
            positions.insert(session.lecture, groups.size());
            groups.push_back({&session});
        } else {
            groups[*found].push_back(&session);
        }
    }

    for (const SessionRefs& group : groups) {
        co_yield takeWork();
        GroupLecture* gl = group.front()->lecture;
        LectureProfile* profile = gl ? gl->getLectureProfile() : nullptr;
        if (!profile)
            continue;
        const QString glId = QString::number(gl->id);
        const auto forEachPair = [this, &group](auto visit) {
            for (std::size_t i = 0; i < group.size(); ++i) {
                for (std::size_t j = i + 1; j < group.size(); ++j) {
                    m_work += static_cast<long long>(group[i]->candidates.size() * group[j]->candidates.size());
                    for (std::size_t a = 0; a < group[i]->candidates.size(); ++a) {
                        for (std::size_t b = 0; b < group[j]->candidates.size(); ++b)
                            visit(
                                group[i]->candidates[a], group[i]->vars[a], group[j]->candidates[b], group[j]->vars[b]);
                    }
                }
            }
        };

        // Sessions of a lecture spread over days never share one: then two of them closer than
        // the profile allows are exactly two in one window of that many days (or slots), and an
        // at-most-one set per window replaces a clause per pair of candidates.
        const bool spread = std::none_of(
            group.begin(), group.end(), [](const CompiledSession* session) { return session->isDiverMain; });
        const int minDays = itemVal(*profile, profile->minDaysBetweenSessionsItem());
        if (minDays > 1 && spread) {
            int days = 0;
            forEachCandidate(group, [&days](const CandidateSlot& c, int) { days = std::max(days, c.day + 1); });
            forbidWithinWindows(
                group, [](const CandidateSlot& c) { return c.day; }, days, minDays, false);
        } else if (minDays > 0) {
            forEachPair([&](const CandidateSlot& a, int la, const CandidateSlot& b, int lb) {
                const int gap = std::abs(a.day - b.day);
                if (gap > 0 && gap < minDays)
                    addNotBoth(la, lb);
            });
        }

        const TimeCollection* tc = gl->getTimeCollection();
        const int distance = itemVal(*profile, profile->sessionDistanceItem());
        if (distance > 0 && tc) {
            std::vector<int> offsets;
            int total = 0;
            for (int day = 0; day < tc->getDays(); ++day) {
                offsets.push_back(total);
                total += tc->getNumSlots(day);
            }
            const auto position = [&offsets, total](const CandidateSlot& c) {
                const int offset = c.day >= 0 && c.day < static_cast<int>(offsets.size()) ? offsets[c.day] : total;
                return offset + c.slotIndex;
            };
            if (spread) {
                forbidWithinWindows(group, position, total, distance + 1, true);
            } else {
                forEachPair([&](const CandidateSlot& a, int la, const CandidateSlot& b, int lb) {
                    const int diff = std::abs(position(a) - position(b));
                    const int apart = std::min(diff, total - diff);
                    if (apart >= 1 && apart <= distance)
                        addNotBoth(la, lb);
                });
            }
        }

        const int consecutive = itemVal(*profile, profile->maxConsecutiveDaysItem());
        if (consecutive > 0) {
            const int days = tc ? tc->getDays() : kDaysWithoutGrid;
            capConsecutiveDays(_dayUsedVars(group, QStringLiteral("gl%1c").arg(glId)), days, consecutive);
        }

        if (!profile->preferredTimeOfDay.isEmpty()) {
            const std::optional<int> morningEnd = boundariesOf(*profile).first;
            if (morningEnd) {
                const bool wantsMorning = profile->preferredTimeOfDay.toLower() == QLatin1String("morning");
                forEachCandidate(group, [&](const CandidateSlot& candidate, int literal) {
                    if ((candidate.startMinute < *morningEnd) != wantsMorning)
                        addObjectiveTerm(literal, kTimeOfDayWeight);
                });
            }
        }

        const int maxMornings = itemVal(*profile, profile->maxMorningsItem());
        const int maxAfternoons = itemVal(*profile, profile->maxAfternoonsItem());
        if (maxMornings <= 0 && maxAfternoons <= 0)
            continue;
        const auto [morningEnd, afternoonStart] = boundariesOf(*profile);
        if (maxMornings > 0 && morningEnd) {
            const int end = *morningEnd;
            const DayVars m = _halfDayUsedVars(group, QStringLiteral("gl%1m").arg(glId),
                [end](const CandidateSlot& c) { return c.startMinute < end; });
            std::vector<int> vars;
            for (const auto& [day, var] : m)
                vars.push_back(var);
            _addLinear(vars, 0, maxMornings);
        }
        if (maxAfternoons > 0 && afternoonStart) {
            const int start = *afternoonStart;
            const DayVars a = _halfDayUsedVars(group, QStringLiteral("gl%1a").arg(glId),
                [start](const CandidateSlot& c) { return c.endMinute > start; });
            std::vector<int> vars;
            for (const auto& [day, var] : a)
                vars.push_back(var);
            _addLinear(vars, 0, maxAfternoons);
        }
    }
}

// ---- Professor profiles ----

ModelCompiler::Steps ModelCompiler::_addProfessorProfiles(const Sessions& sessions, const School& school)
{
    const TimeCollection* master = school.getTimeCollection();
    const int days = master ? master->getDays() : kDaysWithoutGrid;
    const QHash<qint64, SessionRefs> byProfessor = sessionsByProfessor(sessions);
    for (const Professor* professor : school.professors()) {
        co_yield takeWork();
        ProfessorProfile* profile = professor ? professor->getProfile() : nullptr;
        if (!profile)
            continue;
        const SessionRefs own = byProfessor.value(professor->id);
        if (own.empty())
            continue;
        const QString prefix = QStringLiteral("p%1").arg(professor->id);
        const QString who = QStringLiteral("professor %1").arg(professor->id);

        const std::vector<DayLoad> load = loadByDay(own);
        if (profile->maxSessions > 0) {
            std::vector<int> all;
            std::vector<std::int64_t> periods;
            for (const DayLoad& day : load) {
                all.insert(all.end(), day.literals.begin(), day.literals.end());
                periods.insert(periods.end(), day.periods.begin(), day.periods.end());
            }
            _addLinear(all, 0, profile->maxSessions, std::nullopt, periods);
        }

        const int dmax = itemVal(*profile, profile->maxSessionsDayItem());
        const int dmin = itemVal(*profile, profile->minSessionsDayItem());
        if (dmax > 0 || dmin > 0) {
            DayVars md;
            if (dmin > 0)
                md = _dayUsedVars(own, prefix + QStringLiteral("md"));
            for (const DayLoad& day : load) {
                if (dmax > 0)
                    _addLinear(day.literals, 0, dmax, std::nullopt, day.periods);
                if (dmin <= 0)
                    continue;
                const auto used =
                    std::find_if(md.begin(), md.end(), [&day](const auto& e) { return e.first == day.day; });
                if (used == md.end())
                    continue;
                if (dmin <= day.most) {
                    _addLinear(day.literals, dmin, day.most, used->second, day.periods);
                } else {
                    warn(QStringLiteral("%1 needs at least %2 sessions on day %3, which has %4 candidates; the day "
                                        "stays free")
                             .arg(who)
                             .arg(dmin)
                             .arg(day.day)
                             .arg(day.most));
                    addBoolOr({_not(used->second)});
                }
            }
        }

        const int freeDays = itemVal(*profile, profile->freeDaysItem());
        const int consecutive = profile->maxConsecutiveDays;
        const int freeMornings = itemVal(*profile, profile->freeMorningsItem());
        const int freeAfternoons = itemVal(*profile, profile->freeAfternoonsItem());
        if (freeDays > 0 || consecutive > 0 || freeMornings > 0 || freeAfternoons > 0) {
            const DayVars u = _dayUsedVars(own, prefix + QStringLiteral("u"));
            if (freeDays > 0)
                capUsedDays(u, days, freeDays, who);
            if (consecutive > 0)
                capConsecutiveDays(u, days, consecutive);
        }
        const auto [morningEnd, afternoonStart] = boundariesOf(*profile);
        if (freeMornings > 0 && morningEnd) {
            const int end = *morningEnd;
            capUsedDays(_halfDayUsedVars(own, prefix + QStringLiteral("m"),
                            [end](const CandidateSlot& c) { return c.startMinute < end; }),
                days, freeMornings, who);
        }
        if (freeAfternoons > 0 && afternoonStart) {
            const int start = *afternoonStart;
            capUsedDays(_halfDayUsedVars(own, prefix + QStringLiteral("a"),
                            [start](const CandidateSlot& c) { return c.endMinute > start; }),
                days, freeAfternoons, who);
        }
    }
}

}  // namespace kt
