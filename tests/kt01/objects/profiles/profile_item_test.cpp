/*
 * Tests the rules of professor and lecture profiles, each an item with a value, against small
 * hand-made week grids. ItemBench sets up a school with the chosen grid, attaches both profiles
 * and finds an item by its class name. The activation tests ask whether a value is accepted and
 * whether the profile then treats the item as in force. The marking tests place sessions, run one
 * item over a matrix of day and slot, and compare the cells it raised: 2 for impossible, 1 for
 * merely possible. The last tests fix the diagnostic texts and the JSON output.
 */
#include <gtest/gtest.h>

#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "profile_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// `slots` class slots of 60 minutes from 08:00 on each of `days` days.
std::vector<DaySpec> hourDays(int days, int slotCount)
{
    std::vector<DaySpec> spec(days);
    for (DaySpec& day : spec) {
        // Starts are minutes after midnight: 480 is 08:00, so slot 7 begins at 900 and a day of
        // eight slots ends at 960, which is 16:00.
        for (int slot = 0; slot < slotCount; ++slot)
            day.emplace_back(480 + slot * 60, 60);
    }
    return spec;
}

// Two days: four morning slots 08:00-12:00, lunch 12:00-13:00, two afternoon slots 13:00-15:00.
std::vector<DaySpec> lunchDays()
{
    // Seven slots per day. Slots 0 to 3 are the morning, slot 4 starts at 720 (12:00) and is
    // lunch, slots 5 and 6 are the afternoon.
    const DaySpec day{{480, 60}, {540, 60}, {600, 60}, {660, 60}, {720, 60}, {780, 60}, {840, 60}};
    return {day, day};
}
// One row per day with one entry per slot, to be used together with lunchDays: the 2 stands at
// index 4, the lunch slot. Without such a slot the grid has no morning end and no afternoon start.
const std::vector<std::vector<int>> kLunchTypes{{0, 0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 2, 0, 0}};

// The item of that class in a professor or lecture profile attached to a school whose master
// grid the test chose.
class ItemBench {
public:
    // The grid goes into the school before the profiles are attached, because attaching is what
    // makes items judge their values against the grid. The school owns the grid; tc just points to
    // it.
    ItemBench(const std::vector<DaySpec>& days, const std::vector<std::vector<int>>& types = {})
    {
        tc = school.addTimeCollection(makeCollection(days, types));
        professor.setSchool(&school);
        lecture.setSchool(&school);
    }

    // Searches the professor profile first, so a class found in both profiles is taken from there.
    // An unknown name throws, which makes a misspelt test case fail instead of passing unnoticed.
    ProfileItem& item(const QString& className)
    {
        // The casts give both pointers the same type, which the braced list needs for its element
        // type to be deduced.
        for (Profile* profile : {static_cast<Profile*>(&professor), static_cast<Profile*>(&lecture)}) {
            for (ProfileItem* item : profile->items()) {
                if (item->className() == className)
                    return *item;
            }
        }
        throw std::runtime_error("no such item");
    }

    // Sets the value and runs the item's calculation directly, without asking whether the item is
    // in force. The placed sessions reach the item through the occupancy alone; the fake owner
    // supplies the total session count and has no session objects. An empty matrix argument stands
    // for a fresh zero matrix, while a filled one lets a test start from earlier marks.
    ProfileMatrix mark(const QString& className, const ProfileValue& value, const Cells& placed, int numSessions = 0,
        ProfileMatrix matrix = {})
    {
        ProfileItem& marking = item(className);
        marking.setValue(value);
        FakeProfileOwner owner(tc, numSessions);
        if (matrix.empty())
            matrix = zeroMatrix(*tc);
        marking.calculateFull(owner, tc, matrix, occupancyOf(*tc, placed));
        return matrix;
    }

    // Declared first, so it exists before the school and the profiles are built and outlives them.
    // The school likewise comes before the profiles that point to it, because members are
    // destroyed in reverse order.
    ConsoleCapture console;
    School school{QStringLiteral("Bench"), true};
    TimeCollection* tc = nullptr;
    ProfessorProfile professor;
    LectureProfile lecture;
};

// ---- Activation ----

struct CheckCase {
    // Class name of the item, looked up by ItemBench::item.
    const char* kind;
    ProfileValue value;
    // Answer of checkValue: empty for an accepted value, "deactivated" for one that switches the
    // rule off, otherwise an error key.
    const char* expected;
};

