/*
 * Checks how a whole-school report is cut into pages, how its rows are built and sized, and what
 * ends up in the printed file. The layout gives the columns, paginate splits columns and row
 * heights into pages, and buildRow turns the sessions of one teacher or group into cells for the
 * columns of one page. Most tests call these steps directly with small inputs. The last ones run
 * the full generator, save a PDF and read its words back with poppler, and they are skipped where
 * those tools are absent.
 */
#include "kt01/export/pdf/school_report_generator.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// A layout of the page with `perDay[d]` columns on day d.
SchoolReportLayout columnsOnDays(PageOrientation orientation, const std::vector<int>& perDay)
{
    // Only the page format and the columns are filled. Pagination takes the row heights as a
    // separate argument, so no school is needed.
    SchoolReportLayout layout;
    layout.pageFormat = PDFLayoutCalculator::getPageFormat(PageSize::a4, orientation);
    for (int day = 0; day < static_cast<int>(perDay.size()); ++day) {
        // Columns are appended day by day, since a page is a contiguous range of this list.
        for (int column = 0; column < perDay[static_cast<std::size_t>(day)]; ++column)
            layout.timeColumns.push_back({day, QString(), 480 + 60 * column, 60});
    }
    return layout;
}

std::vector<std::pair<int, int>> columnRanges(const std::vector<ReportPage>& pages)
{
    std::vector<std::pair<int, int>> ranges;
    // Both ranges of a page are half open: {0, 8} holds columns 0 to 7 and the next page begins at
    // 8.
    for (const ReportPage& page : pages)
        ranges.emplace_back(page.columnStart, page.columnEnd);
    return ranges;
}

TEST(SchoolReportGenerator, ColumnsPerPageLeaveRoomForTheLabels)
{
    const PageFormat portrait = PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait);
    const PageFormat landscape = PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::landscape);
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage(portrait), 8);
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage(landscape), 13);
    // After 36 points on each side, 48 of the 120 are left for labels and columns together. One
    // column is still promised, so a report on a tiny page has something to show.
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage({120, 400, 0, 0, 0, 0}), 1);
}

// Rows of one line of the smallest text, as many as the given number fit on a page.
std::vector<double> oneLineRows(int count)
{
    return std::vector<double>(static_cast<std::size_t>(count), SchoolReportGenerator::kRowUnit);
}

// A page height that holds exactly 23 of these rows, so the expected bands can be counted by hand.
constexpr double kTwentyThreeRows = 23 * SchoolReportGenerator::kRowUnit;

TEST(SchoolReportGenerator, ColumnChunksKeepEachDayTogetherWhereItFits)
{
    struct Case {
        std::vector<int> perDay;
        std::vector<std::pair<int, int>> chunks;
    };
    // A portrait page holds 8 columns. Ten on one day must be split into 8 and 2. Two days of 5
    // would make 10, so the second starts a new page, while four days of 2 fill one page exactly.
    // In {3, 10, 2} the long day starts on its own page and leaves a rest of 2 columns; the last
    // day does not join that rest, although both would fit.
    const std::vector<Case> cases = {
        {{10}, {{0, 8}, {8, 10}}},
        {{5, 5}, {{0, 5}, {5, 10}}},
        {{2, 2, 2, 2}, {{0, 8}}},
        {{3, 10, 2}, {{0, 3}, {3, 11}, {11, 13}, {13, 15}}},
        {{4, 4, 1}, {{0, 8}, {8, 9}}},
    };
    for (const Case& c : cases) {
        const SchoolReportLayout layout = columnsOnDays(PageOrientation::portrait, c.perDay);
        EXPECT_EQ(columnRanges(SchoolReportGenerator::paginate(layout, oneLineRows(1), kTwentyThreeRows)), c.chunks)
            << c.perDay.size();
    }
}

