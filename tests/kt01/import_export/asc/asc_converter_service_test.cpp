#include "kt01/import_export/asc/asc_converter_service.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/converter_lines.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::converterLines;

QString ascFixture(const char* name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/asc/") + QString::fromLatin1(name);
}

class AscConversionTest : public ::testing::Test {
protected:
    QString output(const QString& name = QStringLiteral("out.ktt")) const { return m_dir.filePath(name); }
    Json readOutput() const { return json::parse(test::fileBytes(output())); }
    QString input(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        test::writeFileBytes(path, bytes);
        return path;
    }
    ImportConversionResult convert(const QString& inputPath) const
    {
        return test::waitForTask(AscConverterService::convertFile(inputPath, output()));
    }

    QTemporaryDir m_dir;
    test::ConsoleCapture m_console;
};

// An export of one teacher, whose name attribute holds `name` as it is written in the file;
// `head` comes first (an XML declaration, a byte-order mark).
QByteArray oneTeacher(const QByteArray& head, const QByteArray& name)
{
    return head + "<timetable ascttversion=\"2012\"><teachers><teacher id=\"T1\" name=\"" + name
        + "\"/></teachers></timetable>";
}

QByteArray declared(const char* declaration, const QByteArray& name)
{
    return oneTeacher(QByteArray("<?xml version=\"1.0\" ") + declaration + "?>", name);
}

// The teacher's name in the document the conversion prepares from the bytes.
QString teacherName(const QByteArray& bytes)
{
    const Json school = AscConverterService::prepare(bytes, QStringLiteral("/in/school.xml")).importResult.school;
    return fromUtf8(school["professors"][0]["name"].get<std::string>());
}

// The message the conversion of the bytes raises; "<no error>" when it raises none.
QString refusalOf(const QByteArray& bytes)
{
    return test::errorMessageOf<KTException>([&] { AscConverterService::prepare(bytes, QStringLiteral("/in/x.xml")); });
}

TEST(AscConverterServiceTest, DecodeFollowsTheDeclaredEncoding)
{
    const QByteArray utf8Zs = QByteArray("\xC5\xBE");  // ž in UTF-8, also valid as two cp1250 bytes
    struct Case {
        const char* declaration;
        QByteArray body;
        QString decoded;
    };
    const Case cases[] = {
        // Declared 1250 wins over bytes that are valid UTF-8 too: Ĺ (0xC5) and ľ (0xBE).
        {"encoding=\"windows-1250\"", utf8Zs, QStringLiteral("\u0139\u013E")},
        {"encoding='ISO-8859-2'", QByteArray("\xB9"), QStringLiteral("\u0105")},
        {"encoding=\"windows-1251\"", QByteArray("\xC4"), QStringLiteral("\u0414")},
        {"encoding=\"Windows-1252\"", QByteArray("\x80"), QStringLiteral("\u20AC")},
        {"encoding=\"ANSI\"", QByteArray("\x9A"), QStringLiteral("\u0161")},
        // iso-8859-15 contains "8859-1".
        {"encoding=\"iso-8859-15\"", QByteArray("\xE9"), QStringLiteral("\u00E9")},
        {"encoding=\"utf-8\"", utf8Zs, QStringLiteral("\u017E")},
        {"encoding=\"UTF-8\"", QByteArray("\xE9"), QStringLiteral("\u00E9")},
        // No declaration: UTF-8 when valid, else cp1252.
        {"", utf8Zs, QStringLiteral("\u017E")},
        {"", QByteArray("\x80\xE9"), QStringLiteral("\u20AC\u00E9")},
        // Spaces around "=" are no declaration.
        {"encoding = \"windows-1250\"", utf8Zs, QStringLiteral("\u017E")},
        // utf-16 matches no code page and goes the UTF-8 way.
        {"encoding=\"utf-16\"", utf8Zs, QStringLiteral("\u017E")},
        {"encoding=\"koi8-r\"", QByteArray("\x80"), QStringLiteral("\u20AC")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teacherName(declared(c.declaration, c.body)), c.decoded) << c.declaration;
}

TEST(AscConverterServiceTest, DecodeSniffsOnlyTheFirstTwoHundredBytes)
{
    const QByteArray utf8Zs = QByteArray("\xC5\xBE");
    // "encoding=..." counts wherever it stands in the head, here as an attribute of the root.
    const auto sniffedAt = [&](qsizetype offset) {
        const QByteArray root = "<timetable ascttversion=\"2012\"";
        return root + QByteArray(offset - root.size(), ' ') + "encoding=\"cp1250\"><teachers><teacher id=\"T1\" name=\""
            + utf8Zs + "\"/></teachers></timetable>";
    };
    // Ends past byte 200: not seen, so the bytes are UTF-8.
    EXPECT_EQ(teacherName(sniffedAt(186)), QStringLiteral("\u017E"));
    EXPECT_EQ(teacherName(sniffedAt(166)), QStringLiteral("\u0139\u013E"));
}

TEST(AscConverterServiceTest, DecodeDropsOneByteOrderMark)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    // "ascttversion" ends on the last of the 4,000 characters detection reads: one character
    // more in front of the text, a mark left in it, pushes it out of sight.
    const QByteArray root = "<timetable" + QByteArray(4000 - 10 - 12, ' ') + "ascttversion=\"2012\">";
    const QByteArray rest = "<teachers><teacher id=\"T1\" name=\"A\"/></teachers></timetable>";
    EXPECT_EQ(teacherName(mark + root + rest), QStringLiteral("A"));
    EXPECT_EQ(refusalOf(mark + mark + root + rest), AscConverterService::kNotAscMessage);
    EXPECT_EQ(teacherName(oneTeacher(mark + "<?xml version=\"1.0\"?>", "A")), QStringLiteral("A"));
}

