/*
 * Checks the blank import template from several sides. ExcelTemplateBuilder::build gives the
 * workbook as bytes, which are read back through XlsxReader for the cell texts and through
 * ZipPackageReader for the raw XML of styles and widths. The fixture tests write the template into
 * a temporary folder through ExcelTemplateConverterService, then import it again or hand it to
 * outside programs. kTabs and kDataTabs hold the expected contents that these checks share. The
 * tests that need python3 or soffice skip themselves where the program is not installed.
 */
#include "kt01/import_export/xlsx/excel_template_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_parser.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/import_export/xlsx/zip_package.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/error_message.h"
#include "support/file_bytes.h"
#include "support/run_to_end.h"

namespace kt {
namespace {

// The order matters: it is the order of the tabs in the workbook, and the sheet numbers in the XML
// follow it, so sheet1 is Instructions and sheet5 is Lectures.
const QStringList kTabs{"Instructions", "Teachers", "Rooms", "Courses", "Lectures"};

// The data tabs as the template must show them: header row, then example row.
const QList<std::pair<QString, XlsxGrid>> kDataTabs{
    {"Teachers", {{"Name", "Code", "Email"}, {"e.g. Marie Curie", "MC", "marie.curie@example.org"}}},
    {"Rooms", {{"Name", "Capacity"}, {"e.g. Room 101", "30"}}}, {"Courses", {{"Name"}, {"e.g. Year 7"}}},
    {"Lectures",
        {{"Course", "Group", "Subject", "Teacher", "Room", "Hours per week"},
            {"e.g. Year 7", "7A", "Mathematics", "MC", "Room 101", "4"}}}};

// Builds a fresh template on each call and returns one entry of its ZIP package as text, so a test
// can look at markup that the grid reader does not report.
QString part(const QString& name)
{
    const QByteArray bytes = ExcelTemplateBuilder::build();
    ZipPackageReader package(bytes);
    return QString::fromUtf8(package.read(name));
}

TEST(ExcelTemplateBuilderTest, TabsHoldTheHeadersAndExampleRows)
{
    const XlsxGrids grids = XlsxReader::read(ExcelTemplateBuilder::build());
    QStringList names;
    for (const XlsxSheetGrid& sheet : grids.sheets)
        names.append(sheet.name);
    EXPECT_EQ(names, kTabs);
    // Instructions is not in kDataTabs because it holds prose; its rows are checked one by one
    // below.
    for (const auto& [name, grid] : kDataTabs)
        EXPECT_EQ(*grids.find(name), grid) << name.toStdString();
    const XlsxGrid& instructions = *grids.find(QStringLiteral("Instructions"));
    // The rows are indexed up to 10 below, so a wrong count has to end the test here.
    ASSERT_EQ(instructions.size(), 12);
    EXPECT_EQ(instructions[0][0], QStringLiteral("Kestrune — import template"));
    // The blank spacer line still comes back as a row with one empty cell, so the indexes of the
    // rows after it do not shift.
    EXPECT_EQ(instructions[1][0], QString());
    // The labels are padded to 11 characters so that the explanations line up: "Teachers:" has 9
    // and gets two spaces, "Rooms:" has 6 and gets five.
    EXPECT_EQ(instructions[4][0].left(11), QStringLiteral("Teachers:  "));
    EXPECT_EQ(instructions[5][0].left(11), QStringLiteral("Rooms:     "));
    EXPECT_EQ(instructions[6][0],
        QStringLiteral("Courses:   one row per class / cohort / year group (e.g. \"Year 7\", \"5A\")."));
    EXPECT_TRUE(instructions[10][0].contains(QStringLiteral("the import stops and lists the missing names")));
}

TEST(ExcelTemplateBuilderTest, StylesAndWidthsAreTheTemplates)
{
    // Registered in order of use: the default, title, header and example styles.
    const QString styles = part(QStringLiteral("xl/styles.xml"));
    // These checks look for literal pieces of XML, so they also depend on the order in which the
    // writer puts elements and attributes. Reordering those breaks the test even if the sheet
    // looks the same.
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<cellXfs count="4">)")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<font><sz val="14"/><b/><color rgb="FF000000"/>)")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<font><sz val="11"/><b/><color rgb="FFFFFFFF"/>)")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<font><sz val="11"/><color rgb="FF999999"/>)")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<fgColor rgb="FF2E5AAC"/>)")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<borders count="3">)")));
    EXPECT_TRUE(part(QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral(R"(<col min="1" max="1" width="90" customWidth="1"/>)")));
    const QString lectures = part(QStringLiteral("xl/worksheets/sheet5.xml"));
    EXPECT_TRUE(lectures.contains(QStringLiteral(R"(<col min="6" max="6" width="14" customWidth="1"/>)")));
    // The s attribute is a zero-based index into the four registered styles: 2 is the header and 3
    // the example style. F2, the example's hours, is a text cell as well, although it shows the
    // number 4.
    EXPECT_TRUE(lectures.contains(QStringLiteral(R"(<c r="A1" s="2" t="inlineStr">)")));
    EXPECT_TRUE(lectures.contains(QStringLiteral(R"(<c r="F2" s="3" t="inlineStr">)")));
}

