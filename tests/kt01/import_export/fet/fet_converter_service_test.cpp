/*
 * Runs the FET conversion on fixture files and on inputs written into a temporary folder, then
 * checks the written document, the returned result, the console summary and the error messages.
 * The service is reached four ways that must agree: prepare() builds the document and the import
 * result from bytes, convertFileNow() converts file to file at once, convertFile() does so as a
 * task, and converter() hands out a callable that also yields a task. Expected schools come from
 * prepare(), so the tests compare the routes with each other as well as with fixed values. Failing
 * inputs must raise their message and leave no output file.
 */
#include "kt01/import_export/fet/fet_converter_service.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/import_export/fet/fet_fixture.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;
using test::fetFixturePath;

// GoogleTest builds a new fixture object for each test, so each has its own empty folder and the
// tests can share the default name out.ktt without seeing one another's files.
class FetConverterServiceTest : public ::testing::Test {
protected:
    QString output(const QString& name = QStringLiteral("out.ktt")) const { return m_dir.filePath(name); }
    // Parses the file again on each call, so it shows what is on disk at that moment and must come
    // after the conversion.
    Json readOutput(const QString& name = QStringLiteral("out.ktt")) const
    {
        // EXPECT_TRUE rather than ASSERT_TRUE, because the fatal form returns without a value and
        // does not compile in a function that returns Json.
        QFile file(output(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return json::parse(file.readAll());
    }
    // Names without the folder, so a test can compare the whole list and notice a stray file next
    // to the output.
    QStringList filesInOutputFolder() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    // Deletes the folder and its contents when the fixture object is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(FetConverterServiceTest, WritesTheDocumentAndReportsTheImport)
{
    // Must exist before the conversion starts, or the summary line checked at the end would not be
    // captured.
    test::ConsoleCapture console;
    const ImportConversionResult result =
        FetConverterService::convertFileNow(fetFixturePath(QStringLiteral("minimal.fet")), output());
    EXPECT_EQ(result.outputPath, output());
    QFile file(output());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Json document = json::parse(bytes);
    // Compact: written again without spaces it is the same text.
    EXPECT_EQ(QByteArray::fromStdString(document.dump()), bytes);
    // Fixes the order of the top-level keys as parsed: the metadata comes before the school.
    EXPECT_EQ(document.begin().key(), "metadata");
    EXPECT_EQ(document["metadata"]["version"], 1);
    EXPECT_EQ(document["metadata"]["source"], "fet-xml");
    // The worker's step alone prepares the same school.
    EXPECT_EQ(document["school"],
        FetConverterService::prepare(test::fileBytes(fetFixturePath(QStringLiteral("minimal.fet"))),
            fetFixturePath(QStringLiteral("minimal.fet")))
            .importResult.school);
    EXPECT_EQ(document["school"]["name"], "Riverside School");
    // Comparing the whole list also proves that the converter prints this line once and nothing
    // else of its own.
    EXPECT_EQ(converterLines(console),
        QStringList{
            QStringLiteral("FetConverterService: imported 2 teachers, 1 rooms, 1 years, 1 classes, 1 lectures (0 "
                           "optional, 0 placed, 1 unplaced) -> ")
            + output()});
}

// The institution name wins, then the file name without its extension. "/a/.fet" has nothing
// before the extension, so the fixed text is used.
TEST_F(FetConverterServiceTest, DocumentNameFallsBackToTheFileName)
{
    EXPECT_EQ(
        FetConverterService::documentName(QStringLiteral("Inst"), QStringLiteral("/a/b.fet")), QStringLiteral("Inst"));
    EXPECT_EQ(FetConverterService::documentName(QString(), QStringLiteral("/a/b.fet")), QStringLiteral("b"));
    EXPECT_EQ(
        FetConverterService::documentName(QString(), QStringLiteral("/a/.fet")), QStringLiteral("Imported (FET)"));
    // The same fallback through a whole conversion: the school is named after the fixture file.
    FetConverterService::convertFileNow(fetFixturePath(QStringLiteral("no_days_no_hours.fet")), output());
    EXPECT_EQ(readOutput()["school"]["name"], "no_days_no_hours");
}

// The old content is not JSON, so readOutput() could not find the school's name if any of it were
// left.
TEST_F(FetConverterServiceTest, ReplacesAnExistingOutputFile)
{
    QFile existing(output());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("previous document");
    existing.close();
    FetConverterService::convertFileNow(fetFixturePath(QStringLiteral("minimal.fet")), output());
    EXPECT_EQ(readOutput()["school"]["name"], "Riverside School");
    // Only the document may remain: a temporary or backup file left by the replacement would
    // lengthen this list.
    EXPECT_EQ(filesInOutputFolder(), QStringList{QStringLiteral("out.ktt")});
}

TEST_F(FetConverterServiceTest, FailuresRaiseTheirMessageAndWriteNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("absent.fet"));
    QFile notFet(m_dir.filePath(QStringLiteral("other.xml")));
    ASSERT_TRUE(notFet.open(QIODevice::WriteOnly));
    // Well-formed XML that even has a Days_List, but its root element is not "fet", so the
    // expected message is the one for a foreign file and not a parse error.
    notFet.write("<timetable><Days_List/></timetable>");
    notFet.close();
    // An institution name holding 60,000 nested elements (420 KB): read by recursion, it once
    // overflowed the stack of the worker thread that converts.
    QFile nested(m_dir.filePath(QStringLiteral("nested.fet")));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    constexpr int kLevels = 60'000;
    nested.write("<fet><Institution_Name>" + QByteArray("<a>").repeated(kLevels) + "x"
        + QByteArray("</a>").repeated(kLevels) + "</Institution_Name><Days_List/></fet>");
    nested.close();
    // 2,000 teachers on a week of 64 days of 288 hours: under 100 KB whose wish grids would hold 37
    // million cells, gigabytes once written and opened.
    QFile crowded(m_dir.filePath(QStringLiteral("crowded.fet")));
    ASSERT_TRUE(crowded.open(QIODevice::WriteOnly));
    crowded.write("<fet><Days_List>");
    for (int day = 0; day < 64; ++day)
        crowded.write(QStringLiteral("<Day><Name>D%1</Name></Day>").arg(day).toUtf8());
    crowded.write("</Days_List><Hours_List>");
    for (int hour = 0; hour < 288; ++hour)
        crowded.write(QStringLiteral("<Hour><Name>H%1</Name></Hour>").arg(hour).toUtf8());
    crowded.write("</Hours_List><Teachers_List>");
    for (int teacher = 0; teacher < 2000; ++teacher)
        crowded.write(QStringLiteral("<Teacher><Name>T%1</Name></Teacher>").arg(teacher).toUtf8());
    crowded.write("</Teachers_List></fet>");
    crowded.close();
    struct Case {
        QString input;
        QString message;  // the start of the message
    };
    const Case cases[] = {
        {missing, QStringLiteral("File not found: ") + missing},
        {notFet.fileName(), FetConverterService::kNotFetMessage},
        {fetFixturePath(QStringLiteral("entity_bomb.fet")),
            QStringLiteral("The file contains a document type declaration")},
        {fetFixturePath(QStringLiteral("external_entity.fet")),
            QStringLiteral("The file contains a document type declaration")},
        {fetFixturePath(QStringLiteral("undeclared_entity.fet")), QStringLiteral("XML error at line 3")},
        {nested.fileName(), QStringLiteral("The file nests elements more than 16 levels deep at line 1.")},
        {crowded.fileName(),
            QStringLiteral("The school is too large to import: its 2000 teachers, rooms, student groups and lectures "
                           "would each have a wish grid of 64 days of 288 hours, 36864000 cells in all; at most "
                           "5000000 can be imported.")},
    };
    // The cases share one output name: each must leave it absent, so none can disturb the next.
    for (const Case& c : cases) {
        const QString message = test::errorMessageOf<KTException>(
            [&] { FetConverterService::convertFileNow(c.input, output(QStringLiteral("result.ktt"))); });
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_FALSE(QFile::exists(output(QStringLiteral("result.ktt"))));
    }
}

// Unlike aSc and GHC, FET has no single-byte fallback: a byte that is not valid UTF-8 becomes
// U+FFFD and the letters around it are kept.
TEST_F(FetConverterServiceTest, NonUtf8BytesBecomeReplacementCharacters)
{
    FetConverterService::convertFileNow(fetFixturePath(QStringLiteral("latin1.fet")), output());
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["name"], "Gymnasium M\uFFFDnchen");
    EXPECT_EQ(school["professors"][0]["name"], "M\uFFFDller");
}

// The accented name also shows that multi-byte UTF-8 after the mark is decoded whole.
TEST_F(FetConverterServiceTest, AByteOrderMarkIsSkipped)
{
    FetConverterService::convertFileNow(fetFixturePath(QStringLiteral("bom.fet")), output());
    EXPECT_EQ(readOutput()["school"]["name"], "\u00C9cole \u00E9t\u00E9");
}

// The task must deliver the same school as prepare() and, on failure, its exception with the type
// intact: waitForTask() has to let PathNotFoundException out to the caller.
TEST_F(FetConverterServiceTest, ConvertFileRunsAsATask)
{
    test::ConsoleCapture console;
    const ImportConversionResult result =
        test::waitForTask(FetConverterService::convertFile(fetFixturePath(QStringLiteral("students.fet")), output()));
    EXPECT_EQ(result.count(u"classes"), 5);
    // Six about its activities, constraints and subjects, and one saying its hours were timed from 08:00.
    EXPECT_EQ(result.warnings.size(), 7);
    const QString students = fetFixturePath(QStringLiteral("students.fet"));
    EXPECT_EQ(
        readOutput()["school"], FetConverterService::prepare(test::fileBytes(students), students).importResult.school);
    EXPECT_EQ(converterLines(console).size(), 1);

    const QString missing = m_dir.filePath(QStringLiteral("absent.fet"));
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] {
        test::waitForTask(FetConverterService::convertFile(missing, output(QStringLiteral("second.ktt"))));
    }),
        QStringLiteral("File not found: ") + missing);
    EXPECT_FALSE(QFile::exists(output(QStringLiteral("second.ktt"))));
}