// GoogleTest finds this overload through the namespace of CheckCase and uses it in failure
// messages in place of a raw byte dump.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.kind << " -> \"" << c.expected << '"';
}

class CheckValue : public ::testing::TestWithParam<CheckCase> { };

// A week of five days of eight class hours: 40 hours of weekly class time.
TEST_P(CheckValue, AnswersPerKind)
{
    const CheckCase& c = GetParam();
    ItemBench bench(hourDays(5, 8));
    ProfileItem& item = bench.item(QString::fromLatin1(c.kind));
    item.setValue(c.value);
    EXPECT_EQ(item.checkValue(), QString::fromLatin1(c.expected));
    Profile* profile = item.getProfile();
    // Items start enabled, so here the answer alone decides: an empty text means in force, while
    // an error and "deactivated" both keep the item out.
    EXPECT_EQ(profile->isActive(&item), QString::fromLatin1(c.expected).isEmpty());
}

// Many cases come in pairs around a limit of the grid: 40 weekly hours pass and 41 fail, 5 free
// days pass and 6 fail. The switch-off value depends on the kind: 0 gaps is a real maximum, so
// MaxGapsItem needs -1, whereas a minimum of 0 gaps asks for nothing. The limit for sessions in a
// row is 5 even though the day has eight slots.
INSTANTIATE_TEST_SUITE_P(Kinds, CheckValue,
    ::testing::Values(CheckCase{"FreeDaysItem", 6, "profile_error_too_many_free_days"},
        CheckCase{"FreeDaysItem", 0, "deactivated"}, CheckCase{"FreeDaysItem", 5, ""},
        CheckCase{"FreeMorningsItem", 6, "profile_error_too_many_free_mornings"},
        CheckCase{"FreeMorningsItem", 0, "deactivated"},
        CheckCase{"FreeAfternoonsItem", 6, "profile_error_too_many__free_afternoons"},
        CheckCase{"FreeAfternoonsItem", -1, "deactivated"}, CheckCase{"MaxGapsItem", -1, "deactivated"},
        CheckCase{"MaxGapsItem", 0, ""}, CheckCase{"MinGapsItem", 0, "deactivated"}, CheckCase{"MinGapsItem", 1, ""},
        CheckCase{"MaxSessionsDayItem", 0, "deactivated"}, CheckCase{"MinSessionsDayItem", 3, ""},
        CheckCase{"StayMaxItem", 41, "profile_error_too_many_stay_max"}, CheckCase{"StayMaxItem", 40, ""},
        CheckCase{"StayMaxItem", 0, "deactivated"}, CheckCase{"StayMinItem", 41, "profile_error_too_many_stay_min"},
        CheckCase{"MaxDailyStayItem", KTTime::fromMinutes(0), "deactivated"},
        CheckCase{"MaxDailyStayItem", KTTime::fromMinutes(480), ""},
        CheckCase{"MaxContinuousSessionsItem", 6, "profile_error_too_many_continuous_sessions"},
        CheckCase{"MaxContinuousSessionsItem", 5, ""}, CheckCase{"MaxContinuousSessionsItem", 0, "deactivated"},
        CheckCase{"MinDaysBetweenSessionsItem", 5, "profile_error_too_many_days_between_sessions"},
        CheckCase{"MinDaysBetweenSessionsItem", 4, ""}, CheckCase{"SessionDistanceItem", 0, "deactivated"},
        CheckCase{"SessionDistanceItem", 9, ""}, CheckCase{"MaxMorningsItem", 6, "profile_error_too_many_max_mornings"},
        CheckCase{"MaxMorningsItem", 5, ""}, CheckCase{"MaxAfternoonsItem", 5, "profile_error_too_many_max_afternoons"},
        CheckCase{"MaxAfternoonsItem", 4, ""},
        CheckCase{"MaxConsecutiveDaysItem", 5, "profile_error_too_many_consecutive_days"},
        CheckCase{"MaxConsecutiveDaysItem", 4, ""}));

