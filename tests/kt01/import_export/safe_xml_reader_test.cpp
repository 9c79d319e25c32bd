#include "kt01/import_export/safe_xml_reader.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/error_message.h"

namespace kt {
namespace {

// The reader's message for the text, read the way an importer reads a file: every child of the
// root element whole.
QString errorReading(const QString& text, XmlLimits limits = {})
{
    return test::errorMessageOf<FormatException>([&] {
        SafeXmlReader reader(text, limits);
        reader.enterRoot();
        reader.forEachChildElement([&](const QString&) { reader.readElement(); });
        reader.readToEnd();
    });
}

QString nested(const QString& name, int depth)
{
    return QStringLiteral("<%1>").arg(name).repeated(depth) + QStringLiteral("</%1>").arg(name).repeated(depth);
}

const QString kDoctypeRefused = QStringLiteral("The file contains a document type declaration");

TEST(SafeXmlReaderTest, RefusesDocumentTypeDeclarationsBeforeAnyEntityExpands)
{
    // A billion characters if expanded.
    QString bomb = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a0 \"laugh\">\n");
    for (int i = 1; i <= 9; ++i)
        bomb += QStringLiteral("<!ENTITY a%1 \"%2\">\n").arg(i).arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10));
    bomb += QStringLiteral("]>\n<r><x>&a9;</x></r>");
    const QString external =
        QStringLiteral("<!DOCTYPE r [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><r><x>&secret;</x></r>");
    const QString externalSubset = QStringLiteral("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>");
    QString parameterBomb = QStringLiteral("<!DOCTYPE r [<!ENTITY % p0 \"xxxxxxxxxx\">");
    for (int i = 1; i <= 9; ++i) {
        parameterBomb +=
            QStringLiteral("<!ENTITY % p%1 \"%2\">").arg(i).arg(QStringLiteral("%p%1;").arg(i - 1).repeated(10));
    }
    parameterBomb += QStringLiteral("%p9;]><r/>");
    for (const QString& text : {bomb, external, externalSubset, parameterBomb}) {
        const QString message = errorReading(text);
        EXPECT_TRUE(message.startsWith(kDoctypeRefused) || message.startsWith(QStringLiteral("XML error")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("root:"))) << "nothing of the referenced file may show";
    }
    EXPECT_TRUE(errorReading(bomb).startsWith(kDoctypeRefused));
    EXPECT_TRUE(errorReading(external).startsWith(kDoctypeRefused));
}

