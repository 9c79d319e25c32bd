/*
 * Runs the whole Additio import, from a CSV file on disk to the written JSON document, its counts,
 * its warnings and the console line. Each test converts a fixture or a small inline file through
 * the shared ConversionTest base and then reads back what was written. The parser and importer
 * have tests of their own, so the cases here concern what only the joined steps show: decoding,
 * school naming, refusals and privacy.
 */
#include "kt01/import_export/additio/additio_converter_service.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/conversion_test.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;

QString additioFixture(const char* name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/additio/") + QString::fromLatin1(name);
}

using AdditioConversionTest = test::ConversionTest<AdditioConverterService>;

TEST_F(AdditioConversionTest, WritesTheGoldenDocumentAndReportsTheImport)
{
    const ImportConversionResult result = convert(additioFixture("three_sections.csv"));
    EXPECT_EQ(result.outputPath, output());
    const Json document = writtenDocument();
    EXPECT_EQ(document["metadata"]["source"], "additio-csv");
    // The golden file shows the id order and the key order of every record.
    EXPECT_EQ(document["school"].dump(2), json::parse(test::fileBytes(additioFixture("golden.json"))).dump(2));
    // The list is compared in order. Class 4A has two rosters, of 3 and 4 students, and counts
    // once with the larger, so with the 2 of 4B the total is 6. The lecture count of 2 includes
    // the optional one.
    EXPECT_EQ(result.counts,
        (QList<ImportCount>{{QStringLiteral("grades"), 1}, {QStringLiteral("sections"), 2},
            {QStringLiteral("lectures"), 2}, {QStringLiteral("optional"), 1}, {QStringLiteral("teachers"), 2},
            {QStringLiteral("sessions"), 3}, {QStringLiteral("students"), 6}}));
    EXPECT_EQ(converterLines(m_console),
        QStringList{QStringLiteral("AdditioConverterService: imported 1 grades, 2 sections, 2 lectures (1 optional), "
                                   "2 teachers, 6 students -> ")
            + output()});
}

TEST_F(AdditioConversionTest, SchoolIsNamedAfterASingleGroupElseAfterTheFile)
{
    struct Case {
        const char* fixture;
        const char* school;
    };
    // A file with several groups keeps its base name unchanged, underscores included. The third
    // file has no group line, so its single group already carries the cleaned file name.
    const Case cases[] = {
        {"three_sections.csv", "three_sections"},
        {"quoted.csv", "3B - History"},
        {"4B_maths_anonymized.csv", "4B maths"},
        {"catalan_latin1.csv", "1 ESO A"},
    };
    for (const Case& c : cases) {
        convert(additioFixture(c.fixture));
        EXPECT_EQ(readOutput()["school"]["name"], c.school) << c.fixture;
    }
    // Two groups rule out a group name and ".csv" has no base name, which leaves the fixed
    // fallback.
    convert(input(QStringLiteral(".csv"), "Group;A\nName\nx\nGroup;B\nName\ny\n"));
    EXPECT_EQ(readOutput()["school"]["name"], "Imported (Additio)");
}

TEST_F(AdditioConversionTest, CatalanLatinOneRosterKeepsItsLetters)
{
    const ImportConversionResult result = convert(additioFixture("catalan_latin1.csv"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["courses"][0]["name"], "1 ESO");
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], "Mat\u00e8ries");
    EXPECT_EQ(school["professors"][0]["name"], "Josep Pon\u00e7");
    EXPECT_EQ(result.count(u"students"), 2);
}

TEST_F(AdditioConversionTest, StudentNamesNeverReachTheDocumentOrTheConsole)
{
    convert(additioFixture("three_sections.csv"));
    const QByteArray bytes = test::fileBytes(output());
    // The names are plain ASCII, so a byte search finds them whatever the encoding of the letters
    // around them.
    for (const char* name : {"Marta", "Soler", "Laia", "Roca", "Serra"}) {
        EXPECT_FALSE(bytes.contains(name)) << name;
        EXPECT_FALSE(m_console.lines().join(u'\n').contains(QString::fromLatin1(name))) << name;
    }
}

TEST_F(AdditioConversionTest, HostileInputsEndInAClearErrorAndWriteNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("absent.csv"));
    const QString notAdditio = AdditioConverterService::kNotAdditioMessage;
    // Only the file recognized as Additio gets as far as the truncation error. The empty file has
    // to be stopped by detection, since the parser alone would turn empty text into one group.
    expectRefused({
        {missing, QStringLiteral("File not found: ") + missing},
        {additioFixture("cut_quote.csv"), AdditioCsvParser::kTruncatedMessage},
        {additioFixture("cut_ten.csv"), notAdditio},
        {additioFixture("utf16.csv"), notAdditio},
        {additioFixture("zip_renamed.csv"), notAdditio},
        {input(QStringLiteral("empty.csv"), QByteArray()), notAdditio},
    });
}

TEST_F(AdditioConversionTest, ConverterWritesWhatConvertFileWrites)
{
    // The same import through the callable that converter() returns, whose task has to be waited
    // for before the output is read.
    const ImportConversionResult result =
        test::waitForTask(AdditioConverterService::converter()(additioFixture("three_sections.csv"), output(), {}));
    EXPECT_EQ(result.outputPath, output());
    EXPECT_EQ(result.warnings.size(), 3);
    EXPECT_EQ(result.counts.first(), (ImportCount{QStringLiteral("grades"), 1}));
    EXPECT_EQ(readOutput()["school"], json::parse(test::fileBytes(additioFixture("golden.json"))));
}

}  // namespace
}  // namespace kt
