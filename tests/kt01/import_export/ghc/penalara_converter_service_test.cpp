/*
 * Checks the conversion of a GHC XML file into a .ktt JSON document, from the bytes read to the
 * file written. Conversions run as tasks; `convert` waits for one to end and lets its exception
 * through, inside a temporary directory that belongs to the test. The written file is read back
 * and compared with a stored school, opened as a School or searched for single values, while
 * centreNameOf stops at the prepared document and writes nothing. A missing input is reported as
 * it is; the other failures tried here arrive as a FormatException with a common prefix.
 */
#include "kt01/import_export/ghc/penalara_converter_service.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/import_export/ghc/ghc_fixture.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;
using test::ghcFixturePath;

// The test framework builds a new fixture object for each test, so files do not carry over between
// tests, and the directory is deleted with the object.
class PenalaraConverterServiceTest : public ::testing::Test {
protected:
    // Gives a path only; the file appears when a conversion writes it, which lets tests check that
    // nothing was written.
    QString output(const QString& name = QStringLiteral("out.ktt")) const { return m_dir.filePath(name); }
    Json readOutput(const QString& name = QStringLiteral("out.ktt")) const
    {
        // Parsing throws on text that is not complete JSON, so a cut or empty output fails the
        // test here.
        return json::parse(test::fileBytes(output(name)));
    }
    QString writeInput(const QString& name, const QByteArray& bytes) const
    {
        // The file is flushed and closed when this local goes out of scope, so the returned path
        // names a complete file. Opening for writing truncates, which lets a loop use the same
        // name again.
        QFile file(m_dir.filePath(name));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString convert(const QString& input, const QString& out)
    {
        // Blocks until the task ends; a failure of the task comes out here as an exception, which
        // the error tests rely on.
        return test::waitForTask(PenalaraConverterService::convertFile(input, out)).outputPath;
    }

    QTemporaryDir m_dir;
};

TEST_F(PenalaraConverterServiceTest, GoldenFixtureConvertsToTheGoldenSchool)
{
    test::ConsoleCapture console;
    const QString input = ghcFixturePath(QStringLiteral("golden.xml"));
    EXPECT_EQ(convert(input, output()), output());
    const QByteArray bytes = test::fileBytes(output());
    const Json document = json::parse(bytes);
    // Compact: written again without spaces it is the same text.
    EXPECT_EQ(QByteArray::fromStdString(document.dump()), bytes);
    EXPECT_EQ(document.begin().key(), "metadata");
    // Collected in document order, which is not alphabetical (that would be lastModified, source,
    // version), so the comparison also covers the order in which the keys are written.
    std::vector<std::string> metadataKeys;
    for (const auto& [key, value] : document["metadata"].items())
        metadataKeys.push_back(key);
    EXPECT_EQ(metadataKeys, (std::vector<std::string>{"version", "lastModified", "source"}));
    // The value of lastModified is not compared, as it depends on when the test runs.
    EXPECT_EQ(document["metadata"]["version"], 1);
    EXPECT_EQ(document["metadata"]["source"], "penalara-ghc");
    // Ordered: the comparison includes the order of every object's keys.
    EXPECT_EQ(document["school"], json::parse(test::fileBytes(ghcFixturePath(QStringLiteral("golden.json")))));
    EXPECT_EQ(converterLines(console),
        (QStringList{QStringLiteral("PenalaraConverterService: Processing ") + input,
            QStringLiteral("PenalaraConverterService: Converted to ") + output()}));
}

TEST_F(PenalaraConverterServiceTest, TheGoldenSchoolOpensWithItsLecturesFoundById)
{
    test::ConsoleCapture console;
    convert(ghcFixturePath(QStringLiteral("golden.xml")), output());
    const std::unique_ptr<School> school = School::fromJson(readOutput()["school"]);
    // front() needs a list that is not empty, so the size is asserted first.
    ASSERT_EQ(school->professors().size(), 4u);
    EXPECT_EQ(school->professors().front()->id, 1);
    EXPECT_EQ(school->rooms().front()->id, 1);
    EXPECT_EQ(school->rooms().front()->numStudents, 30);
    EXPECT_EQ(school->courses().front()->id, 1);
    EXPECT_EQ(school->studentGroups().front()->id, 1);
    EXPECT_EQ(school->meetings().front()->id, 1);
    EXPECT_EQ(school->findSessionById(QStringLiteral("1"))->id, 1);
    // Course and group lectures draw from one counter, so an id names one lecture only and the
    // school's look-up, which searches both kinds, finds the right one.
    for (const qint64 id : {5, 7, 8, 10, 11, 13}) {
        // Together the two loops cover the ids 1 to 13, each once. Pointers are compared, so both
        // look-ups must return the very same object, not just an equal one.
        const GroupLecture* lecture = school->findGroupLectureById(QString::number(id));
        ASSERT_NE(lecture, nullptr) << id;
        EXPECT_EQ(school->findLectureById(QString::number(id)), lecture) << id;
    }
    for (const qint64 id : {1, 2, 3, 4, 6, 9, 12}) {
        const CourseLecture* lecture = school->findCourseLectureById(QString::number(id));
        ASSERT_NE(lecture, nullptr) << id;
        EXPECT_EQ(school->findLectureById(QString::number(id)), lecture) << id;
    }
    // The course lecture that two lessons share carries the larger weekly load.
    const CourseLecture* maths = school->findCourseLectureById(QStringLiteral("1"));
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->sessionsPerWeek(), 5);
}

