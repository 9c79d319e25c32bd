/*
 * Checks the text helpers of the Excel export: short times, colours, sheet names, wrapped line
 * counts with the row heights they lead to, and the labels in ExcelStrings. Most tests run a table
 * of inputs through one function and print the input of a case that fails. The sheet name table
 * depends on its order, because its cases share the set of names already taken.
 */
#include "kt01/export/excel/excel_format_utils.h"

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_strings.h"
#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(ExcelFormatUtils, ShortTimePadsHoursAndMinutesAndKeepsWhatItCannotRead)
{
    // Seconds are dropped and blanks trimmed. Text without a readable hour and minute is otherwise
    // left alone: " 0930 " has no colon and gives "0930".
    const TextCase cases[] = {{"8:5", "08:05"}, {"08:00:00", "08:00"}, {" 9:30 ", "09:30"}, {"8:xx", "8:xx"},
        {" 0930 ", "0930"}, {"xx:15", "xx:15"}, {"", ""}};
    for (const TextCase& c : cases)
        EXPECT_EQ(shortTime(QString::fromLatin1(c.input)), QString::fromLatin1(c.expected)) << c.input;
}

TEST(ExcelFormatUtils, TimeRangeLabelJoinsBothShortTimes)
{
    EXPECT_EQ(timeRangeLabel(QStringLiteral("8:0"), QStringLiteral("08:45:00")), QStringLiteral("08:00-08:45"));
}