TEST(AscConverterServiceTest, BareAmpersandsAreEscapedAndReferencesKept)
{
    // The name follows a bare ampersand elsewhere in the file, so the first parse fails and the
    // repaired text is read. A reference the repair keeps that XML does not know ("&name_1;",
    // "&D;") makes the second parse refuse the file, naming it.
    struct Case {
        const char* text;
        const char* repaired;  // as the name reads from the repaired text
        const char* unknownEntity;  // the repair kept this unknown reference; the file is refused
    };
    const Case cases[] = {
        {"a & b", "a & b", nullptr},
        {"&amp; &lt; &#38; &#x26;", "& < & &", nullptr},
        {"&amp; &lt; &#38; &#x26; &name_1;", nullptr, "name_1"},
        {"&&;", "&&;", nullptr},
        {"&# &#; &", "&# &#; &", nullptr},
        {"R&D;", nullptr, "D"},
        {"\u00e9&\u00e9;", "\u00e9&\u00e9;", nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = "<timetable ascttversion=\"2012\"><subjects><subject id=\"S1\" name=\"R & D\"/>"
                                 "</subjects><teachers><teacher id=\"T1\" name=\""
            + QByteArray(c.text) + "\"/></teachers></timetable>";
        if (c.repaired) {
            EXPECT_EQ(teacherName(bytes), QString::fromUtf8(c.repaired)) << c.text;
        } else {
            const QString message = refusalOf(bytes);
            EXPECT_TRUE(message.startsWith(QStringLiteral("XML error at line 1")))
                << c.text << ": " << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("'%1'").arg(QString::fromLatin1(c.unknownEntity))))
                << c.text << ": " << message.toStdString();
        }
    }
}

TEST_F(AscConversionTest, WritesTheDocumentAndReportsTheImport)
{
    const ImportConversionResult result = convert(ascFixture("golden.xml"));
    EXPECT_EQ(result.outputPath, output());
    const QByteArray bytes = test::fileBytes(output());
    const Json document = json::parse(bytes);
    EXPECT_EQ(QByteArray::fromStdString(document.dump()), bytes);
    EXPECT_EQ(document["metadata"]["version"], 1);
    EXPECT_FALSE(document["metadata"].contains("source"));
    EXPECT_EQ(document["school"], json::parse(test::fileBytes(ascFixture("golden.json"))));
    // The worker's step alone prepares the same school.
    EXPECT_EQ(document["school"],
        AscConverterService::prepare(test::fileBytes(ascFixture("golden.xml")), ascFixture("golden.xml"))
            .importResult.school);
    EXPECT_EQ(converterLines(m_console),
        QStringList{QStringLiteral("AscConverterService: imported 2 teachers, 2 rooms, 1 grades, 2 classes, 2 lectures "
                                   "(1 optional, 3 placed, 4 unplaced) -> ")
            + output()});
}

TEST_F(AscConversionTest, DocumentNameIsTheFileName)
{
    EXPECT_EQ(AscConverterService::documentName(QStringLiteral("/a/school 1.xml")), QStringLiteral("school 1"));
    EXPECT_EQ(AscConverterService::documentName(QStringLiteral("/a/.xml")), QStringLiteral("Imported (aSc)"));
}

TEST_F(AscConversionTest, WindowsCodePageFileReadsWithItsLetters)
{
    convert(ascFixture("cp1250.xml"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["professors"][0]["name"], "Ji\u0159\u00ed Dvo\u0159\u00e1k");
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], "Matematika \u010d\u00ed\u0161la");
    EXPECT_EQ(school["name"], "cp1250");
}

TEST_F(AscConversionTest, BareAmpersandIsRepairedOnTheSecondParse)
{
    convert(ascFixture("ampersand.xml"));
    const Json school = readOutput()["school"];
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], "Arts & Crafts");
    EXPECT_EQ(school["professors"][0]["name"], "Smith & Jones");
}

