/*
 * Exports small schools to xlsx workbooks and checks sheets, progress, cancellation and layout.
 * Most tests go through exportAndRead, which waits for the export to finish, records its progress
 * calls in the fixture and returns the file as read back by XlsxReader. Tests that expect an
 * exception call the service directly. The last two tests have other programs read the same file,
 * a Python script and the office suite, and skip themselves when the program is not installed. For
 * the office suite, readFlatDocument turns the saved XML into OfficeSheet values whose row heights
 * can be compared with the text in the cells.
 */
#include "kt01/export/excel/excel_export_service.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "kt01/export/pdf/timetable_school.h"
#include "kt01/export/school_builder.h"
#include "kt01/export/shared_lesson_school.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/support/screenshot.h"
#include "support/file_bytes.h"
#include "support/run_to_end.h"

namespace kt {
namespace {

using test::waitForTask;

const QString kCredit = QString::fromLatin1(ExcelExportService::kCreditText);

struct ExcelExportTest : ::testing::Test {
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Exports into `file` and reads the workbook back.
    XlsxGrids exportAndRead(const School& school, const std::set<ExportType>& types, const QString& file,
        CancellationToken token = CancellationToken())
    {
        ExcelExportService service;
        // The callback appends to progress and nothing here empties it, so a test that exports
        // more than once must clear it between runs to compare the calls of one export.
        const QString written = waitForTask(service.exportWorkbook(
            school, types, file, ExcelStrings(), [this](int done, int total) { progress.emplace_back(done, total); },
            token));
        EXPECT_EQ(written, file);
        return XlsxReader::read(test::fileBytes(file));
    }

    static QStringList sheetNames(const XlsxGrids& grids)
    {
        QStringList names;
        for (const XlsxSheetGrid& sheet : grids.sheets)
            names << sheet.name;
        return names;
    }

