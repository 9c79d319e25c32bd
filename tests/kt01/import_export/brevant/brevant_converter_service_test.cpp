/*
 * Runs the Brevant conversion from input file to written document and checks the result, the
 * console lines and the failures. The fixture class gives each test a temporary directory, one
 * output path and a console capture, and its convert() blocks until the conversion task ends.
 * Group lecture and sub-lecture ids come from process-wide counters, so comparisons with the
 * golden school first turn them into offsets. Other tests call unpack() and prepare() directly to
 * check the choice of archive entry and the text encoding without writing a file.
 */
#include "kt01/import_export/brevant/brevant_converter_service.h"

#include <QFile>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/import_export/xlsx/zip_package.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/id_generator.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;

QByteArray fixtureBytes()
{
    return test::fileBytes(QStringLiteral(KT_TEST_FIXTURES "/import/brevant/school.hor"));
}

// Entries are written in list order, which matters because the choice of the document entry
// depends on their order in the archive.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    ZipPackageWriter writer;
    for (const auto& [name, content] : entries)
        writer.add(name, content);
    return writer.encode();
}

// The ids drawn from IDGenerator, as offsets from the first id of the conversion, so that the
// document compares with a golden one whatever the counters stood at.
void maskGeneratorIds(Json& school, qint64 groupLectureBase, qint64 subLectureBase)
{
    // An id appears as a number where it is defined and as text where it is referred to. The
    // result keeps the type it was given, so the golden comparison also notices an id that changed
    // from one form to the other. With a base of 40, "42" becomes "2" and 42 becomes 2.
    const auto shifted = [](const Json& id, qint64 base) -> Json {
        if (id.is_string())
            return toUtf8(QString::number(fromUtf8(id.get<std::string>()).toLongLong() - base));
        return id.get<qint64>() - base;
    };
    for (Json& course : school["courses"]) {
        for (Json& lecture : course["courseLectures"])
            for (Json& id : lecture["groupLectureIDs"])
                id = shifted(id, groupLectureBase);
        for (Json& group : course["studentGroups"]) {
            for (Json& groupLecture : group["groupLectures"]) {
                groupLecture["id"] = shifted(groupLecture["id"], groupLectureBase);
                // The contains() test is needed because indexing a mutable Json object with an
                // absent key inserts a null member, which would then differ from the golden
                // document.
                if (groupLecture.contains("subLectures"))
                    for (Json& sub : groupLecture["subLectures"])
                        sub["id"] = shifted(sub["id"], subLectureBase);
            }
        }
    }
    // A session's lectureID refers to a group lecture, so it is shifted by the group lecture base.
    // Sessions without that key are left as they are.
    for (Json& session : school["sessions"])
        if (session.contains("lectureID"))
            session["lectureID"] = shifted(session["lectureID"], groupLectureBase);
}

QSet<qint64> groupLectureIds(const Json& school)
{
    // A set drops repeats, so a test that expects a size of 4 also proves that the four ids differ
    // from each other.
    QSet<qint64> ids;
    for (const Json& course : school["courses"])
        for (const Json& group : course["studentGroups"])
            for (const Json& groupLecture : group["groupLectures"])
                ids.insert(groupLecture["id"].get<qint64>());
    return ids;
}

// Shared by the tests that convert files. Every conversion of a test writes to the same output
// path, so a result must be read before the next conversion replaces it.
class BrevantConversionTest : public ::testing::Test {
protected:
    QString output() const { return m_dir.filePath(QStringLiteral("out.ktt")); }
    Json readOutput() const { return json::parse(test::fileBytes(output())); }
    QString input(const QString& name, const QByteArray& bytes) const
    {
        // Using the same name again within a test overwrites the earlier input file.
        const QString path = m_dir.filePath(name);
        test::writeFileBytes(path, bytes);
        return path;
    }
    QString convert(const QString& inputPath) const
    {
        // A failed conversion surfaces here as an exception, which the failure tests catch around
        // convert().
        return test::waitForTask(BrevantConverterService::convertFile(inputPath, output())).outputPath;
    }
    // Converts and returns the school with the drawn ids masked.
    Json convertMasked(const QString& inputPath) const
    {
        // Both counters must be read before the conversion, which advances them. Read afterwards,
        // they would no longer give the first id drawn, and the offsets would not match the golden
        // ones.
        const qint64 groupLectureBase = IDGenerator::instance().peek(IdKind::groupLecture);
        const qint64 subLectureBase = IDGenerator::instance().peek(IdKind::subLecture);
        EXPECT_EQ(convert(inputPath), output());
        Json school = readOutput()["school"];
        maskGeneratorIds(school, groupLectureBase, subLectureBase);
        return school;
    }