TEST(SchoolReportGenerator, RowBandsAreOutermostAndEachHasEveryColumnChunk)
{
    const SchoolReportLayout layout = columnsOnDays(PageOrientation::landscape, {6, 6, 6, 6, 6});
    const std::vector<ReportPage> pages = SchoolReportGenerator::paginate(layout, oneLineRows(50), kTwentyThreeRows);
    // Landscape holds 13 columns, so two days of 6 fit and a third does not: chunks of 12, 12 and
    // 6. Fifty rows make bands of 23, 23 and 4. The fields are column start and end, then row
    // start and end, and the columns advance first.
    const std::vector<ReportPage> expected = {{0, 12, 0, 23}, {12, 24, 0, 23}, {24, 30, 0, 23}, {0, 12, 23, 46},
        {12, 24, 23, 46}, {24, 30, 23, 46}, {0, 12, 46, 50}, {12, 24, 46, 50}, {24, 30, 46, 50}};
    EXPECT_EQ(pages, expected);
    // The result is never an empty list here: without rows there is one blank page, and without
    // columns the rows are still paged so that their labels can be printed.
    EXPECT_EQ(SchoolReportGenerator::paginate(layout, {}, kTwentyThreeRows), (std::vector<ReportPage>{{0, 0, 0, 0}}));
    EXPECT_EQ(SchoolReportGenerator::paginate(columnsOnDays(PageOrientation::landscape, {}), oneLineRows(3), 100),
        (std::vector<ReportPage>{{0, 0, 0, 3}}));
}

// Taller rows make shorter bands: a band holds the rows that fit, and a row taller than a page
// still gets a band of its own.
TEST(SchoolReportGenerator, ABandHoldsTheRowsThatFitItsHeight)
{
    const SchoolReportLayout layout = columnsOnDays(PageOrientation::landscape, {2});
    // With 80 points to fill, 30 + 30 = 60 fits and another 50 does not. 50 + 16 = 66 fits and 200
    // does not. The 200 exceeds the page and stands alone, and the 10 after it starts a new band.
    const std::vector<ReportPage> pages = SchoolReportGenerator::paginate(layout, {30, 30, 50, 16, 200, 10}, 80);
    EXPECT_EQ(pages, (std::vector<ReportPage>{{0, 2, 0, 2}, {0, 2, 2, 4}, {0, 2, 4, 5}, {0, 2, 5, 6}}));
}

TEST(SchoolReportGenerator, ColumnsFillTheWidthBesideTheLabels)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(501, 8), 50);
    // No columns must give 0 instead of a division by zero. Where the width is infinite or too
    // small for the columns, they get the minimum of 46 points, even if they then overrun the
    // page.
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(501, 0), 0);
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(inf, 3), 46);
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(80, 3), 46);
}

TEST(SchoolReportGenerator, ARowIsAsHighAsItsLinesNeedAtTheSmallestTextSize)
{
    QImage image(1, 1, QImage::Format_RGB32);
    // The image serves only to measure text at 72 dots per inch, so the heights come out in
    // points. It is declared before the painter and therefore outlives it, as a painter needs its
    // device until it ends.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter measure(&image);
    PDFStyleManager styles;
    styles.initFonts();
    const PdfTextStyle cell = styles.getCellStyle();
    // Cell text is 10 points, so a scale of 0.6 takes it down to the smallest size of 6.
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::minimumScale(cell), 0.6);
    // A row with a single cell: one column wide, without a fill, holding the given text.
    const auto rowOf = [](const QString& text) { return ReportRow{QStringLiteral("Ada"), {{1, std::nullopt, text}}}; };
    const double one = SchoolReportGenerator::neededRowHeight(measure, rowOf(QStringLiteral("Maths")), 46, cell);
    const double three =
        SchoolReportGenerator::neededRowHeight(measure, rowOf(QStringLiteral("Maths\n7\nR101")), 46, cell);
    const double eight =
        SchoolReportGenerator::neededRowHeight(measure, rowOf(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8")), 46, cell);
    EXPECT_DOUBLE_EQ(one, SchoolReportGenerator::kRowUnit);
    // Three lines of 6-point text and the padding; a cell shows five lines at most.
    EXPECT_GE(three, 3 * 6 * 1.15 + 2 * SchoolReportGenerator::kCellPadding);
    EXPECT_GT(eight, three);
    // The bound is six lines at a generous spacing, 6 * 6 * 1.3 = 46.8 plus the padding. Eight
    // lines would need at least 8 * 6 * 1.15 = 55.2, so the check fails if the limit of five lines
    // is lost.
    EXPECT_LT(eight, 6 * 6 * 1.3 + 2 * SchoolReportGenerator::kCellPadding);
    // A long line wraps in a narrow cell, and so needs more height.
    const QString long_ = QStringLiteral("Advanced Mathematics, Environmental Sciences");
    EXPECT_GT(SchoolReportGenerator::neededRowHeight(measure, rowOf(long_), 46, cell),
        SchoolReportGenerator::neededRowHeight(measure, rowOf(long_), 400, cell));
}

TEST(SchoolReportGenerator, TextInACellUnderNinePointsIsHidden)
{
    const QString text = QStringLiteral("1\n2\n3\n4\n5\n6\n7");
    // The limit itself is hidden too: 9.0 in either direction gives no text, 9.5 in both gives all
    // of it. Text made of blanks also gives nothing, so a cell is not treated as filled.
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 9.0, 30), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 30, 9.0), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(QStringLiteral(" \n "), 30, 30), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 9.5, 9.5), text);
    // The last argument limits the lines. Cut text ends its fifth line with an ellipsis, while
    // text of exactly five lines stays as it is. Without the argument all seven lines above were
    // kept.
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 30, 30, 5), QStringLiteral("1\n2\n3\n4\n5\u2026"));
    EXPECT_EQ(
        SchoolReportGenerator::fittedText(QStringLiteral("1\n2\n3\n4\n5"), 30, 30, 5), QStringLiteral("1\n2\n3\n4\n5"));
}

