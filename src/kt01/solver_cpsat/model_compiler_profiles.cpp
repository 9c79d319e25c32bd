// Lecture and professor profiles as rules on the placement literals: days and slots between a
// lecture's sessions, consecutive days, mornings and afternoons, a preferred half of the day,
// and a professor's weekly and daily counts and free days. A profile item constrains only while
// it is in force in its profile. The sessions that stay where they are (fixed, locked, scheduled
// meetings) count in every rule as given terms. A rule that cannot be met never becomes an empty
// domain (which a validating solver rejects as an invalid model) but a clause that closes the day,
// with a warning.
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

// The candidates of one day with the periods each would fill: a teacher's daily and weekly limits
// count periods, a double period two, as the validation of the profile counts them.
struct ModelCompiler::DayLoad {
    int day = 0;
    std::vector<int> literals;
    std::vector<std::int64_t> periods;
    std::int64_t most = 0;  // the sum of periods
};

// What one teacher's profile rules work on: the names of its indicators and its warnings, the
// profile, the teacher's compiled sessions and the days of the school's week.
struct ModelCompiler::TeacherRules {
    QString prefix;
    QString who;
    ProfessorProfile& profile;
    const SessionRefs& own;
    const GivenSessions& given;
    int days = 0;
};

// What one lecture's profile rules work on: its compiled sessions, the lecture and its profile,
// and its sessions that stay where they are.
struct ModelCompiler::LectureRules {
    const SessionRefs& group;
    const GroupLecture& gl;
    LectureProfile& profile;
    const GivenSessions& given;
};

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

std::int64_t periodsOf(const CompiledSession& session)
{
    return std::max(1, session.adapter ? session.adapter->slotLength() : 1);
}

