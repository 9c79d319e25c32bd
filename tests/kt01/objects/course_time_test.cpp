// A course's time collection, its Lunch and Break lectures and its summary figures.
#include <gtest/gtest.h>

#include "kt01/interfaces/summarizable_mixin.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// A copy of the school's week cut to the given number of days, added to the school.
TimeCollection* addWeekOfDays(School& school, int days)
{
    // Going through JSON yields an independent copy, so cutting it leaves the school's own week
    // untouched. The id is reset so that the copy does not claim the original's.
    Json json = school.getTimeCollection()->toJson();
    json["id"] = 0;
    // Both arrays hold one entry per day and have to be cut to the same length. Days are dropped
    // from the end, so 5 cut to 4 loses the last one. The function can only shorten: a larger
    // number leaves the week as it is.
    for (const char* key : {"intervals", "slotTypes"}) {
        while (static_cast<int>(json[key].size()) > days)
            json[key].erase(json[key].size() - 1);
    }
    return school.addTimeCollection(TimeCollection::fromJson(json));
}

}  // namespace

TEST_F(SchoolTest, AShorterWeekGivesLunchAndBreakItsCountsAndSchoolTimeGoesBack)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 2);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    Session* placed = groupLectureOf(*group, maths->id)->sessions().front();
    placed->setLocation(0, 1);
    placed->setStatus(SessionStatus::fixed);

    TimeCollection* shortWeek = addWeekOfDays(*school, 4);
    ASSERT_NE(shortWeek, nullptr);
    ASSERT_EQ(shortWeek->getDays(), 4);
    // Giving the course a week of its own switches schoolTime off and recounts the two special
    // lectures: Lunch gets one session per day, 4, and Break one for each slot of the shorter
    // week.
    course->setTimeCollection(shortWeek);
    EXPECT_FALSE(course->schoolTime);
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId)->sessionsPerWeek(), 4);
    EXPECT_EQ(course->getLecture(CourseLecture::kBreakId)->sessionsPerWeek(), shortWeek->getWeekTotalSlots());
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId)->numSessions, 4);

    course->setSchoolTime();
    EXPECT_TRUE(course->schoolTime);
    EXPECT_EQ(course->getTimeCollection(), school->getTimeCollection());
    // The session was fixed at (0, 1) before the changes. Being fixed does not protect it when the
    // course moves to another week.
    EXPECT_EQ(placed->getStatus(), SessionStatus::free);
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId)->sessionsPerWeek(), 5);
}

TEST_F(SchoolTest, LunchAndBreakTakeTheNamesOfTheUsersLanguage)
{
    Course* course = addCourse(QStringLiteral("First"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    // The break name comes first and the lunch name second. Both are plain strings, so swapping
    // them would compile and only show in the names.
    course->setLocalizedBreakLunchNames(QStringLiteral("Pausa"), QStringLiteral("Dinar"));
    EXPECT_EQ(course->getLecture(CourseLecture::kBreakId)->name(), "Pausa");
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId)->name(), "Dinar");
    EXPECT_EQ(groupLectureOf(*group, CourseLecture::kBreakId)->name(), "Pausa");
    EXPECT_EQ(groupLectureOf(*group, CourseLecture::kLunchId)->name(), "Dinar");
}

// The expected figures are 3 Maths and 2 Languages sessions on the lective side, 5 Lunch and 40
// Break on the other, 50 in all. Minutes are the number of sessions times the average slot
// duration.
TEST_F(SchoolTest, TheSummaryCountsLectiveAndNonLectiveTimeApart)
{
    Course* course = addCourse(QStringLiteral("First"));
    addLecture(*course, QStringLiteral("Maths"), 3);
    auto languages = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    languages->initialiseWeeklyLoad(2);
    languages->optional = true;
    course->addLecture(std::move(languages));
    const int slotMinutes = school->getTimeCollection()->getAverageSlotDuration();

    // Counts lectures, not sessions, and only lective ones, whereas getNumSessions and
    // getMinutesAssigned include Lunch and Break.
    EXPECT_EQ(course->getNumLectures(), 2);
    EXPECT_EQ(course->getNumSessions(), 3 + 2 + 5 + 40);
    EXPECT_EQ(course->getNumNonLectiveSessions(), 45);
    EXPECT_EQ(course->getMinutesAssigned(), 50 * slotMinutes);
    const QVariantMap data = course->getSummaryData().value();
    EXPECT_EQ(data.value(QStringLiteral("Lective sessions")).toInt(), 5);
    EXPECT_EQ(
        data.value(QStringLiteral("Lective minutes")).toString(), SummarizableMixin::formatMinutes(5 * slotMinutes));
    EXPECT_EQ(data.value(QStringLiteral("Non-lective sessions")).toInt(), 45);
    EXPECT_EQ(data.value(QStringLiteral("Non-lective minutes")).toString(),
        SummarizableMixin::formatMinutes(45 * slotMinutes));

    const QList<QVariantList> rows = course->getSummaryContent();
    // Lunch and Break have no rows, and the others are sorted by name. The assertion protects the
    // indexing below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "Languages");
    EXPECT_EQ(rows[0][2].toInt(), 2);
    EXPECT_TRUE(rows[0][3].toBool());
    EXPECT_EQ(rows[0][4].toString(), "Multiple");
    EXPECT_EQ(rows[1][4].toString(), "Simple");
    // The headers give the order of the columns in each row, so index 2 above is Sessions, 3 is
    // Optional and 4 is Type. A new column has to be added in both places.
    EXPECT_EQ(course->summaryHeaders(), QStringList({"Name", "Color", "Sessions", "Optional", "Type"}));
}