TEST_F(FetConverterServiceTest, TheWizardsConverterWritesTheSameDocument)
{
    // The conversion time is the one part of two documents that may differ.
    const auto withoutTime = [](QByteArray document) {
        // The pattern has no space after the colon, so it relies on the compact writing. The
        // lambda returns a QString by value, so the result outlives the temporary that replace()
        // edits.
        return QString::fromUtf8(document).replace(
            QRegularExpression(QStringLiteral("\"lastModified\":\"[^\"]*\"")), QStringLiteral("\"lastModified\""));
    };
    const ImportConverter converter = FetConverterService::converter();
    // Declared outside the loop so that the lines of all fixtures gather in one list, the direct
    // conversion's before the wrapped one's for each fixture.
    test::ConsoleCapture console;
    for (const char* fixture :
        {"minimal.fet", "students.fet", "placements.fet", "rooms.fet", "unmapped.fet", "bom.fet"}) {
        SCOPED_TRACE(fixture);
        const QString input = fetFixturePath(QString::fromLatin1(fixture));
        const PreparedConversion direct = FetConverterService::prepare(test::fileBytes(input), input);
        import_conversion::finish(direct.document, output(QStringLiteral("direct.ktt")));
        const ImportConversionResult wrapped = test::waitForTask(converter(input, output(), {}));
        EXPECT_EQ(wrapped.outputPath, output());
        const QByteArray directBytes = test::fileBytes(output(QStringLiteral("direct.ktt")));
        const QByteArray wrappedBytes = test::fileBytes(output());
        EXPECT_EQ(withoutTime(wrappedBytes), withoutTime(directBytes));
        // withoutTime() hides the time completely, so equal sizes add that both times are written
        // with the same length.
        EXPECT_EQ(wrappedBytes.size(), directBytes.size());
        EXPECT_EQ(wrapped.warnings, direct.importResult.warnings);
        const ImporterResult& counted = direct.importResult;
        // List equality covers the order as well as the names and numbers, so moving a count in
        // the converter's result fails here.
        EXPECT_EQ(wrapped.counts,
            (QList<ImportCount>{{QStringLiteral("teachers"), counted.count(u"teachers")},
                {QStringLiteral("rooms"), counted.count(u"rooms")}, {QStringLiteral("years"), counted.count(u"years")},
                {QStringLiteral("classes"), counted.count(u"classes")},
                {QStringLiteral("lectures"), counted.count(u"lectures")},
                {QStringLiteral("optional"), counted.count(u"optional")},
                {QStringLiteral("placed"), counted.count(u"placed")},
                {QStringLiteral("unplaced"), counted.count(u"unplaced")}}));
    }
    // Both print the same summary line, each with its own output path.
    const QStringList lines = converterLines(console);
    // Six fixtures converted twice give 12 lines. The assertion stops the test before lines[0] and
    // lines[1], the pair for minimal.fet, could be read out of range.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[1].left(lines[1].indexOf(QStringLiteral(" -> "))),
        lines[0].left(lines[0].indexOf(QStringLiteral(" -> "))));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" -> ") + output()));
}

}  // namespace
}  // namespace kt
