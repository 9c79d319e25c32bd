/*
 * Feeds small TimeTabler CSV texts, or lessons filled in by hand, to the importer and checks the
 * school JSON, the counts and the warnings it gives back. Most cases go text, parser, importer
 * through one helper; those that need exact fields or very many lessons skip the parser, and one
 * adds lessons singly to see a limit act before the build. Expected days and hours count from 0
 * while the rows count periods from 1. The limits are tested with inputs just past them, with the
 * exact message. The last case hands a built school to the reader's own check.
 */
#include "kt01/import_export/timetabler/timetabler_importer.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/json_names.h"
#include "kt01/services/localization/app_strings.h"
#include "support/console_capture.h"
#include "support/error_message.h"

namespace kt {
namespace {

// Parses and builds in one go, so an exception from either step reaches the caller; the refusal
// tests below rely on that.
ImporterResult build(const QString& text)
{
    return TimetablerImporter().build(TimetablerCsvParser::parse(text), QStringLiteral("School"));
}

using test::namesOf;

// The sessions of the school in list order, as (day, hour, length).
std::vector<std::array<int, 3>> placesOf(const Json& school)
{
    // Day and hour are zero-based here: a row for Tue, period 3, length 2 appears as {1, 2, 2}.
    std::vector<std::array<int, 3>> places;
    for (const Json& s : school["sessions"])
        places.push_back({s["day"].get<int>(), s["hour"].get<int>(), s["length"].get<int>()});
    return places;
}

// The lesson is built field by field, so the parser has no part in what is checked here.
TEST(TimetablerImporterTest, YearAndGroupLabelComeFromTheRow)
{
    struct Case {
        const char* className;
        const char* altClassName;
        const char* year;
        const char* tag;
        const char* suffix;
        const char* expectedYear;
        const char* expectedLabel;
    };
    // The year column wins when it is filled. Otherwise the digits at the start of the class name
    // give the year, so 10C gives 10, and a name without them, such as Lower6, falls under
    // Imported. The 7X case shows that the alternative name serves for the label but not for the
    // year. A tag of one blank leaves no trailing space in the label.
    const Case cases[] = {
        {"9B", "", "Year 9", "", "", "Year 9", "9B"},
        {"9B", "", "", "", "", "9", "9B"},
        {"Lower6", "", "", "", "", "Imported", "Lower6"},
        {"10C", "", "", "set", "2", "10", "10C set2"},
        {"", "7X", "", "", "b", "Imported", "7X b"},
        {"12", "", "", " ", "", "12", "12"},
    };
    for (const Case& c : cases) {
        TimetablerLesson lesson;
        lesson.className = QString::fromUtf8(c.className);
        lesson.altClassName = QString::fromUtf8(c.altClassName);
        lesson.year = QString::fromUtf8(c.year);
        lesson.groupTag = QString::fromUtf8(c.tag);
        lesson.groupSuffix = QString::fromUtf8(c.suffix);
        lesson.day = QStringLiteral("Mon");
        lesson.period = 1;
        lesson.subject = QStringLiteral("MA");
        TimetablerData data;
        data.lessons.append(lesson);
        // The year names the course; the label names the student group in it.
        const Json school = TimetablerImporter().build(data, QStringLiteral("School")).school;
        // Must stop the case here: the next line indexes the first course, which has to exist.
        ASSERT_EQ(school["courses"].size(), 1U) << c.className;
        const Json& course = school["courses"][0];
        EXPECT_EQ(course["name"], c.expectedYear) << c.className;
        EXPECT_EQ(namesOf(course["studentGroups"]), std::vector<std::string>{c.expectedLabel}) << c.className;
    }
}

// The last period of a row is period + length - 1, so period 9 with length 2 needs 10 periods. The
// grid is the largest such end over the rows, but at least 8, and the days reach to the last day
// used, but at least Friday.
TEST(TimetablerImporterTest, GridGrowsToTheLastDayAndPeriodButNeverBelowFiveByEight)
{
    struct Case {
        const char* rows;
        int days;
        int periods;
    };
    // In the last case period 0 with length 12 ends at 0 + 12 - 1 = 11, which gives 11 periods,
    // and the lower-case sun still widens the week to 7 days.
    const Case cases[] = {
        {"Mon,1,1,C,9A,,T,MA,,R1,,\nFri,6,1,C,9A,,T,MA,,R1,,\n", 5, 8},
        {"Sat,1,1,C,9A,,T,MA,,R1,,\n", 6, 8},
        {"Sun,9,2,C,9A,,T,MA,,R1,,\n", 7, 10},
        // Rows without a subject size the grid too.
        {"Tue,20,2,C,9A,,T,,,R1,,\n", 5, 21},
        // A row outside the week still counts its periods.
        {"Mon,1,1,C,9A,,T,MA,,R1,,\nsun,0,12,C,9A,,T,MA,,R1,,\n", 7, 11},
    };
    for (const Case& c : cases) {
        const Json school = build(QString::fromUtf8(c.rows)).school;
        const Json& collection = school["timeCollections"][0];
        EXPECT_EQ(school["workingDays"], c.days) << c.rows;
        EXPECT_EQ(collection["days"], c.days) << c.rows;
        EXPECT_EQ(collection["intervals"][0].size(), std::size_t(c.periods)) << c.rows;
        // Periods last 45 minutes from 08:00, which is minute 480. With 8 periods the last starts
        // at 480 + 45 * 7 = 795, or 13:15; with 21 it starts at 1380, or 23:00.
        EXPECT_EQ(collection["intervals"][0].back()["startMinutes"], 480 + 45 * (c.periods - 1)) << c.rows;
        // The wishes of a teacher must have the same shape as the grid, a row for each day and a
        // cell for each period, so both sizes are compared.
        EXPECT_EQ(school["professors"][0]["wisher"]["wishes"].size(), std::size_t(c.days)) << c.rows;
        EXPECT_EQ(school["professors"][0]["wisher"]["wishes"][0].size(), std::size_t(c.periods)) << c.rows;
    }
}

// A day holds 21 periods because 480 + 21 * 45 = 1425 minutes still lies before midnight at 1440,
// while a 22nd would end at 1470.
TEST(TimetablerImporterTest, RowsBeyondTheDayOrTooLongAreRefused)
{
    struct Case {
        const char* row;
        const char* message;
    };
    // The first row would also run past the day, to period 1000, yet the message is about its
    // length, so that check takes precedence. The third ends at 9 + 20 - 1 = 28. In the fourth,
    // period + length would overflow a 64-bit integer; the end is held at the largest value
    // instead of wrapping to a negative one that would pass.
    const Case cases[] = {
        {"Mon,1,1000,C,9A,,T,MA,,R1,,",
            "A lesson row of the TimeTabler file has length 1000; a lesson lasts at most 200 periods."},
        {"Mon,100000,1,C,9A,,T,MA,,R1,,",
            "A lesson row of the TimeTabler file runs to period 100000; a day holds at most 21 periods of 45 minutes "
            "from 08:00."},
        {"Mon,9,20,C,9A,,T,MA,,R1,,",
            "A lesson row of the TimeTabler file runs to period 28; a day holds at most 21 periods of 45 minutes "
            "from 08:00."},
        {"Mon,9223372036854775807,200,C,9A,,T,MA,,R1,,",
            "A lesson row of the TimeTabler file runs to period 9223372036854775807; a day holds at most 21 periods "
            "of 45 minutes from 08:00."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build(QString::fromUtf8(c.row)); }),
            QString::fromUtf8(c.message));
    }
    // The far past is no risk: its end lies before the day.
    EXPECT_NO_THROW(build(QStringLiteral("Mon,-9223372036854775808,200,C,9A,,T,MA,,R1,,")));
}