TEST(SafeXmlReaderTest, DeepNestingIsRefusedWhateverReadsIt)
{
    // 100,000 levels: the reader stops at its cap instead of following them.
    const QString deep = QStringLiteral("<r>") + nested(QStringLiteral("x"), 100'000) + QStringLiteral("</r>");
    using Read = void (*)(SafeXmlReader&);
    const Read reads[] = {
        [](SafeXmlReader& r) { r.forEachChildElement([&](const QString&) { r.readElement(); }); },
        [](SafeXmlReader& r) { r.forEachChildElement([&](const QString&) { r.readElementText(); }); },
        [](SafeXmlReader& r) { r.forEachChildElement([](const QString&) {}); },
        [](SafeXmlReader& r) { r.readElementText(); },
        [](SafeXmlReader& r) { r.skipElement(); },
    };
    for (const Read read : reads) {
        const QString message = test::errorMessageOf<FormatException>([&] {
            SafeXmlReader reader(deep);
            reader.enterRoot();
            read(reader);
        });
        EXPECT_EQ(message, QStringLiteral("The file nests elements more than 32 levels deep at line 1."));
    }
}

TEST(SafeXmlReaderTest, NestingUpToTheCapIsRead)
{
    SafeXmlReader reader(QStringLiteral("<r>") + nested(QStringLiteral("x"), 3) + QStringLiteral("</r>"), XmlLimits{4});
    reader.enterRoot();
    int children = 0;
    reader.forEachChildElement(
        [&](const QString&) { children += static_cast<int>(reader.readElement().children.size()); });
    reader.readToEnd();
    EXPECT_EQ(children, 1);
    EXPECT_EQ(errorReading(QStringLiteral("<r>") + nested(QStringLiteral("x"), 4) + QStringLiteral("</r>"), {4}),
        QStringLiteral("The file nests elements more than 4 levels deep at line 1."));
}

TEST(SafeXmlReaderTest, ReadsARecordWholeWithTextInDocumentOrder)
{
    SafeXmlReader reader(QStringLiteral("<list><rec id=\"7\" name=\"A &amp; B\">one<a> two "
                                        "</a><b>three<c>&#x34;</c></b><a>five</a><![CDATA[<6>]]></rec>"
                                        "<other/></list>"));
    EXPECT_EQ(reader.enterRoot(), QStringLiteral("list"));
    std::vector<XmlElement> records;
    QStringList names;
    reader.forEachChildElement([&](const QString& name) {
        names.append(name);
        if (name == u"rec")
            records.push_back(reader.readElement());
    });
    reader.readToEnd();
    EXPECT_EQ(names, (QStringList{QStringLiteral("rec"), QStringLiteral("other")}));
    ASSERT_EQ(records.size(), 1u);
    const XmlElement& rec = records[0];
    EXPECT_EQ(rec.name, QStringLiteral("rec"));
    EXPECT_EQ(rec.rawText, QStringLiteral("one two three4five<6>"));
    EXPECT_EQ(rec.attribute(u"id"), QStringLiteral("7"));
    EXPECT_EQ(rec.attribute(u"name"), QStringLiteral("A & B"));
    EXPECT_TRUE(rec.hasAttribute(u"id"));
    EXPECT_FALSE(rec.hasAttribute(u"missing"));
    EXPECT_EQ(rec.attribute(u"missing"), QString());
    EXPECT_EQ(rec.childText(u"a"), QStringLiteral("two"));
    EXPECT_EQ(rec.childTexts(u"a"), (QStringList{QStringLiteral("two"), QStringLiteral("five")}));
    EXPECT_EQ(rec.childText(u"b"), QStringLiteral("three4"));
    EXPECT_EQ(rec.childText(u"c"), QString()) << "only direct children are looked at";
    ASSERT_NE(rec.child(u"b"), nullptr);
    EXPECT_EQ(rec.child(u"b")->childText(u"c"), QStringLiteral("4"));
}

TEST(SafeXmlReaderTest, MatchesElementsAndAttributesByLocalName)
{
    // A bound prefix and an undeclared one read alike.
    SafeXmlReader reader(
        QStringLiteral("<t:root xmlns:t=\"urn:t\"><t:day t:name=\"Mon\"/><u:day u:name=\"Tue\"/></t:root>"));
    EXPECT_EQ(reader.enterRoot(), QStringLiteral("root"));
    QStringList seen;
    reader.forEachChildElement([&](const QString& name) {
        seen.append(name + u'=' + reader.attribute(u"name"));
        if (seen.size() == 2)
            seen.append(reader.readElement().attribute(u"name"));
    });
    reader.readToEnd();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("day=Mon"), QStringLiteral("day=Tue"), QStringLiteral("Tue")}));
}

TEST(SafeXmlReaderTest, WhatAVisitorLeavesOfAChildIsSkipped)
{
    SafeXmlReader reader(QStringLiteral("<r><a><x>1</x><y>2</y></a><b>3</b><c><z/></c></r>"));
    reader.enterRoot();
    QStringList read;
    reader.forEachChildElement([&](const QString& name) {
        if (name == u"a") {
            // Only the first grandchild.
            reader.forEachChildElement(
                [&](const QString& inner) { read.append(inner + u'=' + reader.readElementText()); });
        } else if (name == u"b") {
            read.append(name + u'=' + reader.readElementText());
        }
    });
    reader.readToEnd();
    EXPECT_EQ(read, (QStringList{QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral("b=3")}));
}