TEST(ExcelFormatUtils, NormalizeHexGivesSixUpperCaseDigitsOrNothing)
{
    // Eight digits lose their last two, so #ff000080 gives FF0000. Three-digit colours are not
    // expanded, no more than one leading # is accepted, and a null string counts as no colour.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("#1976d2"), QStringLiteral("1976D2")},
        {QStringLiteral("#ff000080"), QStringLiteral("FF0000")},
        {QStringLiteral(" abcdef "), QStringLiteral("ABCDEF")},
        {QStringLiteral("#abc"), std::nullopt},
        {QStringLiteral("rgb(1, 2, 3)"), std::nullopt},
        {QStringLiteral("##123456"), std::nullopt},
        {QStringLiteral("#12345g"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(normalizeHex(input), expected) << input.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ExcelFormatUtils, SanitizeSheetNameGivesValidDistinctNames)
{
    const QString forty = QStringLiteral("Mathematics and Physics for Year Eleven!");
    ASSERT_EQ(forty.size(), 40);
    // Shares its first 31 characters with the name above, so both would be cut to the same text.
    // With the suffix, 26 characters, the ellipsis and the four of " (2)" make exactly 31.
    const QString sameStart = forty.left(31) + QStringLiteral("XYZ");
    const TextCase plain[] = {{"A/B", "A B"}, {"A?B", "A B (2)"}, {"A:B", "A B (3)"}, {"O'Neil", "O Neil"},
        {"***", "Sheet"}, {"[x]  \\ y", "x y"}, {"Rooms", "Rooms"}, {"rooms", "rooms (2)"}, {"SHEET", "SHEET (2)"}};
    // Each call adds the name it returns, so a result depends on the rows before it: "A/B" takes
    // "A B", and "A?B" then gets "A B (2)". Case is ignored, which is why "SHEET" collides with
    // the "Sheet" made from "***".
    QSet<QString> used;
    for (const TextCase& c : plain)
        EXPECT_EQ(sanitizeSheetName(QString::fromLatin1(c.input), used), QString::fromLatin1(c.expected)) << c.input;
    // A cut name ends in an ellipsis, so that the reader sees it goes on.
    EXPECT_EQ(sanitizeSheetName(forty, used), forty.left(30) + QChar(0x2026));
    // Taken: cut shorter, so that the suffix fits.
    EXPECT_EQ(sanitizeSheetName(sameStart, used), forty.left(26).trimmed() + QChar(0x2026) + QStringLiteral(" (2)"));
    // A name of exactly 31 characters fits whole.
    EXPECT_EQ(sanitizeSheetName(forty.left(31), used), forty.left(31));
}

// A long name is cut before a character that lies outside the basic plane, never inside it.
TEST(ExcelFormatUtils, ACutSheetNameKeepsWholeCharacters)
{
    QSet<QString> used;
    // Each emoji takes two UTF-16 units, so 29 + 4 = 33. Keeping 30 units would split the first
    // pair; the cut falls back to 29, and the ellipsis makes 30.
    const QString name = QString(29, QLatin1Char('a')) + QString::fromUtf8("\U0001F600\U0001F600");
    ASSERT_EQ(name.size(), 33);
    const QString sheet = sanitizeSheetName(name, used);
    EXPECT_EQ(sheet, QString(29, QLatin1Char('a')) + QChar(0x2026));
    EXPECT_LE(sheet.size(), 31);
}

TEST(ExcelFormatUtils, AWrappingCellCountsItsOwnLinesAndTheirBreaksAtBlanks)
{
    // Empty text still counts as one line. The 34-letter word fills lines of 13, 13 and 8; in the
    // five-line case "Sciences, Physics" needs 17 characters and so breaks at its blank.
    const struct {
        const char* text;
        double width;
        double size;
        int lines;
    } cases[] = {
        {"Maths", 22, 10, 1},
        {"", 22, 10, 1},
        {"Maths\n7\nR101", 22, 10, 3},
        // 13 characters a line: words are not broken where they fit on a line of their own.
        {"Advanced Mathematics, Environmental Sciences, Physics", 12, 9, 5},
        {"Advanced Mathematics, Environmental Sciences, Physics", 36, 9, 2},
        // A word longer than a line is broken inside itself.
        {"Supercalifragilisticexpialidocious", 12, 9, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrappedLineCount(QString::fromLatin1(c.text), c.width, c.size), c.lines) << c.text;
    EXPECT_LT(rowHeightForLines(1, 10), rowHeightForLines(2, 10));
    EXPECT_GE(rowHeightForLines(3, 10), 3 * 10 * 1.2);
}

TEST(ExcelFormatUtils, DayNameFallsBackToANumberOutsideTheWeek)
{
    // Days count from zero at Monday. Outside 0 to 6 the label shows the index plus one, so 7
    // gives "Day 8".
    const ExcelStrings strings;
    EXPECT_EQ(strings.dayName(0), QStringLiteral("Monday"));
    EXPECT_EQ(strings.dayName(6), QStringLiteral("Sunday"));
    EXPECT_EQ(strings.dayName(7), QStringLiteral("Day 8"));
    EXPECT_EQ(strings.dayName(-1), QStringLiteral("Day 0"));
}

TEST(ExcelFormatUtils, TheCatalogueGivesTheLabels)
{
    // A default ExcelStrings holds the English labels, so the English catalogue has to agree with
    // them. The German check at the end shows that the day names do follow the catalogue passed
    // in.
    const ExcelStrings fromCatalogue = ExcelStrings::fromCatalogue(*lookupS(QLocale(QLocale::English)));
    const ExcelStrings english;
    EXPECT_EQ(fromCatalogue.dayNames, english.dayNames);
    EXPECT_EQ(fromCatalogue.timeColumnHeader, english.timeColumnHeader);
    EXPECT_EQ(fromCatalogue.multiSessionLabel, english.multiSessionLabel);
    EXPECT_EQ(fromCatalogue.studentPosterTitle, english.studentPosterTitle);
    EXPECT_EQ(fromCatalogue.teacherPosterTitle, english.teacherPosterTitle);
    EXPECT_EQ(fromCatalogue.studentGroupsLabel, english.studentGroupsLabel);
    EXPECT_EQ(fromCatalogue.professorsLabel, english.professorsLabel);
    const ExcelStrings german = ExcelStrings::fromCatalogue(*lookupS(QLocale(QLocale::German)));
    EXPECT_NE(german.dayNames.first(), english.dayNames.first());
}

}  // namespace
}  // namespace kt