// Ada's row over the whole week, or over the columns of the page given.
ReportRow adaRow(TimetableSchool& s, std::optional<ReportPage> page = std::nullopt)
{
    const SchoolReportLayout layout =
        PDFLayoutCalculator::calculateSchoolReportLayout(s.school(), PageSize::a4, PageOrientation::landscape, true);
    // The default page spans all columns of the week, so a test can address a cell by its column
    // in the whole layout.
    const int columns = static_cast<int>(layout.timeColumns.size());
    return SchoolReportGenerator::buildRow(
        *s.ada, layout, page.value_or(ReportPage{0, columns, 0, 1}), ItemSessions(&s.school()));
}

TEST(SchoolReportGenerator, ARowShowsEachSessionOverTheColumnsItLasts)
{
    TimetableSchool s;
    const ReportRow row = adaRow(s);
    EXPECT_EQ(row.label, QStringLiteral("Ada Lovelace"));
    // Six columns a day: four hourly slots and two short periods.
    int column = 0;
    // Keyed by the column where a cell starts, found by adding up the spans. Column 1 has no
    // entry, since the first session covers columns 0 and 1. Looking up a column where no cell
    // starts gives an empty cell, so a shifted session fails the text checks.
    std::map<int, ReportCell> cells;
    for (const ReportCell& cell : row.cells) {
        cells[column] = cell;
        column += cell.span;
    }
    // The spans add up to 5 days of 6 columns, so a cell spanning several columns replaces the
    // ones it covers and the row stays aligned with the header. Column 11 is thus the last of
    // Tuesday, 14 the third of Wednesday and 19 the second of Thursday.
    EXPECT_EQ(column, 30);
    EXPECT_EQ(cells[0].span, 2);
    EXPECT_EQ(cells[0].text, QStringLiteral("Maths\nESO1: 1A"));
    EXPECT_EQ(cells[0].fill, QColor(0x3F, 0x51, 0xB5));
    EXPECT_EQ(cells[0].textColor, QColor(Qt::white));
    EXPECT_FALSE(cells[2].fill.has_value());
    EXPECT_TRUE(cells[2].text.isEmpty());
    EXPECT_EQ(cells[11].text, QStringLiteral("Chemistry\nESO2: 2B"));
    // Both sessions of a collision are shown, the first one's colour fills the cell.
    EXPECT_EQ(cells[14].text, QStringLiteral("Art, ESO1: 1A\nHistory, ESO1: 1A"));
    EXPECT_EQ(cells[14].fill, QColor(0xE9, 0x1E, 0x63));
    // The multi-session names its subjects and its group, as every export does.
    EXPECT_EQ(cells[19].text, QStringLiteral("Advanced Mathematics, Environmental Sciences, Physics\nESO1: 1A"));
}

TEST(SchoolReportGenerator, ASessionCutAtAChunkEdgeDoesNotReappear)
{
    TimetableSchool s;
    // The page ends in the middle of the two-column session. Its cell shrinks to the one column
    // left but keeps the whole text.
    const ReportRow cut = adaRow(s, ReportPage{0, 1, 0, 1});
    ASSERT_EQ(cut.cells.size(), 1U);
    EXPECT_EQ(cut.cells[0].span, 1);
    EXPECT_EQ(cut.cells[0].text, QStringLiteral("Maths\nESO1: 1A"));
    // Column 1 opens this page and belongs to the same session, yet it is an empty cell: a session
    // is shown only where it starts.
    const ReportRow next = adaRow(s, ReportPage{1, 6, 0, 1});
    ASSERT_EQ(next.cells.size(), 5U);
    for (const ReportCell& cell : next.cells)
        EXPECT_TRUE(cell.text.isEmpty());
}