// Each test gets its own fixture object and thus its own folder, which QTemporaryDir removes when
// the object is destroyed.
class ExcelTemplateWriteTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The example rows must not be taken for data: a template nobody has filled in gives no teacher,
// room, course or lesson. That is not an error; the import succeeds and says in its first warning
// that nothing was found.
TEST_F(ExcelTemplateWriteTest, TheBlankTemplateImportsAsASchoolWithOnlyItsTimeCollection)
{
    const QString templatePath = path(ExcelTemplateConverterService::kTemplateFileName);
    test::waitForTask(ExcelTemplateConverterService::writeTemplate(templatePath));
    test::ConsoleCapture console;
    const ImportConversionResult result =
        ExcelTemplateConverterService::convertFileNow(templatePath, path(QStringLiteral("out.ktt")));
    const Json school = json::parse(test::fileBytes(path(QStringLiteral("out.ktt"))))["school"];
    EXPECT_EQ(school["timeCollections"].size(), 1u);
    for (const char* key : {"courses", "rooms", "professors", "sessions", "meetings"})
        EXPECT_EQ(school[key], Json::array()) << key;
    EXPECT_EQ(result.warnings,
        (QStringList{ExcelTemplateParser::kNothingFoundNote,
            QStringLiteral("Lessons were imported unscheduled — run the solver in Kestrune to place them on the "
                           "timetable.")}));
    EXPECT_EQ(test::converterLines(console).size(), 1);
}

TEST_F(ExcelTemplateWriteTest, WritingReplacesAFileAndFailsInAMissingFolder)
{
    const QString templatePath = path(QStringLiteral("template.xlsx"));
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Puts a large file in the way, so that any of its bytes surviving the write would show in the
    // comparison below.
    file.write(QByteArray(100'000, 'x'));
    file.close();
    ExcelTemplateConverterService::writeTemplateNow(templatePath);
    ExcelTemplateConverterService::writeTemplateNow(templatePath);
    // This holds only while build gives the same bytes on every call, so nothing that changes
    // between runs, such as the current time, may go into the package.
    EXPECT_EQ(test::fileBytes(templatePath), ExcelTemplateBuilder::build());
    // The template must be the only file left in the folder, so a temporary file used for writing
    // may not stay behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("template.xlsx")});

    const QString missing = path(QStringLiteral("absent/template.xlsx"));
    // The failure has to travel through the task to whoever waits for it. Its wording is left
    // open; the check only rules out the text that stands for no error.
    EXPECT_NE(test::errorMessageOf<FileSystemException>(
                  [&] { test::waitForTask(ExcelTemplateConverterService::writeTemplate(missing)); }),
        QStringLiteral("<no error>"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ExcelTemplateWriteTest, AnIndependentReaderReadsEveryPart)
{
    // Reading the template with code that shares nothing with XlsxReader catches a mistake that
    // the writer and the reader might make alike.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found; the independent reading of the template is skipped";
    const QString templatePath = path(QStringLiteral("template.xlsx"));
    ExcelTemplateConverterService::writeTemplateNow(templatePath);
    const QByteArray output = test::runToEnd(python,
        {QStringLiteral(KT_TEST_FIXTURES "/../kt01/import_export/xlsx/read_xlsx_independently.py"), templatePath});
    const QJsonObject sheets = QJsonDocument::fromJson(output).object();
    // QJsonObject sorts its keys, so only the number of tabs can be checked here, not their order.
    // Output that is not JSON gives an empty object and fails here too.
    EXPECT_EQ(sheets.keys().size(), kTabs.size());
    for (const auto& [name, grid] : kDataTabs) {
        const QJsonArray rows = sheets.value(name).toArray();
        ASSERT_EQ(rows.size(), 2) << name.toStdString();
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(rows[row].toVariant().toStringList(), grid[row]) << name.toStdString();
    }
    EXPECT_EQ(sheets.value(QStringLiteral("Instructions")).toArray().size(), 12);
}

TEST_F(ExcelTemplateWriteTest, TheOfficeSuiteShowsTheHeaders)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice not found (Debian package libreoffice-calc-nogui); the office-suite check is skipped";
    const QString templatePath = path(QStringLiteral("template.xlsx"));
    ExcelTemplateConverterService::writeTemplateNow(templatePath);
    // Every sheet goes to a file of its own: template-<sheet>.csv.
    test::convertSheetsToCsv(soffice, templatePath, m_dir.path());
    for (const auto& [name, grid] : kDataTabs) {
        const QString csv = QString::fromUtf8(test::fileBytes(path(QStringLiteral("template-%1.csv").arg(name))));
        // Only the header line is compared. Joining with plain commas works because no header
        // contains a comma or a quote; trimming removes a carriage return at the end of the line.
        EXPECT_EQ(csv.section(u'\n', 0, 0).trimmed(), grid[0].join(u',')) << name.toStdString();
    }
}

}  // namespace
}  // namespace kt