TEST(ProfileItemActivation, MorningEndNotAfterTheSchoolsMorningStartIsAnError)
{
    ItemBench bench(hourDays(5, 8));  // the school's morning starts at 08:00
    // Equal to the start of the morning, the closest value that is still an error.
    bench.professor.setValue(QStringLiteral("morningEnd"), QStringLiteral("08:00"));
    // The last slot ends at 480 + 8 * 60 = 960 minutes, exactly 16:00, so no class time would be
    // left for an afternoon.
    bench.professor.setValue(QStringLiteral("afternoonStart"), QStringLiteral("16:00"));
    // A count of 0 would ask for nothing, so both counts are set to 1 to make the items depend on
    // the boundaries.
    bench.professor.setFreeMornings(1);
    bench.professor.setFreeAfternoons(1);
    EXPECT_EQ(bench.professor.freeMorningsItem().checkValue(), QStringLiteral("profile_error_wrong_morning_end"));
    EXPECT_EQ(bench.professor.freeAfternoonsItem().checkValue(), QStringLiteral("profile_error_wrong_afternoon_start"));
}

TEST(ProfileItemActivation, ADisabledItemStaysOutOfForceWhateverItsValue)
{
    ItemBench bench(hourDays(5, 8));
    MaxGapsItem& gaps = bench.professor.maxGapsItem();
    gaps.setEnabled(false);
    // The value is stored although the item is disabled, and it does not enable the item. Once
    // enabled again, the item is in force with this 2, without setting it anew; -1 then takes it
    // out while the flag stays on.
    bench.professor.setMaxGaps(2);
    EXPECT_FALSE(bench.professor.isActive(&gaps));
    gaps.setEnabled(true);
    EXPECT_TRUE(bench.professor.isActive(&gaps));
    bench.professor.setMaxGaps(-1);
    EXPECT_FALSE(bench.professor.isActive(&gaps));
}

TEST(ProfileItemActivation, AValueOfAnotherTypeIsIgnored)
{
    ItemBench bench(hourDays(5, 8));
    bench.professor.setFreeDays(2);
    bench.professor.freeDaysItem().setValue(KTTime::fromMinutes(60));
    EXPECT_EQ(bench.professor.freeDays(), 2);
    bench.professor.maxDailyStayItem().setValue(5);
    // The integer 5 was ignored, so the initial value remains: 1439 minutes, or 23:59. Despite its
    // name this getter counts minutes.
    EXPECT_EQ(bench.professor.maxDailyPermanenceHours(), 1439);
    bench.professor.setMaxPermanenceHours(7);
    bench.professor.stayMaxItem().setValue(KTTime::fromMinutes(60));
    EXPECT_EQ(bench.professor.maxPermanenceHours(), 7);
}

TEST(ProfileItemActivation, AttachingTheSchoolPutsGridDependentItemsInForce)
{
    auto profile = std::make_unique<ProfessorProfile>();
    profile->setFreeDays(2);
    // With no school there is no grid and so no day to give away, which makes 2 free days too
    // many.
    EXPECT_EQ(profile->freeDaysItem().checkValue(), QStringLiteral("profile_error_too_many_free_days"));
    EXPECT_FALSE(profile->isActive(&profile->freeDaysItem()));
    ItemBench bench(hourDays(5, 8));
    // Attaching must judge the items again by itself, since the value is not set a second time.
    profile->setSchool(&bench.school);
    EXPECT_TRUE(profile->isActive(&profile->freeDaysItem()));
}

TEST(ProfileItemEquality, ThreeKindsCompareByValueAndFlags)
{
    ProfessorProfile a;
    ProfessorProfile b;
    a.setMaxGaps(2);
    b.setMaxGaps(2);
    EXPECT_TRUE(a.maxGapsItem().sameAs(b.maxGapsItem()));
    // The values are still equal at 2; a differing flag is enough to make the items unequal.
    b.maxGapsItem().isMust = true;
    EXPECT_FALSE(a.maxGapsItem().sameAs(b.maxGapsItem()));
    a.setMaxDailySessions(4);
    b.setMaxDailySessions(4);
    EXPECT_TRUE(a.maxSessionsDayItem().sameAs(b.maxSessionsDayItem()));
    EXPECT_FALSE(a.maxSessionsDayItem().sameAs(b.minSessionsDayItem()));
    a.setFreeDays(1);
    b.setFreeDays(1);
    // This kind is not compared by value: equal counts in two profiles are not the same, and an
    // item matches itself.
    EXPECT_FALSE(a.freeDaysItem().sameAs(b.freeDaysItem()));
    EXPECT_TRUE(a.freeDaysItem().sameAs(a.freeDaysItem()));
}

// ---- Marking ----

