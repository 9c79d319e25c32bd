/*
 * Feeds small GHC texts to GhcDocument and compares what comes back: escaped ampersands, the
 * records of each list, the centre's name, parsed numbers and the message of each refusal. Most
 * tests run a table of cases in a loop and stream the input on failure, so that a failing row can
 * be told from its neighbours. Refused input is expected to raise FormatException, whose message
 * errorMessageOf returns for comparison. The last tests build texts just large enough to pass a
 * cap, sized from the document's own constants.
 */
#include "kt01/import_export/ghc/ghc_document.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/error_message.h"

namespace kt {
namespace {

// Collects the nombre text of each record in document order, so one comparison checks which
// records were kept, their order and how their text was decoded.
QStringList names(const std::vector<XmlElement>& records)
{
    QStringList texts;
    for (const XmlElement& record : records)
        texts.append(record.childText(u"nombre"));
    return texts;
}

// Only the five entity names that XML predefines and the numeric references, decimal or
// hexadecimal, stay as they are. Any other ampersand becomes &amp;, including the one in &nbsp;,
// which XML does not define without a declaration.
TEST(GhcDocumentTest, BareAmpersandsAreEscapedAndReferencesKept)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The last two rows fix where a CDATA section ends. An opener with no end is no section, so
    // the ampersand after it is escaped. A second opener inside a section is plain text, so the
    // first ]]> closes it: the ampersand before that end stays and the one after it is escaped.
    const Case cases[] = {
        {"Sierra & Mar", "Sierra &amp; Mar"},
        {"a&b", "a&amp;b"},
        {"&amp; &lt; &gt; &quot; &apos;", "&amp; &lt; &gt; &quot; &apos;"},
        {"&#233; &#xE9;", "&#233; &#xE9;"},
        {"&nbsp;", "&amp;nbsp;"},
        {"&", "&amp;"},
        {"&am", "&amp;am"},
        // A CDATA section is literal text already, up to its end only.
        {"<![CDATA[a & b]]> & <![CDATA[&]]>&", "<![CDATA[a & b]]> &amp; <![CDATA[&]]>&amp;"},
        {"<![CDATA[ & unclosed", "<![CDATA[ &amp; unclosed"},
        {"<![CDATA[a<![CDATA[&]]>&<![CDATA[", "<![CDATA[a<![CDATA[&]]>&amp;<![CDATA["},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GhcDocument::escapeAmpersands(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
    }
}

TEST(GhcDocumentTest, NamesReadWithTheirEntitiesAndLiteralAmpersands)
{
    const GhcDocument document =
        GhcDocument::read(QStringLiteral("<g><profesores>"
                                         "<profesor><nombre>Sierra & Mar</nombre></profesor>"
                                         "<profesor><nombre>a&amp;b &lt;c&gt; &#233;</nombre></profesor>"
                                         "<profesor><nombre>x&nbsp;y</nombre></profesor>"
                                         "</profesores></g>"));
    // A bare ampersand and &amp; both read as one ampersand, so the escaping does not show in the
    // result. The reference &#233; becomes U+00E9, while &nbsp; survives as its six literal
    // characters.
    EXPECT_EQ(names(document.teachers),
        (QStringList{QStringLiteral("Sierra & Mar"), QStringLiteral("a&b <c> \u00e9"), QStringLiteral("x&nbsp;y")}));
}

// The root's name is free and a namespace prefix is ignored, as x:reuniones shows. Inside a list,
// entries with another element name are passed over: otra does not become a room, yet the aula
// after it is still read. A second aulas list adds nothing.
TEST(GhcDocumentTest, ReadsTheFirstListOfEachNameAndOnlyItsEntries)
{
    const GhcDocument document = GhcDocument::read(QStringLiteral(
        "<?xml version=\"1.0\"?><anyRoot>"
        "<aulas><aula><nombre>A1</nombre></aula><otra><nombre>no</nombre></otra><aula><nombre>A2</nombre></aula>"
        "</aulas>"
        "<aulas><aula><nombre>later</nombre></aula></aulas>"
        "<grupos><grupo><nombre>G1</nombre></grupo></grupos>"
        "<x:reuniones xmlns:x=\"urn:x\"><x:reunion><x:nombre>R</x:nombre></x:reunion></x:reuniones>"
        "<horario><tramo marco=\"A\"/></horario>"
        "</anyRoot>"));
    EXPECT_EQ(names(document.rooms), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(names(document.groups), QStringList{QStringLiteral("G1")});
    EXPECT_EQ(names(document.meetings), QStringList{QStringLiteral("R")});
    // Stops the test here when the count is wrong, since the next check indexes the first record.
    ASSERT_EQ(document.timetable.size(), 1u);
    EXPECT_EQ(document.timetable[0].attribute(u"marco"), QStringLiteral("A"));
    // Lists that the text does not have come back empty and raise no error.
    EXPECT_TRUE(document.frames.empty());
    EXPECT_TRUE(document.lessons.empty());
}

// The path is otros, extensiones, centro, nombre, and the search never goes back to try a later
// sibling. In the fourth row the first extensiones is empty, so the name in the second is not
// found. Text of nested elements is joined and the outer spaces are dropped: " IES <b>Uno</b> "
// gives "IES Uno".
TEST(GhcDocumentTest, CentreNameFollowsTheFirstElementOfEachStep)
{
    struct Case {
        const char* body;
        const char* name;
    };
    const Case cases[] = {
        {"<otros><extensiones><centro><nombre> IES <b>Uno</b> </nombre></centro></extensiones></otros>", "IES Uno"},
        {"<otros><extensiones><centro><nombre><![CDATA[A & B]]></nombre></centro></extensiones></otros>", "A & B"},
        {"<otros><extensiones><centro/></extensiones></otros>", ""},
        {"<otros><extensiones/><extensiones><centro><nombre>Later</nombre></centro></extensiones></otros>", ""},
        {"<otros><centro><nombre>Misplaced</nombre></centro></otros>", ""},
        {"<otros/><otros><extensiones><centro><nombre>Second</nombre></centro></extensiones></otros>", ""},
    };
    for (const Case& c : cases) {
        const GhcDocument document =
            GhcDocument::read(QStringLiteral("<g>") + QString::fromUtf8(c.body) + QStringLiteral("</g>"));
        EXPECT_EQ(document.centreName, QString::fromUtf8(c.name)) << c.body;
    }
}

// An integer must fill the whole text, so "30 alumnos" and "1.5" give no value. Twenty nines are
// more than 64 bits can hold and also give no value, with no wrapping or clamping.
TEST(GhcDocumentTest, NumbersAndIntegersFollowTheirOwnSyntax)
{
    EXPECT_EQ(GhcDocument::integer(QStringLiteral("25")), 25);
    EXPECT_EQ(GhcDocument::integer(QStringLiteral("-3")), -3);
    EXPECT_EQ(GhcDocument::integer(QStringLiteral("+7")), 7);
    for (const char* text : {"", "1.5", "30 alumnos", "0x10", "99999999999999999999", "1e3"})
        EXPECT_EQ(GhcDocument::integer(QString::fromUtf8(text)), std::nullopt) << text;

    // The name of the field being read; it matters only for the message of a refusal.
    const QString what = QStringLiteral("numSesiones");
    EXPECT_EQ(GhcDocument::number(QStringLiteral("3.5"), what), 3.5);
    EXPECT_EQ(GhcDocument::number(QStringLiteral(".5"), what), 0.5);
    EXPECT_EQ(GhcDocument::number(QStringLiteral("2e1"), what), 20.0);
    EXPECT_EQ(GhcDocument::number(QStringLiteral("-4"), what), -4.0);
    // Too small for a double, this underflows to zero and is accepted; only overflow is refused.
    EXPECT_EQ(GhcDocument::number(QStringLiteral("1e-400"), what), 0.0);
    for (const char* text : {"", "3,5", "tres", "1e", "."})
        EXPECT_EQ(GhcDocument::number(QString::fromUtf8(text), what), std::nullopt) << text;
    // These are well-formed numbers without a finite value, so they raise an error, whereas text
    // that is no number at all merely gives none. Callers can therefore fall back on another value
    // for "tres" but not for "1e400".
    for (const char* text : {"1e400", "-1e400", "NaN", "Infinity", "-Infinity"}) {
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { GhcDocument::number(QString::fromUtf8(text), what); }),
            QStringLiteral("The numSesiones \"%1\" is not a finite number.").arg(QString::fromUtf8(text)));
    }
}

// Both document type declarations are refused for the declaration itself, whether its entity nests
// another or names an outside file. Cut-off text, a second root, empty text and the first bytes of
// a ZIP archive all count as XML errors.
TEST(GhcDocumentTest, MalformedAndHostileTextIsRefused)
{
    struct Case {
        const char* text;
        const char* message;  // the start of the message
    };
    const Case cases[] = {
        {"<g><marcosDeHorario><marcoHorario><tramo><dia>0</di", "XML error"},
        {"<g><aulas/></g><extra/>", "XML error"},
        {"", "XML error"},
        {"PK\x03\x04\x14", "XML error"},
        {"<!DOCTYPE g [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><g><aulas><aula><nombre>&b;</nombre></aula>"
         "</aulas></g>",
            "The file contains a document type declaration"},
        {"<!DOCTYPE g [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><g>&x;</g>",
            "The file contains a document type declaration"},
    };
    for (const Case& c : cases) {
        const QString message =
            test::errorMessageOf<FormatException>([&] { GhcDocument::read(QString::fromLatin1(c.text)); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << c.text << ": " << message.toStdString();
    }
}

TEST(GhcDocumentTest, ElementsKeptAreCapped)
{
    // Many small records, each under the per-record cap, that together pass the document's.
    QString text = QStringLiteral("<g><aulas>");
    // Each record counts 1000 elements: the aula and its 999 children. With a cap of 1000000 the
    // text repeats it 1001 times, which makes 1001000 and passes the cap by one record.
    const QString record = QStringLiteral("<aula>") + QStringLiteral("<a/>").repeated(999) + QStringLiteral("</aula>");
    text += record.repeated(GhcDocument::kMaxElements / 1000 + 1);
    text += QStringLiteral("</aulas></g>");
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { GhcDocument::read(text); }),
        QStringLiteral("The file holds more than 1000000 elements of timetable data; at most that many are read."));
}

// More lessons or meetings than a document holds are refused as the entry past the cap is read:
// the rest of the file, cut off here, is never parsed, nor any entry mapped.
TEST(GhcDocumentTest, MoreLessonsOrMeetingsThanADocumentHoldsAreRefusedWhileReading)
{
    struct Case {
        const char* list;
        const char* entry;
        const char* makes;
    };
    const Case cases[] = {{"sesionesLectivas", "sesion", "lectures"}, {"reuniones", "reunion", "meetings"}};
    for (const Case& c : cases) {
        const QString open = QStringLiteral("<g><%1>").arg(QString::fromLatin1(c.list));
        const QString entry = QStringLiteral("<%1/>").arg(QString::fromLatin1(c.entry));
        // An unfinished tag that is an XML error if the reader ever gets to it. The message
        // therefore tells where reading stopped: the cap's message means before this tag, an XML
        // error means at it.
        const QString cut = QStringLiteral("<cut");
        EXPECT_EQ(test::errorMessageOf<FormatException>(
                      [&] { GhcDocument::read(open + entry.repeated(GhcDocument::kMaxEntries + 1) + cut); }),
            QStringLiteral("The file would make 100001 %1; at most 100000 are imported.")
                .arg(QString::fromLatin1(c.makes)));
        // At the cap, the file's own fault is what is reported.
        EXPECT_TRUE(test::errorMessageOf<FormatException>([&] {
            GhcDocument::read(open + entry.repeated(GhcDocument::kMaxEntries) + cut);
        }).startsWith("XML error"))
            << c.list;
    }
}

}  // namespace
}  // namespace kt
