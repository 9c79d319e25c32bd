// The shape of a professor's working day, slot by slot on the school's master grid: busy,
// before/after and span indicators per slot, from which gaps, runs of back-to-back sessions,
// the time at school per day and week, a free lunch pause and the soft preferences for compact
// and balanced days are stated. Break and lunch slots are never gaps. A slot that a session which
// stays covers is busy whatever the model decides; what such sessions break alone is left as it
// is, and the model may not make it worse.
#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

struct GridSlot {
    int start = 0;
    int end = 0;
    bool isClass = false;
};

// The longest working day of the grid, from its first start to its last end, in minutes.
int longestDay(const TimeCollection& grid)
{
    int longest = 0;
    for (int day = 0; day < grid.getDays(); ++day) {
        const int slots = grid.getNumSlots(day);
        if (slots > 0)
            longest = std::max(
                longest, grid.getInterval(day, slots - 1).getEndMinutes() - grid.getInterval(day, 0).getStartMinutes());
    }
    return longest;
}

// The name of a professor's indicator: "p<id><kind>_d<day>k<slot>".
QString adjacencyName(const QString& p, const char* kind, int day, int k)
{
    return QStringLiteral("p%1%2_d%3k%4").arg(p, QLatin1String(kind)).arg(day).arg(k);
}

std::vector<GridSlot> gridDay(const TimeCollection& grid, int day)
{
    std::vector<GridSlot> slots;
    for (int k = 0; k < grid.getNumSlots(day); ++k) {
        const KTInterval& interval = grid.getInterval(day, k);
        slots.push_back({interval.getStartMinutes(), interval.getEndMinutes(),
            grid.getSlotType(day, k) == TimeCollection::kClassSlot});
    }
    return slots;
}

}  // namespace

// The rules of one professor's profile that this layer states; inactive ones are 0 (or -1 for
// the gap maximum, where 0 forbids every gap).
struct ModelCompiler::AdjacencyRules {
    int maxGaps = -1;
    int maxContinuous = 0;
    int maxWeeklyMinutes = 0;
    int maxDailyMinutes = 0;
    int lunchPause = 0;
    int lunchStart = 0;
    int lunchEnd = 0;
    bool compact = false;
    bool balanced = false;

    bool gapsActive() const { return maxGaps >= 0; }
    bool lunchActive() const { return lunchPause > 0; }
    bool anyHardRule() const
    {
        return gapsActive() || maxContinuous > 0 || maxWeeklyMinutes > 0 || maxDailyMinutes > 0 || lunchActive();
    }
};

// The indicators of one professor's day, slot by slot: busy (a session of the professor covers
// the slot), pre (busy at or before it), suf (busy at or after it) and span (between the first
// and the last busy slot of the day).
// A slot a session that stays covers is busy whatever the model decides: its busy indicator is
// the model's true literal, and so are the indicators it forces.
struct ModelCompiler::ProfessorDay {
    using Opt = std::optional<int>;
    int day = 0;
    std::vector<GridSlot> slots;
    std::vector<Opt> busy, pre, suf, span;
    std::vector<bool> given;  // a session that stays covers the slot
    bool open = false;  // some candidate of the professor's sessions falls on the day

    int size() const { return static_cast<int>(slots.size()); }
    // The first and the last slot the sessions that stay cover, or none.
    std::optional<std::pair<int, int>> givenRange() const
    {
        const auto first = std::find(given.begin(), given.end(), true);
        if (first == given.end())
            return std::nullopt;
        const auto last = std::find(given.rbegin(), given.rend(), true);
        return std::pair{static_cast<int>(first - given.begin()), static_cast<int>(given.rend() - last) - 1};
    }
    // The minutes from the start of the first slot the sessions that stay cover to the end of the
    // last: the stay they make alone.
    int givenStay() const
    {
        const auto range = givenRange();
        return range ? slots[range->second].end - slots[range->first].start : 0;
    }
    // The class slots between them that they leave idle: the gaps they make alone.
    int givenGaps() const
    {
        const auto range = givenRange();
        int gaps = 0;
        for (int k = range ? range->first : 0; range && k <= range->second; ++k)
            gaps += slots[k].isClass && !given[k] ? 1 : 0;
        return gaps;
    }
};

