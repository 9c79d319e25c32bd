#include "kt01/export/pdf/school_report_generator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/timetable_item.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// A layout of the page with `perDay[d]` columns on day d.
SchoolReportLayout columnsOnDays(PageOrientation orientation, const std::vector<int>& perDay)
{
    SchoolReportLayout layout;
    layout.pageFormat = PDFLayoutCalculator::getPageFormat(PageSize::a4, orientation);
    for (int day = 0; day < static_cast<int>(perDay.size()); ++day) {
        for (int column = 0; column < perDay[static_cast<std::size_t>(day)]; ++column)
            layout.timeColumns.push_back({day, QString(), 480 + 60 * column, 60});
    }
    return layout;
}

std::vector<std::pair<int, int>> columnRanges(const std::vector<ReportPage>& pages)
{
    std::vector<std::pair<int, int>> ranges;
    for (const ReportPage& page : pages)
        ranges.emplace_back(page.columnStart, page.columnEnd);
    return ranges;
}

TEST(SchoolReportGenerator, RowsAndColumnsPerPage)
{
    const PageFormat portrait = PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait);
    const PageFormat landscape = PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::landscape);
    EXPECT_EQ(SchoolReportGenerator::rowsPerPage(portrait), 41);
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage(portrait), 8);
    EXPECT_EQ(SchoolReportGenerator::rowsPerPage(landscape), 23);
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage(landscape), 13);
    EXPECT_EQ(SchoolReportGenerator::columnsPerPage({120, 400, 0, 0, 0, 0}), 1);
}

TEST(SchoolReportGenerator, ColumnChunksKeepEachDayTogetherWhereItFits)
{
    struct Case {
        std::vector<int> perDay;
        std::vector<std::pair<int, int>> chunks;
    };
    const std::vector<Case> cases = {
        {{10}, {{0, 8}, {8, 10}}},
        {{5, 5}, {{0, 5}, {5, 10}}},
        {{2, 2, 2, 2}, {{0, 8}}},
        {{3, 10, 2}, {{0, 3}, {3, 11}, {11, 13}, {13, 15}}},
        {{4, 4, 1}, {{0, 8}, {8, 9}}},
    };
    for (const Case& c : cases) {
        const SchoolReportLayout layout = columnsOnDays(PageOrientation::portrait, c.perDay);
        EXPECT_EQ(columnRanges(SchoolReportGenerator::paginate(layout, 1)), c.chunks) << c.perDay.size();
    }
}

TEST(SchoolReportGenerator, RowBandsAreOutermostAndEachHasEveryColumnChunk)
{
    const SchoolReportLayout layout = columnsOnDays(PageOrientation::landscape, {6, 6, 6, 6, 6});
    const std::vector<ReportPage> pages = SchoolReportGenerator::paginate(layout, 50);
    const std::vector<ReportPage> expected = {{0, 12, 0, 23}, {12, 24, 0, 23}, {24, 30, 0, 23}, {0, 12, 23, 46},
        {12, 24, 23, 46}, {24, 30, 23, 46}, {0, 12, 46, 50}, {12, 24, 46, 50}, {24, 30, 46, 50}};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(SchoolReportGenerator::paginate(layout, 0), (std::vector<ReportPage>{{0, 0, 0, 0}}));
    EXPECT_EQ(SchoolReportGenerator::paginate(columnsOnDays(PageOrientation::landscape, {}), 3),
        (std::vector<ReportPage>{{0, 0, 0, 3}}));
}

TEST(SchoolReportGenerator, RowHeightAndColumnWidthFillTheGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double height;
        double estimate;
        int items;
        double expected;
    };
    for (const Case& c : std::vector<Case>{{251, 0, 8, 25.0 / 1.05}, {0, 10, 3, 39.0 / 5.5}, {nan, 10, 3, 39.0 / 5.5},
             {inf, 0, 3, 20}, {-5, -1, 3, 20}, {0.5, 0, 0, 0.2}, {100, 0, 0, 99.0 / 2.5}}) {
        EXPECT_DOUBLE_EQ(SchoolReportGenerator::rowHeight(c.height, c.estimate, c.items), c.expected)
            << c.height << " " << c.items;
    }
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(501, 8), 50);
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(501, 0), 0);
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(inf, 3), 46);
    EXPECT_DOUBLE_EQ(SchoolReportGenerator::columnWidth(80, 3), 46);
}