    std::vector<std::pair<int, int>> progress;
    QTemporaryDir m_dir;
};

TEST_F(ExcelExportTest, OnlyStandByGivesTheTwoPosters)
{
    test::TimetableSchool s;
    // An empty selection must give the same workbook sheets as stand-by alone.
    for (const std::set<ExportType>& types : {std::set<ExportType>{ExportType::standBy}, std::set<ExportType>{}}) {
        // Without this the second round would see four pairs instead of two.
        progress.clear();
        const XlsxGrids grids = exportAndRead(s.school(), types, path(QStringLiteral("posters.xlsx")));
        EXPECT_EQ(sheetNames(grids), (QStringList{QStringLiteral("Students"), QStringLiteral("Teachers")}));
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    }
}

TEST_F(ExcelExportTest, ThePostersHoldEveryGroupAndTeacherWhateverIsSelected)
{
    test::TimetableSchool s;
    const XlsxGrids grids = exportAndRead(s.school(), {ExportType::professors}, path(QStringLiteral("t.xlsx")));
    EXPECT_EQ(sheetNames(grids),
        (QStringList{QStringLiteral("Students"), QStringLiteral("Teachers"), QStringLiteral("Ada Lovelace")}));
    // Grids are indexed by row, then column. On the posters row 0 is the title and the names start
    // at row 2.
    const XlsxGrid& students = *grids.find(QStringLiteral("Students"));
    EXPECT_EQ(students.at(0).at(0), QStringLiteral("Student Groups"));
    EXPECT_EQ(students.at(2).at(0), QStringLiteral("ESO1: 1A"));
    EXPECT_EQ(students.at(3).at(0), QStringLiteral("ESO2: 2B"));
    EXPECT_EQ(grids.find(QStringLiteral("Teachers"))->at(2).at(0), QStringLiteral("Ada Lovelace"));
    // Two posters and one teacher sheet make a total of 3, with one call after another counting up
    // to it.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(ExcelExportTest, SheetNamesStayDistinctAcrossTheWorkbook)
{
    test::TimetableSchool s;
    // Each added name provokes a clash. Teachers equals a poster's name, students differs from one
    // only in case, and A/B and A?B both become "A B" because a sheet name may hold neither
    // character. The later sheet of a clash gets the suffix (2), and the teacher sheets follow the
    // posters in an order that ignores case.
    s.builder.addTeacher(QStringLiteral("Teachers"));
    s.builder.addTeacher(QStringLiteral("A/B"));
    s.builder.addTeacher(QStringLiteral("A?B"));
    s.builder.addTeacher(QStringLiteral("students"));
    const XlsxGrids grids = exportAndRead(s.school(), {ExportType::professors}, path(QStringLiteral("n.xlsx")));
    EXPECT_EQ(sheetNames(grids),
        (QStringList{QStringLiteral("Students"), QStringLiteral("Teachers"), QStringLiteral("A B"),
            QStringLiteral("A B (2)"), QStringLiteral("Ada Lovelace"), QStringLiteral("students (2)"),
            QStringLiteral("Teachers (2)")}));
}

TEST_F(ExcelExportTest, TheCreditStandsOneEmptyRowBelowTheContent)
{
    IDGenerator::instance().resetForTests();
    test::SchoolBuilder builder;
    std::vector<test::SlotSpec> nine;
    // Slots are a start in minutes after midnight and a length, so they begin at 480 (08:00), 530
    // (08:50) and so on, with five minutes between them.
    for (int slot = 0; slot < 9; ++slot)
        nine.push_back({480 + 50 * slot, 45});
    TimeCollection* grid = builder.addGrid({nine});
    Course* course = builder.addCourse(QStringLiteral("ESO1"), grid);
    const CourseLecture* maths =
        test::SchoolBuilder::addLecture(*course, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
    StudentGroup* group = builder.addGroup(*course, QStringLiteral("1A"));
    GroupLecture* lecture = test::SchoolBuilder::lectureOf(*group, *maths);
    lecture->addProfessor(*builder.addTeacher(QStringLiteral("Ada")));
    test::SchoolBuilder::place(*lecture, 0, 0, 2);
    const XlsxGrids grids = exportAndRead(*builder.school, {ExportType::professors}, path(QStringLiteral("c.xlsx")));
    const XlsxGrid& ada = *grids.find(QStringLiteral("Ada"));
    // The title, the day headers, nine rows of the grid, an empty row, the credit.
    ASSERT_EQ(ada.size(), 13);
    EXPECT_EQ(ada.at(0).at(0), QStringLiteral("Ada"));
    // Slot 8 stands in row 2 + 8 = 10. It starts at 480 + 50 * 8 = 880 minutes, which is 14:40,
    // and ends 45 minutes later at 15:25.
    EXPECT_EQ(ada.at(10).at(0), QStringLiteral("14:40-15:25"));
    // The expected row takes its width from the actual one, so the check is that every cell is
    // empty, not how many there are.
    EXPECT_EQ(ada.at(11), QStringList(ada.at(11).size(), QString()));
    EXPECT_EQ(ada.at(12).at(0), kCredit);
    // The posters carry the credit too, in the first column of their last row.
    for (const XlsxSheetGrid& sheet : grids.sheets)
        EXPECT_EQ(sheet.grid.last().first(), kCredit) << sheet.name.toStdString();
}

TEST_F(ExcelExportTest, AMissingFolderIsCreatedWithItsParents)
{
    test::TimetableSchool s;
    const QString file = path(QStringLiteral("a/b/c/school.xlsx"));
    const XlsxGrids grids = exportAndRead(s.school(), {ExportType::rooms}, file);
    EXPECT_TRUE(QFile::exists(file));
    // This school yields no room sheet, so only the two posters are expected.
    EXPECT_EQ(grids.sheets.size(), 2);
}

TEST_F(ExcelExportTest, AFolderThatCannotBeCreatedFailsAndWritesNothing)
{
    test::TimetableSchool s;
    // A plain file stands where the export needs a folder. That makes creating the folder fail
    // whatever rights the test runs with, which a read-only folder would not do for root.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExcelExportService service;
    EXPECT_THROW(
        waitForTask(service.exportWorkbook(s.school(), {}, path(QStringLiteral("blocker/out.xlsx")), ExcelStrings())),
        FileSystemException);
    // The blocker was created empty and must still be so after the failed export.
    EXPECT_EQ(test::fileBytes(path(QStringLiteral("blocker"))), QByteArray());
}

TEST_F(ExcelExportTest, ACancelledExportWritesNothingAndKeepsAnEarlierFile)
{
    test::TimetableSchool s;
    const QString file = path(QStringLiteral("school.xlsx"));
    // The earlier file holds only the posters, while the cancelled run asks for group sheets as
    // well, so an overwrite would change the bytes.
    exportAndRead(s.school(), {}, file);
    const QByteArray earlier = test::fileBytes(file);
    CancellationToken token;
    // The token is cancelled before the task exists, so not even the first sheet may be reported.
    token.cancel();
    ExcelExportService service;
    std::vector<int> reached;
    QCoro::Task<QString> run = service.exportWorkbook(
        s.school(), {ExportType::studentGroups}, file, ExcelStrings(), [&](int done, int) { reached.push_back(done); },
        token);
    EXPECT_THROW(waitForTask(std::move(run)), CancelledException);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(test::fileBytes(file), earlier);
    // The listing also shows that no partial file is left beside the earlier one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("school.xlsx")});
}

// The sheets are built on a worker, which sees a Cancel before its next sheet: a few more may be
// done by then, not the hundreds left, and nothing is written.
TEST_F(ExcelExportTest, ACancelWhileTheSheetsAreBuiltStopsTheWorker)
{
    test::SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid(std::vector<std::vector<test::SlotSpec>>(5, {{480, 60}, {540, 60}}));
    Course* course = builder.addCourse(QStringLiteral("ESO1"), grid);
    const CourseLecture* maths =
        test::SchoolBuilder::addLecture(*course, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
    GroupLecture* lecture = test::SchoolBuilder::lectureOf(*builder.addGroup(*course, QStringLiteral("1A")), *maths);
    test::SchoolBuilder::place(*lecture, 0, 0, 0);
    // All teachers share one lecture, and each gets a sheet. With the two posters that makes 402
    // sheets, enough for the cancel to arrive while many are still to be built.
    for (int teacher = 0; teacher < 400; ++teacher)
        lecture->addProfessor(*builder.addTeacher(QStringLiteral("Teacher %1").arg(teacher)));
    const QString file = path(QStringLiteral("school.xlsx"));
    CancellationToken token;
    ExcelExportService service;
    std::vector<int> reached;
    QCoro::Task<QString> run = service.exportWorkbook(
        *builder.school, {ExportType::professors}, file, ExcelStrings(),
        [&](int done, int) {
            reached.push_back(done);
            // The first progress call already cancels; calls that still arrive after it only
            // cancel again.
            token.cancel();
        },
        token);
    EXPECT_THROW(waitForTask(std::move(run)), CancelledException);
    // front and back are undefined on an empty vector, so the test must stop here if no call came.
    ASSERT_FALSE(reached.empty());
    EXPECT_EQ(reached.front(), 1);
    // A last value of 402 would mean that every sheet was built. The exact number depends on how
    // soon the worker sees the cancel, so only this upper limit is checked.
    EXPECT_LT(reached.back(), 402);
    EXPECT_FALSE(QFile::exists(file));
}

const std::set<ExportType> kEveryType = {
    ExportType::studentGroups, ExportType::professors, ExportType::rooms, ExportType::standBy, ExportType::meetings};

TEST_F(ExcelExportTest, AnIndependentReaderFindsAWellFormedWorkbook)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found; the independent reading of the workbook is skipped";
    test::TimetableSchool s;
    const QString file = path(QStringLiteral("school.xlsx"));
    const XlsxGrids grids = exportAndRead(s.school(), kEveryType, file);
    // The script's output is read as one JSON object that maps each sheet name to an array of
    // rows. Output that is not such an object gives an empty one and fails the size check below.
    const QByteArray output = test::runToEnd(
        python, {QStringLiteral(KT_TEST_FIXTURES "/../kt01/import_export/xlsx/read_xlsx_independently.py"), file});
    const QJsonObject sheets = QJsonDocument::fromJson(output).object();
    ASSERT_EQ(sheets.size(), grids.sheets.size());
    for (const XlsxSheetGrid& sheet : grids.sheets) {
        const QJsonArray rows = sheets.value(sheet.name).toArray();
        ASSERT_EQ(rows.size(), sheet.grid.size()) << sheet.name.toStdString();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            // The script may give a row fewer cells than the grid has, so short rows are filled
            // with empty strings. A row that is too long still fails the comparison.
            QStringList cells = rows[row].toVariant().toStringList();
            while (cells.size() < sheet.grid[row].size())
                cells << QString();
            EXPECT_EQ(cells, sheet.grid[row]) << sheet.name.toStdString() << " row " << row;
        }
    }
    // Although every type is selected, rooms, stand-by and meetings add no sheet of their own for
    // this school.
    EXPECT_EQ(sheetNames(grids),
        (QStringList{QStringLiteral("Students"), QStringLiteral("Teachers"), QStringLiteral("ESO1 1A"),
            QStringLiteral("ESO2 2B"), QStringLiteral("Ada Lovelace")}));
}

// A length of the flat document ("0.5835in", "1.2cm", "14pt") in points.
double points(const QString& length)
{
    // The factors are points per unit, with 72 points to an inch: "1.2cm" gives 1.2 * 72 / 2.54,
    // about 34 points. Each unit must have two letters, because the loop cuts off exactly two
    // characters before reading the number.
    static const std::pair<const char*, double> kUnits[] = {
        {"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pt", 1}};
    for (const auto& [unit, factor] : kUnits) {
        if (length.endsWith(QLatin1String(unit)))
            return length.chopped(2).toDouble() * factor;
    }
    // An empty length or an unlisted unit counts as zero height.
    return 0;
}

// What the office suite made of a workbook, read from the flat document it saves it as.
struct OfficeSheet {
    struct Cell {
        // Index into rowHeights of the row the cell starts in.
        int row = 0;
        // Number of rows the cell spans; 1 when it is not merged downwards.
        int rows = 1;
        // Paragraphs found in the cell, each taken as one line.
        int lines = 0;
        double fontSize = 0;
    };
    // One height in points per row, with repeated rows written out, so that a position equals the
    // row number.
    std::vector<double> rowHeights;
    std::vector<Cell> cells;
    QString orientation;
    QString scaleToWidth;

    // The height of the rows [row, row + count), in points.
    double height(int row, int count) const
    {
        double total = 0;
        // The second condition stops a span that reaches past the recorded rows.
        for (int index = row; index < row + count && index < static_cast<int>(rowHeights.size()); ++index)
            total += rowHeights[static_cast<std::size_t>(index)];
        return total;
    }
};

// Reads the document in a single pass, so styles, page layouts and master pages must come before
// the tables that refer to them, as they do in the OpenDocument format. The tables of names
// collect the styles first; rows and cells then look up their values there.
std::map<QString, OfficeSheet> readFlatDocument(const QByteArray& document)
{
    QHash<QString, double> rowStyles;
    QHash<QString, double> fontSizes;
    QHash<QString, QString> tableMasters;
    QHash<QString, QString> masterLayouts;
    QHash<QString, std::pair<QString, QString>> layouts;
    std::map<QString, OfficeSheet> sheets;
    // Points into a std::map, whose entries stay in place when further sheets are added.
    OfficeSheet* sheet = nullptr;
    QString styleName;
    QString layoutName;
    // Points into a vector that may move when it grows, so it is set again after each push_back.
    // It is null outside a cell, which keeps paragraphs elsewhere from being counted.
    OfficeSheet::Cell* cell = nullptr;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"table-cell")
            cell = nullptr;
        if (!xml.isStartElement())
            continue;
        const auto value = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        // The element name comes without its prefix, whereas attributes are looked up with theirs,
        // such as "style:name".
        const QStringView name = xml.name();
        if (name == u"style") {
            // The properties elements inside a style do not name it, so the name is remembered for
            // them.
            styleName = value("style:name");
            if (value("style:family") == QLatin1String("table"))
                tableMasters[styleName] = value("style:master-page-name");
        } else if (name == u"table-row-properties") {
            rowStyles[styleName] = points(value("style:row-height"));
        } else if (name == u"text-properties" && !value("fo:font-size").isEmpty()) {
            fontSizes[styleName] = points(value("fo:font-size"));
        } else if (name == u"master-page") {
            masterLayouts[value("style:name")] = value("style:page-layout-name");
        } else if (name == u"page-layout") {
            layoutName = value("style:name");
        } else if (name == u"page-layout-properties") {
            layouts[layoutName] = {value("style:print-orientation"), value("style:scale-to-X")};
        } else if (name == u"table") {
            sheet = &sheets[value("table:name")];
            // The page settings are three steps away: table style to master page, master page to
            // page layout, layout to its orientation and scale. A missing link gives empty
            // strings, which then fail the test's comparison.
            std::tie(sheet->orientation, sheet->scaleToWidth) =
                layouts.value(masterLayouts.value(tableMasters.value(value("table:style-name"))));
        } else if (name == u"table-row" && sheet) {
            // A row without the attribute converts to 0 and is raised to 1.
            const int repeated = std::max(1, value("table:number-rows-repeated").toInt());
            // A long run of empty rows at the end stands for the rest of the sheet.
            for (int copy = 0; copy < std::min(repeated, 100); ++copy)
                sheet->rowHeights.push_back(rowStyles.value(value("table:style-name")));
        } else if (name == u"table-cell" && sheet) {
            // The row element has already pushed its height, so the current row is the size minus
            // one: in the third row the size is 3 and the index 2. A cell whose style sets no font
            // size is taken as 10 points.
            sheet->cells.push_back({static_cast<int>(sheet->rowHeights.size()) - 1,
                std::max(1, value("table:number-rows-spanned").toInt()), 0,
                fontSizes.value(value("table:style-name"), 10)});
            cell = &sheet->cells.back();
        } else if (name == u"p" && cell) {
            ++cell->lines;
        }
    }
    return sheets;
}

// The office suite opens the workbook, finds the credit under every sheet, keeps every row tall
// enough for the lines of its cells (they would draw over each other otherwise) and prints every
// sheet landscape, one page wide.
TEST_F(ExcelExportTest, TheOfficeSuiteOpensTheWorkbookWithRowsTallEnoughForTheirLines)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice not found (Debian package libreoffice-calc-nogui); the office-suite check is skipped";
    test::SharedLessonSchool s;
    const QString file = path(QStringLiteral("school.xlsx"));
    const XlsxGrids grids = exportAndRead(s.school(), kEveryType, file);
    // Every sheet goes to a file of its own: school-<sheet>.csv.
    test::convertSheetsToCsv(soffice, file, m_dir.path());
    for (const XlsxSheetGrid& sheet : grids.sheets) {
        const QString csv = QString::fromUtf8(test::fileBytes(path(QStringLiteral("school-%1.csv").arg(sheet.name))));
        EXPECT_TRUE(csv.contains(kCredit)) << sheet.name.toStdString();
    }
    // The flat document is one XML file with the styles and all the sheets, and it carries the row
    // heights and page settings that CSV lacks.
    test::convertWorkbook(soffice, file, QStringLiteral("fods"), m_dir.path());
    const std::map<QString, OfficeSheet> sheets =
        readFlatDocument(test::fileBytes(path(QStringLiteral("school.fods"))));
    ASSERT_EQ(sheets.size(), grids.sheets.size());
    int multiLineCells = 0;
    for (const auto& [name, sheet] : sheets) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(sheet.orientation, QStringLiteral("landscape"));
        EXPECT_EQ(sheet.scaleToWidth, QStringLiteral("1"));
        for (const OfficeSheet::Cell& cell : sheet.cells) {
            if (cell.lines < 2)
                continue;
            // For a cell of three lines at 10 points, the rows it spans must add up to at least 3
            // * 10 * 1.15 = 34.5 points.
            ++multiLineCells;
            // A line of text takes at least 1.15 times its font size.
            EXPECT_GE(sheet.height(cell.row, cell.rows), cell.lines * cell.fontSize * 1.15)
                << "row " << cell.row << ", " << cell.lines << " lines of " << cell.fontSize << " pt";
        }
    }
    // Guards against an empty pass: if no paragraphs were counted, the height check above would
    // never run.
    EXPECT_GT(multiLineCells, 10);
    // For looking at: the workbook as the office suite prints it.
    test::convertWorkbook(soffice, file, QStringLiteral("pdf"), m_dir.path());
    QDir().mkpath(test::screenshotDir());
    const QString printed = test::screenshotDir() + QStringLiteral("/workbook_shared_lessons.pdf");
    // QFile::copy does not overwrite, so the copy from an earlier run has to go first. On a first
    // run there is none, and the result of remove is ignored.
    QFile::remove(printed);
    EXPECT_TRUE(QFile::copy(path(QStringLiteral("school.pdf")), printed));
}

}  // namespace
}  // namespace kt