TEST(TimetablerImporterTest, BasicDataAloneGivesTeachersAndRoomsAndAWarning)
{
    // Teachers and rooms are listed here in the reverse of the expected order, so the output has
    // to be sorted. The two SB lines leave no record in the school and show up only in the
    // warning.
    const ImporterResult result = build(QStringLiteral("TC,ZED,Zoe\nTC,ABR,Al\nSB,MA\nSB,EN\nRM,R2\nRM,R1\n"));
    EXPECT_EQ(namesOf(result.school["professors"]), (std::vector<std::string>{"Al", "Zoe"}));
    EXPECT_EQ(namesOf(result.school["rooms"]), (std::vector<std::string>{"R1", "R2"}));
    // Ids run on across the kinds of record: three are already taken when the first room gets its
    // own.
    EXPECT_EQ(result.school["rooms"][0]["id"], 4);
    EXPECT_TRUE(result.school["courses"].empty());
    EXPECT_EQ(result.warnings,
        QStringList{QStringLiteral("2 subjects were read but need lessons to appear \u2014 import a timetable export "
                                   "(with the grid) to populate them.")});
}

TEST(TimetablerImporterTest, SubjectOfSomeGroupsIsOptional)
{
    // MA goes to 9A and 9B, EN to 9C alone. Neither reaches all three groups of year 9, so both
    // become optional and the count is 2.
    const ImporterResult result = build(QStringLiteral("Mon,1,1,C,9A,,T,MA,,R1,,\n"
                                                       "Mon,2,1,C,9B,,T,MA,,R1,,\n"
                                                       "Mon,3,1,C,9C,,T,EN,,R1,,\n"));
    const Json& course = result.school["courses"][0];
    EXPECT_EQ(course["name"], "9");
    EXPECT_EQ(namesOf(course["studentGroups"]), (std::vector<std::string>{"9A", "9B", "9C"}));
    const Json& maths = course["courseLectures"][0];
    EXPECT_TRUE(maths["optional"].get<bool>());
    // 9C still gets a record for the lecture it does not take, with the option declined and no
    // sessions or teachers. Since 9C is taught EN, this first record is MA: lectures follow the
    // rows here, as EN would sort first.
    const Json& mathsOfC = course["studentGroups"][2]["groupLectures"][0];
    EXPECT_FALSE(mathsOfC["doOptional"].get<bool>());
    EXPECT_TRUE(mathsOfC["sessionIDs"].empty());
    EXPECT_TRUE(mathsOfC["professorIDs"].empty());
    EXPECT_EQ(result.count(u"optional"), 2);
    EXPECT_EQ(result.warnings,
        QStringList{QStringLiteral(
            "2 subject(s) are taught to only some groups of their year; imported as optional lectures.")});
}