// The periods of the given sessions on the day, or in the week.
std::int64_t periodsOf(const ModelCompiler::GivenSessions& given, std::optional<int> day)
{
    std::int64_t periods = 0;
    for (const ModelCompiler::GivenSession& session : given) {
        if (!day || session.span.day == *day)
            periods += session.periods;
    }
    return periods;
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

// The load of every day with a candidate, days in order of first appearance.
std::vector<ModelCompiler::DayLoad> ModelCompiler::_loadByDay(const SessionRefs& sessions)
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

void ModelCompiler::capUsedDays(
    const DayVars& used, int days, int free, const std::set<int>& givenDays, const QString& what)
{
    // A day a session that stays holds is used whatever the model decides: the others share
    // what is left of the week.
    std::vector<int> vars;
    for (const auto& [day, var] : used) {
        if (!givenDays.contains(day))
            vars.push_back(var);
    }
    if (vars.empty())
        return;
    const int left = days - free - static_cast<int>(givenDays.size());
    if (left >= 0) {
        _addLinear(vars, 0, left);
        return;
    }
    if (givenDays.empty())
        warn(QStringLiteral("%1 asks for %2 free days of %3; none of them can be used").arg(what).arg(free).arg(days));
    else
        warn(QStringLiteral("%1 asks for %2 free days of %3 and already has %4 days held by sessions that stay; no "
                            "other day can be used")
                 .arg(what)
                 .arg(free)
                 .arg(days)
                 .arg(givenDays.size()));
    for (const int var : vars)
        addBoolOr({_not(var)});
}

void ModelCompiler::capConsecutiveDays(const DayVars& used, int days, int consecutive, const std::set<int>& givenDays)
{
    for (int start = 0; start + consecutive < days; ++start) {
        std::vector<int> window;
        int given = 0;
        for (int day = start; day <= start + consecutive; ++day)
            given += givenDays.contains(day) ? 1 : 0;
        for (const auto& [day, var] : used) {
            if (day >= start && day <= start + consecutive && !givenDays.contains(day))
                window.push_back(var);
        }
        // Days held by sessions that stay count in full; where they alone fill the run, no other
        // day of it may be used.
        if (static_cast<int>(window.size()) + given > consecutive)
            _addLinear(window, 0, std::max(0, consecutive - given));
    }
}

void ModelCompiler::capDays(const DayVars& used, int most, const std::set<int>& givenDays)
{
    std::vector<int> vars;
    for (const auto& [day, var] : used) {
        if (!givenDays.contains(day))
            vars.push_back(var);
    }
    _addLinear(vars, 0, std::max(0, most - static_cast<int>(givenDays.size())));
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

std::vector<ModelCompiler::LectureSessions> ModelCompiler::_sessionsByLecture(const Sessions& sessions)
{
    std::vector<LectureSessions> groups;
    QHash<const GroupLecture*, std::size_t> positions;
    for (const CompiledSession& session : sessions) {
        for (GroupLecture* lecture : session.lectures) {
            const auto found = positions.constFind(lecture);
            if (found == positions.constEnd()) {
                positions.insert(lecture, groups.size());
                groups.push_back({lecture, {&session}});
            } else {
                groups[*found].sessions.push_back(&session);
            }
        }
    }
    return groups;
}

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

void ModelCompiler::_forbidCandidatePairs(
    const SessionRefs& group, const std::function<bool(const CandidateSlot&, const CandidateSlot&)>& forbidden)
{
    for (std::size_t i = 0; i < group.size(); ++i) {
        for (std::size_t j = i + 1; j < group.size(); ++j) {
            const CompiledSession& first = *group[i];
            const CompiledSession& second = *group[j];
            m_work += static_cast<long long>(first.candidates.size() * second.candidates.size());
            for (std::size_t a = 0; a < first.candidates.size(); ++a) {
                for (std::size_t b = 0; b < second.candidates.size(); ++b) {
                    if (forbidden(first.candidates[a], second.candidates[b]))
                        addNotBoth(first.vars[a], second.vars[b]);
                }
            }
        }
    }
}

ModelCompiler::Steps ModelCompiler::_addLectureProfiles(const Sessions& sessions, const Occupancy& occupancy)
{
    for (const LectureSessions& byLecture : _sessionsByLecture(sessions)) {
        co_yield takeWork();
        const SessionRefs& group = byLecture.sessions;
        GroupLecture* gl = byLecture.lecture;
        LectureProfile* profile = gl ? gl->getLectureProfile() : nullptr;
        if (!profile)
            continue;
        // The lecture's sessions that stay where they are count as given in every rule.
        const LectureRules lecture{group, *gl, *profile, givenOf(occupancy.lectureGiven, gl->id)};
        _addDaysBetween(lecture);
        _addSessionDistance(lecture);
        const int consecutive = itemVal(*profile, profile->maxConsecutiveDaysItem());
        if (consecutive > 0) {
            const TimeCollection* tc = gl->getTimeCollection();
            const int days = tc ? tc->getDays() : kDaysWithoutGrid;
            capConsecutiveDays(_dayUsedVars(group, QStringLiteral("gl%1c").arg(gl->id)), days, consecutive,
                givenDaysOf(lecture.given));
        }
        _addPreferredTimeOfDay(group, *profile);
        _addHalfDayCaps(lecture);
    }
}

// Sessions of a lecture spread over days never share one: then two of them closer than the
// profile allows are exactly two in one window of that many days (or slots), and an at-most-one
// set per window replaces a clause per pair of candidates.
bool ModelCompiler::_spreadOverDays(const GroupLecture& lecture)
{
    return !_isDiverMain(&lecture);
}

void ModelCompiler::_addDaysBetween(const LectureRules& lecture)
{
    const SessionRefs& group = lecture.group;
    const int minDays = itemVal(lecture.profile, lecture.profile.minDaysBetweenSessionsItem());
    if (minDays <= 0)
        return;
    const auto tooClose = [minDays](const CandidateSlot& a, const CandidateSlot& b) {
        const int gap = std::abs(a.day - b.day);
        return gap > 0 && gap < minDays;
    };
    _forbidNearGiven(lecture, tooClose);
    if (minDays > 1 && _spreadOverDays(lecture.gl)) {
        int days = 0;
        forEachCandidate(group, [&days](const CandidateSlot& c, int) { days = std::max(days, c.day + 1); });
        forbidWithinWindows(
            group, [](const CandidateSlot& c) { return c.day; }, days, minDays, false);
    } else {
        _forbidCandidatePairs(group, tooClose);
    }
}

void ModelCompiler::_addSessionDistance(const LectureRules& lecture)
{
    const SessionRefs& group = lecture.group;
    const TimeCollection* tc = lecture.gl.getTimeCollection();
    const int distance = itemVal(lecture.profile, lecture.profile.sessionDistanceItem());
    if (distance <= 0 || !tc)
        return;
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
    const auto tooClose = [&](const CandidateSlot& a, const CandidateSlot& b) {
        const int diff = std::abs(position(a) - position(b));
        const int apart = std::min(diff, total - diff);
        return apart >= 1 && apart <= distance;
    };
    _forbidNearGiven(lecture, tooClose);
    if (_spreadOverDays(lecture.gl)) {
        forbidWithinWindows(group, position, total, distance + 1, true);
        return;
    }
    _forbidCandidatePairs(group, tooClose);
}

void ModelCompiler::_forbidNearGiven(
    const LectureRules& lecture, const std::function<bool(const CandidateSlot&, const CandidateSlot&)>& tooClose)
{
    if (lecture.given.empty())
        return;
    for (const CompiledSession* session : lecture.group) {
        m_work += static_cast<long long>(session->candidates.size() * lecture.given.size());
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const CandidateSlot& candidate = session->candidates[j];
            const bool near = std::any_of(lecture.given.begin(), lecture.given.end(),
                [&](const GivenSession& given) { return tooClose(candidate, given.span); });
            if (near)
                addBoolOr({_not(session->vars[j])});
        }
    }
}

void ModelCompiler::_addPreferredTimeOfDay(const SessionRefs& group, LectureProfile& profile)
{
    if (profile.preferredTimeOfDay.isEmpty())
        return;
    const std::optional<int> morningEnd = boundariesOf(profile).first;
    if (!morningEnd)
        return;
    const bool wantsMorning = profile.preferredTimeOfDay.toLower() == QLatin1String("morning");
    forEachCandidate(group, [&](const CandidateSlot& candidate, int literal) {
        if ((candidate.startMinute < *morningEnd) != wantsMorning)
            addObjectiveTerm(literal, kTimeOfDayWeight);
    });
}

void ModelCompiler::_addHalfDayCaps(const LectureRules& lecture)
{
    LectureProfile& profile = lecture.profile;
    const int maxMornings = itemVal(profile, profile.maxMorningsItem());
    const int maxAfternoons = itemVal(profile, profile.maxAfternoonsItem());
    if (maxMornings <= 0 && maxAfternoons <= 0)
        return;
    const auto [morningEnd, afternoonStart] = boundariesOf(profile);
    const QString glId = QString::number(lecture.gl.id);
    if (maxMornings > 0 && morningEnd) {
        const int end = *morningEnd;
        const auto morning = [end](const CandidateSlot& c) { return c.startMinute < end; };
        capDays(_halfDayUsedVars(lecture.group, QStringLiteral("gl%1m").arg(glId), morning), maxMornings,
            givenDaysOf(lecture.given, morning));
    }
    if (maxAfternoons > 0 && afternoonStart) {
        const int start = *afternoonStart;
        const auto afternoon = [start](const CandidateSlot& c) { return c.endMinute > start; };
        capDays(_halfDayUsedVars(lecture.group, QStringLiteral("gl%1a").arg(glId), afternoon), maxAfternoons,
            givenDaysOf(lecture.given, afternoon));
    }
}

// ---- Professor profiles ----

ModelCompiler::Steps ModelCompiler::_addProfessorProfiles(
    const Sessions& sessions, const School& school, const Occupancy& occupancy)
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
        // The teacher's sessions that stay where they are count as given in every rule.
        const TeacherRules teacher{QStringLiteral("p%1").arg(professor->id),
            QStringLiteral("professor %1").arg(professor->id), *profile, own,
            givenOf(occupancy.professorGiven, professor->id), days};
        const std::vector<DayLoad> load = _loadByDay(own);
        _addWeeklySessionCap(teacher, load);
        _addDailySessionCounts(teacher, load);
        _addUsedDayCaps(teacher);
    }
}

