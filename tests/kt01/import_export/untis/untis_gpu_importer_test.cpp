/*
 * Hands the texts of Untis GPU files straight to the parser and the importer, without touching the
 * disk, and checks the school JSON that results. Lessons say how many periods a week a class has
 * in a subject, and timetable rows say where those periods lie; many cases turn on how the two are
 * merged into placed and unplaced sessions. Others cover the names, order and optional lectures
 * derived from the rows, and the limits on values and totals. The last case passes a built school
 * to the reader's own check.
 */
#include "kt01/import_export/untis/untis_gpu_importer.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/json_names.h"
#include "support/console_capture.h"
#include "support/error_message.h"

namespace kt {
namespace {

// Callers name only the texts they need and the rest stay empty. Designated initializers must
// follow the order in which the members are declared, so timetable comes before lessons in each
// call.
ImporterResult build(const UntisGpuTexts& texts)
{
    return UntisGpuImporter().build(UntisGpuParser::parse(texts), QStringLiteral("School"));
}

using test::namesOf;

// The sessions of the school in list order, as (day, hour, status).
std::vector<std::array<int, 3>> sessionsOf(const Json& school)
{
    // A placed session appears with zero-based day and hour and status 0, one without a slot as
    // {-1, -1, 4}.
    std::vector<std::array<int, 3>> sessions;
    for (const Json& s : school["sessions"])
        sessions.push_back({s["day"].get<int>(), s["hour"].get<int>(), s["status"].get<int>()});
    return sessions;
}

TEST(UntisGpuImporterTest, LessonsAloneGiveFiveDaysOfTheLargestWeeklyPeriods)
{
    struct Case {
        const char* lessons;
        int periods;
    };
    // The largest weekly count, 6 out of 6 and 3, becomes the length of the day; a count of 0
    // falls back to 8 periods.
    const Case cases[] = {
        {"1;6;;;7a;T;MA\n2;3;;;7b;T;EN\n", 6},
        {"1;0;;;7a;T;MA\n", 8},
        // A week of 30 periods would run a day past midnight: one day holds 21 at most.
        {"1;30;;;7a;T;MA\n", 21},
    };
    for (const Case& c : cases) {
        const ImporterResult result = build({.lessons = QString::fromUtf8(c.lessons)});
        const Json& collection = result.school["timeCollections"][0];
        EXPECT_EQ(collection["days"], 5) << c.lessons;
        EXPECT_EQ(collection["intervals"][0].size(), std::size_t(c.periods)) << c.lessons;
        // For 21 periods the last starts at 480 + 45 * 20 = 1380, or 23:00, and ends at 23:45; one
        // more would cross midnight.
        EXPECT_EQ(collection["intervals"][0].back()["startMinutes"], 480 + 45 * (c.periods - 1)) << c.lessons;
        EXPECT_EQ(result.count(u"placed"), 0) << c.lessons;
        for (const Json& session : result.school["sessions"])
            EXPECT_EQ(session["status"], 4) << c.lessons;
    }
}

TEST(UntisGpuImporterTest, ClassesShareACourseByTheirLeadingDigits)
{
    const Json school = build({.lessons = QStringLiteral("1;1;;;9a~10b~10a~Q1~5a~05a;T;MA\n")}).school;
    // Sorted as text, not as numbers: "10" comes before "5", and "05" stays a course apart from
    // "5". Q1 does not begin with a digit, so its whole name becomes the course.
    EXPECT_EQ(namesOf(school["courses"]), (std::vector<std::string>{"05", "10", "5", "9", "Q1"}));
    // 10b stands before 10a in the lesson, so the groups are sorted within their course too.
    EXPECT_EQ(namesOf(school["courses"][1]["studentGroups"]), (std::vector<std::string>{"10a", "10b"}));
    EXPECT_EQ(school["courses"][1]["courseCode"], "10");
    // Ids: time collection, teacher T (created with the first lecture, later), then course 05 and its group.
    EXPECT_EQ(school["courses"][0]["id"], 2);
    EXPECT_EQ(school["courses"][0]["studentGroups"][0]["id"], 3);
}

TEST(UntisGpuImporterTest, SubjectOfSomeClassesIsOptional)
{
    const Json school = build({.lessons = QStringLiteral("1;2;;;10a;T;MA\n2;1;;;10b;T;EN\n")}).school;
    const Json& course = school["courses"][0];
    // Subjects sorted: EN before MA.
    EXPECT_EQ(namesOf(course["courseLectures"]), (std::vector<std::string>{"EN", "MA"}));
    EXPECT_TRUE(course["courseLectures"][1]["optional"].get<bool>());
    // Index 1 is MA for each group, because a group has a record for every lecture of its course,
    // in the same order. 10b does not take MA, so its record is declined and empty.
    const Json& mathsOf10b = course["studentGroups"][1]["groupLectures"][1];
    EXPECT_FALSE(mathsOf10b["doOptional"].get<bool>());
    EXPECT_TRUE(mathsOf10b["sessionIDs"].empty());
    EXPECT_TRUE(course["studentGroups"][0]["groupLectures"][1]["doOptional"].get<bool>());
}

TEST(UntisGpuImporterTest, RequirementsTakeTheLargestWeeklyPeriodsNotTheSum)
{
    // The counts 2 and 3 for the same class and subject give 3 sessions, not 5, while both
    // teachers are kept.
    const Json school = build({.lessons = QStringLiteral("1;2;;;10a;T;MA\n2;3;;;10a;U;MA\n")}).school;
    const Json& lecture = school["courses"][0]["courseLectures"][0];
    EXPECT_EQ(lecture["sessionsPerWeek"], 3);
    EXPECT_EQ(school["sessions"].size(), 3U);
    EXPECT_EQ(namesOf(school["professors"]), (std::vector<std::string>{"T", "U"}));
}

TEST(UntisGpuImporterTest, TimetablePlacesSessionsAndWeeklyPeriodsFillUp)
{
    struct Case {
        const char* timetable;
        std::vector<std::array<int, 3>> sessions;
        int perWeek;
    };
    // The lesson asks for 4 periods a week. Two placed rows leave 4 - 2 = 2 unplaced sessions;
    // five placed rows exceed the count, so the lecture grows to 5 and none is dropped. Day 3,
    // period 2 becomes {2, 1}.
    const Case cases[] = {
        {"1;10a;T;MA;;1;1\n1;10a;T;MA;;3;2\n", {{0, 0, 0}, {2, 1, 0}, {-1, -1, 4}, {-1, -1, 4}}, 4},
        {"1;10a;T;MA;;1;1\n1;10a;T;MA;;1;2\n1;10a;T;MA;;1;3\n1;10a;T;MA;;2;1\n1;10a;T;MA;;2;2\n",
            {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}}, 5},
        // Coupled rows (two teachers of one period) are one session.
        {"1;10a;T;MA;;1;1\n1;10a;U;MA;;1;1\n", {{0, 0, 0}, {-1, -1, 4}, {-1, -1, 4}, {-1, -1, 4}}, 4},
        // A valid day with no valid period is not placed at all.
        {"1;10a;T;MA;;2;0\n", {{-1, -1, 4}, {-1, -1, 4}, {-1, -1, 4}, {-1, -1, 4}}, 4},
    };
    for (const Case& c : cases) {
        const ImporterResult result =
            build({.timetable = QString::fromUtf8(c.timetable), .lessons = QStringLiteral("1;4;;;10a;T;MA\n")});
        EXPECT_EQ(sessionsOf(result.school), c.sessions) << c.timetable;
        EXPECT_EQ(result.school["courses"][0]["courseLectures"][0]["sessionsPerWeek"], c.perWeek) << c.timetable;
    }
}

TEST(UntisGpuImporterTest, UnknownTeachersAndRoomsAreCreatedByShortName)
{
    // The short name links the files, and the full name is what gets shown. Padding with 31
    // semicolons after the surname puts the address in the 33rd field of the teacher row.
    const ImporterResult result = build({.timetable = QStringLiteral("1;10a;T;MA;R9;1;1\n"),
        .lessons = QStringLiteral("1;2;;;10a;XYZ;MA;R1\n"),
        .teachers = QStringLiteral("SMI;Smith") + QString(31, u';') + QStringLiteral("a@b.test\n"),
        .rooms = QStringLiteral("R1;Lab;;;;;;24\n")});
    const Json& school = result.school;
    // The lesson names XYZ and the timetable row names T, but only XYZ is created; the T of that
    // row makes no teacher here.
    EXPECT_EQ(namesOf(school["professors"]), (std::vector<std::string>{"Smith", "XYZ"}));
    EXPECT_EQ(school["professors"][0]["email"], "a@b.test");
    EXPECT_FALSE(school["professors"][1].contains("email"));
    EXPECT_EQ(namesOf(school["rooms"]), (std::vector<std::string>{"Lab", "R9"}));
    EXPECT_EQ(school["rooms"][0]["numStudents"], 24);
    EXPECT_EQ(school["rooms"][1]["numStudents"], 0);
    // The placed session sits in its own room; the filler has none.
    EXPECT_EQ(school["sessions"][0]["roomID"], school["rooms"][1]["id"].dump());
    // Two weekly periods and one timetable row make one placed session and this filler, which does
    // not borrow R1 from the lesson.
    EXPECT_FALSE(school["sessions"][1].contains("roomID"));
}

TEST(UntisGpuImporterTest, LessonsWithoutSubjectOrClassWarnOnce)
{
    // Lessons 6 and 9 have no subject, 7 and 8 no class, yet each kind gives one warning. The
    // replace() turns 350 placeholder letters into as many student lines.
    const ImporterResult result = build({.timetable = QStringLiteral("5;Q1;T;MA;;1;1\n"),
        .lessons = QStringLiteral("5;1;;;;T;MA\n6;1;;;;T;\n7;1;;;;T;MA\n8;1;;;;T;EN\n9;1;;;;T;\n"),
        .students = QString(350, u'x').replace(u'x', QStringLiteral("S\n"))});
    EXPECT_EQ(result.warnings,
        (QStringList{QStringLiteral("Some lessons referenced no subject and were skipped."),
            QStringLiteral("Some lessons had no class attached and were skipped (e.g. supervisions)."),
            QStringLiteral("350 students were read but not imported \u2014 Kestrune schedules classes, not individual "
                           "pupils.")}));
    // Lesson 5 found its class through the timetable.
    EXPECT_EQ(namesOf(result.school["courses"]), (std::vector<std::string>{"Q1"}));
    EXPECT_EQ(result.count(u"placed"), 1);
    EXPECT_EQ(result.count(u"students"), 350);
}

TEST(UntisGpuImporterTest, ValuesBeyondAWeekAreRefusedNamingTheFile)
{
    struct Case {
        UntisGpuTexts texts;
        const char* message;
    };
    // Each refusal names the file that holds the value, and the lesson too where there is one, so
    // the user can find the row.
    const Case cases[] = {
        {{.timetable = QStringLiteral("1;10a;T;MA;;500;1\n")},
            "GPU001.TXT: day 500 lies beyond a week of at most 7 days."},
        {{.timetable = QStringLiteral("1;10a;T;MA;;1;100000\n")},
            "GPU001.TXT: period 100000 lies beyond a day of at most 21 periods of 45 minutes from 08:00."},
        {{.lessons = QStringLiteral("3;1000000000;;;10a;T;MA\n")},
            "GPU002.TXT: lesson 3 has 1000000000 weekly periods; a lesson has at most 200."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build(c.texts); }), QString::fromUtf8(c.message));
    // The largest values allowed: the last day, the last period and the highest weekly count. 200
    // is more than the 7 * 21 = 147 slots of a week, and still it is accepted.
    EXPECT_NO_THROW(
        build({.timetable = QStringLiteral("1;10a;T;MA;;7;21\n"), .lessons = QStringLiteral("1;200;;;10a;T;MA\n")}));
}

