/*
 * Checks the timetable sheet of a single item, with days as columns and times as rows. The helpers
 * make grids and sessions from minutes since midnight; ItemSheet builds a sheet from them, and the
 * tests read it back through a probe. Row 1 holds the title and row 2 the headers, so time row 0
 * is sheet row 3 and Monday is column B. The row lookup and the cell text are also tested
 * directly, without a sheet. One test prints a workbook through external programs and is skipped
 * where they are not installed.
 */
#include "kt01/export/excel/individual_sheet_builder.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/excel/sheet_probe.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "support/run_to_end.h"

namespace kt {
namespace {

// Takes minutes since midnight and pads both parts: 530 gives 8 and 50, so "08:50".
QString clock(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

TimeCollectionData grid(const QString& id, int days, const std::vector<std::pair<int, int>>& intervals)
{
    // Intervals are pairs of start and duration in minutes. Each slot's index is the size of the
    // list before it is added, so the indices run from 0 in the order given.
    TimeCollectionData data{id, days, {}};
    for (const auto& [start, duration] : intervals)
        data.timeSlots.push_back(
            {static_cast<int>(data.timeSlots.size()), clock(start), clock(start + duration), start, duration});
    return data;
}

// A placed session of the lecture at the minutes given (none for a session without them).
SessionData session(
    const QString& lecture, int day, std::optional<int> start = std::nullopt, int slotMinutes = 45, int minutes = 45)
{
    SessionData data;
    data.lectureName = lecture;
    data.backgroundColor = QStringLiteral("#1976D2");
    data.fontColor = QStringLiteral("#FFFFFF");
    data.dayOfWeek = day;
    // Without a start, the three minute fields keep their defaults, and the session can be placed
    // only by its slot number. With one, slotMinutes is the length of the slot it starts in and
    // minutes its whole length, breaks included: 45 and 95 describe a double period with a
    // five-minute break.
    if (start) {
        data.startMinutes = start;
        data.slotDurationMinutes = slotMinutes;
        data.durationMinutes = minutes;
    }
    return data;
}

// Builds the sheet of an unnamed item with the default strings. The probe is made last, so it sees
// the finished cells and styles.
struct ItemSheet {
    ItemSheet(const std::vector<SessionData>& sessions, const std::vector<TimeCollectionData>& grids)
    {
        TimetableData timetable;
        timetable.sessions = sessions;
        XlsxSheet& sheet = workbook.addSheet(QStringLiteral("Item"));
        buildIndividualSheet(sheet, timetable, grids, ExcelStrings());
        probe.emplace(sheet, workbook.styles());
    }

    XlsxWorkbook workbook;
    // Optional because the sheet it reads exists only once the constructor's body has run.
    std::optional<test::SheetProbe> probe;
};

// 08:00-08:45 and 08:50-09:35. A session over both rows has to count the gap: 45 + 5 + 45 = 95
// minutes.
const std::vector<std::pair<int, int>> kGappedRows = {{480, 45}, {530, 45}};

TEST(IndividualSheet, WithoutGridsOrSessionsItShowsOneEmptyMondayRow)
{
    // With no grid to take times or days from, the sheet falls back to one row labelled 1 and one
    // day. The used range still begins at A1, above the headers, though the item has no name.
    const ItemSheet item({}, {});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Time"));
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("Monday"));
    EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("1"));
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QString());
    EXPECT_TRUE(sheet.style(QStringLiteral("B3")).border);
    EXPECT_FALSE(sheet.style(QStringLiteral("B3")).fillColor);
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:B3"));
    EXPECT_TRUE(sheet.merges.isEmpty());
}

TEST(IndividualSheet, TimeRowsAreDistinctAndTheLongerComesFirstAtOneStart)
{
    // Four intervals give three rows, since both grids contain 08:50-09:35. At 08:00 the 90-minute
    // interval goes above the 45-minute one.
    const ItemSheet item({},
        {grid(QStringLiteral("1"), 1, {{480, 45}, {530, 45}}), grid(QStringLiteral("2"), 1, {{480, 90}, {530, 45}})});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("08:00-09:30"));
    EXPECT_EQ(sheet.text(QStringLiteral("A4")), QStringLiteral("08:00-08:45"));
    EXPECT_EQ(sheet.text(QStringLiteral("A5")), QStringLiteral("08:50-09:35"));
    EXPECT_FALSE(sheet.has(QStringLiteral("A6")));
    EXPECT_EQ(sheet.style(QStringLiteral("A3")).fillColor, QStringLiteral("F2F2F2"));
}