    QTemporaryDir m_dir;
    test::ConsoleCapture m_console;
};

TEST_F(BrevantConversionTest, PlainAndZippedFixturesGiveTheGoldenDocument)
{
    const Json golden =
        json::parse(test::fileBytes(QStringLiteral(KT_TEST_FIXTURES "/import/brevant_expected/school.json")));
    const QString plain = input(QStringLiteral("school.hor"), fixtureBytes());
    EXPECT_EQ(convertMasked(plain), golden);

    // The console is checked before the later conversions add lines of their own.
    EXPECT_EQ(converterLines(m_console),
        QStringList({QStringLiteral("BrevantConverterService: Processing ") + plain,
            QStringLiteral("BrevantConverterService: Successfully converted to ") + output()}));

    // The text entry comes first but matches neither accepted kind of name, so the search has to
    // go on to the second entry.
    const QString zipped = input(QStringLiteral("zipped.hor"),
        zipOf({{QStringLiteral("readme.txt"), "not the school"}, {QStringLiteral("horario.hor"), fixtureBytes()}}));
    EXPECT_EQ(convertMasked(zipped), golden);
    // An archive made by another ZIP writer reads the same.
    EXPECT_EQ(convertMasked(QStringLiteral(KT_TEST_FIXTURES "/import/brevant/school_zipped.hor")), golden);

    const Json document = readOutput();
    std::vector<std::string> metadataKeys;
    for (const auto& [key, value] : document["metadata"].items())
        metadataKeys.push_back(key);
    // The golden file holds only the school, so the metadata is checked separately. Comparing the
    // keys as a list also fixes their order, with version before lastModified.
    EXPECT_EQ(metadataKeys, (std::vector<std::string>{"version", "lastModified"}));
    EXPECT_EQ(document["metadata"]["version"], 1);
    for (const Json& course : document["school"]["courses"])
        for (const Json& lecture : course["courseLectures"])
            EXPECT_FALSE(lecture.contains("professorIDs"));
}

TEST_F(BrevantConversionTest, EveryImportDrawsFreshGroupLectureIds)
{
    const QString path = input(QStringLiteral("school.hor"), fixtureBytes());
    convert(path);
    // The ids are collected between the two conversions, because the second one overwrites the
    // output file.
    const QSet<qint64> first = groupLectureIds(readOutput()["school"]);
    convert(path);
    const QSet<qint64> second = groupLectureIds(readOutput()["school"]);
    EXPECT_EQ(first.size(), 4);
    EXPECT_EQ(second.size(), 4);
    EXPECT_FALSE(first.intersects(second));
}

TEST_F(BrevantConversionTest, GroupLecturesMadeWhileTheWorkerParsesShareNoId)
{
    const QString path = input(QStringLiteral("school.hor"), fixtureBytes());
    // The task is held without waiting, so the fifty draws below can fall before, between or after
    // those of the import. The expected result is the same for each interleaving: no id is handed
    // out twice.
    QCoro::Task<ImportConversionResult> converting = BrevantConverterService::convertFile(path, output());
    // The interface thread creates group lectures while the file is parsed.
    QSet<qint64> drawnHere;
    for (int i = 0; i < 50; ++i)
        drawnHere.insert(IDGenerator::instance().getNextGroupLectureId());
    test::waitForTask(std::move(converting));
    const QSet<qint64> imported = groupLectureIds(readOutput()["school"]);
    EXPECT_EQ(imported.size(), 4);
    EXPECT_FALSE(imported.intersects(drawnHere));
}