TEST_F(AscConversionTest, FailuresRaiseTheirMessageAndWriteNothing)
{
    const QString missing = m_dir.filePath(QStringLiteral("absent.xml"));
    struct Case {
        QString input;
        QString message;  // the start of the message
    };
    const Case cases[] = {
        {missing, QStringLiteral("File not found: ") + missing},
        {input(QStringLiteral("late.xml"), QByteArray(4000, ' ') + "<timetable ascttversion=\"1\"/>"),
            AscConverterService::kNotAscMessage},
        {input(QStringLiteral("cards.xml"), "<timetable><cards/></timetable>"), AscConverterService::kNotAscMessage},
        // Broken twice: the second parse's error, with its line, is the one raised.
        {input(QStringLiteral("broken.xml"), "<timetable ascttversion=\"1\">\n<subject name=\"A & B\">\n</timetable>"),
            QStringLiteral("XML error at line 3")},
    };
    for (const Case& c : cases) {
        const QString message = test::errorMessageOf<KTException>([&] { convert(c.input); });
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_FALSE(QFile::exists(output()));
    }
}

TEST_F(AscConversionTest, HostileInputsEndInAClearErrorAndWriteNothing)
{
    const QByteArray head = "<timetable ascttversion=\"2012\"><subject id=\"m\"/><class id=\"c\"/>";
    const QByteArray refused = "The file contains a document type declaration";
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: the fixture of that name
        QByteArray message;  // the start of the message
    };
    const Case cases[] = {
        {"cut.xml", {}, "XML error at line 31, column 34: Premature end of document."},
        {"utf16.xml", {}, AscConverterService::kNotAscMessage.toUtf8()},
        {"zip_named.xml", {}, "XML error at line 1"},
        // Its bare "R & D" makes the repaired text be parsed too, and refused there as well.
        {"billion_laughs.xml", {}, refused},
        {"external_entity.xml", {}, refused},
        {"nan.xml", head + "<lesson subjectid=\"m\" classids=\"c\" periodsperweek=\"NaN\"/></timetable>",
            "A lesson has a number of periods per week that is not a number (nan)."},
        {"days.xml", head + "<daysdef days=\"" + QByteArray(10000, '1') + "\"/></timetable>",
            "The file defines a week of 10000 days; at most 31 are imported."},
        {"period.xml", head + "<card lessonid=\"l\" period=\"2147483648\"/></timetable>",
            "The file names period 2147483648; period numbers beyond \u00B110000 are refused."},
        {"nested.xml", head + QByteArray("<a>").repeated(20) + QByteArray("</a>").repeated(20) + "</timetable>",
            "The file nests elements more than 16 levels deep"},
    };
    for (const Case& c : cases) {
        const QString path = c.bytes.isEmpty() ? ascFixture(c.name) : input(QString::fromLatin1(c.name), c.bytes);
        const QString message = test::errorMessageOf<KTException>([&] { convert(path); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << message.toStdString();
        EXPECT_FALSE(QFile::exists(output())) << c.name;
    }
}

TEST_F(AscConversionTest, ABillionPeriodsAWeekAreCappedWithAWarning)
{
    const ImportConversionResult result = convert(input(QStringLiteral("many.xml"),
        "<timetable ascttversion=\"2012\"><period period=\"1\"/><subject id=\"m\" name=\"M\"/>"
        "<class id=\"c\" name=\"1A\"/><lesson subjectid=\"m\" classids=\"c\" periodsperweek=\"1e9\"/></timetable>"));
    EXPECT_EQ(result.warnings,
        QStringList{QStringLiteral("Some lessons had more periods per week than the week has slots; capped.")});
    EXPECT_EQ(result.count(u"unplaced"), 5);
    EXPECT_EQ(readOutput()["school"]["sessions"].size(), 5u);
}

TEST_F(AscConversionTest, TheWizardsConverterWritesTheSameDocument)
{
    const auto withoutTime = [](QByteArray document) {
        return QString::fromUtf8(document).replace(
            QRegularExpression(QStringLiteral("\"lastModified\":\"[^\"]*\"")), QStringLiteral("\"lastModified\""));
    };
    const ImportConversionResult direct = convert(ascFixture("golden.xml"));
    const QByteArray directBytes = test::fileBytes(output());
    const ImportConverter converter = AscConverterService::converter();
    const ImportConversionResult wrapped =
        test::waitForTask(converter(ascFixture("golden.xml"), output(QStringLiteral("wizard.ktt")), {}));
    EXPECT_EQ(withoutTime(test::fileBytes(output(QStringLiteral("wizard.ktt")))), withoutTime(directBytes));
    EXPECT_EQ(wrapped.warnings, direct.warnings);
    EXPECT_EQ(wrapped.counts,
        (QList<ImportCount>{{QStringLiteral("teachers"), 2}, {QStringLiteral("rooms"), 2},
            {QStringLiteral("grades"), 1}, {QStringLiteral("classes"), 2}, {QStringLiteral("lectures"), 2},
            {QStringLiteral("optional"), 1}, {QStringLiteral("placed"), 3}, {QStringLiteral("unplaced"), 4}}));
}

}  // namespace
}  // namespace kt
