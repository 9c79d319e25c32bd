/*
 * Runs the whole Untis conversion on folders, from finding the GPU files to the written document,
 * and checks the result, the console line and the refusals. The folders are either stored fixtures
 * or made by the test fixture, whose convert() writes to output(), which readOutput() then reads
 * back. The main case compares the school with a golden file, and two others reach the same golden
 * by a picked file and by the converter callable. The rest cover encodings, the choice of files
 * within a folder, and inputs that must be refused.
 */
#include "kt01/import_export/untis/untis_gpu_converter_service.h"

#include <QFile>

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

// The fixture root has to be a macro that expands to a string literal, because it is joined to the
// next literal at compile time.
QString untisFixture(const char* path)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/untis/") + QString::fromLatin1(path);
}

using UntisConversionTest = test::ConversionTest<UntisGpuConverterService>;

TEST_F(UntisConversionTest, WritesTheGoldenDocumentAndReportsTheImport)
{
    const ImportConversionResult result = convert(untisFixture("school"));
    EXPECT_EQ(result.outputPath, output());
    const Json document = writtenDocument();
    EXPECT_FALSE(document["metadata"].contains("source"));
    // The golden file shows the id order and the key order of every record.
    EXPECT_EQ(document["school"].dump(2), json::parse(test::fileBytes(untisFixture("golden.json"))).dump(2));
    // The list is compared in order, so moving or adding a count in the service changes this
    // expectation too.
    EXPECT_EQ(result.counts,
        (QList<ImportCount>{{QStringLiteral("teachers"), 4}, {QStringLiteral("rooms"), 3},
            {QStringLiteral("courses"), 5}, {QStringLiteral("classes"), 6}, {QStringLiteral("lectures"), 4},
            {QStringLiteral("placed"), 5}, {QStringLiteral("unplaced"), 7}, {QStringLiteral("students"), 350}}));
    // The school takes its name from the folder that was converted.
    EXPECT_EQ(document["school"]["name"], "school");
    // The line gives no figure for courses, although the counts above have one.
    EXPECT_EQ(converterLines(m_console),
        QStringList{QStringLiteral("UntisGpuConverterService: imported 4 teachers, 3 rooms, 5 classes, 4 lectures "
                                   "(5 placed, 7 unplaced), 350 students read -> ")
            + output()});
    EXPECT_EQ(result.warnings.size(), 3);
}

// The path of a single file stands for its folder: the other files beside it must be read as well,
// or the school would differ from the golden one.
TEST_F(UntisConversionTest, PickingAFileImportsItsFolder)
{
    convert(untisFixture("school/GPU001.TXT"));
    EXPECT_EQ(readOutput()["school"], json::parse(test::fileBytes(untisFixture("golden.json"))));
}

TEST_F(UntisConversionTest, LowerCaseLessonsFileAloneIsAnExport)
{
    // With no timetable there are no slots to take, so all three sessions stay unplaced, and the
    // missing rooms file is no error.
    const ImportConversionResult result = convert(untisFixture("lessons_only"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["name"], "lessons_only");
    EXPECT_EQ(school["courses"].size(), 1U);
    EXPECT_TRUE(school["rooms"].empty());
    EXPECT_EQ(result.count(u"placed"), 0);
    EXPECT_EQ(result.count(u"unplaced"), 3);
}

TEST_F(UntisConversionTest, EncodingsReadWithTheirLettersAndWithoutTheMark)
{
    convert(untisFixture("latin1"));
    EXPECT_EQ(readOutput()["school"]["professors"][0]["name"], "J\u00fcrgen M\u00fcller");
    // Writes to the same output as the conversion before it, so each document has to be read
    // before the next convert().
    convert(untisFixture("bom"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["courses"][0]["studentGroups"][0]["name"], "F\u00fcnf A");
    EXPECT_EQ(school["courses"][0]["name"], "5");
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], "Ma");
}

// The text as UTF-16, little-endian, with or without the byte-order mark.
QByteArray utf16(const QString& text, bool mark)
{
    // The mark is the two bytes FF FE, which is U+FEFF with the low byte first.
    QByteArray bytes = mark ? QByteArray("\xFF\xFE") : QByteArray();
    // Low byte first whatever the host's own byte order: the digit 5, U+0035, becomes 35 00. The
    // comma keeps both appends in the loop body, which has no braces.
    for (const QChar c : text)
        bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    return bytes;
}

TEST_F(UntisConversionTest, Utf16FilesAreReadBesideEightBitOnes)
{
    convert(untisFixture("utf16"));
    // The encoding has to be settled for each file on its own, since one folder below mixes three
    // forms.
    EXPECT_EQ(readOutput()["school"]["courses"][0]["studentGroups"][0]["name"], "5a");
    // Lessons with the mark, the timetable without it, the teachers in Latin-1: every lesson
    // and every session is read.
    const QString path = folder(QStringLiteral("mixed"),
        {{QStringLiteral("GPU002.TXT"),
             utf16(QStringLiteral("1;2;;;\"5a\";\"MUE\";\"Ma\"\r\n2;1;;;\"5a\";\"MUE\";\"Bio\"\r\n"), true)},
            {QStringLiteral("GPU001.TXT"),
                utf16(QStringLiteral("1;\"5a\";\"MUE\";\"Ma\";;1;1\r\n1;\"5a\";\"MUE\";\"Ma\";;2;1\r\n"
                                     "2;\"5a\";\"MUE\";\"Bio\";;3;2\r\n"),
                    false)},
            {QStringLiteral("GPU004.TXT"), "\"MUE\";\"M\xFCller\";;;;;;;;;;;;;;;;;;;;;;;;;;;\"J\xFCrgen\"\n"}});
    const ImportConversionResult result = convert(path);
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["professors"][0]["name"], "J\u00fcrgen M\u00fcller");
    EXPECT_EQ(school["courses"][0]["courseLectures"].size(), 2U);
    // Ma has two weekly periods and two timetable rows, Bio one of each, so 2 + 1 sessions are
    // placed and nothing is left over. A row lost in decoding would change one of the two counts.
    EXPECT_EQ(result.count(u"placed"), 3);
    EXPECT_EQ(result.count(u"unplaced"), 0);
}

