/*
 * Builds small demo schools from lists of years and subjects and checks what DemoSchoolBuilder
 * leaves in them: courses, groups, rooms, professors, the shape of the week and the placed
 * sessions. The larger tests run build() with a seeded generator and read the outcome back from
 * the school, while the others call single steps such as fitWeeklyLoads(), groupNameFor() or
 * findFreeSpot() with hand-made input. The fixture's helpers and the builder work on the same
 * school, so a snapshot of the week has to be taken before build() reshapes it.
 */
#include "kt01/environment/demo_school_builder.h"

#include <map>
#include <set>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "../objects/school_fixture.h"
#include "kt01/objects/meeting.h"
#include "kt01/time/time_collection.h"

namespace kt {
namespace {

// A copy of one slot's values, detached from the week it was read from. The defaulted comparison
// covers all fields, so comparing two vectors of slots compares two whole days.
struct Slot {
    int start = 0;
    int duration = 0;
    int type = 0;
    bool operator==(const Slot&) const = default;
};

std::vector<Slot> slotsOfDay(const TimeCollection& collection, int day)
{
    std::vector<Slot> daySlots;
    for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
        const KTInterval& interval = collection.getInterval(day, slot);
        daySlots.push_back(
            {interval.getStartMinutes(), interval.getDurationMinutes(), collection.getSlotType(day, slot)});
    }
    return daySlots;
}

// Years of `count` distinct subjects each, named "Year 1", "Year 2", ...
std::vector<SchoolYear> yearsOf(int years, int subjectsPerYear)
{
    std::vector<SchoolYear> result;
    for (int year = 1; year <= years; ++year) {
        SchoolYear schoolYear{QStringLiteral("Year %1").arg(year), {}};
        for (int subject = 1; subject <= subjectsPerYear; ++subject)
            schoolYear.lectures.append(QStringLiteral("Subject %1").arg(subject));
        result.push_back(schoolYear);
    }
    return result;
}

// Tests may replace the inherited school to start afresh, and the helpers follow because they go
// through the school pointer on each call. References and pointers taken from the old school do
// not survive that.
class DemoSchoolBuilderTest : public test::SchoolTest {
protected:
    TimeCollection& week() { return *school->getTimeCollection(); }

    // The placed sessions of the regular lectures of every group.
    std::vector<std::pair<GroupLecture*, Session*>> placedSessions() const
    {
        std::vector<std::pair<GroupLecture*, Session*>> placed;
        for (StudentGroup* group : school->studentGroups()) {
            for (GroupLecture* lecture : DemoSchoolBuilder::regularLectures(*group)) {
                for (Session* session : lecture->getSessions()) {
                    if (session->isScheduled())
                        placed.emplace_back(lecture, session);
                }
            }
        }
        return placed;
    }

    int assignedLectures() const
    {
        int assigned = 0;
        for (StudentGroup* group : school->studentGroups()) {
            for (GroupLecture* lecture : DemoSchoolBuilder::regularLectures(*group))
                assigned += lecture->getProfessors().empty() ? 0 : 1;
        }
        return assigned;
    }
};

TEST_F(DemoSchoolBuilderTest, TwoShippedYearsGiveAConsistentDemoSchool)
{
    const SchoolSystemData data = QCoro::waitFor(SchoolSystemData::load());
    const std::vector<SchoolYear>& shipped = data.systems.front().cycles.front().years;
    ASSERT_GE(shipped.size(), 2u);
    const std::vector<SchoolYear> years{shipped[0], shipped[1]};
    const int subjects = static_cast<int>(years[0].lectures.size() + years[1].lectures.size());

    // One short day that must stay as it is.
    week().setNumSlots(4, 6);
    const std::vector<Slot> shortDay = slotsOfDay(week(), 4);
    // Taken before build(): the first two slots and the durations of slots 3 to 7 are later
    // checked against it. Eight slots leave room for six class slots, a break and a lunch.
    const std::vector<Slot> longDay = slotsOfDay(week(), 0);
    ASSERT_EQ(longDay.size(), 8u);

    std::mt19937 random(42);
    const DemoSchoolResult result = DemoSchoolBuilder::build(*school, years, random);

    EXPECT_EQ(result.coursesCreated, 2);
    EXPECT_EQ(result.professorsCreated, 3);
    EXPECT_EQ(result.roomsCreated, 2);
    EXPECT_EQ(result.lecturesAssigned, subjects);
    EXPECT_EQ(assignedLectures(), result.lecturesAssigned);
    EXPECT_EQ(test::namesOf(school->professors()),
        (QStringList{QStringLiteral("Prof One"), QStringLiteral("Prof Three"), QStringLiteral("Prof Two")}));

    // Each course has one group named after its year, in its own room.
    const QStringList groupNames{QStringLiteral("1A"), QStringLiteral("2A")};
    ASSERT_EQ(school->courses().size(), 2u);
    for (int index = 0; index < 2; ++index) {
        const Course* course = school->courses()[static_cast<std::size_t>(index)];
        const std::vector<StudentGroup*> groups = course->studentGroups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->name(), groupNames[index]);
        ASSERT_EQ(groups[0]->getRooms().size(), 1u);
        EXPECT_EQ(
            groups[0]->getRooms()[0]->name(), QStringLiteral("Room %1-%2").arg(course->name(), groupNames[index]));
    }
    ASSERT_EQ(school->meetings().size(), 1u);
    EXPECT_EQ(school->meetings()[0]->name(), QStringLiteral("Professors Meeting"));
    EXPECT_EQ(school->meetings()[0]->participants().size(), 3u);