void ModelCompiler::_addWeeklySessionCap(const TeacherRules& teacher, const std::vector<DayLoad>& load)
{
    const int maxSessions = teacher.profile.maxSessions;
    if (maxSessions <= 0)
        return;
    std::vector<int> all;
    std::vector<std::int64_t> periods;
    for (const DayLoad& day : load) {
        all.insert(all.end(), day.literals.begin(), day.literals.end());
        periods.insert(periods.end(), day.periods.begin(), day.periods.end());
    }
    const std::int64_t given = periodsOf(teacher.given, std::nullopt);
    _addLinear(all, 0, std::max<std::int64_t>(0, maxSessions - given), std::nullopt, periods);
}

void ModelCompiler::_addDailySessionCounts(const TeacherRules& teacher, const std::vector<DayLoad>& load)
{
    const int dmax = itemVal(teacher.profile, teacher.profile.maxSessionsDayItem());
    const int dmin = itemVal(teacher.profile, teacher.profile.minSessionsDayItem());
    if (dmax <= 0 && dmin <= 0)
        return;
    DayVars md;
    if (dmin > 0)
        md = _dayUsedVars(teacher.own, teacher.prefix + QStringLiteral("md"));
    for (const DayLoad& day : load) {
        const std::int64_t given = periodsOf(teacher.given, day.day);
        if (dmax > 0)
            _addLinear(day.literals, 0, std::max<std::int64_t>(0, dmax - given), std::nullopt, day.periods);
        if (dmin <= 0)
            continue;
        if (given > 0) {
            _addDailyTopUp(teacher, day, dmin - given);
            continue;
        }
        const auto used = std::find_if(md.begin(), md.end(), [&day](const auto& e) { return e.first == day.day; });
        if (used != md.end())
            _addDailyMinimum(teacher, day, dmin, used->second);
    }
}