TEST(TimetablerImporterTest, WeeksAAndBFoldOntoOneWeekInTheFirstRoom)
{
    // The two Monday rows fall on the same slot once the week letter is gone and make one session,
    // so three rows give two sessions.
    const ImporterResult result = build(QStringLiteral("Mon A,1,1,C,9A,,T,MA,,R1,,\n"
                                                       "Mon B,1,1,C,9A,,T,MA,,R2,,\n"
                                                       "Tue B,3,2,C,9A,,T,MA,,R2,,\n"));
    const Json& school = result.school;
    EXPECT_EQ(placesOf(school), (std::vector<std::array<int, 3>>{{0, 0, 1}, {1, 2, 2}}));
    const Json& lecture = school["courses"][0]["courseLectures"][0];
    EXPECT_EQ(lecture["sessionsPerWeek"], 2);
    // One entry for each session, each 1: the Tuesday session of two periods still counts as a
    // single one.
    EXPECT_EQ(lecture["distribution"], Json::array({1, 1}));
    const Json& groupLecture = school["courses"][0]["studentGroups"][0]["groupLectures"][0];
    // A room's own id is a number, but references to it are strings, so dump() turns the number
    // into the text to compare with.
    const std::string r1 = school["rooms"][0]["id"].dump();
    const std::string r2 = school["rooms"][1]["id"].dump();
    EXPECT_EQ(groupLecture["roomIDs"], Json::array({r1, r2}));
    // The Tuesday row names R2 only, yet its session sits in R1: the lecture keeps both rooms in
    // its list and the first one is used for all its sessions.
    for (const Json& session : school["sessions"]) {
        EXPECT_EQ(session["roomID"], r1);
        EXPECT_EQ(session["status"], 0);
    }
    EXPECT_EQ(result.warnings,
        QStringList{QStringLiteral("A two-week (A/B) timetable was detected; week letters were stripped and both weeks "
                                   "mapped onto one week \u2014 review overlapping lessons.")});
}

TEST(TimetablerImporterTest, RowsWithoutAPeriodMakeNoSessionAndAreNamed)
{
    const ImporterResult result = build(QStringLiteral("Mon,0,1,C,9A,,T,MA,,R1,,\n"
                                                       "Xyz A,1,1,C,9A,,T,MA,,R1,,\n"
                                                       "\n"
                                                       "Tue,-3,1,C,9A,,T,MA,,R1,,\n"
                                                       "Wed,x,1,C,9A,,T,MA,,R1,,\n"
                                                       "Thu,,1,C,9A,,T,MA,,R1,,\n"
                                                       "Fri,2,1,C,9A,,T,MA,,R1,,\n"));
    // "Xyz A" is no lesson row at all; a period of 0, below 0 or no number makes a unit without
    // a slot, and its line is named.
    EXPECT_EQ(placesOf(result.school), (std::vector<std::array<int, 3>>{{4, 1, 1}}));
    EXPECT_EQ(result.school["courses"][0]["courseLectures"][0]["sessionsPerWeek"], 1);
    // Comparing the whole list also shows that the "A" of the dropped row does not set off the
    // two-week warning.
    EXPECT_EQ(result.warnings,
        QStringList{
            appStrings()->importTimetablerRowsWithoutPeriod(QStringLiteral("4"), QStringLiteral("1, 4, 5, 6"))});
}