ModelCompiler::AdjacencyRules ModelCompiler::_adjacencyRulesOf(
    ProfessorProfile& profile, const School& school, const TimeCollection& grid)
{
    AdjacencyRules rules;
    if (profile.isActive(&profile.maxGapsItem()))
        rules.maxGaps = profile.maxGaps();
    if (profile.isActive(&profile.maxContinuousSessionsItem()))
        rules.maxContinuous = std::max(0, profile.maxContinuousSessions());
    if (profile.isActive(&profile.stayMaxItem()))
        rules.maxWeeklyMinutes = std::max(0, profile.maxPermanenceHours()) * 60;
    // A daily stay no day of the grid can exceed (the item's default is 23:59) is void: it
    // would only draw every teacher with a profile into this layer.
    if (profile.isActive(&profile.maxDailyStayItem()) && profile.maxDailyPermanenceHours() < longestDay(grid))
        rules.maxDailyMinutes = std::max(0, profile.maxDailyPermanenceHours());
    try {
        const auto& start = profile.getLunchRangeStart();
        const auto& end = profile.getLunchRangeEnd();
        if (school.lunchPause > 0 && start && end && end->minutes() > start->minutes()) {
            rules.lunchPause = static_cast<int>(school.lunchPause);
            rules.lunchStart = start->minutes();
            rules.lunchEnd = end->minutes();
        }
    } catch (const std::exception&) {
        rules.lunchPause = 0;
    }
    if (rules.anyHardRule()) {
        rules.compact = profile.compactSessions;
        rules.balanced = profile.balancedDays;
    }
    return rules;
}

ModelCompiler::Steps ModelCompiler::_addProfessorAdjacency(
    const Sessions& sessions, const School& school, const Occupancy& occupancy)
{
    const TimeCollection* grid = school.getTimeCollection();
    if (!grid)
        co_return;
    const QHash<qint64, SessionRefs> byProfessor = sessionsByProfessor(sessions);
    for (const Professor* professor : school.professors()) {
        co_yield takeWork();
        ProfessorProfile* profile = professor ? professor->getProfile() : nullptr;
        if (!profile)
            continue;
        const AdjacencyRules rules = _adjacencyRulesOf(*profile, school, *grid);
        if (!rules.anyHardRule())
            continue;
        const SessionRefs own = byProfessor.value(professor->id);
        if (!own.empty())
            _addAdjacencyOf(
                {QString::number(professor->id), own, givenOf(occupancy.professorGiven, professor->id)}, *grid, rules);
    }
}

void ModelCompiler::_addAdjacencyOf(const Teacher& teacher, const TimeCollection& grid, const AdjacencyRules& rules)
{
    const QString& p = teacher.id;
    std::vector<int> weekVars;
    std::vector<std::int64_t> weekMinutes;
    // The stay of the days only sessions that stay fill, and of all days together: what the
    // model cannot change.
    int givenOnlyStay = 0;
    int givenStay = 0;
    for (int day = 0; day < grid.getDays(); ++day) {
        std::optional<ProfessorDay> shape = _professorDay(teacher, grid, day);
        if (!shape)
            continue;
        givenStay += shape->givenStay();
        if (!shape->open) {
            givenOnlyStay += shape->givenStay();
            continue;
        }
        if (rules.gapsActive() || rules.compact)
            _addGapRules(p, *shape, rules);
        if (rules.maxContinuous > 0)
            _addContinuousRule(*shape, rules.maxContinuous);
        if (rules.maxDailyMinutes > 0 || rules.maxWeeklyMinutes > 0)
            _addDailyStay(*shape, rules, weekVars, weekMinutes);
        if (rules.lunchActive())
            _addLunchPause(p, *shape, rules);
    }
    // Sessions that stay and alone pass the weekly limit leave it where they put it.
    if (rules.maxWeeklyMinutes > 0)
        _addLinear(weekVars, 0, std::max(rules.maxWeeklyMinutes, givenStay) - givenOnlyStay, std::nullopt, weekMinutes);
    if (rules.balanced)
        _addBalancedDays(teacher);
}

std::optional<ModelCompiler::ProfessorDay> ModelCompiler::_professorDay(
    const Teacher& teacher, const TimeCollection& grid, int day)
{
    ProfessorDay shape{day, gridDay(grid, day), {}, {}, {}, {}, {}, false};
    const std::size_t n = shape.slots.size();
    shape.busy.resize(n);
    shape.pre.resize(n);
    shape.suf.resize(n);
    shape.span.resize(n);
    shape.given.resize(n, false);
    _addBusyIndicators(teacher, shape);
    if (std::none_of(shape.busy.begin(), shape.busy.end(), [](const auto& b) { return b.has_value(); }))
        return std::nullopt;
    _addSpanIndicators(teacher.id, shape);
    return shape;
}

