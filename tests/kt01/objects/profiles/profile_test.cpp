/*
 * Exercises what profiles do with a time grid: deriving the morning end, afternoon start and lunch
 * window, reading and writing values by key, and turning placed sessions into occupancy rows.
 * Boundaries come from a grid given by applyTimeCollection, or from the special sessions of a
 * school given by setSchool. For the calculation the order matters: updateArrays builds the rows
 * from an owner's sessions, and calculate then lets the active items mark a matrix with them.
 * Times are compared as minutes after midnight, so 780 is 13:00.
 */
#include <gtest/gtest.h>

#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school_fixture.h"
#include "profile_fakes.h"

namespace kt::test {
namespace {

// Turns a time into plain minutes but keeps "no time" apart, so a missing boundary is not mistaken
// for midnight, which is 0.
std::optional<int> minutesOf(const std::optional<KTTime>& time)
{
    return time ? std::optional<int>(time->minutes()) : std::nullopt;
}

// ---- Time boundaries ----

struct LunchSlotCase {
    // Doubles as the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // One list of slots for each day, each slot given as start minute and length: {720, 60} is
    // 12:00-13:00.
    std::vector<DaySpec> days;
    // Slot types in the same layout as the days. In these cases 2 marks a lunch slot and 1 a break
    // slot.
    std::vector<std::vector<int>> types;
    std::optional<int> morningEnd;
    std::optional<int> afternoonStart;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LunchSlotCase& c, std::ostream* os)
{
    *os << c.name;
}

class LunchSlotBoundaries : public ::testing::TestWithParam<LunchSlotCase> { };

TEST_P(LunchSlotBoundaries, DeriveFromTheGridsLunchSlots)
{
    const LunchSlotCase& c = GetParam();
    auto tc = makeCollection(c.days, c.types);
    ProfessorProfile profile;
    // Only the grid is given, no school, so the boundaries can come from nothing but its lunch
    // slots.
    profile.applyTimeCollection(tc.get());
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), c.morningEnd);
    EXPECT_EQ(minutesOf(profile.getAfternoonStart()), c.afternoonStart);
}

// In "oneDay" both days have the same hours, but only the first marks a lunch slot. Its start
// gives 780 and its end 780 + 45 = 825; the second day adds nothing.
INSTANTIATE_TEST_SUITE_P(Grids, LunchSlotBoundaries,
    ::testing::Values(
        // Monday 13:00-14:00, Tuesday 13:30-14:30: the earliest start and the latest end.
        LunchSlotCase{"twoDays", {{{720, 60}, {780, 60}, {840, 60}}, {{720, 90}, {810, 60}, {870, 60}}},
            {{0, 2, 0}, {0, 2, 0}}, 780, 870},
        LunchSlotCase{"oneDay", {{{720, 60}, {780, 45}}, {{720, 60}, {780, 45}}}, {{0, 2}, {0, 0}}, 780, 825},
        // Break slots are no lunch: without a school nothing else is consulted.
        LunchSlotCase{"none", {{{720, 60}, {780, 60}}}, {{0, 1}}, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileBoundaries, AWindowOfNoLengthAtTheMorningEndUnlessOneWasSet)
{
    auto tc = makeCollection({{{720, 60}, {780, 60}}}, {{0, 2}});
    ProfessorProfile plain;
    plain.applyTimeCollection(tc.get());
    // With no window of its own the profile gets start and end both at the morning end, 13:00, so
    // the range is empty but present.
    EXPECT_EQ(minutesOf(plain.getLunchRangeStart()), 780);
    EXPECT_EQ(minutesOf(plain.getLunchRangeEnd()), 780);

    ProfessorProfile withWindow;
    withWindow.setValue(QStringLiteral("lunchRangeStart"), QStringLiteral("12:30"));
    withWindow.setValue(QStringLiteral("lunchRangeEnd"), QStringLiteral("14:30"));
    withWindow.applyTimeCollection(tc.get());
    // A window set before the grid arrives survives it: 12:30 is 750 and 14:30 is 870, not the
    // derived 780.
    EXPECT_EQ(minutesOf(withWindow.getLunchRangeStart()), 750);
    EXPECT_EQ(minutesOf(withWindow.getLunchRangeEnd()), 870);
}

TEST(ProfileBoundaries, EnsureDerivesOnlyWhatIsMissing)
{
    auto tc = makeCollection({{{720, 60}, {780, 60}}}, {{0, 2}});
    LectureProfile profile;
    profile.applyTimeCollection(tc.get());
    profile.setValue(QStringLiteral("morningEnd"), QStringLiteral("11:00"));
    // Both boundaries exist at this point, so nothing is derived and the 11:00 set by hand, minute
    // 660, stays.
    profile.ensureTimeBoundaries();
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), 660);
    profile.setAfternoonStart(std::nullopt);
    // One missing boundary makes the profile derive both again from the grid it was given earlier.
    // The afternoon start becomes 840, and the morning end set by hand is replaced by 780.
    profile.ensureTimeBoundaries();
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), 780);
    EXPECT_EQ(minutesOf(profile.getAfternoonStart()), 840);
}