TEST(SafeXmlReaderTest, TextAndRecordSizesAreCapped)
{
    const XmlLimits limits{32, 10, 3};
    struct Case {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("<r><a>12345678901</a></r>"),
            QStringLiteral("The file holds more than 10 characters of text in one element at line 1.")},
        {QStringLiteral("<r><a>123456<b>78901</b></a></r>"),
            QStringLiteral("The file holds more than 10 characters of text in one element at line 1.")},
        {QStringLiteral("<r><a><b/><b/><b/></a></r>"),
            QStringLiteral("The file holds more than 3 elements in one record at line 1.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorReading(c.text, limits), c.message) << c.text.toStdString();
    EXPECT_EQ(errorReading(QStringLiteral("<r><a>1234567890<b/><b/></a></r>"), limits), QStringLiteral("<no error>"));
    // Text read alone is capped the same way.
    const QString message = test::errorMessageOf<FormatException>([&] {
        SafeXmlReader reader(QStringLiteral("<r>12345<x>678901</x></r>"), limits);
        reader.enterRoot();
        reader.readElementText();
    });
    EXPECT_EQ(message, QStringLiteral("The file holds more than 10 characters of text in one element at line 1."));
}

TEST(SafeXmlReaderTest, MalformedTextRaisesTheXmlError)
{
    const QString cases[] = {
        QStringLiteral("<r><a></r>"),
        QStringLiteral("<r><a>"),
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral(""),
        QStringLiteral("<r/><second/>"),
        QStringLiteral("<r>&undeclared;</r>"),
        QStringLiteral("<r a=\"1\" a=\"2\"/>"),
    };
    for (const QString& text : cases) {
        const QString message = errorReading(text);
        EXPECT_TRUE(message.startsWith(QStringLiteral("XML error")))
            << text.toStdString() << ": " << message.toStdString();
    }
}

// An element with `count` attributes a0="0" ... on a line of its own after two lines of the root.
QString elementWithAttributes(int count)
{
    QString attributes;
    for (int i = 0; i < count; ++i)
        attributes += QStringLiteral(" a%1=\"%1\"").arg(i);
    return QStringLiteral("<r>\n<!-- x=1 y=2 -->\n<e") + attributes + QStringLiteral("/></r>");
}

TEST(SafeXmlReaderTest, AnElementWithTooManyAttributesIsRefusedBeforeItIsRead)
{
    const XmlLimits three{.maxAttributes = 3};
    EXPECT_EQ(errorReading(elementWithAttributes(3), three), QStringLiteral("<no error>"));
    const QString refused =
        QStringLiteral("The file holds an element with more than 3 attributes (line 3); it is refused.");
    EXPECT_EQ(errorReading(elementWithAttributes(4), three), refused);
    // The same count in UTF-8 bytes, and the default cap.
    EXPECT_EQ(test::errorMessageOf<FormatException>(
                  [] { SafeXmlReader(elementWithAttributes(4).toUtf8(), XmlLimits{.maxAttributes = 3}); }),
        refused);
    EXPECT_EQ(errorReading(elementWithAttributes(XmlLimits::kDefaultMaxAttributes)), QStringLiteral("<no error>"));
    EXPECT_TRUE(errorReading(elementWithAttributes(XmlLimits::kDefaultMaxAttributes + 1))
                    .startsWith(QStringLiteral("The file holds an element with more than %1 attributes")
                                    .arg(XmlLimits::kDefaultMaxAttributes)));
    // Equals signs in values, comments, character data, declarations, instructions and end tags
    // begin no attribute.
    const QString quiet =
        QStringLiteral("<?pi a=1 b=2 c=3 d=4?><r x=\"a=b=c=d\" y='=>='><![CDATA[<e a=1 b=2 c=3 d=4>]]>"
                       "<!-- <e a=1 b=2 c=3 d=4> --><e z=\"1\">a=b=c=d=e</e ></r>");
    EXPECT_EQ(errorReading(quiet, three), QStringLiteral("<no error>"));
}

// Every child of the root read whole, as "name:text" lines after the root's name, or the
// reader's error.
template <typename Text>
QString recordsOrErrorOf(const Text& text)
{
    try {
        SafeXmlReader reader(text);
        QStringList read{reader.enterRoot()};
        reader.forEachChildElement(
            [&](const QString& name) { read.append(name + u':' + reader.readElement().rawText); });
        reader.readToEnd();
        return read.join(u'\n');
    } catch (const FormatException& error) {
        return error.message();
    }
}

TEST(SafeXmlReaderTest, Utf8BytesReadLikeTheirText)
{
    const QString cases[] = {
        QStringLiteral("<r><a>M\u00FCnchen &amp; \u6771\u4EAC</a><b>&#x1F600;\U0001F600</b></r>"),
        // The bytes are UTF-8 whatever the declaration names.
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\u00C9cole</a></r>"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>x</a></r>"),
        QStringLiteral("<r><a>"),
        QStringLiteral("<r/><second/>"),
        QStringLiteral(""),
    };
    for (const QString& text : cases) {
        const QString reading = recordsOrErrorOf(text);
        EXPECT_FALSE(reading.isEmpty());
        EXPECT_EQ(recordsOrErrorOf(text.toUtf8()), reading) << text.toStdString();
    }
    EXPECT_EQ(recordsOrErrorOf(cases[1].toUtf8()), QStringLiteral("r\na:\u00C9cole"));
}

}  // namespace
}  // namespace kt