    // Long days: break at slot 2 lasting 30 minutes, lunch at slot 6, later daySlots follow on.
    for (int day = 0; day < 4; ++day) {
        const std::vector<Slot> daySlots = slotsOfDay(week(), day);
        ASSERT_EQ(daySlots.size(), 8u) << day;
        EXPECT_EQ(daySlots[0], longDay[0]);
        EXPECT_EQ(daySlots[1], longDay[1]);
        EXPECT_EQ(daySlots[2].type, TimeCollection::kBreakSlot);
        EXPECT_EQ(daySlots[2].duration, 30);
        EXPECT_EQ(daySlots[6].type, TimeCollection::kLunchSlot);
        // Each start is compared with the end of the slot before it, so a break whose length
        // changed must have moved slot 3 and everything after it. The durations stay those of the
        // original day, lunch included.
        for (int slot = 3; slot < 8; ++slot) {
            EXPECT_EQ(daySlots[slot].start, daySlots[slot - 1].start + daySlots[slot - 1].duration)
                << day << "/" << slot;
            EXPECT_EQ(daySlots[slot].duration, longDay[slot].duration);
            if (slot != 6) {
                EXPECT_EQ(daySlots[slot].type, TimeCollection::kClassSlot);
            }
        }
    }
    EXPECT_EQ(slotsOfDay(week(), 4), shortDay);

    // Placed sessions: fixed, on class daySlots, no teacher or group twice in one slot.
    const auto placed = placedSessions();
    EXPECT_EQ(static_cast<int>(placed.size()), result.sessionsPlaced);
    EXPECT_GT(result.sessionsPlaced, 0);
    // Occupied slots per professor id and per group. The second member returned by insert() is
    // false when the key is already there, so a double booking shows up as soon as the second
    // session is entered.
    std::map<qint64, std::set<int>> professorSlots;
    std::map<const StudentGroup*, std::set<int>> groupSlots;
    std::map<const StudentGroup*, int> groupSessions;
    for (const auto& [lecture, session] : placed) {
        ++groupSessions[lecture->getGroup()];
        EXPECT_EQ(session->getStatus(), SessionStatus::fixed);
        // A session longer than one slot occupies the following ones too, and a length of zero or
        // less is counted as one slot.
        for (int slot = session->getHour(); slot < session->getHour() + std::max(1, session->getLength()); ++slot) {
            EXPECT_EQ(week().getSlotType(session->getDay(), slot), TimeCollection::kClassSlot);
            // Day and slot folded into one number: day 2, slot 3 becomes 2003. Keys stay distinct
            // while slot numbers are below 1000.
            const int key = session->getDay() * 1000 + slot;
            EXPECT_TRUE(groupSlots[lecture->getGroup()].insert(key).second);
            for (const Professor* professor : lecture->getProfessors())
                EXPECT_TRUE(professorSlots[professor->id].insert(key).second) << professor->name().toStdString();
        }
    }
    // Ten is the cap on placed sessions per group, not the size of its week; its other sessions
    // stay unscheduled.
    for (const auto& [group, count] : groupSessions)
        EXPECT_LE(count, 10) << group->name().toStdString();
}

