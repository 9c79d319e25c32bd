#include "kt01/import_export/timetabler/timetabler_converter_service.h"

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

QString timetablerFixture(const char* name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/timetabler/") + QString::fromLatin1(name);
}

using TimetablerConversionTest = test::ConversionTest<TimetablerConverterService>;

TEST_F(TimetablerConversionTest, WritesTheGoldenDocumentAndReportsTheImport)
{
    const ImportConversionResult result = convert(timetablerFixture("grid.csv"));
    EXPECT_EQ(result.outputPath, output());
    const Json document = writtenDocument();
    EXPECT_EQ(document["metadata"]["source"], "timetabler-csv");
    // The golden file shows the id order and the key order of every record.
    EXPECT_EQ(document["school"].dump(2), json::parse(test::fileBytes(timetablerFixture("golden.json"))).dump(2));
    EXPECT_EQ(result.counts,
        (QList<ImportCount>{{QStringLiteral("teachers"), 3}, {QStringLiteral("rooms"), 4}, {QStringLiteral("years"), 3},
            {QStringLiteral("groups"), 4}, {QStringLiteral("lectures"), 4}, {QStringLiteral("optional"), 1},
            {QStringLiteral("placed"), 6}}));
    EXPECT_EQ(converterLines(m_console),
        QStringList{QStringLiteral("TimetablerConverterService: imported 3 teachers, 4 rooms, 3 years, 4 groups, 4 "
                                   "lectures (1 optional, 6 placed) -> ")
            + output()});
    EXPECT_EQ(result.warnings.size(), 2);
}

TEST_F(TimetablerConversionTest, GridFixtureHoldsTheWorkedResults)
{
    convert(timetablerFixture("grid.csv"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["workingDays"], 6);
    EXPECT_EQ(school["timeCollections"][0]["intervals"][0].size(), 10U);
    std::vector<std::string> courses;
    for (const Json& course : school["courses"])
        courses.push_back(course["name"].get<std::string>());
    EXPECT_EQ(courses, (std::vector<std::string>{"Year 9", "10", "Imported"}));
    EXPECT_EQ(school["courses"][2]["studentGroups"][0]["name"], "Lower6");
    EXPECT_EQ(school["professors"][2]["name"], "Fay Hill");
}

TEST_F(TimetablerConversionTest, DocumentIsNamedAfterTheFile)
{
    EXPECT_EQ(TimetablerConverterService::documentName(QStringLiteral("/a/week 2.csv")), QStringLiteral("week 2"));
    EXPECT_EQ(
        TimetablerConverterService::documentName(QStringLiteral("/a/.csv")), QStringLiteral("Imported (TimeTabler)"));
    convert(input(QStringLiteral(".csv"), "TC,A,Ann\n"));
    EXPECT_EQ(readOutput()["school"]["name"], "Imported (TimeTabler)");
}

TEST_F(TimetablerConversionTest, LatinOneFileKeepsItsLetters)
{
    convert(timetablerFixture("latin1.csv"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["professors"][0]["name"], "B\u00e9atrice M\u00fcller");
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], "Fran\u00e7ais");
}

TEST_F(TimetablerConversionTest, HostileInputsEndInAClearErrorAndWriteNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("absent.csv"));
    const QString notTimetabler = TimetablerConverterService::kNotTimetablerMessage;
    expectRefused({
        {missing, QStringLiteral("File not found: ") + missing},
        {timetablerFixture("cut_ten.csv"), notTimetabler},
        {timetablerFixture("utf16.csv"), notTimetabler},
        {timetablerFixture("zip_renamed.csv"), notTimetabler},
        {input(QStringLiteral("empty.csv"), QByteArray()), notTimetabler},
        {timetablerFixture("length_1000.csv"),
            QStringLiteral("A lesson row of the TimeTabler file has length 1000; a lesson lasts at most 200 periods.")},
        {timetablerFixture("period_100000.csv"),
            QStringLiteral("A lesson row of the TimeTabler file runs to period 100000; a day holds at most 21 periods "
                           "of 45 minutes from 08:00.")},
    });
}

TEST_F(TimetablerConversionTest, ConverterWritesWhatConvertFileWrites)
{
    const ImportConversionResult result =
        test::waitForTask(TimetablerConverterService::converter()(timetablerFixture("grid.csv"), output(), {}));
    EXPECT_EQ(result.outputPath, output());
    EXPECT_EQ(result.warnings.size(), 2);
    EXPECT_EQ(result.counts.back(), (ImportCount{QStringLiteral("placed"), 6}));
    EXPECT_EQ(readOutput()["school"], json::parse(test::fileBytes(timetablerFixture("golden.json"))));
}

}  // namespace
}  // namespace kt