TEST(SchoolReportGenerator, UnplacedSessionsAndSessionsOffTheGridAreLeftOut)
{
    TimetableSchool s;
    // A location of -1, -1 means not placed; slot 7 lies beyond the slots of that day's grid.
    // Neither has a column, so both are skipped without an error and their former columns 0 and 11
    // turn empty.
    s.maths->sessions().front()->setLocation(-1, -1);
    s.chemistry->sessions().front()->setLocation(1, 7);
    const ReportRow row = adaRow(s);
    // Every cell one column wide; only the collision and the multi-session keep a text.
    ASSERT_EQ(row.cells.size(), 30U);
    std::vector<int> shown;
    for (int column = 0; column < 30; ++column) {
        if (!row.cells[static_cast<std::size_t>(column)].text.isEmpty())
            shown.push_back(column);
    }
    EXPECT_EQ(shown, (std::vector<int>{14, 19}));
}

TEST(SchoolReportGenerator, AGroupRowKeepsTheGroupLineWhenTheLectureIsNamedLikeTheGroup)
{
    TimetableSchool s;
    const Session& maths = *s.maths->sessions().front();
    // The subject line is dropped when it equals the name passed as last argument, since the row
    // would say it twice. A group's own row does not name the group either, which leaves the
    // teacher. With the name "1A" the subject returns.
    EXPECT_EQ(TimetableSessionTexts::reportCellText(maths, s.group1A, QStringLiteral("Maths")),
        QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(TimetableSessionTexts::reportCellText(maths, s.group1A, QStringLiteral("1A")),
        QStringLiteral("Maths\nAda Lovelace"));
    // The row of another item (a teacher's) keeps the group line.
    EXPECT_EQ(TimetableSessionTexts::reportCellText(maths, s.ada, QStringLiteral("Maths")), QStringLiteral("ESO1: 1A"));
}

TEST(SchoolReportGenerator, ItemLabelIsTheNameBeforeTheDescription)
{
    TimetableSchool s;
    // The label leaves out the course, which the cells of other rows do print, as in "ESO1: 1A".
    EXPECT_EQ(SchoolReportGenerator::itemLabel(*s.group1A), QStringLiteral("1A"));
    EXPECT_EQ(SchoolReportGenerator::itemLabel(*s.ada), QStringLiteral("Ada Lovelace"));
}

TEST(SchoolReportGenerator, AReportWithoutAGridFailsWithTheReportsMessage)
{
    SchoolBuilder builder;
    builder.addTeacher(QStringLiteral("Ada"));
    PDFStyleManager styles;
    SchoolReportGenerator generator(*builder.school, styles);
    ConsoleCapture console;
    // The layout's own error must arrive wrapped, with the kind of report in front of its message.
    // An unwrapped PDFLayoutError would pass the handler below and fail the test.
    try {
        generator.generateProfessorReport(PDFExportConfig{});
        ADD_FAILURE() << "no error";
    } catch (const PDFGenerationException& error) {
        EXPECT_EQ(
            error.message(), QStringLiteral("Failed to generate professor report: School has no time collection"));
        EXPECT_EQ(error.category(), ErrorCategory::generation);
    }
    EXPECT_TRUE(console.contains(QStringLiteral("error: Failed to generate professor report")));
}

QString pageText(const QString& path, int page)
{
    const QString number = QString::number(page);
    return runPoppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), number, QStringLiteral("-l"), number, path, QStringLiteral("-")});
}