TEST(IndividualSheet, ASessionOverTwoRowsIsOneMergedCell)
{
    // 08:00 plus 95 minutes ends at 09:35, exactly where the second row ends, so the session
    // covers both rows.
    const ItemSheet item(
        {session(QStringLiteral("Maths"), 0, 480, 45, 95)}, {grid(QStringLiteral("1"), 1, kGappedRows)});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.merges, QStringList{QStringLiteral("B3:B4")});
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths"));
    EXPECT_EQ(sheet.text(QStringLiteral("B4")), QString());
    const XlsxStyle& style = sheet.style(QStringLiteral("B3"));
    EXPECT_EQ(style.fillColor, QStringLiteral("1976D2"));
    EXPECT_EQ(style.fontColor, QStringLiteral("FFFFFF"));
    EXPECT_TRUE(style.wrapText);
    // The covered cell has no text but carries the same style, so fill and border are set over the
    // whole merged area.
    EXPECT_EQ(sheet.style(QStringLiteral("B4")), style);
}

TEST(IndividualSheet, ASessionBelowTheTimeRowsAddsNumberedRows)
{
    SessionData late = session(QStringLiteral("Late"), 0);
    // Slots count from zero, and this session has no minutes, so it belongs in the tenth row. The
    // grid supplies six, and rows 7 to 10 have to be added with plain numbers as labels.
    late.timeSlot = 9;
    std::vector<std::pair<int, int>> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({480 + 60 * i, 45});
    const ItemSheet item({late}, {grid(QStringLiteral("1"), 1, six)});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("A8")), QStringLiteral("13:00-13:45"));
    // The row numbered n stands in sheet row n + 2, below the title and the headers: number 10 is
    // in A12, beside the session in B12.
    for (int row = 7; row <= 10; ++row)
        EXPECT_EQ(sheet.text(QStringLiteral("A%1").arg(row + 2)), QString::number(row));
    EXPECT_FALSE(sheet.has(QStringLiteral("A13")));
    EXPECT_EQ(sheet.text(QStringLiteral("B12")), QStringLiteral("Late"));
}

TEST(IndividualSheet, DaysFollowTheGridsAndThePlacedSessions)
{
    // The five-day grid gives columns B to F. Day 6 lies outside it but holds a session, so Sunday
    // follows Friday directly and the empty Saturday gets no column. A session on day -1 belongs
    // to no day and is left out.
    const ItemSheet item({session(QStringLiteral("Sunday Club"), 6, 480), session(QStringLiteral("Nowhere"), -1, 480)},
        {grid(QStringLiteral("1"), 5, {{480, 45}})});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("F2")), QStringLiteral("Friday"));
    EXPECT_EQ(sheet.text(QStringLiteral("G2")), QStringLiteral("Sunday"));
    EXPECT_FALSE(sheet.has(QStringLiteral("H2")));
    EXPECT_EQ(sheet.text(QStringLiteral("G3")), QStringLiteral("Sunday Club"));
    // A session that should not appear has no cell of its own to look at, so the whole sheet is
    // searched.
    for (const auto& [reference, cell] : sheet.cells)
        EXPECT_NE(cell.text, QStringLiteral("Nowhere")) << reference.toStdString();
}

TEST(IndividualSheet, ASessionStartingInsideAnotherJoinsItsCell)
{
    // Maths comes first and takes both rows; Physics starts in the second of them, so its text
    // joins the merged cell. The first session's colour stays, and the second Maths session adds
    // no second line because its text is already there.
    SessionData second = session(QStringLiteral("Physics"), 0, 530);
    second.backgroundColor = QStringLiteral("#FFEB3B");
    const ItemSheet item(
        {session(QStringLiteral("Maths"), 0, 480, 45, 95), second, session(QStringLiteral("Maths"), 0, 480)},
        {grid(QStringLiteral("1"), 1, kGappedRows)});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_EQ(sheet.merges, QStringList{QStringLiteral("B3:B4")});
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths\nPhysics"));
    EXPECT_EQ(sheet.style(QStringLiteral("B3")).fillColor, QStringLiteral("1976D2"));
    EXPECT_EQ(sheet.text(QStringLiteral("B4")), QString());
}