TEST(UntisGpuImporterTest, SchoolAboveTheSessionLimitIsRefused)
{
    QString lessons;
    // Each lesson has a class of its own, from 0a to 500a. In one class the counts would not add
    // up, since only the largest is taken. 500 lessons would give exactly 100000 sessions and
    // pass; 501 give 100200.
    for (int i = 0; i < 501; ++i)
        lessons += QStringLiteral("%1;200;;;%2a;T;MA\n").arg(i + 1).arg(i);
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build({.lessons = lessons}); }),
        QStringLiteral("The Untis export would make 100200 sessions; at most 100000 are imported."));
}

TEST(UntisGpuImporterTest, MoreRecordsThanADocumentListsAreRefused)
{
    QString classes;
    // Makes C0 to C100000, which is 100001 classes. The lesson uses C1 from this list and so adds
    // no further one.
    for (int i = 0; i <= 100'000; ++i)
        classes += QStringLiteral("C%1\n").arg(i);
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [&] { build({.lessons = QStringLiteral("1;1;;;C1;T;MA\n"), .classes = classes}); }),
        QStringLiteral("The Untis export would make 100001 classes; at most 100000 are imported."));
    // 35,000 teachers with a grid of 7 days of 21 periods each.
    QString teachers;
    // Well below the limit on records, but each teacher carries a wish for every slot: 35000 * 7 *
    // 21 = 5145000 cells. The T of the timetable row is not in the list, and the figure in the
    // message does not include it.
    for (int i = 0; i < 35'000; ++i)
        teachers += QStringLiteral("T%1\n").arg(i);
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [&] { build({.timetable = QStringLiteral("1;C1;T;MA;;7;21\n"), .teachers = teachers}); }),
        QStringLiteral("The Untis export would make 5145000 cells of wishes; at most 5000000 are imported."));
}

