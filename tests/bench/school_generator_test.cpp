#include "support/school_generator.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt {
namespace {

// The capacity figures of a generated school: what its week, groups and teachers hold.
struct Capacity {
    std::vector<int> classPeriodsPerDay;
    int weekPeriods = 0;
    std::vector<int> groupPeriods;
    // Periods given to and present for each teacher.
    std::map<const Professor*, int> teacherLoad;
    std::map<const Professor*, int> teacherPresent;
    int lecturesWithoutTeacher = 0;
    int periods = 0;
};

int periodsOfLecture(const GroupLecture& lecture)
{
    int periods = 0;
    for (const Session* session : lecture.sessions())
        periods += session->getLength();
    return periods;
}

Capacity capacityOf(School& school)
{
    Capacity capacity;
    const TimeCollection& week = *school.getTimeCollection();
    for (int day = 0; day < week.getDays(); ++day) {
        int periods = 0;
        for (int slot = 0; slot < week.getNumSlots(day); ++slot)
            periods += week.getSlotType(day, slot) == TimeCollection::kClassSlot ? 1 : 0;
        capacity.classPeriodsPerDay.push_back(periods);
        capacity.weekPeriods += periods;
    }
    for (const Professor* teacher : school.professors()) {
        int present = 0;
        for (int day = 0; day < week.getDays(); ++day) {
            for (int slot = 0; slot < week.getNumSlots(day); ++slot) {
                if (week.getSlotType(day, slot) == TimeCollection::kClassSlot
                    && teacher->getWisher()->getWish(day, slot) != WishValue::impossible)
                    ++present;
            }
        }
        capacity.teacherPresent[teacher] = present;
        capacity.teacherLoad[teacher] = 0;
    }
    std::map<const StudentGroup*, int> groupPeriods;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        const int periods = periodsOfLecture(*lecture);
        groupPeriods[lecture->getGroup()] += periods;
        capacity.periods += periods;
        const std::vector<Professor*> teachers = lecture->professors();
        capacity.lecturesWithoutTeacher += teachers.empty() ? 1 : 0;
        for (const Professor* teacher : teachers)
            capacity.teacherLoad[teacher] += periods;
    }
    for (const auto& [group, periods] : groupPeriods)
        capacity.groupPeriods.push_back(periods);
    return capacity;
}

int ceilDiv(int numerator, int denominator)
{
    return (numerator + denominator - 1) / denominator;
}

TEST(SchoolGenerator, TheBenchmarksSchoolKeepsItsWeekAndAFifthOfTeachersToSpare)
{
    test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessions(1000));
    const Capacity capacity = capacityOf(*generated.school);
    EXPECT_EQ(capacity.classPeriodsPerDay, std::vector<int>(5, 8));
    EXPECT_EQ(capacity.periods, 48 * 25);
    // 1200 periods and a fifth more, at twenty periods a teacher.
    EXPECT_EQ(generated.school->professors().size(), 72u);
    for (const auto& [teacher, load] : capacity.teacherLoad)
        EXPECT_LE(load, 20) << qPrintable(teacher->getName());
    EXPECT_EQ(capacity.lecturesWithoutTeacher, 0);
}

// The tight school at the benchmark's spare shares and above: every group's week is full, and the
// teachers number exactly enough for every period with the spare share of full weeks more.
class TightSchoolTest : public ::testing::TestWithParam<int> { };

TEST_P(TightSchoolTest, FillsEveryGroupsWeekAndTheTeachersToTheSpareShare)
{
    const int spare = GetParam();
    test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessionsTight(1000, spare));
    const Capacity capacity = capacityOf(*generated.school);
    // Days start later, all by the same three slots: 25 periods a week, the afternoons kept.
    EXPECT_EQ(capacity.classPeriodsPerDay, std::vector<int>(5, 5));
    for (const int periods : capacity.groupPeriods)
        EXPECT_EQ(periods, capacity.weekPeriods);
    const int teachers = static_cast<int>(generated.school->professors().size());
    EXPECT_EQ(teachers, ceilDiv(capacity.periods * (100 + spare) / 100, capacity.weekPeriods));
    // Every lecture keeps a teacher and no teacher is given more than it is present for, so the
    // spare share is all the room the teachers have.
    EXPECT_EQ(capacity.lecturesWithoutTeacher, 0);
    int present = 0;
    for (const auto& [teacher, load] : capacity.teacherLoad) {
        EXPECT_LE(load, capacity.teacherPresent.at(teacher)) << qPrintable(teacher->getName());
        present += capacity.teacherPresent.at(teacher);
    }
    const double spareShare = static_cast<double>(present - capacity.periods) / capacity.periods;
    EXPECT_LE(spareShare, spare / 100.0 + 0.03);
    EXPECT_GE(spareShare, spare / 100.0 - 0.05);
}

INSTANTIATE_TEST_SUITE_P(SpareShares, TightSchoolTest, ::testing::Values(15, 20, 50));

TEST(SchoolGenerator, AWeekShortenedToSparePeriodsStartsLaterOnTheLastDaysFirst)
{
    struct Case {
        int spare;
        std::vector<int> perDay;
    };
    const Case cases[] = {
        {0, {5, 5, 5, 5, 5}}, {2, {6, 6, 5, 5, 5}}, {7, {7, 7, 6, 6, 6}}, {15, {8, 8, 8, 8, 8}}, {20, {8, 8, 8, 8, 8}}};
    for (const Case& testCase : cases) {
        test::SchoolShape shape = test::SchoolShape::ofSessions(200);
        shape.groupSparePeriods = testCase.spare;
        test::GeneratedSchool generated = test::generateSchool(shape);
        const TimeCollection& week = *generated.school->getTimeCollection();
        EXPECT_EQ(capacityOf(*generated.school).classPeriodsPerDay, testCase.perDay) << testCase.spare;
        // The slots taken are the first of the day; the break and lunch stay where they were.
        for (int day = 0; day < 5; ++day) {
            const int taken = 8 - testCase.perDay[static_cast<std::size_t>(day)];
            for (int slot = 0; slot < std::min(taken, 3); ++slot)
                EXPECT_NE(week.getSlotType(day, slot), TimeCollection::kClassSlot) << day << ":" << slot;
            EXPECT_EQ(week.getSlotType(day, 3), TimeCollection::kBreakSlot);
            EXPECT_EQ(week.getSlotType(day, 6), TimeCollection::kLunchSlot);
            EXPECT_EQ(week.getSlotType(day, 9), TimeCollection::kClassSlot);
        }
    }
}

}  // namespace
}  // namespace kt