TEST(IndividualSheet, AMergeStopsBeforeTheNextSessionOfTheDay)
{
    // The order of the list matters here. Physics is listed first and already holds the 08:50 row
    // when Maths is laid out, so Maths keeps only its first row and nothing is merged.
    const ItemSheet item({session(QStringLiteral("Physics"), 0, 530), session(QStringLiteral("Maths"), 0, 480, 45, 95)},
        {grid(QStringLiteral("1"), 1, kGappedRows)});
    const test::SheetProbe& sheet = *item.probe;
    EXPECT_TRUE(sheet.merges.isEmpty());
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths"));
    EXPECT_EQ(sheet.text(QStringLiteral("B4")), QStringLiteral("Physics"));
}

TEST(IndividualSheet, AColourThatDoesNotNormaliseLeavesTheCellUnfilledWithBlackText)
{
    SessionData pale = session(QStringLiteral("Art"), 0, 480);
    // Neither the short form nor the rgb() form is a six-digit colour. The style then has no fill
    // and no font colour at all, which leaves the default black text, while the border stays.
    pale.backgroundColor = QStringLiteral("#ABC");
    pale.fontColor = QStringLiteral("rgb(0, 0, 0)");
    const ItemSheet item({pale}, {grid(QStringLiteral("1"), 1, kGappedRows)});
    const XlsxStyle& style = item.probe->style(QStringLiteral("B3"));
    EXPECT_FALSE(style.fillColor);
    EXPECT_FALSE(style.fontColor);
    EXPECT_TRUE(style.border);
}

// A printed sheet says whose it is, keeps its headers in view and asks for the region's paper.
TEST(IndividualSheet, ATitleRowNamesTheItemAboveFrozenHeadersOnTheRegionsPaper)
{
    // Built without ItemSheet, which sets neither a name nor the paper.
    TimetableData timetable;
    timetable.name = QStringLiteral("ESO1: 1A");
    timetable.sessions = {session(QStringLiteral("Maths"), 0, 480)};
    for (const auto& [paper, code] : {std::pair{XlsxPaper::a4, "9"}, std::pair{XlsxPaper::letter, "1"}}) {
        // Adds the paper code to the message of a failure inside the loop, which otherwise would
        // not tell which paper was being tried.
        SCOPED_TRACE(code);
        ExcelStrings strings;
        strings.paper = paper;
        XlsxWorkbook workbook;
        XlsxSheet& built = workbook.addSheet(QStringLiteral("Item"));
        buildIndividualSheet(built, timetable, {grid(QStringLiteral("1"), 2, kGappedRows)}, strings);
        const test::SheetProbe sheet(built, workbook.styles());
        EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("ESO1: 1A"));
        EXPECT_TRUE(sheet.style(QStringLiteral("A1")).bold);
        EXPECT_GT(sheet.style(QStringLiteral("A1")).fontSize, sheet.style(QStringLiteral("A2")).fontSize);
        EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Time"));
        EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths"));
        EXPECT_EQ(sheet.pageSetup.at(QStringLiteral("paperSize")), QString::fromLatin1(code));
        // One column and two rows are frozen, so B3 is the first cell that scrolls. The whole map
        // is compared, so an additional pane attribute fails the test too.
        EXPECT_EQ(sheet.pane,
            (std::map<QString, QString>{{QStringLiteral("xSplit"), QStringLiteral("1")},
                {QStringLiteral("ySplit"), QStringLiteral("2")}, {QStringLiteral("topLeftCell"), QStringLiteral("B3")},
                {QStringLiteral("activePane"), QStringLiteral("bottomRight")},
                {QStringLiteral("state"), QStringLiteral("frozen")}}));
    }
}

TEST(IndividualSheet, ALongCellDoesNotStretchItsRowBeyondSixLines)
{
    // The 105 group names joined into one line would wrap to far more than six lines in a day
    // column.
    SessionData crowded = session(QStringLiteral("History"), 0, 480);
    QStringList groups;
    for (int i = 0; i < 105; ++i)
        groups.append(QStringLiteral("2BAC-B-%1").arg(i));
    crowded.studentGroupName = groups.join(QStringLiteral(", "));
    const ItemSheet item({crowded}, {grid(QStringLiteral("1"), 1, kGappedRows)});
    const test::SheetProbe& sheet = *item.probe;
    // The whole text stays in the cell; only the row's height is bounded.
    EXPECT_TRUE(sheet.text(QStringLiteral("B3")).contains(QStringLiteral("2BAC-B-104")));
    // Row heights are looked up from zero, so index 2 is sheet row 3, the first time row.
    EXPECT_EQ(sheet.rowHeight(2), rowHeightForLines(6, 10));
}