TEST_F(BrevantConversionTest, DocumentEntryIsTheFirstMatchingWholeName)
{
    const QByteArray a = "<a/>";
    const QByteArray b = "<b/>";
    // The first entry that qualifies wins, whichever kind it is. "horario.hor" must be the
    // complete entry name, so a folder in front rules it out, while ".xml" is only an ending and
    // may follow a folder. Both comparisons respect case: HORARIO.HOR and plan.XML are passed
    // over.
    const struct {
        QList<std::pair<QString, QByteArray>> entries;
        QByteArray chosen;
    } cases[] = {
        {{{QStringLiteral("a.xml"), a}, {QStringLiteral("horario.hor"), b}}, a},
        {{{QStringLiteral("x.txt"), a}, {QStringLiteral("horario.hor"), b}}, b},
        {{{QStringLiteral("Data/HORARIO.HOR"), a}, {QStringLiteral("data/plan.xml"), b}}, b},
        {{{QStringLiteral("plan.XML"), a}, {QStringLiteral("data/horario.hor"), a}, {QStringLiteral("z.xml"), b}}, b},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrevantConverterService::unpack(zipOf(c.entries)), c.chosen);
    // Bytes that are not an archive give no value rather than an error, which tells a plain
    // document from an archive without a usable entry.
    EXPECT_EQ(BrevantConverterService::unpack("<horario/>"), std::nullopt);
    // An empty archive (its end record alone) is an archive: it holds no document.
    const QByteArray emptyArchive = QByteArray("PK\x05\x06") + QByteArray(18, '\0');
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { BrevantConverterService::unpack(emptyArchive); }),
        QStringLiteral("The archive holds no \"horario.hor\" and no \".xml\" entry."));
    for (const QString& name : {QStringLiteral("Data/HORARIO.HOR"), QStringLiteral("plan.XML")}) {
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] {
            BrevantConverterService::unpack(zipOf({{name, a}}));
        }),
            QStringLiteral("The archive holds no \"horario.hor\" and no \".xml\" entry."));
    }
}

TEST_F(BrevantConversionTest, TextIsLatin1UnlessDeclaredAndValidUtf8)
{
    const QByteArray utf8Name = "<h><name>Caf\xC3\xA9</name></h>";
    const struct {
        QByteArray bytes;
        QString name;
    } cases[] = {
        {utf8Name, QStringLiteral("Caf\u00C3\u00A9")},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8Name, QStringLiteral("Caf\u00E9")},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + utf8Name, QStringLiteral("Caf\u00E9")},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><h><name>Caf\xE9</name></h>", QStringLiteral("Caf\u00E9")},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><h><name>Caf\xE9</name></h>", QStringLiteral("Caf\u00E9")},
    };
    // In the fourth case the file declares UTF-8, but a lone E9 byte before '<' is not valid
    // UTF-8, so the text is read as Latin-1 and the name still comes out right.
    for (const auto& c : cases) {
        const Json school = BrevantConverterService::prepare(c.bytes).school;
        EXPECT_EQ(fromUtf8(school["name"].get<std::string>()), c.name) << c.bytes.toStdString();
    }
}

TEST_F(BrevantConversionTest, MissingInputIsNotFoundAndLogsNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.hor"));
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] { convert(missing); }),
        QStringLiteral("File not found: ") + missing);
    // A missing file is reported before the "Processing" line, unlike a file that exists but
    // cannot be parsed.
    EXPECT_TRUE(converterLines(m_console).isEmpty());
    EXPECT_FALSE(QFile::exists(output()));
}

QByteArray bombArchive()
{
    // One entry with an accepted name and 1 MiB more content than the limit for a single entry.
    return zipOf(
        {{QStringLiteral("horario.hor"), QByteArray(BrevantConverterService::kMaxEntryBytes + 1024 * 1024, ' ')}});
}