TEST(SchoolReportGenerator, FiftyTeachersOverThirtyColumnsTakeNinePagesRowBandsFirst)
{
    KT_REQUIRE_POPPLER();
    SchoolBuilder builder;
    // Five days of six one-hour slots give 30 columns. Landscape pages hold 13, so they show
    // Monday and Tuesday, Wednesday and Thursday, then Friday alone.
    builder.addGrid(
        std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}, {660, 60}, {720, 60}, {780, 60}}));
    // The numbers are padded to two digits, which the pattern used to find them in the page text
    // relies on.
    for (int teacher = 1; teacher <= 50; ++teacher)
        builder.addTeacher(QStringLiteral("Teacher %1").arg(teacher, 2, 10, QLatin1Char('0')));
    PDFStyleManager styles;
    PDFExportConfig config;
    config.orientation = PageOrientation::landscape;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    SchoolReportGenerator(*builder.school, styles).generateProfessorReport(config).save(path);
    // Three bands of rows, each printed over the three chunks of days before the next band.
    ASSERT_EQ(pageCount(path), 9);
    const QStringList firstDays = {QStringLiteral("Mon"), QStringLiteral("Wed"), QStringLiteral("Fri")};
    const QRegularExpression teacher(QStringLiteral("Teacher (\\d\\d)"));
    // The number of rows in a band is not fixed here. It is read from the pages: the next band
    // must begin one after the last teacher shown, and only when all three chunks of the current
    // band have been seen.
    int bandStart = 1;
    for (int page = 0; page < 9; ++page) {
        const QString text = pageText(path, page + 1);
        std::vector<int> shown;
        for (const QRegularExpressionMatch& match : teacher.globalMatch(text))
            shown.push_back(match.captured(1).toInt());
        ASSERT_FALSE(shown.empty()) << page;
        // The band's teachers, in order, each once; every chunk of a band shows the same ones.
        EXPECT_EQ(shown.front(), bandStart) << page;
        for (std::size_t row = 1; row < shown.size(); ++row)
            EXPECT_EQ(shown[row], shown[row - 1] + 1) << page;
        if (page % 3 == 2)
            bandStart = shown.back() + 1;
        EXPECT_TRUE(text.contains(firstDays[page % 3])) << page << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Professor Schedule Report")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 9").arg(page + 1)));
    }
    // One past the last teacher, so the three bands together cover all fifty without a gap.
    EXPECT_EQ(bandStart, 51);
    EXPECT_FALSE(pageText(path, 1).contains(QStringLiteral("Wed")));
    EXPECT_FALSE(pageText(path, 3).contains(QStringLiteral("Thu")));
}

// A school of 300 groups in 30 classes, each group with two lessons of its own and a lesson of the
// whole class, whose cells hold up to four lines.
std::unique_ptr<School> threeHundredGroups()
{
    SchoolBuilder builder;
    std::vector<SlotSpec> day;
    // Eight lessons of 50 minutes with breaks of 5, the first at 08:00.
    for (int slot = 0; slot < 8; ++slot)
        day.emplace_back(480 + 55 * slot, 50);
    TimeCollection* grid = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, day));
    std::vector<Professor*> teachers;
    for (int teacher = 1; teacher <= 40; ++teacher)
        teachers.push_back(builder.addTeacher(QStringLiteral("Teacher %1").arg(teacher)));
    Room* gym = builder.school->addRoom(RoomInstance::withName(QStringLiteral("Gym")));
    for (int index = 0; index < 30; ++index) {
        Course* course = builder.addCourse(QStringLiteral("Class %1").arg(index + 1), grid);
        const CourseLecture* maths =
            SchoolBuilder::addLecture(*course, QStringLiteral("Mathematics"), 1, QStringLiteral("#3F51B5"));
        const CourseLecture* sciences =
            SchoolBuilder::addLecture(*course, QStringLiteral("Natural Sciences"), 1, QStringLiteral("#4CAF50"));
        const CourseLecture* sport =
            SchoolBuilder::addLecture(*course, QStringLiteral("Physical Education"), 1, QStringLiteral("#FF9800"));
        // The school takes ownership of the session and hands back a plain pointer, valid as long
        // as the school. The cast is sound because the object was created as a MultiSession in the
        // same expression.
        auto* shared = static_cast<MultiSession*>(builder.school->addSession(std::make_unique<MultiSession>()));
        for (int group = 0; group < 10; ++group) {
            StudentGroup* added =
                builder.addGroup(*course, QStringLiteral("%1%2").arg(index + 1).arg(QChar(u'a' + group)));
            const auto teach = [&](const CourseLecture& lecture, int teacher) {
                GroupLecture* taught = SchoolBuilder::lectureOf(*added, lecture);
                taught->addProfessor(*teachers[static_cast<std::size_t>(teacher % 40)]);
                return taught;
            };
            // Day and slot follow from the group's number. The second lesson is always two days
            // after the first, modulo 5, so a group never has both at once. Both use slots 0 to 6,
            // which keeps slot 7 free for the lesson of the whole class.
            SchoolBuilder::place(*teach(*maths, index + group), 0, group % 5, group % 7);
            SchoolBuilder::place(*teach(*sciences, index + group + 7), 0, (group + 2) % 5, (group + 3) % 7);
            GroupLecture* pe = teach(*sport, index);
            pe->assignRoom(*gym);
            // The ten sport sessions are not placed one by one; they join the shared session, and
            // only that receives a day and slot below.
            shared->addSession(*pe->sessions().front());
        }
        shared->setLocation(index % 5, 7);
    }
    // A member is not moved out implicitly on return, and the pointer cannot be copied. The
    // builder is left without its school, so nothing may be built with it afterwards.
    return std::move(builder.school);
}