// The school name of the document prepared from a file that is `head`, then a root whose centre
// is named `name` as the file writes it.
QString centreNameOf(const QByteArray& head, const QByteArray& name)
{
    // `head` goes in front of the root untouched, so a case can supply a declaration, a comment or
    // a byte-order mark.
    const QByteArray bytes =
        head + "<g><otros><extensiones><centro><nombre>" + name + "</nombre></centro></extensiones></otros></g>";
    // The path need not exist: prepare works on the bytes it is given.
    const Json document =
        json::parse(PenalaraConverterService::prepare(bytes, QStringLiteral("/in/x.xml")).document.document);
    return fromUtf8(document["school"]["name"].get<std::string>());
}

TEST_F(PenalaraConverterServiceTest, DeclaredEncodingsDecideTheDecoding)
{
    struct Case {
        QByteArray head;
        QByteArray name;
        QString text;
    };
    // The bytes C3 A9 are one é in UTF-8 but the two characters Ã and © in Latin-1, so the same
    // input shows which decoding was used. Likewise 93, 94, 80 and 96 are quotes, the euro sign
    // and a dash in Windows-1252 but control characters in Latin-1.
    const QByteArray utf8("caf\xC3\xA9");
    const Case cases[] = {
        // A declared Latin-1 reads valid UTF-8 bytes as Latin-1 too, in either case.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", utf8, QStringLiteral("caf\u00C3\u00A9")},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-15\"?>", utf8, QStringLiteral("caf\u00C3\u00A9")},
        {"<?xml version='1.0' encoding='latin1'?>", utf8, QStringLiteral("caf\u00C3\u00A9")},
        // Windows-1252, also with spaces around "=" and without a closing quote (read here from a
        // comment, as a declaration without one is no XML).
        {"<?xml version=\"1.0\" encoding = \"windows-1252\"?>", "\x93q\x94 \x80",
            QStringLiteral("\u201Cq\u201D \u20AC")},
        {"<!-- encoding=\"ANSI -->", "\x96", QStringLiteral("\u2013")},
        // UTF-16 and other names go the UTF-8 way, with Latin-1 for bytes that are not UTF-8.
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", utf8, QStringLiteral("caf\u00E9")},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf\xE9", QStringLiteral("caf\u00E9")},
        {"", "caf\xE9", QStringLiteral("caf\u00E9")},
        {"", utf8, QStringLiteral("caf\u00E9")},
        // One leading byte-order mark is dropped: left in front of the declaration, it would make
        // the XML reader refuse the file.
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", utf8, QStringLiteral("caf\u00E9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centreNameOf(c.head, c.name), c.text) << (c.head + c.name).toStdString();
}