// A school whose grid has no lunch slot: day 0 of 60-minute slots from 08:00, day 1 of
// 45-minute slots from 08:00 (slot 8 starts at 14:00).
class SpecialLectureBoundaries : public SchoolTest {
protected:
    void SetUp() override
    {
        school = std::make_unique<School>(QStringLiteral("No lunch slots"), true);
        DaySpec hours;
        DaySpec threeQuarters;
        for (int slot = 0; slot < 10; ++slot) {
            // Slot 4 starts at 480 + 4 * 60 = 720 on this day. On the other day slot 8 starts at
            // 480 + 8 * 45 = 840, so the same index means different times on the two days.
            hours.emplace_back(480 + slot * 60, 60);
            threeQuarters.emplace_back(480 + slot * 45, 45);
        }
        school->addTimeCollection(makeCollection({hours, threeQuarters}));
        Course* course = addCourse(QStringLiteral("1A"));
        group = addGroup(*course, QStringLiteral("1A-a"));
        // Without lunch or break slots the group keeps no special sessions; the tests place
        // some by hand.
        for (qint64 special : {CourseLecture::kLunchId, CourseLecture::kBreakId})
            school->generateSessionsForGroupLecture(*groupLectureOf(*group, special));
    }

    // Goes through the group's own lecture, because sessions belong to it and not to the course
    // lecture whose id is passed.
    std::vector<Session*> sessionsOf(qint64 courseLectureId) const
    {
        return groupLectureOf(*group, courseLectureId)->sessions();
    }

    // The hour is a slot index and the length a number of slots; the minutes follow from the grid
    // of the chosen day.
    static void place(Session& session, int day, int hour, int length)
    {
        session.setLocation(day, hour);
        session.setLength(length);
    }

    StudentGroup* group = nullptr;
};

TEST_F(SpecialLectureBoundaries, PlacedLunchSessionsGiveTheBoundaries)
{
    const auto lunch = sessionsOf(CourseLecture::kLunchId);
    // Two sessions are indexed below, so the test must stop here if fewer were generated.
    ASSERT_GE(lunch.size(), 2u);
    place(*lunch[0], 0, 4, 1);  // 12:00-13:00
    place(*lunch[1], 1, 8, 2);  // 14:00-15:30
    place(*sessionsOf(CourseLecture::kBreakId)[0], 0, 0, 1);  // ignored while Lunch answers
    ProfessorProfile profile;
    profile.setSchool(school.get());
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), 720);
    // The earliest start is 12:00, minute 720. The latest end is on day 1: slot 8 starts at 840
    // and two slots of 45 minutes give 840 + 90 = 930.
    EXPECT_EQ(minutesOf(profile.getAfternoonStart()), 930);
}

