/*
 * Runs the template parser on workbook grids built in memory, so no .xlsx file is read, and then
 * runs the validator on what the parser returned. Each case of the table gives the sheets, the
 * data they should yield and the names the validator should report as undefined. The parser's
 * output feeds the validator directly, so a wrong parse can show up in both halves of a case. A
 * separate test checks how a workbook is recognised by its tab names alone.
 */
#include "kt01/import_export/xlsx/excel_template_parser.h"

#include <gtest/gtest.h>

#include "kt01/services/localization/app_strings.h"

namespace kt {
namespace {

XlsxSheetGrid tab(const char* name, XlsxGrid rows)
{
    // Names go through fromUtf8 because a tab name used below, Matèria, has a letter outside
    // ASCII.
    return XlsxSheetGrid{QString::fromUtf8(name), std::move(rows)};
}

const QStringList kTeachersHeader{"Name", "Code", "Email"};
// Lecture rows list their cells in this order, so in "Year 8", "8A", "Physics", "gh", "lab", "2.5"
// the teacher is gh and the room is lab.
const QStringList kLecturesHeader{"Course", "Group", "Subject", "Teacher", "Room", "Hours per week"};

struct ParserCase {
    const char* name;
    QList<XlsxSheetGrid> sheets;
    ExcelTemplateData expected;
    // Lists the names that lessons use but no tab defines. An empty value expects none in any of
    // the three lists, and isValid() of this object gives the expected verdict.
    ExcelTemplateValidation validation;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ParserCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelTemplateParserCaseTest : public ::testing::TestWithParam<ParserCase> { };

TEST_P(ExcelTemplateParserCaseTest, ParsesAndValidates)
{
    const XlsxGrids workbook{GetParam().sheets};
    const ExcelTemplateData data = ExcelTemplateParser::parse(workbook);
    EXPECT_EQ(data.teachers, GetParam().expected.teachers);
    EXPECT_EQ(data.rooms, GetParam().expected.rooms);
    EXPECT_EQ(data.courses, GetParam().expected.courses);
    // Hours have to survive beyond 32 bits: the table expects 2147483648 and 9999999999 unchanged.
    EXPECT_EQ(data.lectures, GetParam().expected.lectures);
    EXPECT_EQ(data.notes, GetParam().expected.notes);
    // Name lookups ignore case and accept a teacher's code or name, so gh matches the code GH and
    // ADA LOVELACE matches Ada Lovelace.
    const ExcelTemplateValidation validation = ExcelTemplateValidator::validate(data);
    EXPECT_EQ(validation.teachers, GetParam().validation.teachers);
    EXPECT_EQ(validation.rooms, GetParam().validation.rooms);
    EXPECT_EQ(validation.courses, GetParam().validation.courses);
    EXPECT_EQ(validation.isValid(), GetParam().validation.isValid());
}

// In the table this note is expected just where no teacher, room or lesson is read. Courses do not
// count: one case expects the note although the course Y8 is found.
const QStringList kNothingFound{ExcelTemplateParser::kNothingFoundNote};

// Takes the number of lessons and their row numbers as ready texts. Rows count from 1 with the
// header as row 1 and example rows included, so the fourth row of the tab is "4".
QStringList hoursTakenAsOne(const char* count, const char* rows)
{
    return {appStrings()->importTemplateHoursTakenAsOne(QString::fromUtf8(count), QString::fromUtf8(rows))};
}

// Hours and capacities accept a comma or a point and round halves up: 2.5 gives 3 and 0,5 gives 1,
// while 0,4 is too small, so it is taken as 1 and its row named. In the long hours case rows 2 to
// 9 are named, row 10 with 0,5 is not. A teacher with only a code takes it as the name. Classrooms
// serves both rooms and courses because it comes first in the workbook. Undefined names that
// differ in case are reported once in the last spelling, so Hall and HALL give HALL.
INSTANTIATE_TEST_SUITE_P(Cases, ExcelTemplateParserCaseTest,
    ::testing::Values(
        ParserCase{"EveryTabOfTheTemplate",
            {tab("Instructions", {{"Teachers: one row per teacher"}}),
                tab("Teachers",
                    {kTeachersHeader, {"e.g. Ada Lovelace", "AL", "ada@example.org"},
                        {"Grace Hopper", "GH", "grace@example.org"}, {"", "KJ", ""}, {"", "", "x@y"}}),
                tab("Rooms", {{"Name", "Capacity"}, {"Lab", "30,5"}, {"Hall", "many"}, {"", "12"}, {"Gym", ""}}),
                tab("Courses", {{"Name"}, {"e.g. Year 7"}, {"Year 8"}, {"Year 8"}}),
                tab("Lectures",
                    {kLecturesHeader, {"e.g. Year 7", "7A", "Maths", "AL", "Room 101", "4"},
                        {"Year 8", "8A", "Physics", "gh", "lab", "2.5"}, {"Year 8", "", "", "", "", ""},
                        {"", "", "", "KJ", "Gym", "3"}})},
            {{{"Grace Hopper", "GH", "grace@example.org"}, {"KJ", "KJ", ""}},
                {{"Lab", 31}, {"Hall", std::nullopt}, {"Gym", std::nullopt}}, {"Year 8", "Year 8"},
                {{"Year 8", "8A", "Physics", "gh", "lab", 3}, {"Year 8", "", "", "", "", 1}},
                hoursTakenAsOne("1", "4")},
            {}},
        ParserCase{"OnlyExampleRowsLeaveANote",
            {tab("Teachers", {kTeachersHeader, {"E.G. Ada", "AL", ""}}),
                tab("Lectures", {kLecturesHeader, {"(Example) Year 7", "7A", "Maths", "AL", "", "4"}})},
            {{}, {}, {}, {}, kNothingFound}, {}},
        ParserCase{
            "NoTemplateTabsGiveEmptyData", {tab("Sheet1", {{"Name"}, {"Ada"}})}, {{}, {}, {}, {}, kNothingFound}, {}},
        ParserCase{"TabsAreTriedInWorkbookOrder",
            {tab("Classrooms", {{"Name"}, {"Lab"}}), tab("Courses", {{"Name"}, {"Year 8"}}),
                tab("Rooms", {{"Name"}, {"Hall"}})},
            {{}, {{"Lab", std::nullopt}}, {"Lab"}, {}, {}}, {}},
        ParserCase{"HeadersMatchByKeysAndAvoidWords",
            {tab("Staff list",
                {{}, {"", ""}, {"Teacher code", "Teacher name", "E-mail address"}, {"AL", "Ada", "a@b"}})},
            {{{"Ada", "AL", "a@b"}}, {}, {}, {}, {}}, {}},
        ParserCase{"LessonColumnIsTheSubjectAndHoursComeFromTheirOwnColumn",
            {tab("Courses", {{"Course"}, {"Y7"}}),
                tab("Lessons", {{"Course", "Lesson", "Hours per week"}, {"Y7", "Maths", "5"}, {"Y7", "Art", "none"}})},
            {{}, {}, {"Y7"}, {{"Y7", "", "Maths", "", "", 5}, {"Y7", "", "Art", "", "", 1}}, hoursTakenAsOne("1", "3")},
            {}},
        ParserCase{"HoursThatAreNoWholeNumberOfAtLeastOneAreTakenAsOneAndNamed",
            {tab("Courses", {{"Course"}, {"Y7"}}),
                tab("Lessons",
                    {{"Course", "Lesson", "Hours"}, {"Y7", "A", "abc"}, {"Y7", "B", "NaN"}, {"Y7", "C", "inf"},
                        {"Y7", "D", "1e400"}, {"Y7", "E", "-5"}, {"Y7", "F", "0"}, {"Y7", "G", ""}, {"Y7", "H", "0,4"},
                        {"Y7", "I", "0,5"}, {}, {"Y7", "J", "2147483648"}})},
            {{}, {}, {"Y7"},
                {{"Y7", "", "A", "", "", 1}, {"Y7", "", "B", "", "", 1}, {"Y7", "", "C", "", "", 1},
                    {"Y7", "", "D", "", "", 1}, {"Y7", "", "E", "", "", 1}, {"Y7", "", "F", "", "", 1},
                    {"Y7", "", "G", "", "", 1}, {"Y7", "", "H", "", "", 1}, {"Y7", "", "I", "", "", 1},
                    {"Y7", "", "J", "", "", 2'147'483'648}},
                hoursTakenAsOne("8", "2, 3, 4, 5, 6, 7, 8, 9")},
            {}},
        ParserCase{"ExampleRowsAreKnownByTheirFirstCellOnly",
            {tab("Courses", {{"x", "Name"}, {"e.g.", "Y7"}, {"real", "Y8"}})}, {{}, {}, {"Y8"}, {}, kNothingFound}, {}},
        ParserCase{"UndefinedNamesAreListedSortedAndSpelledAsLast",
            {tab("Teachers", {kTeachersHeader, {"Ada Lovelace", "AL", ""}}), tab("Rooms", {{"Name"}, {"Lab"}}),
                tab("Courses", {{"Name"}, {"Year 8"}}),
                tab("Lectures",
                    {kLecturesHeader, {"Year 8 ", "8A", "Maths", "al", "Hall", "1"},
                        {"Yr 8", "8A", "Art", "Zed", "HALL", "1"}, {"Year 8", "8A", "Art", "bob", "lab", "1"},
                        {"Yr 8", "", "", "ADA LOVELACE", "", "1"}})},
            {{{"Ada Lovelace", "AL", ""}}, {{"Lab", std::nullopt}}, {"Year 8"},
                {{"Year 8", "8A", "Maths", "al", "Hall", 1}, {"Yr 8", "8A", "Art", "Zed", "HALL", 1},
                    {"Year 8", "8A", "Art", "bob", "lab", 1}, {"Yr 8", "", "", "ADA LOVELACE", "", 1}},
                {}},
            {{"bob", "Zed"}, {"HALL"}, {"Yr 8"}}},
        ParserCase{"LessonsWithoutACoursesTabFailForEveryCourse",
            {tab("Lectures", {kLecturesHeader, {"Y7", "7A", "Maths", "", "", "9999999999"}})},
            {{}, {}, {}, {{"Y7", "7A", "Maths", "", "", 9'999'999'999}}, {}}, {{}, {}, {"Y7"}}}),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

TEST(ExcelTemplateParserTest, LooksLikeTemplateWhenAnyTabIsFound)
{
    EXPECT_FALSE(ExcelTemplateParser::looksLikeTemplate(XlsxGrids{}));
    EXPECT_FALSE(ExcelTemplateParser::looksLikeTemplate(XlsxGrids{{tab("Sheet1", {}), tab("Notes", {})}}));
    // The grids are empty, so the tab name has to be enough. Case does not matter, and the keyword
    // may stand inside a longer name, as in My Teachers.
    for (const char* name : {"My Teachers", "AULAS", "Grade 5", "Matèria", "Staff"})
        EXPECT_TRUE(ExcelTemplateParser::looksLikeTemplate(XlsxGrids{{tab(name, {})}})) << name;
}

}  // namespace
}  // namespace kt