// Takes several decodings through real files, from disk to the written document. A centre name of
// spaces only is treated like a missing one: both give Imported Timetable.
TEST_F(PenalaraConverterServiceTest, DecodedNamesReachTheDocument)
{
    struct Case {
        QByteArray bytes;
        const char* name;
    };
    const QByteArray centre("<otros><extensiones><centro><nombre>");
    const QByteArray end("</nombre></centro></extensiones></otros></g>");
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><g>" + centre + "\x93IES \x80\x94" + end,
            "\u201CIES \u20AC\u201D"},
        {"<g>" + centre + "Caf\xE9" + end, "Caf\u00E9"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><g>" + centre + "Caf\xC3\xA9" + end, "Caf\u00E9"},
        {"<g>" + centre + "  " + end, "Imported Timetable"},
        {"<g/>", "Imported Timetable"},
    };
    test::ConsoleCapture console;
    for (const Case& c : cases) {
        convert(writeInput(QStringLiteral("in.xml"), c.bytes), output());
        EXPECT_EQ(readOutput()["school"]["name"], c.name) << c.bytes.toStdString();
    }
}

// The root is called ghc here and g in other tests; both are accepted. Lists the file lacks are
// still written, as empty ones, and the keys come in a fixed order.
TEST_F(PenalaraConverterServiceTest, AFileWithoutListsOpensAsAnEmptySchool)
{
    test::ConsoleCapture console;
    convert(writeInput(QStringLiteral("empty.xml"), "<?xml version=\"1.0\"?><ghc/>"), output());
    const Json school = readOutput()["school"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : school.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "name", "generateLunchSessions", "generateBreakSessions", "timeCollections",
            "courses", "rooms", "professors", "roomCategories", "meetings", "sessions"}));
    // The time collections are the exception among the lists: a default one is written, so they
    // are not in the loop below.
    EXPECT_EQ(school["timeCollections"][0]["name"], "Imported");
    for (const char* list : {"courses", "rooms", "professors", "roomCategories", "meetings", "sessions"})
        EXPECT_TRUE(school[list].empty()) << list;
}

TEST_F(PenalaraConverterServiceTest, ReplacesAnExistingOutputFile)
{
    QFile existing(output());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("previous document");
    // Closed before converting, so that the old content is on disk and no open handle stands in
    // the way of replacing the file.
    existing.close();
    test::ConsoleCapture console;
    convert(ghcFixturePath(QStringLiteral("golden.xml")), output());
    EXPECT_EQ(readOutput()["school"]["name"], "IES Sierra & Mar");
    // The input lies in the fixture folder, so the output must be the only file here; a leftover
    // temporary file would show up.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.ktt")});
}

// The input is looked for before anything is announced: the exception keeps its own type and text,
// no Processing line is printed and no output is made.
TEST_F(PenalaraConverterServiceTest, AMissingFileIsReportedUnwrapped)
{
    test::ConsoleCapture console;
    const QString missing = m_dir.filePath(QStringLiteral("absent.xml"));
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] { convert(missing, output()); }),
        QStringLiteral("File not found: ") + missing);
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_FALSE(QFile::exists(output()));
}

