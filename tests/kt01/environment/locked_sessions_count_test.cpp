// Locked sessions count for every rule: a small school with a locked session and one rule, whose
// lecture grids make the placement that breaks the rule next to the locked session the cheapest
// one. Both engines must leave it and the timetable's check must report it when it is taken by
// hand.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/solver_cpsat/engine_choice.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/validation/validation_registry.h"

namespace kt {
namespace {

using test::Engine;

enum class LockedRule {
    daySpread,
    minDaysBetween,
    sessionDistance,
    lectureConsecutiveDays,
    maxMornings,
    maxAfternoons,
    weeklySessions,
    dailySessions,
    freeDays,
    teacherConsecutiveDays,
    freeMornings,
    freeAfternoons,
    maxGaps,
    continuousSessions,
    dailyStay,
    weeklyStay,
    lunchPause,
    dailyMinimum,
};

// A placement by hand: the session of the lecture, at (day, slot).
struct HandPlacement {
    GroupLecture* lecture = nullptr;
    int index = 0;
    int day = 0;
    int slot = 0;
};

// One school of the table: the placements that break the rule next to the locked sessions, the
// problem the check reports for them (none where no check reports the rule), the sessions no
// timetable can place, and a test of the rule on the timetable where the check says nothing.
struct LockedScenario {
    std::vector<HandPlacement> breaking;
    std::optional<ProblemType> reported;
    int unplaceable = 0;
    std::function<bool()> holds;
};

// A rule of the table: whether the heuristic has it (the daily minimum is the compiler's alone)
// and whether a check reports it (none reports the lunch pause).
struct LockedCase {
    const char* name;
    LockedRule rule;
    bool heuristic = true;
    bool checked = true;
};

void PrintTo(const LockedCase& lockedCase, std::ostream* out)
{
    *out << lockedCase.name;
}

class LockedSessionsCountTest : public test::SchoolTest {
protected:
    LockedSessionsCountTest()
    {
        ValidationSetup::configure();
        school->isUseRooms = false;
        teacher = addProfessor(QStringLiteral("T"));
    }

    TimeCollection& week() { return *school->getTimeCollection(); }

    // A lecture of its own group (named after the group), taught by the teacher when asked.
    GroupLecture* lectureOf(const QString& groupName, int sessions, bool taught)
    {
        StudentGroup* group = groupsByName.value(groupName);
        if (!group) {
            group = addGroup(*addCourse(groupName + QStringLiteral(" course")), groupName);
            groupsByName.insert(groupName, group);
        }
        CourseLecture* lecture = addLecture(*group->getCourse(), QStringLiteral("L%1").arg(++lectureCount), sessions);
        GroupLecture* own = groupLectureOf(*group, lecture->id);
        if (taught)
            own->addProfessorID(QString::number(teacher->id));
        return own;
    }

    static Session& sessionOf(const GroupLecture& lecture, int index)
    {
        return *lecture.sessions().at(static_cast<std::size_t>(index));
    }

    static void lockAt(const GroupLecture& lecture, int index, int day, int slot)
    {
        test::place(sessionOf(lecture, index), day, slot, SessionStatus::locked);
    }

    // Every cell of the lecture's grid but those the test takes is only "possible": each engine
    // prefers the cells left good.
    void preferOnly(const GroupLecture& lecture, const std::function<bool(int, int)>& good)
    {
        Wisher* wisher = lecture.courseLecture()->getWisher();
        for (int day = 0; day < week().getDays(); ++day) {
            for (int slot = 0; slot < week().getNumSlots(day); ++slot)
                wisher->setWish(day, slot, good(day, slot) ? WishValue::good : WishValue::possible);
        }
    }

    ProfessorProfile& teacherProfile()
    {
        if (!professorProfile) {
            professorProfile = school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("P")));
            teacher->setProfileID(QString::number(professorProfile->id));
        }
        return *professorProfile;
    }

