// The profile limits of isConsistent (rules 5 to 19): what the teachers' and the lectures'
// constraint profiles and the school's lunch pause allow. A profile item binds only while it is in
// force in its profile; a missing profile, boundary or value lets the placement pass.
#include <algorithm>
#include <cstdlib>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/solver_v2/cluster_solver.h"
#include "kt01/solver_v2/occupancy_index.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"

namespace kt::solver {

namespace {

// What one rule sees: the solver, the placement and the school.
struct Placement {
    ClusterSolver& solver;
    // For teacher rules this is the teacher's own week, for lecture rules the full schedule. The
    // members are references, so a Placement is valid only while the caller's objects live.
    const Schedule& schedule;
    const Session& session;
    const TimeSlot& slot;
    const School& school;
};

// The item's value when it is in force in its profile and positive (at least `floor`).
std::optional<int> inForce(const Profile& profile, const ProfileItem& item, int value, int floor = 1)
{
    // With the default floor a value of 0 switches the rule off. maxGaps passes a floor of 0,
    // because there a limit of zero is a real limit.
    if (!profile.isActive(&item) || value < floor)
        return std::nullopt;
    return value;
}

int weekLength(const School& school)
{
    const TimeCollection* grid = school.getTimeCollection();
    // Without a time grid the week is taken to have five days, which the free day and free
    // half-day rules subtract from.
    return grid ? grid->getDays() : 5;
}

std::optional<int> minutesOf(const std::optional<KTTime>& time)
{
    return time ? std::optional<int>(time->getDayMinute()) : std::nullopt;
}

// ---- Teacher rules: each answers whether this teacher's profile rejects the placement ----

using ProfessorTest = ClusterSolver::SessionTest;

// The daily and weekly session limits count periods, a double period two, as the validation of
// the profile does: counting sessions let a teacher with doubles pass the limit unseen.
int periodsOf(const Session& session)
{
    // A session whose slot length is below one still counts as one period.
    return std::max(1, session.slotLength());
}

bool maxSessionsPerDay(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto limit = inForce(profile, profile.maxSessionsDayItem(), profile.maxDailySessions());
    // The candidate is added on top of what is placed, so the schedule must not already contain
    // it. With a limit of 5 and 4 periods placed that day, a double gives 6 and is rejected, while
    // a single gives 5 and passes.
    return limit && p.solver.countPeriods(p.schedule, p.slot.dayOfWeek(), mine) + periodsOf(p.session) > *limit;
}

bool maxSessions(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    // Passing no day makes countPeriods cover the whole week. The limit is a plain number on the
    // profile, and zero or less means there is none.
    return profile.maxSessions > 0
        && p.solver.countPeriods(p.schedule, std::nullopt, mine) + periodsOf(p.session) > profile.maxSessions;
}

bool maxConsecutiveDays(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    if (profile.maxConsecutiveDays <= 0)
        return false;
    // A set keeps a day the teacher already works from counting twice. With days 0, 1 and 3 placed
    // and a limit of 3, a candidate on day 2 joins them into a run of 4 and is rejected.
    std::set<int> days = p.solver.daysWithSessions(p.schedule, mine);
    days.insert(p.slot.dayOfWeek());
    return ClusterSolver::maxConsecutiveRun(days) > profile.maxConsecutiveDays;
}

bool maxDailyPermanence(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto limit = inForce(profile, profile.maxDailyStayItem(), profile.maxDailyPermanenceHours());
    if (!limit)
        return false;
    int first = p.slot.startMinute();
    int last = p.slot.endMinute();
    // Widens the candidate's own start and end to cover the teacher's other sessions that day. On
    // a day without any, the candidate alone makes up the stay.
    if (const auto span = p.solver.daySpan(p.schedule, p.slot.dayOfWeek(), mine)) {
        first = std::min(first, span->first);
        last = std::max(last, span->second);
    }
    return last - first > *limit;
}

bool freeDays(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto wanted = inForce(profile, profile.freeDaysItem(), profile.freeDays());
    if (!wanted)
        return false;
    std::set<int> days = p.solver.daysWithSessions(p.schedule, mine);
    days.insert(p.slot.dayOfWeek());
    // In a five-day week with 2 free days wanted, three working days leave 2 and pass; a fourth
    // leaves 1 and is rejected.
    return weekLength(p.school) - static_cast<int>(days.size()) < *wanted;
}

// Free afternoons and free mornings: the days on which the teacher works in that half of the day.
bool freeHalfDays(const Placement& p, const ProfessorTest& mine, int wanted, bool afternoons, int boundary)
{
    // A candidate outside the half in question cannot use up a free one, so it passes whatever the
    // week looks like. The comparison is strict: with an afternoon boundary of 780, a session
    // ending at 780 leaves the afternoon free, and one from 720 to 800 takes it.
    const bool candidateCounts = afternoons ? p.slot.endMinute() > boundary : p.slot.startMinute() < boundary;
    if (!candidateCounts)
        return false;
    std::set<int> days{p.slot.dayOfWeek()};
    for (const auto& [id, placed] : p.schedule.assignments()) {
        // Placements whose session is not in the solver's cache are skipped, since there is no
        // session to test for the teacher.
        const Session* session = p.solver.cachedSession(id);
        if (!session || !mine(*session))
            continue;
        // Must stay the same test as the one for the candidate above, or placed and new sessions
        // would be judged by different boundaries.
        if (afternoons ? placed.endMinute() > boundary : placed.startMinute() < boundary)
            days.insert(placed.dayOfWeek());
    }
    return weekLength(p.school) - static_cast<int>(days.size()) < wanted;
}

bool freeAfternoons(const Placement& p, ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto wanted = inForce(profile, profile.freeAfternoonsItem(), profile.freeAfternoons());
    if (!wanted)
        return false;
    // Has to run before the afternoon start is read. It may change the profile, which is why this
    // rule and freeMornings take it as non-const.
    profile.ensureTimeBoundaries();
    const std::optional<int> start = minutesOf(profile.getAfternoonStart());
    return start && freeHalfDays(p, mine, *wanted, true, *start);
}

bool freeMornings(const Placement& p, ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto wanted = inForce(profile, profile.freeMorningsItem(), profile.freeMornings());
    if (!wanted)
        return false;
    profile.ensureTimeBoundaries();
    const std::optional<int> end = minutesOf(profile.getMorningEnd());
    return end && freeHalfDays(p, mine, *wanted, false, *end);
}

// Adds up how much of the lunch range the teacher's sessions on that day cover, the candidate
// included, and rejects when fewer free minutes than the pause remain. The free minutes are summed
// over the range and need not lie in one stretch.
bool lunchTime(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const int pause = static_cast<int>(p.school.lunchPause);
    const std::optional<int> start = minutesOf(profile.getLunchRangeStart());
    const std::optional<int> end = minutesOf(profile.getLunchRangeEnd());
    if (pause <= 0 || !start || !end || *end <= *start)
        return false;
    // The part of an interval inside the lunch range, with 0 for one that lies outside, where the
    // difference would be negative.
    const auto overlap = [&](int from, int to) { return std::max(0, std::min(to, *end) - std::max(from, *start)); };
    int busy = overlap(p.slot.startMinute(), p.slot.endMinute());
    for (const auto& [id, placed] : p.schedule.assignments()) {
        const Session* session = p.solver.cachedSession(id);
        if (session && placed.dayOfWeek() == p.slot.dayOfWeek() && mine(*session))
            busy += overlap(placed.startMinute(), placed.endMinute());
    }
    // With a range of 720 to 840 and a pause of 60, a session from 780 to 870 covers 60 minutes
    // and leaves 60, which passes. A further one from 720 to 750 leaves 30 and is rejected.
    return (*end - *start) - busy < pause;
}

// Counts sessions here, not periods: a double is one interval in the run.
bool maxContinuousSessions(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto limit = inForce(profile, profile.maxContinuousSessionsItem(), profile.maxContinuousSessions());
    if (!limit)
        return false;
    std::vector<std::pair<int, int>> intervals;
    for (const auto& [id, placed] : p.schedule.assignments()) {
        const Session* session = p.solver.cachedSession(id);
        if (session && placed.dayOfWeek() == p.slot.dayOfWeek() && mine(*session))
            intervals.emplace_back(placed.startMinute(), placed.endMinute());
    }
    intervals.emplace_back(p.slot.startMinute(), p.slot.endMinute());
    // The loop below compares each interval only with the one before it, so they must be in order
    // of start.
    std::stable_sort(
        intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int run = 1;
    int longest = 1;
    for (std::size_t k = 1; k < intervals.size(); ++k) {
        // Touching intervals continue the run. For 540 to 600, 600 to 660 and 720 to 780, the run
        // reaches 2, then falls back to 1, and the longest is 2. The candidate is in the list, so
        // a run of 1 is the least possible.
        run = intervals[k].first <= intervals[k - 1].second ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest > *limit;
}

bool maxGaps(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto limit = inForce(profile, profile.maxGapsItem(), profile.maxGaps(), 0);
    return limit && p.solver.gapsAfterPlacement(p.schedule, p.slot, mine, p.school) > *limit;
}

bool weeklyStayMax(const Placement& p, const ProfessorProfile& profile, const ProfessorTest& mine)
{
    const auto hours = inForce(profile, profile.stayMaxItem(), profile.maxPermanenceHours());
    // The limit is in hours and the stay in minutes, so a limit of 20 is compared as 1200.
    return hours && p.solver.weeklyStayAfterPlacement(p.schedule, p.slot, mine) > *hours * 60;
}

// ---- Lecture rules ----

// What the lecture rules share: the profile and the placed sessions of the same group lecture.
struct LectureView {
    // Not const, because lectureMorningAfternoon may apply a time grid to the profile before
    // reading its boundaries.
    LectureProfile& profile;
    const GroupLecture& lecture;
    // A copy of the index's list, so the rules do not depend on a reference into its hash.
    std::vector<TimeSlot> placed;
};

std::optional<int> lectureLimit(const LectureProfile& profile, const ProfileItem& item)
{
    return inForce(profile, item, item.rawInteger());
}

bool minDaysBetween(const Placement& p, const LectureView& view)
{
    const auto limit = lectureLimit(view.profile, view.profile.minDaysBetweenSessionsItem());
    if (!limit)
        return false;
    return std::any_of(view.placed.begin(), view.placed.end(), [&](const TimeSlot& other) {
        const int distance = std::abs(p.slot.dayOfWeek() - other.dayOfWeek());
        // Sessions on the same day pass this rule. With a limit of 2, days 0 and 1 are too close,
        // while days 0 and 2 are far enough apart.
        return distance > 0 && distance < *limit;
    });
}

bool lectureMorningAfternoon(const Placement& p, const LectureView& view)
{
    TimeCollection* grid = view.lecture.getTimeCollection();
    // The morning end depends on the grid, so a profile holding another grid than the lecture
    // takes the lecture's first. Only when they agree, or the lecture has none, are the profile's
    // existing boundaries completed.
    if (grid && view.profile.getTimeCollection() != grid)
        view.profile.applyTimeCollection(grid);
    else
        view.profile.ensureTimeBoundaries();
    const std::optional<int> morningEnd = minutesOf(view.profile.getMorningEnd());
    if (!morningEnd)
        return false;
    // The start alone decides the half: a session that begins before the morning end counts as a
    // morning even if it runs past it.
    const bool morning = p.slot.startMinute() < *morningEnd;
    const auto count = [&](bool mornings) {
        return std::count_if(view.placed.begin(), view.placed.end(),
            [&](const TimeSlot& other) { return (other.startMinute() < *morningEnd) == mornings; });
    };
    // The cast gives both branches of the conditional the common type ProfileItem, which
    // lectureLimit takes.
    const auto limit = lectureLimit(view.profile,
        morning ? static_cast<const ProfileItem&>(view.profile.maxMorningsItem()) : view.profile.maxAfternoonsItem());
    // The candidate is not among the placed slots, so reaching the limit is already enough to
    // reject: with a limit of 2 and 2 mornings placed, a third is refused.
    return limit && count(morning) >= *limit;
}

bool lectureMaxConsecutiveDays(const Placement& p, const LectureView& view)
{
    const auto limit = lectureLimit(view.profile, view.profile.maxConsecutiveDaysItem());
    if (!limit)
        return false;
    // Starts from the candidate's day and adds the placed ones, so several sessions on one day
    // count as a single day of the run.
    std::set<int> days{p.slot.dayOfWeek()};
    for (const TimeSlot& other : view.placed)
        days.insert(other.dayOfWeek());
    return ClusterSolver::maxConsecutiveRun(days) > *limit;
}

// The slot's index in the week: the slots of the earlier days, then the slot holding the minute.
std::optional<int> weekIndex(const TimeCollection& grid, int day, int minute)
{
    // The day is checked first, so that only a day the grid has is looked up and summed.
    if (!hasDay(&grid, day))
        return std::nullopt;
    const std::optional<int> slot = grid.getSlotContainingHour(day, minute);
    if (!slot)
        return std::nullopt;
    // With 6 slots on each day, slot 3 of day 2 has index 3 + 6 + 6 = 15. Days may differ in
    // length, so their slots are added one day at a time.
    int index = *slot;
    for (int d = 0; d < day; ++d)
        index += grid.getNumSlots(d);
    return index;
}

bool sessionDistance(const Placement& p, const LectureView& view)
{
    const auto limit = lectureLimit(view.profile, view.profile.sessionDistanceItem());
    if (!limit)
        return false;
    // The lecture's own grid takes precedence over the school's; both indexes and the week total
    // must come from the same grid to be comparable.
    const TimeCollection* grid =
        view.lecture.getTimeCollection() ? view.lecture.getTimeCollection() : p.school.getTimeCollection();
    if (!grid)
        return false;
    const int total = grid->getWeekTotalSlots();
    const std::optional<int> own = weekIndex(*grid, p.slot.dayOfWeek(), p.slot.startMinute());
    // An empty week or a candidate starting outside the grid gives no distance to measure, so the
    // placement passes.
    if (total == 0 || !own)
        return false;
    return std::any_of(view.placed.begin(), view.placed.end(), [&](const TimeSlot& other) {
        const std::optional<int> index = weekIndex(*grid, other.dayOfWeek(), other.startMinute());
        if (!index)
            return false;
        const int d = std::abs(*own - *index);
        // Distances wrap around the end of the week. With 30 slots in all, indexes 1 and 28 differ
        // by 27 one way and by 3 the other, and 3 is used.
        const int distance = std::min(d, total - d);
        return distance >= 1 && distance <= *limit;
    });
}

using ProfessorRule = bool (*)(const Placement&, ProfessorProfile&, const ProfessorTest&);
using LectureRule = bool (*)(const Placement&, const LectureView&);

// Rules 5 to 19 in their order; each entry is a teacher rule or a lecture rule.
struct ProfileRule {
    // Points to a string literal, so callers may keep the label that violatedProfileRule returns.
    const char* label;
    // Exactly one of the two pointers is set in each entry, and violatedProfileRule relies on it:
    // when this one is null it calls the other without checking.
    ProfessorRule professorRule = nullptr;
    LectureRule lectureRule = nullptr;
};

// Most teacher rules take a const profile, which gives them a different function pointer type than
// ProfessorRule. This wrapper has the table's signature and forwards the call; the two rules with
// a non-const profile go into the table directly.
template <auto Rule>
bool adapt(const Placement& p, ProfessorProfile& profile, const ProfessorTest& mine)
{
    return Rule(p, profile, mine);
}

const std::vector<ProfileRule>& profileRules()
{
    // The order decides which label is reported when a placement breaks several rules.
    static const std::vector<ProfileRule> rules{
        {"MaxSessionsDay", adapt<maxSessionsPerDay>},
        {"MaxSessions", adapt<maxSessions>},
        {"MaxConsecDays", adapt<maxConsecutiveDays>},
        {"MaxDailyPermanence", adapt<maxDailyPermanence>},
        {"FreeDays", adapt<freeDays>},
        {"FreeAfternoons", freeAfternoons},
        {"FreeMornings", freeMornings},
        {"LunchTime", adapt<lunchTime>},
        {"MinDaysBetween", nullptr, minDaysBetween},
        {"LectureMorningAfternoon", nullptr, lectureMorningAfternoon},
        {"LectureMaxConsecDays", nullptr, lectureMaxConsecutiveDays},
        {"MaxContinuousSessions", adapt<maxContinuousSessions>},
        {"MaxGaps", adapt<maxGaps>},
        {"WeeklyStayMax", adapt<weeklyStayMax>},
        {"SessionDistance", nullptr, sessionDistance},
    };
    return rules;
}

}  // namespace

// Returns the label of the first rule the placement breaks, or nothing when all pass. Each rule is
// tried for every teacher before the next rule starts, so the order of the table outranks the
// order of the teachers.
std::optional<const char*> ClusterSolver::violatedProfileRule(
    const Schedule& schedule, const Session& session, const TimeSlot& slot, const School& school)
{
    const SessionFacts& facts = factsOf(session);
    // The placements below refer to teacher weeks inside this index, so it must not change until
    // the rules have run.
    const OccupancyIndex& occupancy = occupancyOf(schedule, school);

    // Each teacher's rules read the teacher's own week, not every placed session.
    struct TeacherView {
        ProfessorProfile* profile;
        ProfessorTest mine;
        Placement placement;
    };
    std::vector<TeacherView> teachers;
    for (const Professor* professor : facts.professors) {
        // A missing professor or one without a profile has no limits to check and is left out.
        if (ProfessorProfile* profile = professor ? professor->getProfile() : nullptr) {
            const qint64 id = professor->id;
            // Captures the id by value, so the stored test does not depend on the loop variable.
            teachers.push_back({profile, [this, id](const Session& other) { return isProfessor(other, id); },
                Placement{*this, occupancy.teacherWeek(id), session, slot, school}});
        }
    }
    std::optional<LectureView> lecture;
    // The lecture rules run only when the session is of the lecture kind and has both a group
    // lecture and a profile; otherwise the view stays empty and the loop skips them.
    if (facts.lectureKind && facts.groupLecture && facts.lectureProfile)
        lecture.emplace(
            LectureView{*facts.lectureProfile, *facts.groupLecture, occupancy.lectureSlots(facts.groupLecture->id)});

    // The lecture rules take only the slot and the school from this one; the placed sessions they
    // compare with come from the LectureView.
    const Placement placement{*this, schedule, session, slot, school};
    for (const ProfileRule& rule : profileRules()) {
        if (rule.professorRule) {
            for (TeacherView& teacher : teachers) {
                if (rule.professorRule(teacher.placement, *teacher.profile, teacher.mine))
                    return rule.label;
            }
        } else if (lecture && rule.lectureRule(placement, *lecture)) {
            return rule.label;
        }
    }
    return std::nullopt;
}

}  // namespace kt::solver