// Per slot: whether a session that stays covers it, and the indicator that some candidate of the
// professor's sessions covering it is taken (the true literal where one that stays covers it).
void ModelCompiler::_addBusyIndicators(const Teacher& teacher, ProfessorDay& shape)
{
    const int day = shape.day;
    for (int k = 0; k < shape.size(); ++k) {
        const GridSlot& slot = shape.slots[k];
        const auto covers = [&](const CandidateSlot& c) {
            return c.day == day && c.startMinute < slot.end && slot.start < c.endMinute;
        };
        shape.given[k] = std::any_of(
            teacher.given.begin(), teacher.given.end(), [&](const GivenSession& given) { return covers(given.span); });
        std::vector<int> literals;
        m_work += static_cast<long long>(teacher.own.size());
        for (const CompiledSession* session : teacher.own) {
            for (std::size_t j = 0; j < session->candidates.size(); ++j) {
                if (covers(session->candidates[j]))
                    literals.push_back(session->vars[j]);
            }
        }
        shape.open = shape.open || !literals.empty();
        if (shape.given[k])
            shape.busy[k] = _trueLiteral();
        else if (!literals.empty())
            shape.busy[k] = indicatorOf(adjacencyName(teacher.id, "b", day, k), literals);
    }
}

// pre[k]: some slot up to k is busy; suf[k]: some slot from k on is busy; span[k]: both, the slot
// lies inside the day's stay. Each is the true literal where sessions that stay decide it (the
// true literal exists only where they made it).
void ModelCompiler::_addSpanIndicators(const QString& p, ProfessorDay& shape)
{
    using Opt = ProfessorDay::Opt;
    const Opt truth = m_trueLiteral;
    const int n = shape.size();
    const auto chain = [&](std::vector<Opt>& out, const char* kind, int k, const Opt& neighbour) {
        std::vector<int> parts;
        if (neighbour)
            parts.push_back(*neighbour);
        if (shape.busy[k])
            parts.push_back(*shape.busy[k]);
        if (truth && std::find(parts.begin(), parts.end(), *truth) != parts.end())
            out[k] = truth;
        else if (!parts.empty())
            out[k] = indicatorOf(adjacencyName(p, kind, shape.day, k), parts);
    };
    for (int k = 0; k < n; ++k)
        chain(shape.pre, "pre", k, k > 0 ? shape.pre[k - 1] : Opt());
    for (int k = n - 1; k >= 0; --k)
        chain(shape.suf, "suf", k, k + 1 < n ? shape.suf[k + 1] : Opt());
    for (int k = 0; k < n; ++k) {
        if (!shape.pre[k] || !shape.suf[k])
            continue;
        if (truth && *shape.pre[k] == *truth && *shape.suf[k] == *truth) {
            shape.span[k] = truth;
            continue;
        }
        const int sp = _newBoolVar(adjacencyName(p, "sp", shape.day, k));
        addBoolOr({_not(sp), *shape.pre[k]});
        addBoolOr({_not(sp), *shape.suf[k]});
        addBoolOr({sp, _not(*shape.pre[k]), _not(*shape.suf[k])});
        shape.span[k] = sp;
    }
}

// A gap is a class slot inside the span that is not busy: at most maxGaps of them, and each
// costs kGapWeight when the professor wants compact days.
void ModelCompiler::_addGapRules(const QString& p, const ProfessorDay& shape, const AdjacencyRules& rules)
{
    std::vector<int> gaps;
    for (int k = 0; k < shape.size(); ++k) {
        // A slot a session that stays covers is never a gap.
        if (!shape.slots[k].isClass || !shape.span[k] || shape.given[k])
            continue;
        const int h = _newBoolVar(adjacencyName(p, "h", shape.day, k));
        if (shape.busy[k])
            addBoolOr({h, _not(*shape.span[k]), *shape.busy[k]});
        else
            addBoolOr({h, _not(*shape.span[k])});
        gaps.push_back(h);
    }
    // Gaps the sessions that stay leave alone are theirs: the model may not add to them.
    if (rules.gapsActive())
        _addLinear(gaps, 0, std::max(rules.maxGaps, shape.givenGaps()));
    if (rules.compact) {
        for (const int h : gaps)
            addObjectiveTerm(h, kGapWeight);
    }
}

// No run of maxContinuous + 1 busy class slots back to back; a break or a hole in the grid
// ends a run.
void ModelCompiler::_addContinuousRule(const ProfessorDay& shape, int maxContinuous)
{
    const int n = shape.size();
    for (int s = 0; s < n; ++s) {
        int length = 0;
        std::vector<int> open;
        for (int k = s; k < n && length < maxContinuous + 1; ++k) {
            if (!shape.slots[k].isClass || !shape.busy[k] || (k > s && shape.slots[k].start != shape.slots[k - 1].end))
                break;
            ++length;
            if (!shape.given[k])
                open.push_back(_not(*shape.busy[k]));
        }
        // A run the sessions that stay fill alone is theirs; any other needs one slot free.
        if (length == maxContinuous + 1 && !open.empty())
            addBoolOr(open);
    }
}