    LectureProfile& profileOf(GroupLecture& lecture)
    {
        LectureProfile* profile = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("LP")));
        lecture.setLectureProfile(profile);
        return *profile;
    }

    // Slot 4 of every day is lunch: mornings end and afternoons start around it.
    void lunchAtFour()
    {
        for (int day = 0; day < week().getDays(); ++day)
            week().setSlotType(day, 4, TimeCollection::kLunchSlot);
    }

    static auto onDay(int wanted)
    {
        return [wanted](int day, int) { return day == wanted; };
    }

    static auto at(int wantedDay, int wantedSlot)
    {
        return [wantedDay, wantedSlot](int day, int slot) { return day == wantedDay && slot == wantedSlot; };
    }

    LockedScenario build(LockedRule rule);

    LockedScenario buildLectureRule(LockedRule rule);
    LockedScenario buildTeacherRule(LockedRule rule);

    // Locked lessons of the teacher on Monday at the slots, each of a lecture of its own.
    void lockTeacherOnMonday(const std::vector<int>& hours)
    {
        for (const int slot : hours)
            lockAt(*lectureOf(QStringLiteral("Locked %1").arg(slot), 1, true), 0, 0, slot);
    }

    std::vector<TimetableProblem> problemsOf(DataEnvironment& document)
    {
        test::waitForTask(document.validateTimetable());
        return document.problems();
    }

    DataEnvironment& open(Engine engine)
    {
        model = school.get();
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/locked.ktt"), std::move(school));
        test::useEngine(*document, engine);
        return *document;
    }

    Professor* teacher = nullptr;
    ProfessorProfile* professorProfile = nullptr;
    QHash<QString, StudentGroup*> groupsByName;
    int lectureCount = 0;
    School* model = nullptr;
    std::unique_ptr<DataEnvironment> document;
};

LockedScenario LockedSessionsCountTest::build(LockedRule rule)
{
    switch (rule) {
    case LockedRule::daySpread:
    case LockedRule::minDaysBetween:
    case LockedRule::sessionDistance:
    case LockedRule::lectureConsecutiveDays:
    case LockedRule::maxMornings:
    case LockedRule::maxAfternoons:
        return buildLectureRule(rule);
    default:
        return buildTeacherRule(rule);
    }
}

LockedScenario LockedSessionsCountTest::buildLectureRule(LockedRule rule)
{
    GroupLecture* maths = lectureOf(QStringLiteral("1A"), 2, false);
    switch (rule) {
    case LockedRule::daySpread:
        // One Maths lesson is locked on Monday: the other one goes to another day.
        lockAt(*maths, 0, 0, 0);
        preferOnly(*maths, onDay(0));
        return {{{maths, 1, 0, 3}}, ProblemType::sessionDuplicated, 0, {}};
    case LockedRule::minDaysBetween:
        profileOf(*maths).minDaysBetweenSessionsItem().setValue(2);
        lockAt(*maths, 0, 0, 0);
        preferOnly(*maths, onDay(1));
        return {{{maths, 1, 1, 0}}, ProblemType::distanceInDays, 0, {}};
    case LockedRule::sessionDistance:
        // The week wraps around: Monday's first slots are next to Friday's last.
        profileOf(*maths).sessionDistanceItem().setValue(2);
        lockAt(*maths, 0, 4, 7);
        preferOnly(*maths, [](int day, int slot) { return day == 0 && slot <= 1; });
        return {{{maths, 1, 0, 0}}, ProblemType::distanceInDays, 0, {}};
    case LockedRule::lectureConsecutiveDays:
        profileOf(*maths).maxConsecutiveDaysItem().setValue(1);
        lockAt(*maths, 0, 0, 0);
        preferOnly(*maths, onDay(1));
        return {{{maths, 1, 1, 0}}, ProblemType::profileConsecutiveDays, 0, {}};
    case LockedRule::maxMornings:
        lunchAtFour();
        profileOf(*maths).maxMorningsItem().setValue(1);
        lockAt(*maths, 0, 0, 0);
        preferOnly(*maths, [](int day, int slot) { return day == 1 && slot < 4; });
        return {{{maths, 1, 1, 0}}, ProblemType::profileMorningsUsed, 0, {}};
    case LockedRule::maxAfternoons:
        lunchAtFour();
        profileOf(*maths).maxAfternoonsItem().setValue(1);
        lockAt(*maths, 0, 0, 6);
        preferOnly(*maths, [](int day, int slot) { return day == 1 && slot > 4; });
        return {{{maths, 1, 1, 6}}, ProblemType::profileAfternoonsUsed, 0, {}};
    default:
        ADD_FAILURE() << "not a lecture rule";
        return {};
    }
}