// All 25 rows are counted, but only the first 20 line numbers are spelled out before the dots,
// which keeps the warning short for a large file.
TEST(TimetablerImporterTest, ManyRowsWithoutAPeriodNameTheFirstOnes)
{
    QString text;
    for (int row = 0; row < 25; ++row)
        text += QStringLiteral("Mon,0,1,C,9A,,T,MA,,R1,,\n");
    QStringList first;
    for (int line = 1; line <= 20; ++line)
        first.append(QString::number(line));
    EXPECT_EQ(build(text).warnings,
        QStringList{appStrings()->importTimetablerRowsWithoutPeriod(
            QStringLiteral("25"), first.join(QStringLiteral(", ")) + QStringLiteral(", ..."))});
}

TEST(TimetablerImporterTest, SchoolAboveTheSessionLimitIsRefused)
{
    // 681 units of 147 slots each (every slot of a 7 x 21 week).
    TimetablerData data;
    // 680 units would make 680 * 147 = 99960 sessions and pass; 681 is the first number above
    // 100000.
    const QStringList days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int unit = 0; unit < 681; ++unit) {
        for (int slot = 0; slot < 147; ++slot) {
            TimetablerLesson lesson;
            // Runs through the days first and then the periods: slot 0 is Mon 1, slot 6 is Sun 1
            // and slot 146 is Sun 21. No pair repeats within a unit, so no two lessons fold into
            // one session and the total stays exact.
            lesson.day = days[slot % 7];
            lesson.period = slot / 7 + 1;
            lesson.className = QStringLiteral("9A");
            lesson.subject = QStringLiteral("S%1").arg(unit);
            data.lessons.append(lesson);
        }
    }
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { TimetablerImporter().build(data, QStringLiteral("S")); }),
        QStringLiteral("The TimeTabler file would make 100107 sessions; at most 100000 are imported."));
}

TEST(TimetablerImporterTest, RowsOfMoreUnitsThanADocumentHoldsAreRefusedAsTheyCome)
{
    // Each row its own subject of one class: one unit, one lecture of a group, each. The row
    // past the cap is refused when it is added, before the rest of the file is read.
    TimetablerImporter importer;
    TimetablerLesson lesson;
    lesson.day = QStringLiteral("Mon");
    lesson.className = QStringLiteral("9A");
    // Fills the importer exactly to its cap; none of these calls may throw.
    for (int unit = 0; unit < 100'000; ++unit) {
        lesson.subject = QStringLiteral("S%1").arg(unit);
        importer.addLesson(lesson);
    }
    lesson.subject = QStringLiteral("S0");
    importer.addLesson(lesson);  // a known unit again is no new one
    lesson.subject = QStringLiteral("One more");
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { importer.addLesson(lesson); }),
        QStringLiteral("The TimeTabler file would make more than 100000 lectures of groups; at most that many are "
                       "imported."));
}

TEST(TimetablerImporterTest, MoreRoomsThanADocumentListsAreRefused)
{
    QString text;
    // The bound is inclusive, so this makes 100001 different rooms, one more than allowed.
    for (int i = 0; i <= 100'000; ++i)
        text += QStringLiteral("RM,R%1\n").arg(i);
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build(text); }),
        QStringLiteral("The TimeTabler file would make 100001 rooms; at most 100000 are imported."));
}

TEST(TimetablerImporterTest, DocumentOpensWithTheSchoolReader)
{
    // Saturday and a double period ending at 10 stretch the grid past its smallest size in both
    // directions, so the reader gets more than the default week.
    const ImporterResult result = build(QStringLiteral("TC,T,Tess\nSat,9,2,C,10C,,T,SC,,LAB,,,\n"));
    // Created before the check so that it is in place while the reader runs.
    test::ConsoleCapture console;
    EXPECT_NO_THROW(checkImportedDocumentOpens(
        xml_import::serialize(xml_import::documentEnvelope(result.school, QStringLiteral("timetabler-csv")))));
}

}  // namespace
}  // namespace kt
