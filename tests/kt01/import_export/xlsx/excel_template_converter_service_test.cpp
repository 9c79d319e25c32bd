/*
 * Runs the whole import of a filled-in template, from a workbook on disk to the written document.
 * Most tests call ExcelTemplateConverterService::convertFileNow with a source and an output path,
 * then compare the JSON, the warnings and the console line. The failing cases check which
 * exception comes out, with what text, and that the folder holds no new file afterwards. The last
 * test runs the task and the wizard's converter on the same source and expects equal results from
 * both.
 */
#include "kt01/import_export/xlsx/excel_template_converter_service.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/import_export/xlsx/excel_template_parser.h"
#include "kt01/import_export/xlsx/xlsx_package.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;
// KT_TEST_FIXTURES has to be a string literal, since it is joined with the next literal at compile
// time.
QString fixturePath(const QString& name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/xlsx/") + name;
}

const QString kOptionalWarning =
    QStringLiteral("1 subject(s) are taught to only some groups of their course; imported as optional lectures.");
const QString kUnplacedLessons =
    QStringLiteral("Lessons were imported unscheduled — run the solver in Kestrune to place them on the timetable.");

class ExcelTemplateConverterServiceTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("out.ktt")) const { return m_dir.filePath(name); }
    Json readOutput(const QString& name = QStringLiteral("out.ktt")) const
    {
        return json::parse(test::fileBytes(path(name)));
    }
    // Lists the whole folder so that a test can prove a failed import left nothing behind, neither
    // an output nor a temporary file.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }
    // Writes the bytes as an input file of that name and returns its path.
    QString input(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its buffer flushed, when the QFile goes out of scope on return,
        // so the caller can read the complete input.
        return path(name);
    }

    QTemporaryDir m_dir;
};

TEST_F(ExcelTemplateConverterServiceTest, AFilledTemplateGivesTheExpectedSchool)
{
    test::ConsoleCapture console;
    const ImportConversionResult result =
        ExcelTemplateConverterService::convertFileNow(fixturePath(QStringLiteral("filled.xlsx")), path());
    const Json document = readOutput();
    EXPECT_EQ(document.begin().key(), "metadata");
    // This shows that the document keeps the order of insertion: sorted by name, lastModified
    // would come before version.
    EXPECT_EQ(document["metadata"].begin().key(), "version");
    EXPECT_EQ(document["metadata"]["version"], 1);
    EXPECT_EQ(document["metadata"]["source"], "excel-template");
    // The time differs on every run, so only its type is checked.
    EXPECT_TRUE(document["metadata"]["lastModified"].is_string());
    const Json expected =
        json::parse(test::fileBytes(QStringLiteral(KT_TEST_FIXTURES "/import/xlsx_expected/filled_school.json")));
    EXPECT_EQ(document["school"], expected) << document["school"].dump(1);
    // The worker's step alone prepares the same school.
    EXPECT_EQ(ExcelTemplateConverterService::prepare(test::fileBytes(fixturePath(QStringLiteral("filled.xlsx"))),
                  fixturePath(QStringLiteral("filled.xlsx")))
                  .importResult.school,
        expected);
    // Row 8 leaves its hours empty: one hour, named.
    EXPECT_EQ(result.warnings,
        (QStringList{appStrings()->importTemplateHoursTakenAsOne(QStringLiteral("1"), QStringLiteral("8")),
            kOptionalWarning, kUnplacedLessons}));
    // The path is built at run time, so it is appended to the literal. Comparing the whole list
    // also shows that one import prints exactly one line.
    EXPECT_EQ(converterLines(console),
        QStringList{QStringLiteral("ExcelTemplateConverterService: imported 3 teachers, 3 rooms, 3 courses, 4 groups, "
                                   "4 lectures (1 optional, 15 sessions) -> ")
            + path()});
}

TEST_F(ExcelTemplateConverterServiceTest, UndefinedNamesStopTheImportWithTheirLists)
{
    // The Teachers tab has only its header and there are no Rooms or Courses tabs, so all three
    // names are undefined: an absent tab counts as an empty list. The group and the subject have
    // no list of their own and are not reported.
    XlsxWorkbook workbook;
    workbook.addSheet(QStringLiteral("Teachers")).setCell(0, 0, QStringLiteral("Name"));
    XlsxSheet& lectures = workbook.addSheet(QStringLiteral("Lectures"));
    const QStringList header{"Course", "Group", "Subject", "Teacher", "Room", "Hours per week"};
    const QStringList row{"Year 7", "7A", "Maths", "Ada", "Lab", "2"};
    for (int column = 0; column < header.size(); ++column) {
        lectures.setCell(0, column, header[column]);
        lectures.setCell(1, column, row[column]);
    }
    const QString source = input(QStringLiteral("undefined.xlsx"), workbook.encode());
    // Gives the failing import an existing output file, which must come through byte for byte.
    QFile::copy(fixturePath(QStringLiteral("filled.xlsx")), path(QStringLiteral("kept.ktt")));
    const QByteArray kept = test::fileBytes(path(QStringLiteral("kept.ktt")));
    // A plain try block, because the test looks at several members of the exception and not just
    // its message.
    try {
        ExcelTemplateConverterService::convertFileNow(source, path(QStringLiteral("kept.ktt")));
        FAIL() << "the conversion did not fail";
    } catch (const ExcelTemplateValidationException& error) {
        // The message is only the name of the type; the text meant for the user is in intro and
        // faults.
        EXPECT_EQ(error.message(), QStringLiteral("ExcelTemplateValidationException"));
        EXPECT_EQ(error.validation(), (ExcelTemplateValidation{{"Ada"}, {"Lab"}, {"Year 7"}}));
        // What the wizard lists, without knowing the template: one line per list.
        EXPECT_EQ(error.checked(), QStringLiteral("template"));
        EXPECT_EQ(error.intro(),
            QStringLiteral("The lessons reference items that are not defined. Fix the spreadsheet and import again:"));
        EXPECT_EQ(error.faults(),
            (QStringList{QStringLiteral("Teachers used in lessons but not defined in the Teachers list: Ada"),
                QStringLiteral("Rooms used in lessons but not defined in the Rooms list: Lab"),
                QStringLiteral("Courses used in lessons but not defined in the Courses list: Year 7")}));
    }
    EXPECT_EQ(test::fileBytes(path(QStringLiteral("kept.ktt"))), kept);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("kept.ktt"), QStringLiteral("undefined.xlsx")}));
}

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExcelTemplateHostileInputTest : public ExcelTemplateConverterServiceTest,
                                      public ::testing::WithParamInterface<test::HostileWorkbook> { };