LockedScenario LockedSessionsCountTest::buildTeacherRule(LockedRule rule)
{
    ProfessorProfile& profile = teacherProfile();
    switch (rule) {
    case LockedRule::weeklySessions: {
        // Three lessons locked and two open under a weekly limit of four: one stays unplaced.
        profile.maxSessions = 4;
        GroupLecture* locked = lectureOf(QStringLiteral("1A"), 3, true);
        for (int day = 0; day < 3; ++day)
            lockAt(*locked, day, day, 0);
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 2, true);
        return {{{open, 0, 3, 0}, {open, 1, 4, 0}}, ProblemType::profileMaxSessions, 1, {}};
    }
    case LockedRule::dailySessions: {
        // At most five lessons a day, three of them locked on Monday.
        profile.setMaxDailySessions(5);
        lockTeacherOnMonday({0, 1, 2});
        std::vector<HandPlacement> breaking;
        for (int k = 0; k < 3; ++k) {
            GroupLecture* open = lectureOf(QStringLiteral("Open %1").arg(k), 1, true);
            preferOnly(*open, onDay(0));
            breaking.push_back({open, 0, 0, 3 + k});
        }
        return {breaking, ProblemType::profileMaxSessionsDay, 0, {}};
    }
    case LockedRule::freeDays: {
        profile.setFreeDays(3);
        lockTeacherOnMonday({0});
        lockAt(*lectureOf(QStringLiteral("Tuesday"), 1, true), 0, 1, 0);
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, onDay(2));
        return {{{open, 0, 2, 0}}, ProblemType::profileDaysFree, 0, {}};
    }
    case LockedRule::teacherConsecutiveDays: {
        profile.maxConsecutiveDays = 2;
        lockTeacherOnMonday({0});
        lockAt(*lectureOf(QStringLiteral("Tuesday"), 1, true), 0, 1, 0);
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, onDay(2));
        return {{{open, 0, 2, 0}}, ProblemType::profileConsecutiveDays, 0, {}};
    }
    case LockedRule::freeMornings:
    case LockedRule::freeAfternoons: {
        // Three of five mornings (afternoons) free, two of them taken by locked lessons.
        lunchAtFour();
        const bool mornings = rule == LockedRule::freeMornings;
        if (mornings)
            profile.setFreeMornings(3);
        else
            profile.setFreeAfternoons(3);
        const int slot = mornings ? 0 : 6;
        lockTeacherOnMonday({slot});
        lockAt(*lectureOf(QStringLiteral("Tuesday"), 1, true), 0, 1, slot);
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, [mornings](int day, int s) { return day == 2 && (mornings ? s < 4 : s > 4); });
        return {{{open, 0, 2, slot}}, mornings ? ProblemType::profileMorningsFree : ProblemType::profileAfternoonsFree,
            0, {}};
    }
    case LockedRule::maxGaps: {
        profile.setMaxGaps(0);
        lockTeacherOnMonday({0});
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, at(0, 2));
        return {{{open, 0, 0, 2}}, ProblemType::profileMaxGaps, 0, {}};
    }
    case LockedRule::continuousSessions: {
        profile.setMaxContinuousSessions(2);
        lockTeacherOnMonday({0, 1});
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, at(0, 2));
        return {{{open, 0, 0, 2}}, ProblemType::profileMaxSessionsDay, 0, {}};
    }
    case LockedRule::dailyStay: {
        // Three hours a day at most: 08:00 is locked, so nothing after 11:00.
        profile.setMaxDailyPermanenceHours(180);
        lockTeacherOnMonday({0});
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, [](int day, int slot) { return day == 0 && slot >= 4; });
        return {{{open, 0, 0, 4}}, ProblemType::profileMaxStay, 0, {}};
    }
    case LockedRule::weeklyStay: {
        // Four hours a week at most, all of them spent on Monday from 08:00 to 12:00.
        profile.setMaxPermanenceHours(4);
        lockTeacherOnMonday({0, 3});
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, onDay(1));
        return {{{open, 0, 1, 0}}, ProblemType::profileMaxStay, 0, {}};
    }
    case LockedRule::lunchPause: {
        // An hour of the lunch range 12:00-14:00 stays free on a day worked before and after it.
        school->lunchPause = 60;
        profile.setLunchRangeStart(KTTime::fromMinutes(12 * 60));
        profile.setLunchRangeEnd(KTTime::fromMinutes(14 * 60));
        lockTeacherOnMonday({3, 6});
        GroupLecture* first = lectureOf(QStringLiteral("1B"), 1, true);
        GroupLecture* second = lectureOf(QStringLiteral("1C"), 1, true);
        preferOnly(*first, at(0, 4));
        preferOnly(*second, at(0, 5));
        Session* a = &sessionOf(*first, 0);
        Session* b = &sessionOf(*second, 0);
        return {{{first, 0, 0, 4}, {second, 0, 0, 5}}, std::nullopt, 0, [a, b] {
                    const auto atLunch = [](const Session* s) {
                        return s->getDay() == 0 && (s->getHour() == 4 || s->getHour() == 5);
                    };
                    return !(atLunch(a) && atLunch(b));
                }};
    }
    case LockedRule::dailyMinimum: {
        // At least two lessons on a day worked: Monday has its two locked ones, and the open one
        // alone would make a day of one.
        profile.setMinDailySessions(2);
        lockTeacherOnMonday({0, 1});
        GroupLecture* open = lectureOf(QStringLiteral("1B"), 1, true);
        preferOnly(*open, onDay(1));
        return {{{open, 0, 1, 0}}, ProblemType::profileMaxSessionsDay, 0, {}};
    }
    default:
        ADD_FAILURE() << "not a teacher rule";
        return {};
    }
}