TEST(UntisGpuImporterTest, PlacementsKeepOnlyTheFirstOfAValidSlot)
{
    // Of two rows for day 1, period 1 only the first counts; rows without a valid day are all
    // kept (unplaced), so the lecture has four sessions a week.
    const Json school =
        build({.timetable = QStringLiteral("1;a;T;M;;1;1\n1;a;U;M;;1;1\n1;a;T;M;;0;1\n1;a;U;M;;0;1\n1;a;T;M;;1;2\n")})
            .school;
    // The U row for the taken slot is dropped, which leaves periods 1 and 2 of day 1 as placed and
    // the two rows with day 0 as unplaced: 2 + 2 = 4. There is no lesson row here, so the count
    // comes from the timetable alone.
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["sessionsPerWeek"], 4);
    std::vector<std::array<int, 3>> sessions = sessionsOf(school);
    // Sorted so that the comparison does not depend on the list order; the unplaced sessions come
    // first because of their -1.
    std::sort(sessions.begin(), sessions.end());
    EXPECT_EQ(sessions, (std::vector<std::array<int, 3>>{{-1, -1, 4}, {-1, -1, 4}, {0, 0, 0}, {0, 1, 0}}));
    // Without timetable rows nothing is placed.
    EXPECT_EQ(sessionsOf(build({.lessons = QStringLiteral("1;2;;;a;T;M\n")}).school),
        (std::vector<std::array<int, 3>>{{-1, -1, 4}, {-1, -1, 4}}));
}

TEST(UntisGpuImporterTest, DocumentOpensWithTheSchoolReader)
{
    // One timetable row against three weekly periods for two classes, so the reader meets placed
    // and unplaced sessions in the same document.
    const ImporterResult result = build(
        {.timetable = QStringLiteral("1;10a;T;MA;R1;2;3\n"), .lessons = QStringLiteral("1;3;;;10a~10b;T;MA;R1\n")});
    test::ConsoleCapture console;
    EXPECT_NO_THROW(
        checkImportedDocumentOpens(xml_import::serialize(xml_import::documentEnvelope(result.school, QString()))));
}

}  // namespace
}  // namespace kt