struct MarkCase {
    // Also becomes the suffix of the test name, so it must be unique within its suite and free of
    // spaces and punctuation.
    const char* name;
    const char* kind;
    ProfileValue value;
    std::vector<DaySpec> days;
    // Slot types per day; empty when the grid has class slots alone.
    std::vector<std::vector<int>> types;
    Cells placed;
    Cells marked;  // the cells raised to 2, in order
    // Sessions the owner has in total, placed or not. It stands last with a default because just
    // the daily minimum cases need it.
    int numSessions = 0;
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class Marking : public ::testing::TestWithParam<MarkCase> { };

TEST_P(Marking, RaisesExactlyTheseCells)
{
    const MarkCase& c = GetParam();
    ItemBench bench(c.days, c.types);
    const ProfileMatrix matrix = bench.mark(QString::fromLatin1(c.kind), c.value, c.placed, c.numSessions);
    EXPECT_EQ(cellsWith(matrix, 2), c.marked);
    // These kinds must raise cells straight to 2. A cell left at 1 would escape the comparison
    // above, so it is ruled out here.
    EXPECT_EQ(cellsWith(matrix, 1), Cells{});
}

// Works on the specs because the parameter lists below are built without a bench, when there is no
// TimeCollection to ask.
Cells whole(const std::vector<DaySpec>& days, const std::vector<int>& which)
{
    Cells cells;
    for (int day : which) {
        for (int slot = 0; slot < static_cast<int>(days[day].size()); ++slot)
            cells.emplace_back(day, slot);
    }
    return cells;
}

// Two days of three slots each; the daily spans of the sessions in slot 0 are 300 minutes on
// Monday and Tuesday's `tuesday` minutes; Wednesday is empty.
std::vector<DaySpec> stayDays(int tuesday)
{
    // The later slots of Tuesday move with its first one, so they follow it without overlap
    // whatever its length. With 306 the two first slots add up to 300 + 306 = 606 minutes.
    return {{{480, 300}, {780, 60}, {840, 60}}, {{480, tuesday}, {480 + tuesday, 60}, {540 + tuesday, 60}},
        {{480, 300}, {780, 60}, {840, 60}}};
}

// With days 0 to 2 in use, exactly the two empty days asked for remain, so both are closed
// completely. With one day in use, four are empty and one more can be lost, so nothing is closed
// yet.
INSTANTIATE_TEST_SUITE_P(FreeDays, Marking,
    ::testing::Values(MarkCase{"twoLeftAreProtected", "FreeDaysItem", 2, hourDays(5, 2), {}, {{0, 0}, {1, 0}, {2, 1}},
                          whole(hourDays(5, 2), {3, 4})},
        MarkCase{"moreLeftThanAsked", "FreeDaysItem", 2, hourDays(5, 2), {}, {{0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A wish for free mornings closes the empty ones once no more are left than asked for. A maximum
// works the other way: when it is reached, the morning slots of both days are closed, the occupied
// one included, and when it is already exceeded nothing is marked. Lunch, slot 4, stays untouched
// in all these cases.
INSTANTIATE_TEST_SUITE_P(MorningsAndAfternoons, Marking,
    ::testing::Values(MarkCase{"freeMorningKept", "FreeMorningsItem", 1, lunchDays(), kLunchTypes, {{0, 0}},
                          {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        MarkCase{"freeMorningsEnough", "FreeMorningsItem", 1, lunchDays(), kLunchTypes, {{0, 6}}, {}},
        MarkCase{"freeAfternoonKept", "FreeAfternoonsItem", 1, lunchDays(), kLunchTypes, {{0, 6}}, {{1, 5}, {1, 6}}},
        MarkCase{"maxMorningsReached", "MaxMorningsItem", 1, lunchDays(), kLunchTypes, {{0, 0}},
            {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        MarkCase{"maxMorningsExceeded", "MaxMorningsItem", 1, lunchDays(), kLunchTypes, {{0, 0}, {1, 1}}, {}},
        MarkCase{"maxAfternoonsReached", "MaxAfternoonsItem", 1, lunchDays(), kLunchTypes, {{1, 5}},
            {{0, 5}, {0, 6}, {1, 5}, {1, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

// In maxGapsZero the sessions in slots 1 and 3 leave a gap at 2. Slot 2 closes it and stays open;
// slot 5 would leave gaps at 2 and 4. With a break at 2 there is no gap to begin with, so the
// neighbours 0 and 4 stay open too. An empty day is not marked, since a lone session makes no gap.
// For minGapsOne, slots 1 and 3 touch the session and give no gap, while 0 and 4 give one.
INSTANTIATE_TEST_SUITE_P(Gaps, Marking,
    ::testing::Values(
        // Slot 2 removes the gap; every other empty slot keeps or adds one.
        MarkCase{"maxGapsZero", "MaxGapsItem", 0, hourDays(1, 8), {}, {{0, 1}, {0, 3}},
            {{0, 0}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        // A break slot is never a gap, and is never marked.
        MarkCase{"maxGapsBreak", "MaxGapsItem", 0, hourDays(1, 8), {{0, 0, 1, 0, 0, 0, 0, 0}}, {{0, 1}, {0, 3}},
            {{0, 5}, {0, 6}, {0, 7}}},
        MarkCase{"maxGapsEmptyDay", "MaxGapsItem", 0, hourDays(2, 4), {}, {{0, 0}}, {{0, 2}, {0, 3}}},
        MarkCase{"minGapsOne", "MinGapsItem", 1, hourDays(1, 5), {}, {{0, 2}}, {{0, 1}, {0, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A day is closed when using it would join a run longer than the limit. With days 0, 1 and 3 in
// use and a limit of 3, day 2 would make four in a row, while day 4 makes just two. For
// minDaysBetween the value counts the free days in between: with day 2 in use, day 4 leaves one
// such day where two are needed, so it is closed as well.
INSTANTIATE_TEST_SUITE_P(ConsecutiveDays, Marking,
    ::testing::Values(
        MarkCase{"threeAtTheEnd", "MaxConsecutiveDaysItem", 3, hourDays(5, 1), {}, {{2, 0}, {3, 0}, {4, 0}}, {{1, 0}}},
        MarkCase{"threeWithAHole", "MaxConsecutiveDaysItem", 3, hourDays(5, 1), {}, {{0, 0}, {1, 0}, {3, 0}}, {{2, 0}}},
        MarkCase{"threeHoleFirst", "MaxConsecutiveDaysItem", 3, hourDays(5, 1), {}, {{0, 0}, {2, 0}, {3, 0}}, {{1, 0}}},
        MarkCase{"one", "MaxConsecutiveDaysItem", 1, hourDays(5, 1), {}, {{2, 0}}, {{1, 0}, {3, 0}}},
        MarkCase{"twoInARow", "MaxConsecutiveDaysItem", 2, hourDays(5, 1), {}, {{0, 0}, {1, 0}}, {{2, 0}}},
        MarkCase{"twoApart", "MaxConsecutiveDaysItem", 2, hourDays(5, 1), {}, {{1, 0}, {3, 0}}, {{2, 0}}},
        MarkCase{
            "fourMarksNothing", "MaxConsecutiveDaysItem", 4, hourDays(5, 1), {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}},
        MarkCase{"minDaysBetween", "MinDaysBetweenSessionsItem", 2, hourDays(5, 1), {}, {{2, 0}},
            {{0, 0}, {1, 0}, {3, 0}, {4, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a limit of 2 and sessions in slots 3 and 4, slots 2 and 5 would make three in a row, while
// 1 and 6 leave a hole and stay open. A run already over the limit marks nothing. A break does not
// interrupt a run: 2 and 4 around a break at 3 count as two. In maxPerDay the first day is full
// and closes entirely, its occupied slots included; the second has room for one more.
INSTANTIATE_TEST_SUITE_P(SessionsInARow, Marking,
    ::testing::Values(
        MarkCase{"middle", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 3}, {0, 4}}, {{0, 2}, {0, 5}}},
        MarkCase{"atTheStart", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 0}, {0, 1}}, {{0, 2}}},
        // The edges of the day are limited like every other slot.
        MarkCase{"slotZero", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 1}, {0, 2}}, {{0, 0}, {0, 3}}},
        MarkCase{"lastSlot", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 5}, {0, 6}}, {{0, 4}, {0, 7}}},
        MarkCase{"atTheEnd", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 6}, {0, 7}}, {{0, 5}}},
        MarkCase{"longerRun", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {}, {{0, 2}, {0, 3}, {0, 4}}, {}},
        MarkCase{"acrossABreak", "MaxContinuousSessionsItem", 2, hourDays(1, 8), {{0, 0, 0, 1, 0, 0, 0, 0}},
            {{0, 2}, {0, 4}}, {{0, 1}, {0, 5}}},
        MarkCase{"maxPerDay", "MaxSessionsDayItem", 2, hourDays(2, 3), {}, {{0, 0}, {0, 1}, {1, 0}},
            {{0, 0}, {0, 1}, {0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots are counted through the whole week as a ring. In a week of 40 slots the last one, (4, 7),
// has number 39, so its neighbours are 38, which is (4, 6), and 0, which is (0, 0). The night
// between two days adds no distance.
INSTANTIATE_TEST_SUITE_P(SessionDistance, Marking,
    ::testing::Values(
        MarkCase{"lastSlotOfTheWeek", "SessionDistanceItem", 1, hourDays(5, 8), {}, {{4, 7}}, {{0, 0}, {4, 6}}},
        MarkCase{"twoAroundTheStart", "SessionDistanceItem", 2, hourDays(5, 8), {}, {{0, 0}},
            {{0, 1}, {0, 2}, {4, 6}, {4, 7}}},
        MarkCase{"acrossTheNight", "SessionDistanceItem", 1, hourDays(2, 3), {}, {{0, 2}}, {{0, 1}, {1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The weekly total tolerates a few minutes: 300 + 305 = 605 still counts as 10 hours, 606 does
// not. The daily cases place a session from 09:00 to 10:00. Adding slot 0 or slot 2 stretches the
// day to 120 minutes, allowed with a limit of 120 but not with 119; slot 3 would stretch it to
// 180.
INSTANTIATE_TEST_SUITE_P(Stay, Marking,
    ::testing::Values(
        // 10 h 06 min count as 11 hours: nothing outside today's spans, nothing on empty days.
        MarkCase{"weeklyMaxExceeded", "StayMaxItem", 10, stayDays(306), {}, {{0, 0}, {1, 0}},
            {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        MarkCase{"weeklyMaxMet", "StayMaxItem", 10, stayDays(305), {}, {{0, 0}, {1, 0}}, {}},
        // A 60-minute day from 09:00: two hours more reach 11:00 or 07:00, three do not.
        MarkCase{"dailyTwoHours", "MaxDailyStayItem", KTTime::fromMinutes(120), hourDays(1, 8), {}, {{0, 1}},
            {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        MarkCase{"dailyJustBelow", "MaxDailyStayItem", KTTime::fromMinutes(119), hourDays(1, 8), {}, {{0, 1}},
            {{0, 0}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Four sessions are placed and the two shorter days lack 1 + 2 = 3. With seven in total exactly
// three are left, all needed there, so the first day is closed. With six just two are left, the
// minimum is out of reach, and nothing is marked.
INSTANTIATE_TEST_SUITE_P(DailyMinimum, Marking,
    ::testing::Values(
        // Monday 3 placed, Tuesday 1, Wednesday none: 3 more are needed.
        MarkCase{"sixSessions", "MinSessionsDayItem", 2, hourDays(3, 4), {}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}, {}, 6},
        MarkCase{"sevenSessions", "MinSessionsDayItem", 2, hourDays(3, 4), {}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}},
            {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StayMinItem, MarksOnlyPossibleAndNeverLowersAnImpossibleCell)
{
    ItemBench bench(hourDays(2, 4));
    ProfileMatrix before = zeroMatrix(*bench.tc);
    // A cell another rule has already made impossible. It lies inside the day's span, where this
    // item would otherwise write 1.
    before[0][2] = 2;
    const ProfileMatrix matrix =
        bench.mark(QStringLiteral("StayMinItem"), 10, {{0, 0}, {0, 3}}, 0, before);  // 4 hours stay
    // The sessions span 08:00 to 12:00, 4 of the 10 hours wanted. A session in slot 1 would not
    // lengthen the stay, so it gets the soft mark 1. The second day stays 0, as a session there
    // would add hours.
    EXPECT_EQ(matrix, (ProfileMatrix{{0, 1, 2, 0}, {0, 0, 0, 0}}));
    // Starts from a fresh zero matrix. The minimum of 4 hours is met exactly, so no mark is
    // needed.
    const ProfileMatrix met = bench.mark(QStringLiteral("StayMinItem"), 4, {{0, 0}, {0, 3}});
    EXPECT_EQ(met, zeroMatrix(*bench.tc));
}

TEST(ProfileItemMarking, WithoutTheBoundariesTheTimeOfDayKindsMarkNothing)
{
    // On the lunch grid the same value 1 with a session at (0, 0) does mark cells for the two
    // morning kinds, so the empty result here comes from the missing boundaries.
    for (const char* kind : {"FreeMorningsItem", "FreeAfternoonsItem", "MaxMorningsItem", "MaxAfternoonsItem"}) {
        ItemBench bench(hourDays(2, 4));  // no lunch: no morning end, no afternoon start
        EXPECT_EQ(bench.mark(QString::fromLatin1(kind), 1, {{0, 0}}), zeroMatrix(*bench.tc)) << kind;
    }
}

// ---- Texts and JSON ----

TEST(ProfileItemText, DiagnosticTexts)
{
    ItemBench bench(hourDays(5, 8));
    ProfessorProfile& p = bench.professor;
    EXPECT_EQ(p.maxGapsItem().toString(), QStringLiteral("Max Gaps: disabled"));
    p.setMaxGaps(2);
    EXPECT_EQ(p.maxGapsItem().toString(), QStringLiteral("Max Gaps: 2"));
    p.setMaxDailySessions(5);
    EXPECT_EQ(p.maxSessionsDayItem().toString(), QStringLiteral("Max Sessions Per Day: 5 sessions"));
    // The maximum set just before belongs to another item and must not show in the minimum.
    EXPECT_EQ(p.minSessionsDayItem().toString(), QStringLiteral("Min Sessions Per Day: disabled"));
    p.setMaxDailyPermanenceHours(485);
    // The 485 minutes are printed as 8 hours and 5 minutes, with the minutes padded to two digits.
    EXPECT_EQ(p.maxDailyStayItem().toString(), QStringLiteral("MaxDailyStayItem: max 8:05 daily stay"));
    p.setMaxPermanenceHours(30);
    EXPECT_EQ(p.stayMaxItem().toString(), QStringLiteral("StayMaxItem: max 30 hours weekly stay"));
    p.setMinPermanenceHours(12);
    EXPECT_EQ(p.stayMinItem().toString(), QStringLiteral("StayMinItem: min 12 hours weekly stay (soft constraint)"));
    // The wording for an unset value differs by kind: "deactivated" here, "disabled" for gaps and
    // daily sessions.
    EXPECT_EQ(p.maxContinuousSessionsItem().toString(), QStringLiteral("MaxContinuousSessionsItem: deactivated"));
    p.setFreeDays(1);
    p.freeDaysItem().setEnabled(false);
    // Switching an item off by its flag keeps the value in the text, unlike an item whose value
    // itself switches it off.
    EXPECT_EQ(p.freeDaysItem().toString(), QStringLiteral("FreeDaysItem: 1 (disabled)"));
    bench.lecture.sessionDistanceItem().setValue(2);
    EXPECT_EQ(bench.lecture.sessionDistanceItem().toString(),
        QStringLiteral("SessionDistanceItem: min 2 slots between sessions"));
}

TEST(ProfileItemJson, CommonKeysThenTheKindsOwn)
{
    ProfessorProfile p;
    p.setMinPermanenceHours(3);
    p.stayMinItem().isMust = true;
    // The dumped text is compared, which also fixes the order of the keys: the common ones first,
    // then those of this kind. stayMinutes is derived from the value, 3 * 60 = 180.
    EXPECT_EQ(p.stayMinItem().toJson().dump(),
        R"({"type":"StayMinItem","isMust":true,"enabled":true,"severity":1,"priority":0,"value":3,)"
        R"("stayMinutes":180,"numSessions":0,"isYellow":true})");
    p.setMaxDailyPermanenceHours(90);
    // A time value is written as an object with its minutes, both under the common key and as
    // timeValue, and once more as a plain number.
    EXPECT_EQ(p.maxDailyStayItem().toJson().dump(),
        R"({"type":"MaxDailyStayItem","isMust":false,"enabled":true,"severity":1,"priority":0,)"
        R"("value":{"minutes":90},"maxDailyStayMinutes":90,"timeValue":{"minutes":90}})");
    LectureProfile l;
    // A kind without keys of its own stops after the common ones. The unset value is written as
    // -1, not left out.
    EXPECT_EQ(l.maxMorningsItem().toJson().dump(),
        R"({"type":"MaxMorningsItem","isMust":false,"enabled":true,"severity":1,"priority":0,"value":-1})");
}

}  // namespace
}  // namespace kt::test
