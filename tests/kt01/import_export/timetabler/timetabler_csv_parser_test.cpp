#include "kt01/import_export/timetabler/timetabler_csv_parser.h"

#include <gtest/gtest.h>

#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {
namespace {

QString fixtureText(const char* name)
{
    return text_import::decodeUtf8OrLatin1(
        xml_import::readInputFile(QStringLiteral(KT_TEST_FIXTURES "/import/timetabler/") + QString::fromLatin1(name)));
}

QStringList teacherCodes(const TimetablerData& data)
{
    QStringList codes;
    for (const auto& [code, name] : data.teachers)
        codes.append(code + u'=' + name);
    return codes;
}

TEST(TimetablerCsvParserTest, LinesSplitAtTabsOnlyWithoutCommas)
{
    // Each line is a teacher line when split as the rule says: "code=name" per teacher read.
    struct Case {
        const char* line;
        QStringList teachers;
    };
    const Case cases[] = {
        {"TC\tABR\tAlice Brown", {"ABR=Alice Brown"}},
        {"TC,ABR,Alice Brown", {"ABR=Alice Brown"}},
        // A comma anywhere wins, so the first field is "TC\tABR\tBrown" and no kind.
        {"TC\tABR\tBrown, Alice", {}},
        // No quoting: a comma in a quoted name splits it.
        {"TC,\"Brown, Alice\"", {"\"Brown=Alice\""}},
        // Empty fields stay where they are: the code field is empty.
        {"TC,,ABR", {}},
        // A missing name field reads as empty, and the code stands for the name.
        {"TC,ABR", {"ABR=ABR"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teacherCodes(TimetablerCsvParser::parse(QString::fromUtf8(c.line))), c.teachers) << c.line;
    EXPECT_EQ(TimetablerCsvParser::fieldAt({"a"}, 1), QString());
}

TEST(TimetablerCsvParserTest, LessonRowsNeedTwelveFieldsADayWordAndTheMarker)
{
    struct Case {
        const char* line;
        bool lesson;
    };
    const Case cases[] = {
        {"Mon,1,1,C,9A,,T,MA,,R1,,", true},
        {"mon b,1,1,c,9A,,T,MA,,R1,,9,x", true},
        {"SUN,1,1, C ,9A,,T,MA,,R1,,", true},
        {"Mon,1,1,C,9A,,T,MA,,R1,", false},
        {"Monday,1,1,C,9A,,T,MA,,R1,,", false},
        {"Mon,1,1,X,9A,,T,MA,,R1,,", false},
        {"Day,Period,Length,C,Class,Alt,T,S,Sf,R,N,Y", false},
        {",1,1,C,9A,,T,MA,,R1,,", false},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(TimetablerCsvParser::parse(line).lessons.size(), c.lesson ? 1 : 0) << c.line;
        EXPECT_EQ(TimetablerCsvParser::looksLikeTimetabler(line), c.lesson) << c.line;
    }
}

TEST(TimetablerCsvParserTest, DetectionLooksForBasicDataOrLessonRows)
{
    struct Case {
        const char* text;
        bool detected;
    };
    const Case cases[] = {
        {"\n\n  TC\n", true},
        {"Header\nro,R1\n", true},
        {"Note\nWed,3,1,C,5A,,T,MA,,R1,,\n", true},
        {"Day,Period\nMon,1,1,C,5A\n", false},
        {"PK\x03\x04", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimetablerCsvParser::looksLikeTimetabler(QString::fromUtf8(c.text)), c.detected) << c.text;
}

TEST(TimetablerCsvParserTest, BasicDataLinesListTeachersSubjectsAndRooms)
{
    const TimetablerData data = TimetablerCsvParser::parse(fixtureText("basic_only.csv"));
    EXPECT_EQ(teacherCodes(data), (QStringList{"ABR=Alice Brown", "CDE=CDE"}));
    EXPECT_EQ(data.subjects, (QSet<QString>{"MA", "EN"}));
    EXPECT_EQ(data.rooms, (QSet<QString>{"R1", "LAB"}));
    EXPECT_FALSE(data.hasGrid());
    EXPECT_FALSE(data.twoWeek);
}

TEST(TimetablerCsvParserTest, LessonRowsReadTheirFieldsAndTheWeekLetter)
{
    const TimetablerData data = TimetablerCsvParser::parse(fixtureText("grid.csv"));
    ASSERT_EQ(data.lessons.size(), 8);
    EXPECT_TRUE(data.twoWeek);
    const TimetablerLesson& monB = data.lessons[1];
    EXPECT_EQ(monB.day, "Mon");
    EXPECT_EQ(monB.dayIndex(), 0);
    EXPECT_EQ(monB.period, 1);
    EXPECT_EQ(monB.room, "R2");
    EXPECT_EQ(monB.year, "Year 9");
    EXPECT_EQ(monB.unitKey(), "Year 9|9A|||MA");
    const TimetablerLesson& saturday = data.lessons[5];
    EXPECT_EQ(saturday.dayIndex(), 5);
    EXPECT_EQ(saturday.period, 9);
    EXPECT_EQ(saturday.length, 2);
    // Teachers of rows join with their code as name; a later teacher line still names them.
    EXPECT_EQ(teacherCodes(data), (QStringList{"ABR=Alice Brown", "CDE=Carl Dee", "FGH=Fay Hill"}));
    EXPECT_EQ(data.rooms, (QSet<QString>{"R1", "R2", "R3", "LAB"}));
    EXPECT_EQ(data.subjects, (QSet<QString>{"MA", "EN", "SC", "PH"}));
}

TEST(TimetablerCsvParserTest, NumbersFallBackWhenTheyAreNotIntegers)
{
    struct Case {
        const char* line;
        qint64 period;
        qint64 length;
    };
    const Case cases[] = {
        {"Mon,3,2,C,9A,,T,MA,,R1,,", 3, 2},
        {"Mon,x,,C,9A,,T,MA,,R1,,", 0, 1},
        {"Mon,-2,abc,C,9A,,T,MA,,R1,,", -2, 1},
        {"Mon,0x0A,+3,C,9A,,T,MA,,R1,,", 10, 3},
        {"Mon,2.5,1e2,C,9A,,T,MA,,R1,,", 0, 1},
    };
    for (const Case& c : cases) {
        const TimetablerData data = TimetablerCsvParser::parse(QString::fromUtf8(c.line));
        ASSERT_EQ(data.lessons.size(), 1) << c.line;
        EXPECT_EQ(data.lessons[0].period, c.period) << c.line;
        EXPECT_EQ(data.lessons[0].length, c.length) << c.line;
    }
}

TEST(TimetablerCsvParserTest, WindowsLineEndingsReadTheSame)
{
    const QString unix = QStringLiteral("TC,A,Ann\nMon,1,1,C,9A,,A,MA,,R1,,\n");
    QString windows = unix;
    windows.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const TimetablerData fromUnix = TimetablerCsvParser::parse(unix);
    const TimetablerData fromWindows = TimetablerCsvParser::parse(windows);
    EXPECT_EQ(teacherCodes(fromWindows), teacherCodes(fromUnix));
    ASSERT_EQ(fromWindows.lessons.size(), 1);
    EXPECT_EQ(fromWindows.lessons[0].year, QString());
    EXPECT_EQ(fromWindows.lessons[0].unitKey(), fromUnix.lessons[0].unitKey());
}

}  // namespace
}  // namespace kt