TEST(SchoolReportGenerator, TextInACellUnderNinePointsIsHidden)
{
    const QString text = QStringLiteral("1\n2\n3\n4\n5\n6\n7");
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 9.0, 30), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 30, 9.0), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(QStringLiteral(" \n "), 30, 30), std::nullopt);
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 9.5, 9.5), text);
    EXPECT_EQ(SchoolReportGenerator::fittedText(text, 30, 30, 5), QStringLiteral("1\n2\n3\n4\n5"));
}

// Ada's row over the whole week, or over the columns of the page given.
ReportRow adaRow(TimetableSchool& s, std::optional<ReportPage> page = std::nullopt)
{
    const SchoolReportLayout layout =
        PDFLayoutCalculator::calculateSchoolReportLayout(s.school(), PageSize::a4, PageOrientation::landscape, true);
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
    std::map<int, ReportCell> cells;
    for (const ReportCell& cell : row.cells) {
        cells[column] = cell;
        column += cell.span;
    }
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
    const ReportRow cut = adaRow(s, ReportPage{0, 1, 0, 1});
    ASSERT_EQ(cut.cells.size(), 1U);
    EXPECT_EQ(cut.cells[0].span, 1);
    EXPECT_EQ(cut.cells[0].text, QStringLiteral("Maths\nESO1: 1A"));
    const ReportRow next = adaRow(s, ReportPage{1, 6, 0, 1});
    ASSERT_EQ(next.cells.size(), 5U);
    for (const ReportCell& cell : next.cells)
        EXPECT_TRUE(cell.text.isEmpty());
}

TEST(SchoolReportGenerator, UnplacedSessionsAndSessionsOffTheGridAreLeftOut)
{
    TimetableSchool s;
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
    builder.addGrid(
        std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}, {660, 60}, {720, 60}, {780, 60}}));
    for (int teacher = 1; teacher <= 50; ++teacher)
        builder.addTeacher(QStringLiteral("Teacher %1").arg(teacher, 2, 10, QLatin1Char('0')));
    PDFStyleManager styles;
    PDFExportConfig config;
    config.orientation = PageOrientation::landscape;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    SchoolReportGenerator(*builder.school, styles).generateProfessorReport(config).save(path);
    ASSERT_EQ(pageCount(path), 9);
    const QStringList bands = {
        QStringLiteral("Teacher 01"), QStringLiteral("Teacher 24"), QStringLiteral("Teacher 47")};
    const QStringList lastRows = {
        QStringLiteral("Teacher 23"), QStringLiteral("Teacher 46"), QStringLiteral("Teacher 50")};
    const QStringList firstDays = {QStringLiteral("Mon"), QStringLiteral("Wed"), QStringLiteral("Fri")};
    for (int page = 0; page < 9; ++page) {
        const QString text = pageText(path, page + 1);
        const int band = page / 3;
        const int chunk = page % 3;
        EXPECT_TRUE(text.contains(bands[band]) && text.contains(lastRows[band])) << page << text.toStdString();
        EXPECT_TRUE(text.contains(firstDays[chunk])) << page << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Teacher %1").arg(23 * band + 24)), false) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Professor Schedule Report")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 9").arg(page + 1)));
    }
    EXPECT_FALSE(pageText(path, 1).contains(QStringLiteral("Wed")));
    EXPECT_FALSE(pageText(path, 3).contains(QStringLiteral("Thu")));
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
    SchoolBuilder::place(*taught, 0, 0, 7, 2);
    PDFStyleManager styles;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    SchoolReportGenerator(*builder.school, styles).generateProfessorReport(PDFExportConfig{}).save(path);
    ASSERT_EQ(pageCount(path), 2);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("Astronomy")));
    EXPECT_FALSE(pageText(path, 2).contains(QStringLiteral("Astronomy")));
    EXPECT_TRUE(pageText(path, 2).contains(QStringLiteral("16:00-17:00")));
}

}  // namespace
}  // namespace kt::test