const LockedCase kLockedCases[] = {
    {"DaySpread", LockedRule::daySpread},
    {"MinDaysBetween", LockedRule::minDaysBetween},
    {"SessionDistance", LockedRule::sessionDistance},
    {"LectureConsecutiveDays", LockedRule::lectureConsecutiveDays},
    {"MaxMornings", LockedRule::maxMornings},
    {"MaxAfternoons", LockedRule::maxAfternoons},
    {"WeeklySessions", LockedRule::weeklySessions},
    {"DailySessions", LockedRule::dailySessions},
    {"FreeDays", LockedRule::freeDays},
    {"TeacherConsecutiveDays", LockedRule::teacherConsecutiveDays},
    {"FreeMornings", LockedRule::freeMornings},
    {"FreeAfternoons", LockedRule::freeAfternoons},
    {"MaxGaps", LockedRule::maxGaps},
    {"ContinuousSessions", LockedRule::continuousSessions},
    {"DailyStay", LockedRule::dailyStay},
    {"WeeklyStay", LockedRule::weeklyStay},
    {"LunchPause", LockedRule::lunchPause, true, false},
    {"DailyMinimum", LockedRule::dailyMinimum, false, true},
};

std::vector<std::tuple<LockedCase, Engine>> lockedSolves()
{
    std::vector<std::tuple<LockedCase, Engine>> solves;
    for (const LockedCase& lockedCase : kLockedCases) {
        if (lockedCase.heuristic)
            solves.emplace_back(lockedCase, Engine::heuristic);
        solves.emplace_back(lockedCase, Engine::cpSat);
    }
    return solves;
}