TEST_F(PenalaraConverterServiceTest, HostileFilesEndInAClearErrorAndWriteNothing)
{
    // Ten thousand tramos on one day, far above the 96 allowed; the message must still give the
    // full count.
    QByteArray longDay("<g><marcosDeHorario><marcoHorario>");
    for (int i = 0; i < 10'000; ++i)
        longDay += "<tramo><dia>1</dia><indice>" + QByteArray::number(i) + "</indice></tramo>";
    longDay += "</marcoHorario></marcosDeHorario></g>";
    struct Case {
        QString input;
        QString reason;  // the start of the text after the prefix
    };
    // XML errors are matched by their beginning only, leaving the reader's own wording open. A
    // document type declaration is refused for being there, whatever entities it defines. The
    // 25:00 case gets through the parser as 25 * 60 = 1500 minutes and fails when the school is
    // read, which therefore has to happen before the output is written.
    const Case cases[] = {
        {ghcFixturePath(QStringLiteral("cut.xml")), QStringLiteral("XML error")},
        {ghcFixturePath(QStringLiteral("utf16_under_latin1.xml")), QStringLiteral("XML error")},
        {ghcFixturePath(QStringLiteral("zip_named.xml")), QStringLiteral("XML error")},
        {ghcFixturePath(QStringLiteral("day5000.xml")),
            QStringLiteral("The time frame uses day 5000; at most 31 days (0 to 30) are imported.")},
        {writeInput(QStringLiteral("long_day.xml"), longDay),
            QStringLiteral("Day 1 of the time frame has 10000 slots; at most 96 are imported.")},
        {ghcFixturePath(QStringLiteral("infinite_sessions.xml")),
            QStringLiteral("The numSesiones \"1e400\" is not a finite number.")},
        {ghcFixturePath(QStringLiteral("entity_bomb.xml")),
            QStringLiteral("The file contains a document type declaration")},
        {ghcFixturePath(QStringLiteral("external_entity.xml")),
            QStringLiteral("The file contains a document type declaration")},
        // The school reader refuses a first slot that starts after the day has ended.
        {writeInput(QStringLiteral("late.xml"),
             "<g><marcosDeHorario><marcoHorario><tramo><horaEntrada>25:00</horaEntrada></tramo></marcoHorario>"
             "</marcosDeHorario></g>"),
            QStringLiteral("TimeCollection 0: the first slot starts at 1500 minutes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // A new capture for each case, so that the two lines counted below belong to this
        // conversion alone.
        test::ConsoleCapture console;
        const QString message =
            test::errorMessageOf<FormatException>([&] { convert(c.input, output(QStringLiteral("result.ktt"))); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error parsing GHC file: ") + c.reason)) << message.toStdString();
        EXPECT_FALSE(QFile::exists(output(QStringLiteral("result.ktt"))));
        const QStringList lines = converterLines(console);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("PenalaraConverterService: Processing ") + c.input);
        // The console shows the same reason without the prefix of the exception, which is cut off
        // by its length.
        EXPECT_EQ(lines[1],
            QStringLiteral("PenalaraConverterService: Error parsing ") + c.input + QStringLiteral(": ")
                + message.mid(QStringLiteral("Error parsing GHC file: ").size()));
    }
}

TEST_F(PenalaraConverterServiceTest, AnUnwritableOutputIsWrappedToo)
{
    test::ConsoleCapture console;
    const QString blocked = m_dir.filePath(QStringLiteral("folder/out.ktt"));
    // A directory already stands at the output path, so writing fails whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("folder/out.ktt")));
    const QString message =
        test::errorMessageOf<FormatException>([&] { convert(ghcFixturePath(QStringLiteral("golden.xml")), blocked); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error parsing GHC file: Cannot write ") + blocked))
        << message.toStdString();
}

TEST_F(PenalaraConverterServiceTest, TheWizardsConverterWritesTheSameDocument)
{
    // Blanks out the one value that differs between two conversions made at different moments, so
    // that the rest can be compared as text.
    const auto withoutTime = [](QByteArray document) {
        return QString::fromUtf8(document).replace(
            QRegularExpression(QStringLiteral("\"lastModified\":\"[^\"]*\"")), QStringLiteral("\"lastModified\""));
    };
    test::ConsoleCapture console;
    const QString input = ghcFixturePath(QStringLiteral("golden.xml"));
    convert(input, output(QStringLiteral("direct.ktt")));
    // The same conversion as a callable; besides the output path, its result is checked for
    // warnings and for the counts, whose order is part of the comparison.
    const ImportConverter converter = PenalaraConverterService::converter();
    const ImportConversionResult result = test::waitForTask(converter(input, output(), {}));
    EXPECT_EQ(result.outputPath, output());
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(result.counts,
        (QList<ImportCount>{{QStringLiteral("teachers"), 4}, {QStringLiteral("rooms"), 3},
            {QStringLiteral("courses"), 5}, {QStringLiteral("classes"), 6}, {QStringLiteral("lectures"), 7},
            {QStringLiteral("meetings"), 3}, {QStringLiteral("placed"), 7}, {QStringLiteral("unplaced"), 22}}));
    EXPECT_EQ(
        withoutTime(test::fileBytes(output())), withoutTime(test::fileBytes(output(QStringLiteral("direct.ktt")))));

    const QString missing = m_dir.filePath(QStringLiteral("absent.xml"));
    // Through the callable, too, a missing input keeps its own exception type instead of being
    // wrapped.
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] { test::waitForTask(converter(missing, output(), {})); }),
        QStringLiteral("File not found: ") + missing);
}

}  // namespace
}  // namespace kt