TEST_P(ExcelTemplateHostileInputTest, EndsInTheUnreadableMessageOrTheCapsAndWritesNothing)
{
    const QString source = input(QStringLiteral("hostile.xlsx"), GetParam().bytes());
    const QString message =
        test::errorMessageOf<FormatException>([&] { ExcelTemplateConverterService::convertFileNow(source, path()); });
    // A cap says what to cut down; every other reason reads as "start again from the template".
    if (GetParam().cap)
        EXPECT_TRUE(message.contains(GetParam().message)) << message.toStdString();
    else
        EXPECT_EQ(message, ExcelTemplateConverterService::kUnreadableMessage);
    EXPECT_EQ(files(), QStringList{QStringLiteral("hostile.xlsx")});
}

// The name of each case becomes part of the test name, so it must be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExcelTemplateHostileInputTest, ::testing::ValuesIn(test::hostileWorkbooks()),
    [](const ::testing::TestParamInfo<test::HostileWorkbook>& info) { return std::string(info.param.name); });

TEST_F(ExcelTemplateConverterServiceTest, OtherFailuresKeepTheirOwnMessages)
{
    const QString missing = path(QStringLiteral("absent.xlsx"));
    // A missing source keeps its own exception type and its path, so the user is not told that the
    // workbook is unreadable.
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>(
                  [&] { ExcelTemplateConverterService::convertFileNow(missing, path()); }),
        QStringLiteral("File not found: ") + missing);
    // This workbook can be read but holds just the number 12 in A1, so it gets a different message
    // from a damaged file.
    const QString notTemplate = input(QStringLiteral("budget.xlsx"),
        test::zipOf(test::oneSheet(QStringLiteral(R"(<row><c r="A1"><v>12</v></c></row>)"))));
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [&] { ExcelTemplateConverterService::convertFileNow(notTemplate, path()); }),
        ExcelTemplateConverterService::kNotTemplateMessage);
    EXPECT_EQ(files(), QStringList{QStringLiteral("budget.xlsx")});
}

TEST_F(ExcelTemplateConverterServiceTest, AFileWithoutBaseNameGivesTheFixedSchoolName)
{
    // With nothing before the extension there is no name to take from the file, so the fixed one
    // is used. Otherwise the school is called after the file, without folder and extension.
    QFile::copy(fixturePath(QStringLiteral("filled.xlsx")), path(QStringLiteral(".xlsx")));
    test::ConsoleCapture console;
    ExcelTemplateConverterService::convertFileNow(path(QStringLiteral(".xlsx")), path());
    EXPECT_EQ(readOutput()["school"]["name"], "Imported (template)");
    EXPECT_EQ(
        ExcelTemplateConverterService::documentName(QStringLiteral("/a/My School.xlsx")), QStringLiteral("My School"));
}

TEST_F(ExcelTemplateConverterServiceTest, TheTaskAndTheWizardsConverterWriteTheSameDocument)
{
    // Two runs differ in their time stamp, so it is cut out before comparing. The pattern expects
    // compact JSON with no space after the colon; with indented output it would match nothing and
    // the comparison could fail.
    const auto withoutTime = [](const QByteArray& document) {
        return QString::fromUtf8(document).replace(
            QRegularExpression(QStringLiteral("\"lastModified\":\"[^\"]*\"")), QStringLiteral("\"lastModified\""));
    };
    test::ConsoleCapture console;
    const QString source = fixturePath(QStringLiteral("filled.xlsx"));
    const ImportConversionResult direct =
        test::waitForTask(ExcelTemplateConverterService::convertFile(source, path(QStringLiteral("direct.ktt"))));
    const ImportConversionResult wrapped =
        test::waitForTask(ExcelTemplateConverterService::converter()(source, path(), {}));
    EXPECT_EQ(wrapped.outputPath, path());
    EXPECT_EQ(withoutTime(test::fileBytes(path())), withoutTime(test::fileBytes(path(QStringLiteral("direct.ktt")))));
    EXPECT_EQ(wrapped.warnings, direct.warnings);
    // The lists are compared in order, so the sequence of the counts is fixed along with their
    // keys and numbers.
    EXPECT_EQ(wrapped.counts,
        (QList<ImportCount>{{QStringLiteral("teachers"), 3}, {QStringLiteral("rooms"), 3},
            {QStringLiteral("courses"), 3}, {QStringLiteral("groups"), 4}, {QStringLiteral("lectures"), 4},
            {QStringLiteral("optional"), 1}, {QStringLiteral("sessions"), 15}}));
    // One line for each of the two conversions, so the wizard's route does not print a second one
    // of its own.
    EXPECT_EQ(converterLines(console).size(), 2);
}

}  // namespace
}  // namespace kt