std::vector<LockedCase> lockedChecks()
{
    std::vector<LockedCase> checks;
    std::copy_if(std::begin(kLockedCases), std::end(kLockedCases), std::back_inserter(checks),
        [](const LockedCase& lockedCase) { return lockedCase.checked; });
    return checks;
}

bool reports(const std::vector<TimetableProblem>& problems, ProblemType type)
{
    return std::any_of(
        problems.begin(), problems.end(), [type](const TimetableProblem& p) { return p.problemType() == type; });
}

std::string errorLines(const std::vector<TimetableProblem>& problems)
{
    QStringList lines;
    for (const TimetableProblem& problem : problems) {
        if (problem.severity() == ProblemSeverity::error)
            lines.append(problem.title() + QStringLiteral(": ") + problem.description());
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

class LockedSessionsSolveTest : public LockedSessionsCountTest,
                                public ::testing::WithParamInterface<std::tuple<LockedCase, Engine>> { };

TEST_P(LockedSessionsSolveTest, EngineKeepsTheRuleAroundLockedSessions)
{
    const auto& [lockedCase, engine] = GetParam();
    const LockedScenario scenario = build(lockedCase.rule);
    DataEnvironment& doc = open(engine);
    ASSERT_EQ(errorLines(problemsOf(doc)), "");

    test::waitForTask(doc.runSolver(false, std::nullopt));
    const SolverState& state = doc.solverState();
    ASSERT_TRUE(state.stats().has_value()) << state.statusText().toStdString();
    EXPECT_EQ(state.stats()->total - state.stats()->placed, scenario.unplaceable) << state.statusText().toStdString();
    const std::vector<TimetableProblem> problems = problemsOf(doc);
    EXPECT_EQ(errorLines(problems), "");
    if (scenario.reported) {
        EXPECT_FALSE(reports(problems, *scenario.reported));
    }
    if (scenario.holds) {
        EXPECT_TRUE(scenario.holds());
    }
}

class LockedSessionsCheckTest : public LockedSessionsCountTest, public ::testing::WithParamInterface<LockedCase> { };

TEST_P(LockedSessionsCheckTest, CheckReportsTheRuleBrokenNextToLockedSessions)
{
    const LockedScenario scenario = build(GetParam().rule);
    ASSERT_TRUE(scenario.reported.has_value());
    DataEnvironment& doc = open(Engine::heuristic);
    ASSERT_FALSE(reports(problemsOf(doc), *scenario.reported));
    for (const HandPlacement& placement : scenario.breaking)
        test::place(
            sessionOf(*placement.lecture, placement.index), placement.day, placement.slot, SessionStatus::fixed);
    EXPECT_TRUE(reports(problemsOf(doc), *scenario.reported));
}

std::string lockedCaseName(const ::testing::TestParamInfo<LockedCase>& info)
{
    return info.param.name;
}

std::string lockedSolveName(const ::testing::TestParamInfo<std::tuple<LockedCase, Engine>>& info)
{
    return std::string(std::get<0>(info.param).name)
        + (std::get<1>(info.param) == Engine::heuristic ? "Heuristic" : "CpSat");
}

INSTANTIATE_TEST_SUITE_P(Rules, LockedSessionsSolveTest, ::testing::ValuesIn(lockedSolves()), lockedSolveName);
INSTANTIATE_TEST_SUITE_P(Rules, LockedSessionsCheckTest, ::testing::ValuesIn(lockedChecks()), lockedCaseName);

}  // namespace
}  // namespace kt
