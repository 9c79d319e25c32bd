/*
 * Pins how UntisGpuParser turns the text of Untis GPU exports into records. Two tests drive its
 * static steps directly: detectSeparator, which picks the separator, and splitLine, which cuts one
 * line into fields. The others hand whole texts to parse, one optional text per kind of record,
 * and look at the lists in the returned UntisGpuData. The texts are built in memory, so a file
 * name shows up only in the error for truncated text.
 */
#include "kt01/import_export/untis/untis_gpu_parser.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/error_message.h"

namespace kt {
namespace {

// A semicolon wins a tie as long as there is one: "a;b,c" has one of each. Text with neither
// separator gives a comma. In the fifth case the doubled quote keeps the field open, so its
// semicolon is not counted; if it were, it would tie with the one comma and win.
TEST(UntisGpuParserTest, SeparatorIsTheSemicolonUnlessCommasOutnumberIt)
{
    struct Case {
        const char* text;
        QChar separator;
    };
    const Case cases[] = {
        {"a,b,c,d;e;f;g;h;i", u';'},
        {"a;b,c", u';'},
        {"a;b,c,d", u','},
        // Separators inside quotes do not count.
        {"\"a;b;c;d\",e,f", u','},
        {"\"x\"\"y;z\",e", u','},
        {"plain", u','},
        {"", u','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UntisGpuParser::detectSeparator(QString::fromUtf8(c.text)), c.separator) << c.text;
}

// A quote may open in mid-field and protects the separator without being kept, so ab"c;d"e reads
// as abc;de. Two quotes inside a quoted field stand for one. A trailing separator adds a last
// empty field, and an empty line is one empty field, not none.
TEST(UntisGpuParserTest, LinesSplitIntoUntrimmedFields)
{
    struct Case {
        const char* line;
        QChar separator;
        QStringList fields;
    };
    const Case cases[] = {
        {"1,\"\"\"hi\"\"\",x", u',', {"1", "\"hi\"", "x"}},
        {"\"a;b\";c", u';', {"a;b", "c"}},
        {" 1 ; x ;", u';', {" 1 ", " x ", ""}},
        {"ab\"c;d\"e;f", u';', {"abc;de", "f"}},
        {"", u';', {""}},
        {"\"open", u';', {"open"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UntisGpuParser::splitLine(QString::fromUtf8(c.line), c.separator), c.fields) << c.line;
}

TEST(UntisGpuParserTest, RowsSkipBlankLinesAndReadEveryLineBreak)
{
    const auto rooms = [](const std::optional<QString>& text) {
        QList<QStringList> read;
        for (const UntisRoom& room : UntisGpuParser::parse({.rooms = text}).rooms)
            read.append({room.shortName, room.longName});
        return read;
    };
    const QList<QStringList> expected = {{"1", "a"}, {"2", "b"}};
    EXPECT_EQ(rooms(QStringLiteral("1;a\n\n  \n2;b\n")), expected);
    // A carriage return left on the line would end up in the long name and break the comparison
    // with "a".
    EXPECT_EQ(rooms(QStringLiteral("1;a\r\n\r\n2;b\r\n")), expected);
    EXPECT_TRUE(rooms(std::nullopt).isEmpty());
}

TEST(UntisGpuParserTest, LessonRowsNeedAPositiveNumber)
{
    // The number alone decides whether a row is kept: the heading, 0 and -3 drop out, while "7;x"
    // stays. Hexadecimal is read too, so 0x0A is lesson 10. Lists split at the tilde, with names
    // trimmed and empty pieces dropped: "5a~ 5b ~~" gives 5a and 5b.
    const UntisGpuData data = UntisGpuParser::parse({.lessons = QStringLiteral("Lesson;Weekly;x;x;Classes\n"
                                                                               "0;1;;;5a;T;MA\n"
                                                                               "-3;1;;;5a;T;MA\n"
                                                                               "0x0A;+3;;;5a~ 5b ~~;T;MA;R1~~R2\n"
                                                                               "7;x\n")});
    ASSERT_EQ(data.lessons.size(), 2);
    const UntisLesson& lesson = data.lessons[0];
    EXPECT_EQ(lesson.number, 10);
    EXPECT_EQ(lesson.weeklyPeriods, 3);
    EXPECT_EQ(lesson.classes, (QStringList{"5a", "5b"}));
    EXPECT_EQ(lesson.teacher, "T");
    EXPECT_EQ(lesson.subject, "MA");
    EXPECT_EQ(lesson.rooms, (QStringList{"R1", "R2"}));
    // Missing fields read as empty, a missing number as 0.
    EXPECT_EQ(data.lessons[1].weeklyPeriods, 0);
    EXPECT_TRUE(data.lessons[1].classes.isEmpty());
}

TEST(UntisGpuParserTest, TimetableRowsDeriveTheirIndexes)
{
    const UntisGpuData data = UntisGpuParser::parse({.timetable = QStringLiteral("1,10a,SMI,MA,R1,2,3\n"
                                                                                 "2,10a,SMI,MA,R1,2,0\n"
                                                                                 "3,10a\n")});
    ASSERT_EQ(data.lessonTimes.size(), 3);
    // An index is the number in the file minus one, so day 2 gives 1 and period 3 gives 2. A
    // period of 0 gives -1, and so does the day that the short third row lacks.
    EXPECT_EQ(data.lessonTimes[0].dayIndex(), 1);
    EXPECT_EQ(data.lessonTimes[0].periodIndex(), 2);
    EXPECT_EQ(data.lessonTimes[0].room, "R1");
    EXPECT_EQ(data.lessonTimes[1].periodIndex(), -1);
    EXPECT_EQ(data.lessonTimes[2].dayIndex(), -1);
}

TEST(UntisGpuParserTest, NamedRecordsNeedAShortName)
{
    // The 27 semicolons after Smith put Anna at index 28, the 29th field, and four more put the
    // address at index 32.
    const QString longTeacher = QStringLiteral("SMI;Smith") + QString(26, u';') + QStringLiteral(";Anna;;;;a@b.test");
    const UntisGpuData data = UntisGpuParser::parse({.classes = QStringLiteral("5a;Five A\n;nameless\n"),
        .teachers = longTeacher + QStringLiteral("\nJON;Jones\nABC\n"),
        .rooms = QStringLiteral("R1;Lab;;;;;;30\nR2;;;;;;;x\n"),
        .subjects = QStringLiteral("MA;\n"),
        .students = QStringLiteral("S1\n ;x\nS2\n")});
    ASSERT_EQ(data.classes.size(), 1);
    EXPECT_EQ(data.classes[0].displayName(), "Five A");
    ASSERT_EQ(data.teachers.size(), 3);
    EXPECT_EQ(data.teachers[0].name(), "Anna Smith");
    EXPECT_EQ(data.teachers[0].email, "a@b.test");
    // Fewer than 29 fields: no first name.
    EXPECT_EQ(data.teachers[1].name(), "Jones");
    EXPECT_EQ(data.teachers[2].name(), "ABC");
    ASSERT_EQ(data.rooms.size(), 2);
    EXPECT_EQ(data.rooms[0].capacity, 30);
    // A capacity that is not a number stays unset instead of becoming 0, unlike the weekly periods
    // of a lesson.
    EXPECT_EQ(data.rooms[1].capacity, std::nullopt);
    EXPECT_EQ(data.rooms[1].displayName(), "R2");
    EXPECT_EQ(data.subjects[0].displayName(), "MA");
    // The middle row has only a space as its short name, which counts as no name.
    EXPECT_EQ(data.students.size(), 2);
}

// Only the last line that is not blank decides, so the empty lines after "S2 do not hide the cut.
// Quotes are matched line by line: the accepted text holds five in all, an odd number, yet its
// last line is balanced.
TEST(UntisGpuParserTest, TextCutInsideAQuoteIsRefusedNamingTheFile)
{
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [] { UntisGpuParser::parse({.lessons = QStringLiteral("1;1;;;\"5a\"\n2;1;;;\"5b\";\"T\";\"M")}); }),
        QStringLiteral("GPU002.TXT ends inside a quoted field; it looks truncated."));
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [] { UntisGpuParser::parse({.students = QStringLiteral("\"S1\"\n\"S2\n\n")}); }),
        QStringLiteral("GPU010.TXT ends inside a quoted field; it looks truncated."));
    // A quote left open on an earlier line only spoils that row.
    EXPECT_EQ(UntisGpuParser::parse({.lessons = QStringLiteral("1;1;;;\"5a\n2;1;;;\"\"\"5b\"\n")}).lessons.size(), 2);
}

}  // namespace
}  // namespace kt
