#include "kt01/import_export/additio/additio_csv_parser.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"
#include "support/error_message.h"

namespace kt {
namespace {

QString fixtureText(const char* name)
{
    return text_import::decodeUtf8OrLatin1(
        xml_import::readInputFile(QStringLiteral(KT_TEST_FIXTURES "/import/additio/") + QString::fromLatin1(name)));
}

TEST(AdditioCsvParserTest, DetectionNeedsAStudentColumnAndAGroupLine)
{
    struct Case {
        QString text;
        bool detected;
    };
    const Case cases[] = {
        {QStringLiteral("Group;4B\nName;Mark\n"), true},
        {QStringLiteral("GRUPO,1 ESO A\nApellidos,Nota\n"), true},
        {QStringLiteral("Name,Surname,Class,Mark\n"), true},
        // No student column anywhere.
        {QStringLiteral("Group;4B\nMark;Exam\n"), false},
        // A group word without a delimiter right after it.
        {QStringLiteral("Group: 4B\nName;Mark\n"), false},
        {QStringLiteral("Name;Mark\n"), false},
        // Only the head of the file counts.
        {QString(4000, u' ') + QStringLiteral("Group;4B\nName;Mark\n"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdditioCsvParser::looksLikeAdditio(c.text), c.detected) << c.text.left(40).toStdString();
}

TEST(AdditioCsvParserTest, DelimiterIsTheSemicolonOnlyWhenItOutnumbersTheComma)
{
    // Each group line gives its name only when split at the delimiter the file is read with.
    struct Case {
        QString text;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("Group;4B\nName,Mark,x,y\n"), QStringLiteral("4B")},
        {QStringLiteral("\n  \r\nGroup;4B\n"), QStringLiteral("4B")},
        // A tie goes to the comma: "Group;5A" is the key and "x" its value.
        {QStringLiteral("Group;5A,x\n"), QStringLiteral("x")},
        {QStringLiteral("Group;b;c,x,e,f\n"), QStringLiteral("x")},
        // Only the first line that is not blank counts.
        {QStringLiteral("Group,4B\nx;y;z;w\n"), QStringLiteral("4B")},
        {QString(), QStringLiteral("f")},
    };
    for (const Case& c : cases) {
        const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(c.text, QStringLiteral("f"));
        ASSERT_EQ(groups.size(), 1) << c.text.toStdString();
        EXPECT_EQ(groups.first().name, c.name) << c.text.toStdString();
    }
}

TEST(AdditioCsvParserTest, RowsHonourQuotesAndLineBreaks)
{
    struct Case {
        QString text;
        AdditioGroup group;
    };
    const Case cases[] = {
        {QStringLiteral("Teacher,\"b,c\"\nSubject,\"say \"\"hi\"\"\"\n"),
            {QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\""), QStringLiteral("b,c"), 2, true}},
        // A quote opens a quoted run anywhere in a field.
        {QStringLiteral("Subject, x\"y,z\"w ,v"), {QStringLiteral("xy,zw"), QStringLiteral("xy,zw"), {}, 1, true}},
        // A quoted line break stays inside its row; the blank row after it ends the table.
        {QStringLiteral("Name\n\"two\r\nlines\",b\r\n\r\nc"), {QStringLiteral("f"), {}, {}, 1, false}},
        // The last row needs no line break.
        {QStringLiteral("Name\nA\nB"), {QStringLiteral("f"), {}, {}, 2, false}},
    };
    for (const Case& c : cases) {
        const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(c.text, QStringLiteral("f"));
        ASSERT_EQ(groups.size(), 1) << c.text.toStdString();
        EXPECT_EQ(groups.first(), c.group) << c.text.toStdString() << " " << groups.first().name.toStdString();
    }
}

TEST(AdditioCsvParserTest, TextEndingInsideAQuoteIsRefusedAsTruncated)
{
    for (const char* text : {"Group;4A\nName;\"cut", "\"", "Group;4A\nName;Mark\n\"a\"\"\n"}) {
        EXPECT_EQ(test::errorMessageOf<FormatException>(
                      [&] { AdditioCsvParser::parseAll(QString::fromUtf8(text), QStringLiteral("f")); }),
            AdditioCsvParser::kTruncatedMessage)
            << text;
    }
}

TEST(AdditioCsvParserTest, MoreSectionsThanADocumentHoldsAreRefused)
{
    QString text = QStringLiteral("Name;Mark\n");
    for (int i = 0; i <= 100'000; ++i)
        text += QStringLiteral("Group;x\n");
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { AdditioCsvParser::parseAll(text, QStringLiteral("f")); }),
        QStringLiteral("The roster has 100001 sections; at most 100000 are imported."));
}

TEST(AdditioCsvParserTest, GroupLinesStartSections)
{
    const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(fixtureText("three_sections.csv"), "three");
    const QList<AdditioGroup> expected = {
        {QStringLiteral("4A - Maths"), QStringLiteral("Maths"), QStringLiteral("Anna Puig"), 3, false},
        {QStringLiteral("4B - Maths"), QStringLiteral("Maths"), QStringLiteral("anna puig"), 2, false},
        {QStringLiteral("4A - History"), QStringLiteral("History"), QStringLiteral("Jordi Camps"), 4, false},
    };
    EXPECT_EQ(groups, expected);
}

TEST(AdditioCsvParserTest, SingleSectionsReadTheirMetadataAndCountStudents)
{
    struct Case {
        const char* fixture;
        AdditioGroup group;
    };
    const Case cases[] = {
        // Named after the file; the summary row ends the table, the row after it is not counted.
        {"4B_maths_anonymized.csv", {QStringLiteral("4B maths"), {}, {}, 3, false}},
        // A quoted teacher with the delimiter; a student row quoted over two lines is one row.
        {"quoted.csv",
            {QStringLiteral("3B - History"), QStringLiteral("history"), QStringLiteral("Serra, Pau"), 2, false}},
        {"catalan_latin1.csv",
            {QStringLiteral("1 ESO A"), QStringLiteral("Mat\u00e8ries"), QStringLiteral("Josep Pon\u00e7"), 2, false}},
        // An empty teacher cell leaves the teacher empty.
        {"spanish.csv", {QStringLiteral("2 ESO - B2"), QStringLiteral("Lengua"), {}, 2, false}},
        // Without a header every row but blank and summary rows counts, the group line too.
        {"no_header.csv", {QStringLiteral("Coro"), {}, {}, 3, true}},
        // One comma and one semicolon: a tie is split at commas.
        {"tie.csv", {QStringLiteral("5A;B"), {}, {}, 1, false}},
    };
    for (const Case& c : cases) {
        const QList<AdditioGroup> groups =
            AdditioCsvParser::parseAll(fixtureText(c.fixture), xml_import::baseName(QString::fromLatin1(c.fixture)));
        ASSERT_EQ(groups.size(), 1) << c.fixture;
        EXPECT_EQ(groups.first(), c.group)
            << c.fixture << " " << groups.first().name.toStdString() << " " << groups.first().students;
    }
}

TEST(AdditioCsvParserTest, MetadataFillsOnceAndKeysMatchByPrefix)
{
    const QString text = QStringLiteral("Group name:;7C\nSubject;\nMateria;Arte\nAsignatura;Musica\nTeacher: ;Eva\n"
                                        "Name;Nombre\nA;\n;B\nC;D\n");
    const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(text, QStringLiteral("f"));
    ASSERT_EQ(groups.size(), 1);
    // A row is a student when one of its name columns holds something.
    EXPECT_EQ(
        groups.first(), (AdditioGroup{QStringLiteral("7C"), QStringLiteral("Arte"), QStringLiteral("Eva"), 3, false}));
}

TEST(AdditioCsvParserTest, NameFallsBackToSubjectThenFileThenAFixedName)
{
    EXPECT_EQ(AdditioCsvParser::parseAll(QStringLiteral("Subject;Music\nName\nA\n"), "x").first().name,
        QStringLiteral("Music"));
    EXPECT_EQ(
        AdditioCsvParser::parseAll(QStringLiteral("Name\nA\n"), "__").first().name, QStringLiteral("Imported group"));
}

TEST(AdditioCsvParserTest, FallbackNameIsCleaned)
{
    struct Case {
        const char* name;
        const char* cleaned;
    };
    const Case cases[] = {
        {"4B_maths_anonymized", "4B maths"},
        {"4B_maths_anonymized.csv", "4B maths"},
        {" 1-ESO__A ANONYMIZED ", "1 ESO A"},
        {".hidden", ".hidden"},
        {"anonymized", "anonymized"},
        {"class_anonymizedX", "class anonymizedX"},
        {"_-_", ""},
        {"", ""},
    };
    // A section without group, subject or usable file name gets the fixed name.
    for (const Case& c : cases) {
        const QString cleaned = QString::fromUtf8(c.cleaned);
        EXPECT_EQ(AdditioCsvParser::parseAll(QStringLiteral("Name\nA\n"), QString::fromUtf8(c.name)).first().name,
            cleaned.isEmpty() ? QStringLiteral("Imported group") : cleaned)
            << c.name;
    }
}

TEST(AdditioCsvParserTest, HeaderNameColumnsAreExactMatches)
{
    // A row is a student when one of the name columns (" Name " and "COGNOMS") holds something;
    // "Student ID" is no name column.
    const AdditioGroup group = AdditioCsvParser::parseAll(
        QStringLiteral("Mark; Name ;Student ID;COGNOMS\n1;;x;\n2;A;;\n3;;;B\n"), QStringLiteral("f"))
                                   .first();
    EXPECT_EQ(group.students, 2);
    EXPECT_FALSE(group.headerMissing);
    // Without an exact name header there is no header row: every row counts.
    const AdditioGroup headerless =
        AdditioCsvParser::parseAll(QStringLiteral("Mark;Student ID\n1;x\n"), QStringLiteral("f")).first();
    EXPECT_TRUE(headerless.headerMissing);
    EXPECT_EQ(headerless.students, 2);
}

}  // namespace
}  // namespace kt