TEST_F(UntisConversionTest, FolderIsListedInNameOrderAndTheLaterNameWins)
{
    const QByteArray upper = "1;1;;;7a;T;UPPER\n";
    const QByteArray lower = "1;1;;;7a;T;LOWER\n";
    // The lower-case name is created between the two others, so neither the first nor the last
    // file created would give LOWER; only the sorted order does. The three names differ in case
    // alone, so the test needs a file system that keeps them apart.
    const QString path = folder(QStringLiteral("twice"),
        {{QStringLiteral("GPU002.TXT"), upper}, {QStringLiteral("gpu002.txt"), lower},
            {QStringLiteral("Gpu002.Txt"), upper}});
    convert(path);
    // "GPU002.TXT" < "Gpu002.Txt" < "gpu002.txt" by character codes.
    EXPECT_EQ(readOutput()["school"]["courses"][0]["courseLectures"][0]["name"], "LOWER");
}

TEST_F(UntisConversionTest, OnlyRegularFilesOfTheFolderItselfCount)
{
    const QString path = folder(QStringLiteral("links"), {});
    folder(QStringLiteral("links/sub"), {{QStringLiteral("GPU002.TXT"), "1;1;;;7a;T;MA\n"}});
    // Both the link and the file in the subfolder hold a valid lesson row. Following either would
    // make the import succeed, so the refusal shows that neither is used. The link must exist for
    // that, hence the assertion.
    ASSERT_TRUE(QFile::link(path + QStringLiteral("/sub/GPU002.TXT"), path + QStringLiteral("/GPU002.TXT")));
    EXPECT_EQ(test::errorMessageOf<KTException>([&] { convert(path); }), UntisGpuConverterService::kNotUntisMessage);
    EXPECT_FALSE(QFile::exists(output()));
}

TEST_F(UntisConversionTest, HostileFoldersEndInAClearErrorAndWriteNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("absent/GPU001.TXT"));
    const QString notUntis = UntisGpuConverterService::kNotUntisMessage;
    // The lesson row is 14 bytes long. With the 64 MiB file added below, the total is 67108864 +
    // 14 = 67108878, so the limit applies to the files together and not to each one.
    QString huge = folder(QStringLiteral("huge"), {{QStringLiteral("GPU002.TXT"), "1;1;;;7a;T;MA\n"}});
    {
        // The block closes the file before the conversion looks at it. resize() sets the length
        // without the test having to write 64 MiB of content.
        QFile big(huge + QStringLiteral("/GPU010.TXT"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(64LL * 1024 * 1024));
    }
    // A missing folder is reported by its own path even though a file in it was picked. Class
    // names alone do not make an export, so that folder gets the same message as an empty one,
    // while errors in the content name the file at fault.
    expectRefused({
        {missing, QStringLiteral("Folder not found: ") + m_dir.filePath(QStringLiteral("absent"))},
        {folder(QStringLiteral("classes_only"), {{QStringLiteral("GPU003.TXT"), "5a;Five A\n"}}), notUntis},
        {folder(QStringLiteral("empty"), {}), notUntis},
        {untisFixture("zip"), notUntis},
        {untisFixture("cut"), notUntis},
        {untisFixture("cut_quote"), QStringLiteral("GPU002.TXT ends inside a quoted field; it looks truncated.")},
        {folder(QStringLiteral("days"), {{QStringLiteral("GPU001.TXT"), "1;7a;T;MA;;500;1\n"}}),
            QStringLiteral("GPU001.TXT: day 500 lies beyond a week of at most 7 days.")},
        {folder(QStringLiteral("weekly"), {{QStringLiteral("GPU002.TXT"), "1;1000000000;;;7a;T;MA\n"}}),
            QStringLiteral("GPU002.TXT: lesson 1 has 1000000000 weekly periods; a lesson has at most 200.")},
        {huge, QStringLiteral("The export is too large to import (67108878 bytes; at most 67108864).")},
    });
}

TEST_F(UntisConversionTest, ConverterWritesWhatConvertFileWrites)
{
    // converter() returns a callable that yields a task; waiting for it here makes the result
    // available before the output is read.
    const ImportConversionResult result =
        test::waitForTask(UntisGpuConverterService::converter()(untisFixture("school"), output(), {}));
    EXPECT_EQ(result.outputPath, output());
    EXPECT_EQ(result.warnings.size(), 3);
    EXPECT_EQ(result.counts.back(), (ImportCount{QStringLiteral("students"), 350}));
    EXPECT_EQ(readOutput()["school"], json::parse(test::fileBytes(untisFixture("golden.json"))));
}

}  // namespace
}  // namespace kt