// A week of lessons of a hundred groups each (a class listed group by group) prints on at most
// two pages, as the office suite lays it out.
TEST(IndividualSheet, AWeekOfLongTextsPrintsOnAtMostTwoPages)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (soffice.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "soffice or pdfinfo not found (Debian packages libreoffice-calc-nogui, poppler-utils); the "
                        "printed page count is not checked here";
    QStringList groups;
    for (int i = 0; i < 105; ++i)
        groups.append(QStringLiteral("2BAC-B-%1").arg(i));
    // Eight periods of 55 minutes, one an hour from 08:00. Over five days they make 40 sessions,
    // each with the long group list, so every row reaches its height limit.
    std::vector<std::pair<int, int>> periods;
    for (int slot = 0; slot < 8; ++slot)
        periods.push_back({480 + 60 * slot, 55});
    TimetableData timetable;
    timetable.name = QStringLiteral("GH2");
    for (int day = 0; day < 5; ++day) {
        for (const auto& [start, length] : periods) {
            SessionData lesson = session(QStringLiteral("Historia de España"), day, start, length, length);
            lesson.studentGroupName = groups.join(QStringLiteral(", "));
            timetable.sessions.push_back(lesson);
        }
    }
    XlsxWorkbook workbook;
    buildIndividualSheet(
        workbook.addSheet(QStringLiteral("GH2")), timetable, {grid(QStringLiteral("1"), 5, periods)}, ExcelStrings());
    // Holds both the workbook and the PDF, and is deleted with its contents when the test ends.
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("long.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(workbook.encode());
    // Closing writes out what is still buffered; the office suite opens the file from another
    // process and would otherwise find it incomplete.
    file.close();
    test::convertWorkbook(soffice, file.fileName(), QStringLiteral("pdf"), folder.path());
    const QString info = QString::fromUtf8(test::runToEnd(pdfinfo, {folder.filePath(QStringLiteral("long.pdf"))}));
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Stops here when the page count cannot be read, because the captured text would be empty and
    // convert to 0, which would pass the check below.
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_LE(pages.captured(1).toInt(), 2);
}

TEST(ExcelStrings, LetterInNorthAmericaA4Elsewhere)
{
    // The territory decides, not the language: Spanish gives Letter for Mexico and A4 for Spain,
    // and both Canadian locales give Letter. The "C" locale names no country and gets A4.
    const std::pair<const char*, XlsxPaper> cases[] = {{"en_US", XlsxPaper::letter}, {"fr_CA", XlsxPaper::letter},
        {"en_CA", XlsxPaper::letter}, {"es_MX", XlsxPaper::letter}, {"en_GB", XlsxPaper::a4}, {"de_DE", XlsxPaper::a4},
        {"es_ES", XlsxPaper::a4}, {"pt_BR", XlsxPaper::a4}, {"C", XlsxPaper::a4}};
    for (const auto& [locale, paper] : cases)
        EXPECT_EQ(ExcelStrings::paperOf(QLocale(QString::fromLatin1(locale))), paper) << locale;
}

TEST(IndividualSheet, RowsOfASessionFollowItsStartAndSlotLength)
{
    // Sorted, the rows are 0 for 08:00-09:30, 1 for 08:00-08:45, 2 for 08:50-09:35 and 3 for
    // 09:40-10:25. The start picks the candidates and the slot length chooses between them. A
    // length of 50 matches neither row at 08:00, so the first of them is taken.
    const ItemSheetRows rows({grid(QStringLiteral("1"), 1, {{480, 45}, {480, 90}, {530, 45}, {580, 45}})});
    EXPECT_EQ(rows.rowOf(session(QStringLiteral("A"), 0, 480, 45)), 1);
    EXPECT_EQ(rows.rowOf(session(QStringLiteral("A"), 0, 480, 90)), 0);
    EXPECT_EQ(rows.rowOf(session(QStringLiteral("A"), 0, 480, 50)), 0);
    // No row starts at minute 700, so the slot number decides.
    SessionData off = session(QStringLiteral("A"), 0, 700);
    off.timeSlot = 3;
    EXPECT_EQ(rows.rowOf(off), 3);
    // From 08:00 for 145 minutes: the 08:00-08:45 row, then 08:50 and 09:40, both inside.
    EXPECT_EQ(rows.spanOf(session(QStringLiteral("A"), 0, 480, 45, 145), 1), 3);
    // A row that starts before the session ends the count.
    EXPECT_EQ(rows.spanOf(session(QStringLiteral("A"), 0, 530, 45, 95), 0), 1);
    // Without minutes the span comes from the duration, counted in slots and raised to at least 1.
    // It is not cut at the last row: 3 slots from row 7 stay 3 although the grid has four rows, as
    // numbered rows can be added below.
    SessionData unknown = session(QStringLiteral("A"), 0);
    unknown.duration = 0;
    EXPECT_EQ(rows.spanOf(unknown, 0), 1);
    unknown.duration = 3;
    EXPECT_EQ(rows.spanOf(unknown, 7), 3);
}

// A row is as high as the lines over it need (a merged cell shares its lines among its rows), so
// an office suite draws no cell's text over the next row; every sheet prints one page wide.
TEST(IndividualSheet, EveryRowIsTallEnoughForTheLinesOverItAndTheSheetPrintsOnePageWide)
{
    SessionData three = session(QStringLiteral("Maths"), 0, 480);
    three.studentGroupName = QStringLiteral("7");
    three.roomName = QStringLiteral("R101");
    SessionData four = session(QStringLiteral("PE"), 1, 480, 45, 95);
    four.studentGroupName = QStringLiteral("8, 9: 9a");
    four.professorName = QStringLiteral("Bruno, Chen");
    four.roomName = QStringLiteral("Gym");
    const ItemSheet item({three, four}, {grid(QStringLiteral("1"), 2, kGappedRows)});
    const test::SheetProbe& sheet = *item.probe;
    // The sums below hold only if the second session really covers both rows, so the test stops
    // here otherwise.
    ASSERT_EQ(sheet.merges, QStringList{QStringLiteral("C3:C4")});
    EXPECT_GE(sheet.rowHeight(2), rowHeightForLines(3, 10));
    // The first row must hold the three lines of its own cell. The merged cell's four lines need
    // only fit in both rows together, yet the second row still has to be taller than a single
    // line.
    EXPECT_GE(sheet.rowHeight(2) + sheet.rowHeight(3), rowHeightForLines(4, 10));
    EXPECT_GT(sheet.rowHeight(3), rowHeightForLines(1, 10));
    // A fitToHeight of 0 leaves the number of pages downwards open, so the sheet is shrunk to one
    // page in width only.
    EXPECT_EQ(sheet.pageSetup,
        (std::map<QString, QString>{{QStringLiteral("paperSize"), QStringLiteral("9")},
            {QStringLiteral("orientation"), QStringLiteral("landscape")},
            {QStringLiteral("fitToWidth"), QStringLiteral("1")},
            {QStringLiteral("fitToHeight"), QStringLiteral("0")}}));
}

// The extracted texts already leave out the item itself, so every line present is shown: a
// teacher's sheet names her co-teachers, a group's sheet the course sharing the lesson.
TEST(IndividualSheet, ACellShowsEveryLinePresentOnceWithoutBlanks)
{
    // Lines are trimmed before they are compared, so " Choir " and the group "Choir" make one
    // line, and the blank room makes none. The order is lecture, groups, professor, room.
    SessionData data;
    data.lectureName = QStringLiteral(" Choir ");
    data.studentGroupName = QStringLiteral("Choir");
    data.professorName = QStringLiteral("Ada Lovelace");
    data.roomName = QStringLiteral("  ");
    EXPECT_EQ(_composeCell(data), QStringLiteral("Choir\nAda Lovelace"));
    data.studentGroupName = QStringLiteral("1A");
    data.roomName = QStringLiteral("Lab");
    EXPECT_EQ(_composeCell(data), QStringLiteral("Choir\n1A\nAda Lovelace\nLab"));
    // An absent value is skipped like a blank one and leaves no empty line between its neighbours.
    data.professorName.reset();
    EXPECT_EQ(_composeCell(data), QStringLiteral("Choir\n1A\nLab"));
}

}  // namespace
}  // namespace kt
