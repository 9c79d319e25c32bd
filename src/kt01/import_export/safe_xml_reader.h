// The one way the importers read foreign XML: a stream reader that refuses a document type
// declaration before any entity in it can expand, so nothing is ever expanded or fetched from
// elsewhere, and that caps nesting and collected text while it reads. Elements and attributes are
// matched by local name (what follows a namespace prefix). One reader per parse, owned by the
// parser that walks the text.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "kt01/utils/cancellation_token.h"

namespace kt {

// Caps a parser sets for its format; every one is checked while reading.
struct XmlLimits {
    // Elements open at once, the root counting as one.
    int maxDepth = 32;
    // Characters of text collected for one element (with everything below it).
    qsizetype maxTextLength = qsizetype(1) << 20;
    // Elements of one element read whole with readElement.
    int maxElements = 100'000;
    // Attributes of one element. Counted in the text before the XML reader sees it, which
    // compares every attribute of an element with every other: a file of elements at this cap
    // costs that reader time in proportion to its size times the cap. The richest element of
    // the formats read holds a few dozen.
    int maxAttributes = kDefaultMaxAttributes;

    static constexpr int kDefaultMaxAttributes = 256;
};

// One element read whole: its local name, attributes, all text below it and its child elements.
// Importers read one record of a list (a day, an activity) this way, never the whole file.
struct XmlElement {
    QString name;
    // Local name and value of each attribute, in document order.
    QList<std::pair<QString, QString>> attributes;
    // All text below the element in document order, entity and character references resolved.
    QString rawText;
    std::vector<XmlElement> children;

    // The text without leading and trailing white space.
    QString text() const { return rawText.trimmed(); }
    // The value of the first attribute of that local name; empty when there is none.
    QString attribute(QStringView localName) const;
    bool hasAttribute(QStringView localName) const;
    // The first child element of that local name, or none.
    const XmlElement* child(QStringView childName) const;
    // The text of the first child of that name; empty when there is none.
    QString childText(QStringView childName) const;
    // The texts of every child of that name, in order.
    QStringList childTexts(QStringView childName) const;
    template <typename F>
    void forEachChild(QStringView childName, F visit) const
    {
        for (const XmlElement& c : children) {
            if (c.name == childName)
                visit(c);
        }
    }
};

// Every failure raises FormatException with a message for the user: the XML reader's error with
// line and column, a refused document type declaration, or the cap that was passed. An element
// with more attributes than its cap is refused when the reader is made. Every step of the
// reading raises CancelledException once the given token is cancelled.
class SafeXmlReader {
public:
    explicit SafeXmlReader(const QString& text, XmlLimits limits = {}, CancellationToken cancellation = {});
    // Reads bytes the caller has found to be valid UTF-8 (QByteArrayView::isValidUtf8) as they
    // are, without a round trip through a QString: read as UTF-8 whatever encoding the XML
    // declaration names, as the text of a QString would be.
    explicit SafeXmlReader(const QByteArray& utf8, XmlLimits limits = {}, CancellationToken cancellation = {});

    // Moves to the root element and returns its local name; raises when there is none.
    QString enterRoot();

    // Calls visit(localName) at the start of each child element of the current element. visit
    // may read the child, or part of it, or nothing: whatever it leaves is skipped. Returns once
    // the current element has ended.
    template <typename Visit>
    void forEachChildElement(Visit visit)
    {
        const int depth = m_depth;
        while (true) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::EndElement && m_depth < depth)
                return;
            if (token == QXmlStreamReader::StartElement) {
                visit(localName());
                skipTo(depth);
            }
        }
    }

    // At the start of an element: its local name and the value of one of its attributes (empty
    // when it has none of that local name).
    QString localName() const;
    QString attribute(QStringView localName) const;

    // At the start of an element: reads it to its end and returns all text below it.
    QString readElementText();
    // At the start of an element: reads it to its end as one XmlElement.
    XmlElement readElement();
    // Reads to the end of the current element.
    void skipElement() { skipTo(m_depth - 1); }

    // After the root element: reads the rest of the text, which must be well-formed too.
    void readToEnd();

private:
    QXmlStreamReader::TokenType next();
    void failOnXmlError() const;
    // Reads until no more than `depth` elements are open.
    void skipTo(int depth);
    // Raises when an element's collected text would grow to `length` characters above the cap.
    void checkTextLength(qsizetype length) const;
    XmlElement startedElement() const;

    QXmlStreamReader m_xml;
    XmlLimits m_limits;
    CancellationToken m_cancellation;
    int m_depth = 0;
};

}  // namespace kt