QByteArray crowdedArchive()
{
    QList<std::pair<QString, QByteArray>> entries;
    // The inclusive bound gives one entry more than the limit. None has an accepted name, so the
    // expected message shows that the count is refused before the search for a document.
    for (int i = 0; i <= BrevantConverterService::kMaxEntries; ++i)
        entries.append({QStringLiteral("e%1.txt").arg(i), QByteArray()});
    return zipOf(entries);
}

QByteArray timeCollection(const QByteArray& inner)
{
    return "<horario><timeCollection id=\"1\">" + inner + "</timeCollection><room id=\"1\"/></horario>";
}

TEST_F(BrevantConversionTest, HostileInputsFailWithoutWritingAnything)
{
    const QByteArray school = fixtureBytes();
    const QByteArray zipped = zipOf({{QStringLiteral("horario.hor"), school}});
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The nested entities would expand to only 7 * 10 * 10 = 700 characters, yet the file must be
    // refused all the same.
    const QByteArray entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE h [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<h><name>&c;</name></h>";
    const struct {
        const char* what;
        QByteArray bytes;
        QString reason;  // the start of the text after "Error parsing file: "; empty for the parser's own
    } cases[] = {
        {"truncated zip", zipped.left(zipped.size() / 2), BrevantConverterService::kDamagedArchiveMessage},
        {"archive header only", QByteArray("PK\x03\x04"), BrevantConverterService::kDamagedArchiveMessage},
        {"cut mid-element", school.left(school.indexOf("<professor id=\"21\">") + 12), QString()},
        {"utf-16", utf16.encode(QString::fromLatin1(school)), QString()},
        {"zip in zip", zipOf({{QStringLiteral("a.xml"), zipped}}), QString()},
        {"bomb entry", bombArchive(), QStringLiteral("The archive's entry horario.hor cannot be unpacked")},
        {"crowded archive", crowdedArchive(), QStringLiteral("The archive holds 10001 entries")},
        {"no document entry", zipOf({{QStringLiteral("plan.XML"), school}}), QStringLiteral("The archive holds no")},
        {"days 10^9", timeCollection("<days>1000000000</days>"), QStringLiteral("A time collection's \"days\"")},
        {"slots 5,-3", timeCollection("<days>2</days><matrix><slotsPerDay>5,-3</slotsPerDay></matrix>"),
            QStringLiteral("A time collection's \"slotsPerDay\" entry is -3")},
        {"slots 10^6", timeCollection("<days>2</days><matrix><slotsPerDay>1000000</slotsPerDay></matrix>"),
            QStringLiteral("A time collection's \"slotsPerDay\" entry is 1000000")},
        {"entity bomb", entityBomb, QString()},
        {"empty file", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is shared by all the cases, so it is emptied to let each one count its own
        // lines.
        m_console.clear();
        const QString path = input(QStringLiteral("hostile.hor"), c.bytes);
        const QString message = test::errorMessageOf<FormatException>([&] { convert(path); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error parsing file: ") + c.reason)) << message.toStdString();
        // An empty reason makes the prefix check above accept a bare prefix, so this one demands
        // that some explanation follows it.
        EXPECT_GT(message.size(), QStringLiteral("Error parsing file: ").size());
        EXPECT_FALSE(QFile::exists(output()));
        const QStringList lines = converterLines(m_console);
        // The assertion stops the test here, because the next check indexes the second line.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[1],
            QStringLiteral("BrevantConverterService: Error parsing ") + path + QStringLiteral(": ")
                + message.mid(QStringLiteral("Error parsing file: ").size()));
    }
}

TEST_F(BrevantConversionTest, ADocumentTheReaderRefusesIsAFailedImport)
{
    // A time collection of no days parses, but the document would not open.
    const QString path = input(QStringLiteral("nodays.hor"), timeCollection("<days>0</days>"));
    // An output from an earlier run is put in place to show that a failed import leaves it
    // unchanged.
    test::writeFileBytes(output(), "kept");
    const QString message = test::errorMessageOf<FormatException>([&] { convert(path); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error parsing file: "))) << message.toStdString();
    EXPECT_EQ(test::fileBytes(output()), "kept");
}

}  // namespace
}  // namespace kt