TEST(SchoolReportGenerator, AnA4ReportOfThreeHundredGroupsPrintsNoTextUnderSixPoints)
{
    KT_REQUIRE_POPPLER();
    const std::unique_ptr<School> school = threeHundredGroups();
    PDFStyleManager styles;
    PDFExportConfig config;
    config.pageSize = PageSize::a4;
    config.orientation = PageOrientation::portrait;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    SchoolReportGenerator(*school, styles).generateStudentGroupReport(config).save(path);
    // For looking at: the report's first page.
    QDir().mkpath(screenshotDir());
    // With -singlefile only one page is drawn and the name gets no page number. The folder has to
    // exist first, because a failing tool fails the test.
    runPoppler(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            screenshotDir() + QStringLiteral("/report_a4_300_groups")});
    const std::vector<PrintedWord> words = printedWords(path);
    // The footer's "Page" is 8 points high: it gives the reader's height of a point.
    const auto footer = std::find_if(
        words.begin(), words.end(), [](const PrintedWord& word) { return word.text == QLatin1String("Page"); });
    ASSERT_NE(footer, words.end());
    // The height of a word's box is not its text size but grows with it. If the 8-point footer
    // word measured 9.6, a point would count 1.2, and a word 7.2 high would be set in 6 points.
    const double perPoint = footer->height / styles.getFooterStyle().font.pointSizeF();
    QSet<QString> groups;
    int sessionWords = 0;
    for (const PrintedWord& word : words) {
        // The 0.05 absorbs rounding in the measured heights.
        EXPECT_GE(word.height / perPoint, SchoolReportGenerator::kMinimumTextSize - 0.05)
            << word.text.toStdString() << " on page " << word.page;
        // Matches the start of the word, so a subject followed by a comma or an ellipsis is
        // counted as well.
        if (word.text.startsWith(QLatin1String("Mathematics")) || word.text == QLatin1String("Gym"))
            ++sessionWords;
        if (QRegularExpression(QStringLiteral("^\\d+[a-j]$")).match(word.text).hasMatch())
            groups.insert(word.text);
    }
    // Every group's row is printed, with its lessons; the rows spread over many pages.
    EXPECT_EQ(groups.size(), 300);
    // At least one "Mathematics" and one "Gym" for each of the 300 groups.
    EXPECT_GE(sessionWords, 600);
    EXPECT_GT(words.back().page, 20);
}

TEST(SchoolReportGenerator, APrintedSessionCutAtAPageEdgeIsNotOnTheNextPage)
{
    KT_REQUIRE_POPPLER();
    SchoolBuilder builder;
    std::vector<SlotSpec> day;
    for (int slot = 0; slot < 10; ++slot)
        day.emplace_back(480 + 60 * slot, 60);
    TimeCollection* grid = builder.addGrid({day});
    Professor* teacher = builder.addTeacher(QStringLiteral("Ada"));
    Course* course = builder.addCourse(QStringLiteral("ESO1"), grid);
    const CourseLecture* lecture =
        SchoolBuilder::addLecture(*course, QStringLiteral("Astronomy"), 1, QStringLiteral("#FFEB3B"));
    GroupLecture* taught = SchoolBuilder::lectureOf(*builder.addGroup(*course, QStringLiteral("1A")), *lecture);
    taught->addProfessor(*teacher);
    // The session starts in slot 7 and lasts two slots. Portrait pages hold 8 columns, so slot 7
    // is the last on page one and slot 8 the first on page two, which puts the page edge inside
    // the session.
    SchoolBuilder::place(*taught, 0, 0, 7, 2);
    PDFStyleManager styles;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    SchoolReportGenerator(*builder.school, styles).generateProfessorReport(PDFExportConfig{}).save(path);
    ASSERT_EQ(pageCount(path), 2);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("Astronomy")));
    EXPECT_FALSE(pageText(path, 2).contains(QStringLiteral("Astronomy")));
    // Slot 8 starts at 480 + 60 * 8 = 960 minutes, which is 16:00. Its heading shows that the
    // second page does contain the column the session runs into, so the missing text is not due to
    // a missing column.
    EXPECT_TRUE(pageText(path, 2).contains(QStringLiteral("16:00-17:00")));
}

}  // namespace
}  // namespace kt::test