TEST_F(SpecialLectureBoundaries, BreakSessionsWhenNoLunchSessionIsPlaced)
{
    // The lunch sessions exist but have no place, so the break decides: slot 2 starts at 480 + 2 *
    // 60 = 600 and ends at 660.
    place(*sessionsOf(CourseLecture::kBreakId)[0], 0, 2, 1);  // 10:00-11:00
    ProfessorProfile profile;
    profile.setSchool(school.get());
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), 600);
    EXPECT_EQ(minutesOf(profile.getAfternoonStart()), 660);
}

TEST_F(SpecialLectureBoundaries, NoneWithoutPlacedSpecialSessions)
{
    ProfessorProfile profile;
    profile.setSchool(school.get());
    // Sessions that were generated but never placed give no boundary, and without a morning end
    // there is no lunch window either.
    EXPECT_FALSE(profile.getMorningEnd());
    EXPECT_FALSE(profile.getAfternoonStart());
    EXPECT_FALSE(profile.getLunchRangeEnd());
}

// ---- Keyed access ----

TEST(ProfileKeyedAccess, FindsItemsByDescriptionOrNameWithOrWithoutItem)
{
    ProfessorProfile profile;
    profile.setMaxGaps(2);
    profile.setFreeDays(1);
    // Upper and lower case do not matter and the ending "Item" may be left off, so these four
    // spellings reach one item.
    for (const char* key : {"maxGaps", "MaxGaps", "MAXGAPSITEM", "Max Gaps"})
        EXPECT_EQ(profile.getValue(QString::fromLatin1(key)), ProfileValue(2)) << key;
    EXPECT_EQ(profile.getValue(QStringLiteral("freeDays")), ProfileValue(1));
    EXPECT_EQ(profile.getValue(QStringLiteral("FREEDAYSITEM")), ProfileValue(1));
    // An unknown key yields an empty value instead of an error.
    EXPECT_EQ(profile.getValue(QStringLiteral("nothing")), ProfileValue());
    // Found by its description. A time item answers with a time, here the 23:59 a new profile
    // starts with.
    EXPECT_EQ(profile.getValue(QStringLiteral("Maximum Daily Stay Time")), ProfileValue(KTTime::fromMinutes(1439)));
}

TEST(ProfileKeyedAccess, BoundaryKeysAreExact)
{
    ProfessorProfile profile;
    profile.setValue(QStringLiteral("afternoonStart"), QStringLiteral("15:00"));
    EXPECT_EQ(profile.getValue(QStringLiteral("afternoonStart")), ProfileValue(KTTime::fromMinutes(900)));
    // Item names ignore case, but the boundary keys do not. A misspelt key and a boundary that was
    // never set both give the empty value, so the result alone does not tell them apart.
    EXPECT_EQ(profile.getValue(QStringLiteral("AFTERNOONSTART")), ProfileValue());
    EXPECT_EQ(profile.getValue(QStringLiteral("morningEnd")), ProfileValue());
}