// Every lecture gets the professor with the fewest sessions so far, while that professor's week
// (the 30 class slots less the meeting) has room; a choice of many years leaves the rest without.
TEST_F(DemoSchoolBuilderTest, LecturesGetTheLeastBusyProfessorWhoseWeekHasRoom)
{
    struct Case {
        int years;
        int subjects;
        int assigned;
    };
    // Two years of 15 subjects give 30 lectures of two sessions, 60 in all, or 20 for each of
    // three professors. Four years of 10 give 40 lectures of three sessions; nine of them make 27
    // sessions and a tenth would make 30, over the limit of 29, so 3 x 9 = 27 lectures are
    // assigned and 13 stay without.
    for (const Case& c : {Case{2, 6, 12}, Case{2, 15, 30}, Case{4, 10, 27}}) {
        school = std::make_unique<School>(QStringLiteral("Demo"));
        std::mt19937 random(7);
        const DemoSchoolResult result = DemoSchoolBuilder::build(*school, yearsOf(c.years, c.subjects), random);
        EXPECT_EQ(result.lecturesAssigned, c.assigned) << c.years << " x " << c.subjects;
        EXPECT_EQ(assignedLectures(), c.assigned);
        std::vector<int> loads;
        for (Professor* professor : school->professors()) {
            int sessions = 0;
            // Counts all sessions of the professor's lectures, placed or not, because the limit
            // concerns the weekly load and not what already stands in the timetable.
            for (GroupLecture* lecture : school->getGroupLectures())
                sessions += lecture->hasProfessor(professor) ? static_cast<int>(lecture->getSessions().size()) : 0;
            EXPECT_LE(sessions, 29) << professor->name().toStdString();
            loads.push_back(sessions);
        }
        // Shared out evenly: no two weeks differ by more than one lecture (at most five sessions).
        EXPECT_LE(*std::max_element(loads.begin(), loads.end()) - *std::min_element(loads.begin(), loads.end()), 5);
    }
}

// A year of four subjects cannot fill thirty class slots at one session a day each: the week is
// shortened to the twenty it can fill, four a day, too short for a break and a lunch.
TEST_F(DemoSchoolBuilderTest, AWeekTooLongForAYearOfFewSubjectsIsShortened)
{
    std::mt19937 random(9);
    DemoSchoolBuilder::build(*school, yearsOf(1, 4), random);
    for (int day = 0; day < week().getDays(); ++day) {
        ASSERT_EQ(week().getNumSlots(day), 4) << day;
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(week().getSlotType(day, slot), TimeCollection::kClassSlot);
    }
    // This reference belongs to the current school and must not be used after the school is
    // replaced below.
    const StudentGroup& group = *school->studentGroups().front();
    int sessions = 0;
    for (GroupLecture* lecture : DemoSchoolBuilder::regularLectures(group))
        sessions += static_cast<int>(lecture->getSessions().size());
    EXPECT_EQ(sessions, 20);

    // Twenty-eight class slots: three days of six (with their break and lunch), two of five.
    school = std::make_unique<School>(QStringLiteral("Demo"));
    // 28 over five days is 5 each with 3 left over, so the first three days get a sixth. Six class
    // slots plus break and lunch make the eight slots of day 0; a day of five has neither and
    // stays at five.
    DemoSchoolBuilder::shortenWeek(week(), 28);
    EXPECT_EQ(DemoSchoolBuilder::classSlotsWithBreakAndLunch(week()), 28);
    EXPECT_EQ(week().getNumSlots(0), 8);
    EXPECT_EQ(week().getNumSlots(4), 5);
}

TEST_F(DemoSchoolBuilderTest, AGroupGetsTenSessionsInTheEarliestFreeClassSlots)
{
    std::mt19937 random(3);
    const DemoSchoolResult result = DemoSchoolBuilder::build(*school, yearsOf(1, 12), random);
    EXPECT_EQ(result.sessionsPlaced, 10);
    // A set drops duplicates, so two sessions starting in the same slot would leave fewer than the
    // ten expected keys.
    std::set<int> keys;
    for (const auto& [lecture, session] : placedSessions())
        keys.insert(session->getDay() * 1000 + session->getHour());
    // Day 0 without its break (2) and lunch (6), then the start of day 1.
    EXPECT_EQ(keys, (std::set<int>{0, 1, 3, 4, 5, 7, 1000, 1001, 1003, 1004}));
}