// The minutes of the span count towards the daily stay, and are kept for the weekly one.
void ModelCompiler::_addDailyStay(const ProfessorDay& shape, const AdjacencyRules& rules, std::vector<int>& weekVars,
    std::vector<std::int64_t>& weekMinutes)
{
    std::vector<int> vars;
    std::vector<std::int64_t> minutes;
    for (int k = 0; k < shape.size(); ++k) {
        if (shape.span[k]) {
            vars.push_back(*shape.span[k]);
            minutes.push_back(shape.slots[k].end - shape.slots[k].start);
        }
    }
    if (rules.maxDailyMinutes > 0)
        _addLinear(vars, 0, std::max(rules.maxDailyMinutes, shape.givenStay()), std::nullopt, minutes);
    weekVars.insert(weekVars.end(), vars.begin(), vars.end());
    weekMinutes.insert(weekMinutes.end(), minutes.begin(), minutes.end());
}

// A professor who works both before and after the lunch range keeps lunchPause minutes of it
// free.
void ModelCompiler::_addLunchPause(const QString& p, const ProfessorDay& shape, const AdjacencyRules& rules)
{
    std::vector<int> lunchVars;
    std::vector<std::int64_t> overlaps;
    std::int64_t total = 0;
    std::int64_t given = 0;  // the lunch minutes sessions that stay take
    ProfessorDay::Opt before, after;
    for (int k = 0; k < shape.size(); ++k) {
        if (!shape.busy[k])
            continue;
        const GridSlot& slot = shape.slots[k];
        const int overlap = std::min(slot.end, rules.lunchEnd) - std::max(slot.start, rules.lunchStart);
        if (overlap > 0) {
            lunchVars.push_back(*shape.busy[k]);
            overlaps.push_back(overlap);
            total += overlap;
            given += shape.given[k] ? overlap : 0;
        }
        // Work before and after the range: slots that end by its start and slots that start at
        // its end or later. A slot inside the range is neither, or it would forbid itself.
        if (slot.end <= rules.lunchStart)
            before = shape.pre[k];
        if (!after && slot.start >= rules.lunchEnd)
            after = shape.suf[k];
    }
    if (!lunchVars.empty() && total > rules.lunchPause && before && after) {
        const int lx = _newBoolVar(QStringLiteral("p%1lx_d%2").arg(p).arg(shape.day));
        addBoolOr({lx, _not(*before), _not(*after)});
        _addLinear(lunchVars, 0, std::max(total - rules.lunchPause, given), lx, overlaps);
    }
}

// Balanced days: the peak, the most sessions on one day, costs kPeakWeight per session, when the
// sessions can fall on two days or more. Sessions that stay count on their days.
void ModelCompiler::_addBalancedDays(const Teacher& teacher)
{
    std::map<int, std::vector<int>> byDay;
    std::vector<int> dayOrder;
    for (const CompiledSession* session : teacher.own) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const int day = session->candidates[j].day;
            if (!byDay.contains(day))
                dayOrder.push_back(day);
            byDay[day].push_back(session->vars[j]);
        }
    }
    std::map<int, std::int64_t> given;
    for (const GivenSession& session : teacher.given)
        ++given[session.span.day];
    std::set<int> days(dayOrder.begin(), dayOrder.end());
    for (const auto& [day, count] : given)
        days.insert(day);
    if (days.size() < 2)
        return;
    std::int64_t largest = 0;
    std::int64_t lowest = 0;
    for (const int day : days) {
        const auto found = byDay.find(day);
        const std::int64_t open = found == byDay.end() ? 0 : static_cast<std::int64_t>(found->second.size());
        largest = std::max(largest, open + given[day]);
        lowest = std::max(lowest, given[day]);
    }
    const int peak = newIntVar(QStringLiteral("p%1_peak").arg(teacher.id), lowest, largest);
    for (const int day : dayOrder) {
        std::vector<int> vars = byDay[day];
        std::vector<std::int64_t> coeffs(vars.size(), 1);
        vars.push_back(peak);
        coeffs.push_back(-1);
        _addLinear(vars, -1'000'000, -given[day], std::nullopt, coeffs);
    }
    addObjectiveTerm(peak, kPeakWeight);
}

}  // namespace kt