TEST(ProfileKeyedAccess, SetValueConvertsTextByTheItemsType)
{
    ConsoleCapture console;
    ProfessorProfile profile;
    profile.setValue(QStringLiteral("maxGaps"), QStringLiteral("3"));
    EXPECT_EQ(profile.maxGaps(), 3);
    profile.setValue(QStringLiteral("maxGaps"), QStringLiteral("x"));
    // Text that is no number replaces the earlier 3 with -1; it does not leave the old value
    // standing.
    EXPECT_EQ(profile.maxGaps(), -1);
    profile.setValue(QStringLiteral("maxDailyStayItem"), QStringLiteral("08:30"));
    // 08:30 is 8 * 60 + 30 = 510 minutes; the accessor returns minutes although its name speaks of
    // hours.
    EXPECT_EQ(profile.maxDailyPermanenceHours(), 510);
    profile.setValue(QStringLiteral("Minimum Weekly Stay"), QStringLiteral("12"));
    EXPECT_EQ(profile.minPermanenceHours(), 12);
    // The bad number above is dropped silently, in contrast to a bad time, which is logged.
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST(ProfileKeyedAccess, ABadTimeIsLoggedAndChangesNothing)
{
    ConsoleCapture console;
    auto tc = makeCollection({{{720, 60}, {780, 60}}}, {{0, 2}});
    ProfessorProfile profile;
    profile.applyTimeCollection(tc.get());
    profile.setValue(QStringLiteral("morningEnd"), QStringLiteral("25:99"));
    // The error is caught inside setValue, so the boundary derived from the grid is kept and the
    // caller sees no exception.
    EXPECT_EQ(minutesOf(profile.getMorningEnd()), 780);
    profile.setValue(QStringLiteral("maxDailyStayItem"), QStringLiteral("noon"));
    EXPECT_EQ(profile.maxDailyPermanenceHours(), 1439);
    // One line for each of the two bad times. The count is asserted because the first line is read
    // by index next.
    ASSERT_EQ(console.lines().size(), 2);
    EXPECT_TRUE(console.lines()[0].startsWith(QStringLiteral("Error in Profile.setValue: Hour must be 0-23")));
}

TEST(ProfileKeyedAccess, TheConsecutiveDaysItemIsNamedOtherwise)
{
    LectureProfile profile;
    // Writing accepts this key, but reading answers only to the item's own name,
    // "maxDaysConsecutive". Code that reads back a value must not reuse the key it wrote with.
    profile.setValue(QStringLiteral("maxConsecutiveDays"), QStringLiteral("2"));
    EXPECT_EQ(profile.maxConsecutiveDaysItem().rawInteger(), 2);
    EXPECT_EQ(profile.getValue(QStringLiteral("maxConsecutiveDays")), ProfileValue());
    EXPECT_EQ(profile.getValue(QStringLiteral("maxDaysConsecutive")), ProfileValue(2));
    profile.setValue(QStringLiteral("maxMornings"), QStringLiteral("3"));
    EXPECT_EQ(profile.getValue(QStringLiteral("MaxMorningsItem")), ProfileValue(3));
}

// ---- Occupancy arrays ----

TEST(ProfileArrays, WithoutAGridFiveDaysOfEightSlots)
{
    FakeProfileOwner owner;
    ProfessorProfile profile;
    // The rows do not exist until updateArrays has run once.
    EXPECT_TRUE(profile.getUsage().empty());
    profile.updateArrays(owner);
    ASSERT_EQ(profile.getUsage().size(), 5u);
    EXPECT_EQ(profile.getUsage()[4].size(), 8u);
    EXPECT_EQ(profile.occupancy().sessionsPerDay, std::vector<int>(5, 0));
}

TEST(ProfileArrays, PlacedSessionsFillTheRowsInsideTheGrid)
{
    auto tc = uniformGrid(3, 8);
    FakeProfileOwner owner(tc.get());
    // Covers slots 6, 7 and 8 of a day whose last slot is 7. The part inside still counts as a
    // session and fills its two slots.
    owner.addSession(1, 6, 3);  // slot 8 lies outside
    owner.addSession(1, 2, 1, SessionStatus::autolocated);
    // Free and busy sessions leave no trace in the rows; autolocated and locked ones do, as do
    // those added without a status.
    owner.addSession(0, 0, 1, SessionStatus::free);
    owner.addSession(0, 1, 1, SessionStatus::busy);
    owner.addSession(2, 3, 1, SessionStatus::locked);
    owner.addSession(7, 0, 1);  // a day outside the rows
    ProfessorProfile profile;
    profile.updateArrays(owner);
    const ProfileOccupancy& occupancy = profile.occupancy();
    // Counts sessions, not slots: day 1 has two sessions that fill three slots of its row.
    EXPECT_EQ(occupancy.sessionsPerDay, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(occupancy.usage[1], (std::vector<bool>{false, false, true, false, false, false, true, true}));
    EXPECT_EQ(occupancy.usage[0], std::vector<bool>(8, false));
    // The earliest session of day 1 is in slot 2, which starts at 480 + 2 * 60 = 600. Day 0 has no
    // counted session and therefore no start at all, rather than 0.
    EXPECT_EQ(occupancy.dayStarts[1], 600);
    EXPECT_EQ(occupancy.dayEnds[1], 960);  // the slot past the day adds no time
    EXPECT_FALSE(occupancy.dayStarts[0]);
    EXPECT_EQ(occupancy.dayStarts[2], 660);
}

TEST(ProfileArrays, ASessionEndingAtMidnightEndsAt1440)
{
    auto tc = makeCollection({{{1320, 60}, {1380, 60}}});
    FakeProfileOwner owner(tc.get());
    owner.addSession(0, 0, 2);
    ProfessorProfile profile;
    profile.updateArrays(owner);
    EXPECT_EQ(profile.occupancy().dayStarts[0], 1320);
    // The end is kept as a plain minute number. A time of day stops at 23:59, so midnight as an
    // end has to be 1440 and not 0, which would lie before the start.
    EXPECT_EQ(profile.occupancy().dayEnds[0], 1440);
}

TEST(ProfileArrays, RebuiltFromScratchOnEveryCall)
{
    auto tc = uniformGrid(2, 4);
    FakeProfileOwner busy(tc.get());
    busy.addSession(0, 1, 1);
    FakeProfileOwner idle(tc.get());
    ProfessorProfile profile;
    profile.updateArrays(busy);
    // The same profile can be asked about one owner after another, so nothing of the busy owner
    // may remain in counts or day starts.
    profile.updateArrays(idle);
    EXPECT_EQ(profile.occupancy().sessionsPerDay, (std::vector<int>{0, 0}));
    EXPECT_FALSE(profile.occupancy().dayStarts[0]);
}

TEST(ProfileCalculate, NoActiveItemsChangeNothing)
{
    auto tc = uniformGrid(2, 4);
    FakeProfileOwner owner(tc.get());
    owner.addSession(0, 1, 1);
    LectureProfile profile;
    profile.applyTimeCollection(tc.get());
    // Guards the premise. A lecture profile is used because a professor profile has its gaps item
    // in force even at the defaults.
    ASSERT_TRUE(profile.activeItems().empty());
    profile.updateArrays(owner);
    ProfileMatrix matrix = zeroMatrix(*tc);
    profile.calculate(owner, tc.get(), matrix, profile.occupancy());
    EXPECT_EQ(matrix, zeroMatrix(*tc));
}

TEST(ProfileCalculate, ActiveItemsMarkInActivationOrder)
{
    auto tc = uniformGrid(3, 4);
    FakeProfileOwner owner(tc.get());
    owner.addSession(1, 1, 1);
    LectureProfile profile;
    profile.applyTimeCollection(tc.get());
    profile.sessionDistanceItem().setValue(1);
    profile.minDaysBetweenSessionsItem().setValue(1);
    // The list follows the order in which the two items received their values, and calculate
    // relies on this list.
    ASSERT_EQ(profile.activeItems(),
        (std::vector<ProfileItem*>{&profile.sessionDistanceItem(), &profile.minDaysBetweenSessionsItem()}));
    profile.updateArrays(owner);
    ProfileMatrix matrix = zeroMatrix(*tc);
    profile.calculate(owner, tc.get(), matrix, profile.occupancy());
    // The session sits on day 1, slot 1. Slots 0 and 2 next to it and all of days 0 and 2 are
    // marked 2. Its own slot and slot 3, two steps away, stay 0.
    EXPECT_EQ(matrix, (ProfileMatrix{{2, 2, 2, 2}, {2, 0, 2, 0}, {2, 2, 2, 2}}));
}

}  // namespace
}  // namespace kt::test