TEST_F(DemoSchoolBuilderTest, TheSameSeedGivesTheSameAssignment)
{
    auto assignmentOf = [](School& target) {
        // The generator is created inside the lambda so that each run starts from the same state;
        // one shared between the runs would give the second different numbers.
        std::mt19937 random(11);
        DemoSchoolBuilder::build(target, yearsOf(2, 15), random);
        QStringList pairs;
        for (GroupLecture* lecture : target.getGroupLectures()) {
            for (const Professor* professor : lecture->getProfessors())
                pairs.append(lecture->name() + QLatin1Char('=') + professor->name());
        }
        return pairs;
    };
    const QStringList first = assignmentOf(*school);
    School other(QStringLiteral("Other"));
    // Thirty lectures with one professor each. Without this check two empty lists would pass as
    // equal.
    EXPECT_EQ(first.size(), 30);
    EXPECT_EQ(assignmentOf(other), first);
}

TEST_F(DemoSchoolBuilderTest, ADayThatRefusesItsLunchIsReportedAndTheOthersStillChange)
{
    // The lunch at slot 4 makes the later request for one at slot 6 fail, while the break at slot
    // 2 is set first and succeeds.
    week().setSlotType(0, 4, TimeCollection::kLunchSlot);
    DemoSchoolBuilder::applyBreakAndLunch(&week());
    EXPECT_TRUE(console.contains(QStringLiteral(
        "WARNING: DemoSchoolBuilder: could not set break/lunch on day 0: Day 0 already has a lunch slot")));
    // The break set before the failure stays; day 1 gets both.
    EXPECT_EQ(week().getSlotType(0, 2), TimeCollection::kBreakSlot);
    EXPECT_EQ(week().getSlotType(0, 6), TimeCollection::kClassSlot);
    EXPECT_EQ(week().getSlotType(1, 2), TimeCollection::kBreakSlot);
    EXPECT_EQ(week().getSlotType(1, 6), TimeCollection::kLunchSlot);
    EXPECT_EQ(week().getInterval(1, 2).getDurationMinutes(), 30);
    DemoSchoolBuilder::applyBreakAndLunch(nullptr);
}