void ModelCompiler::_addDailyMinimum(const TeacherRules& teacher, const DayLoad& day, int dmin, int used)
{
    if (dmin <= day.most) {
        _addLinear(day.literals, dmin, day.most, used, day.periods);
        return;
    }
    warn(QStringLiteral("%1 needs at least %2 sessions on day %3, which has %4 candidates; the day stays free")
             .arg(teacher.who)
             .arg(dmin)
             .arg(day.day)
             .arg(day.most));
    addBoolOr({_not(used)});
}

void ModelCompiler::_addDailyTopUp(const TeacherRules& teacher, const DayLoad& day, std::int64_t missing)
{
    // The day is worked anyway: the model brings it up to the minimum where its candidates can.
    if (missing <= 0)
        return;
    if (missing <= day.most) {
        _addLinear(day.literals, missing, day.most, std::nullopt, day.periods);
        return;
    }
    warn(QStringLiteral("%1 needs %2 more sessions on day %3 beside the ones that stay, which has %4 candidates")
             .arg(teacher.who)
             .arg(missing)
             .arg(day.day)
             .arg(day.most));
}

void ModelCompiler::_addUsedDayCaps(const TeacherRules& teacher)
{
    ProfessorProfile& profile = teacher.profile;
    const int freeDays = itemVal(profile, profile.freeDaysItem());
    const int consecutive = profile.maxConsecutiveDays;
    const int freeMornings = itemVal(profile, profile.freeMorningsItem());
    const int freeAfternoons = itemVal(profile, profile.freeAfternoonsItem());
    if (freeDays > 0 || consecutive > 0 || freeMornings > 0 || freeAfternoons > 0) {
        const DayVars u = _dayUsedVars(teacher.own, teacher.prefix + QStringLiteral("u"));
        const std::set<int> givenDays = givenDaysOf(teacher.given);
        if (freeDays > 0)
            capUsedDays(u, teacher.days, freeDays, givenDays, teacher.who);
        if (consecutive > 0)
            capConsecutiveDays(u, teacher.days, consecutive, givenDays);
    }
    const auto [morningEnd, afternoonStart] = boundariesOf(profile);
    if (freeMornings > 0 && morningEnd) {
        const int end = *morningEnd;
        const auto morning = [end](const CandidateSlot& c) { return c.startMinute < end; };
        capUsedDays(_halfDayUsedVars(teacher.own, teacher.prefix + QStringLiteral("m"), morning), teacher.days,
            freeMornings, givenDaysOf(teacher.given, morning), teacher.who);
    }
    if (freeAfternoons > 0 && afternoonStart) {
        const int start = *afternoonStart;
        const auto afternoon = [start](const CandidateSlot& c) { return c.endMinute > start; };
        capUsedDays(_halfDayUsedVars(teacher.own, teacher.prefix + QStringLiteral("a"), afternoon), teacher.days,
            freeAfternoons, givenDaysOf(teacher.given, afternoon), teacher.who);
    }
}

}  // namespace kt