TEST(DemoSchoolLoadTest, WeeklyLoadsAreFittedToTheClassSlots)
{
    struct Case {
        std::vector<int> wanted;
        int classSlots;
        std::vector<int> fitted;
    };
    // The calls below pass 5 as the number of days, which caps a subject at five sessions. For
    // eleven subjects 30 / 11 is 2 with 8 left over, so the first eight get 3 and the rest 2. In
    // {4, 1, 4} for 6 the even share is 2, but the second subject wants only 1, and the slot it
    // leaves stays empty. Three subjects for 2 slots go over the limit, since none drops to zero.
    const std::vector<Case> cases{
        {{4, 4, 4, 4, 4, 4, 4}, 30, {5, 5, 4, 4, 4, 4, 4}},  // 28 filled up to 30, from the first
        {{4, 4, 4, 4, 4, 4}, 30, {5, 5, 5, 5, 5, 5}},  // 24: every subject once a day
        {{4, 4, 4, 4}, 30, {5, 5, 5, 5}},  // never more than once a day
        {{4, 4, 4, 4, 4, 4, 4, 4}, 32, {4, 4, 4, 4, 4, 4, 4, 4}},  // exactly full
        {std::vector<int>(11, 4), 30, {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2}},  // 44 for 30
        {std::vector<int>(15, 4), 30, std::vector<int>(15, 2)},
        {{4, 1, 4}, 6, {2, 1, 2}},  // never more than wanted
        {{4, 4, 4}, 2, {1, 1, 1}},  // every subject keeps one session
        {{}, 30, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoSchoolBuilder::fitWeeklyLoads(c.wanted, c.classSlots, 5), c.fitted) << c.wanted.size();
}

TEST(DemoSchoolGroupNameTest, AGroupIsNamedAfterTheNumberOfItsYear)
{
    struct Case {
        const char* course;
        QStringList taken;
        const char* group;
    };
    // The whole number is taken, so 10 and 11 do not become 1, and the later 1 in "Level 1" is
    // ignored. The number may touch letters, as in CE1. When the short name is taken, or there is
    // no number, the full course name followed by A is used.
    const std::vector<Case> cases{
        {"1º ESO", {}, "1A"},
        {"Klasse 10", {QStringLiteral("1A")}, "10A"},
        {"Year 11 (NCEA Level 1)", {}, "11A"},
        {"1º ESO", {QStringLiteral("1A")}, "1º ESO A"},  // 1º Primaria came first
        {"Kindergarten", {}, "Kindergarten A"},
        {"CE1", {}, "1A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DemoSchoolBuilder::groupNameFor(QString::fromUtf8(c.course), c.taken), QString::fromUtf8(c.group))
            << c.course;
    }
}

TEST_F(DemoSchoolBuilderTest, TheClassSlotsOfTheWeekLeaveOutTheBreakAndLunchToCome)
{
    EXPECT_EQ(DemoSchoolBuilder::classSlotsWithBreakAndLunch(week()), 5 * 6);
    week().setNumSlots(4, 5);  // a short day keeps all its slots
    EXPECT_EQ(DemoSchoolBuilder::classSlotsWithBreakAndLunch(week()), 4 * 6 + 5);
    DemoSchoolBuilder::applyBreakAndLunch(&week());
    int classSlots = 0;
    for (int day = 0; day < week().getDays(); ++day) {
        for (int slot = 0; slot < week().getNumSlots(day); ++slot)
            classSlots += week().getSlotType(day, slot) == TimeCollection::kClassSlot ? 1 : 0;
    }
    EXPECT_EQ(classSlots, 4 * 6 + 5);
}

TEST_F(DemoSchoolBuilderTest, AYearOfManySubjectsFillsTheClassSlotsWithoutGoingOver)
{
    std::mt19937 random(5);
    DemoSchoolBuilder::build(*school, yearsOf(2, 11), random);
    for (StudentGroup* group : school->studentGroups()) {
        int sessions = 0;
        std::vector<int> loads;
        for (GroupLecture* lecture : DemoSchoolBuilder::regularLectures(*group)) {
            sessions += static_cast<int>(lecture->getSessions().size());
            // The load is read from the course lecture and the sessions from the group lecture, so
            // the plan and the sessions made from it both have to come to 30: 8 x 3 + 3 x 2.
            loads.push_back(lecture->getCourseLecture()->sessionsPerWeek());
        }
        EXPECT_EQ(sessions, 30) << group->name().toStdString();
        EXPECT_EQ(loads, (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2}));
    }
}

TEST_F(DemoSchoolBuilderTest, FindFreeSpotSkipsBusySlotsAndSlotsThatAreNotClassSlots)
{
    week().setSlotType(0, 1, TimeCollection::kBreakSlot);
    auto session = school->createSimpleLectureSession();
    session->duration = 2;
    const DemoSchoolBuilder::BusySet none;
    const std::set<int> noDays;
    // Slot 1 is a break: a two-slot session first fits at 2.
    EXPECT_EQ(
        DemoSchoolBuilder::findFreeSpot(week(), *session, none, nullptr, noDays), (DemoSchoolBuilder::Spot{0, 2}));
    // With slot 3 taken by the group and slot 5 by the professor, pairs starting at 2, 3, 4 and 5
    // all collide, and 6 is the first start with two free slots. On day 0 an entry is simply the
    // slot number.
    const DemoSchoolBuilder::BusySet group{3};
    const DemoSchoolBuilder::BusySet professor{5};
    EXPECT_EQ(
        DemoSchoolBuilder::findFreeSpot(week(), *session, group, &professor, noDays), (DemoSchoolBuilder::Spot{0, 6}));
    session->duration = 0;  // not positive: one slot
    EXPECT_EQ(
        DemoSchoolBuilder::findFreeSpot(week(), *session, group, nullptr, noDays), (DemoSchoolBuilder::Spot{0, 0}));
    // A day that holds a session of the lecture takes no other.
    EXPECT_EQ(
        DemoSchoolBuilder::findFreeSpot(week(), *session, group, nullptr, {0, 1}), (DemoSchoolBuilder::Spot{2, 0}));
    session->duration = 9;  // longer than any day
    EXPECT_EQ(DemoSchoolBuilder::findFreeSpot(week(), *session, none, nullptr, noDays), std::nullopt);
}

}  // namespace
}  // namespace kt
