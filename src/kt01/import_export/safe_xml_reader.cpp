#include "kt01/import_export/safe_xml_reader.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

namespace {

// What follows the prefix of a qualified name ("a:Day" gives "Day"). Matched this way, a file
// that binds its elements to a namespace reads like one that does not, and an undeclared prefix
// is no error.
QStringView localPart(QStringView qualifiedName)
{
    return qualifiedName.mid(qualifiedName.lastIndexOf(u':') + 1);
}

// Whether the text at `at` begins with the ASCII literal.
template <typename Char>
bool startsWithAt(const Char* at, const Char* end, std::string_view literal)
{
    if (end - at < qsizetype(literal.size()))
        return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (at[i] != Char(literal[i]))
            return false;
    }
    return true;
}

// Refuses an element with more attributes than the cap, walking the text once: markup is ASCII,
// so UTF-8 bytes and UTF-16 code units are walked alike. Comments, character data, processing
// instructions, declarations and end tags are passed over; in a start tag every "=" outside a
// quoted value begins an attribute's value. Text that is not well-formed is left to the reader.
template <typename Char>
void refuseCrowdedElements(const Char* at, const Char* end, int maxAttributes)
{
    qsizetype line = 1;
    const auto skipPast = [&](std::string_view terminator) {
        while (at < end && !startsWithAt(at, end, terminator)) {
            line += *at == Char('\n') ? 1 : 0;
            ++at;
        }
        at = std::min(end, at + terminator.size());
    };
    while (at < end) {
        if (*at != Char('<')) {
            line += *at == Char('\n') ? 1 : 0;
            ++at;
        } else if (startsWithAt(at, end, "<!--")) {
            skipPast("-->");
        } else if (startsWithAt(at, end, "<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWithAt(at, end, "<?")) {
            skipPast("?>");
        } else if (startsWithAt(at, end, "<!") || startsWithAt(at, end, "</")) {
            skipPast(">");
        } else {
            const qsizetype tagLine = line;
            int attributes = 0;
            Char quote = 0;
            for (++at; at < end; ++at) {
                const Char c = *at;
                line += c == Char('\n') ? 1 : 0;
                if (quote) {
                    quote = c == quote ? Char(0) : quote;
                } else if (c == Char('"') || c == Char('\'')) {
                    quote = c;
                } else if (c == Char('=') && ++attributes > maxAttributes) {
                    throw LimitExceededException(appStrings()->importTooManyAttributes(
                        QString::number(maxAttributes), QString::number(tagLine)));
                } else if (c == Char('>')) {
                    ++at;
                    break;
                }
            }
        }
    }
}

}  // namespace

QString XmlElement::attribute(QStringView localName) const
{
    for (const auto& [name, value] : attributes) {
        if (name == localName)
            return value;
    }
    return QString();
}

bool XmlElement::hasAttribute(QStringView localName) const
{
    for (const auto& entry : attributes) {
        if (entry.first == localName)
            return true;
    }
    return false;
}

const XmlElement* XmlElement::child(QStringView childName) const
{
    for (const XmlElement& c : children) {
        if (c.name == childName)
            return &c;
    }
    return nullptr;
}

QString XmlElement::childText(QStringView childName) const
{
    const XmlElement* c = child(childName);
    return c ? c->text() : QString();
}

QStringList XmlElement::childTexts(QStringView childName) const
{
    QStringList texts;
    forEachChild(childName, [&](const XmlElement& c) { texts.append(c.text()); });
    return texts;
}

SafeXmlReader::SafeXmlReader(const QString& text, XmlLimits limits, CancellationToken cancellation)
    : m_xml(text)
    , m_limits(limits)
    , m_cancellation(std::move(cancellation))
{
    // The reader has only taken the text so far; it parses nothing before it is asked to.
    refuseCrowdedElements(text.utf16(), text.utf16() + text.size(), limits.maxAttributes);
    // Prefixes are dropped by local-name matching instead.
    m_xml.setNamespaceProcessing(false);
}

SafeXmlReader::SafeXmlReader(const QByteArray& utf8, XmlLimits limits, CancellationToken cancellation)
    : m_limits(limits)
    , m_cancellation(std::move(cancellation))
{
    refuseCrowdedElements(utf8.constData(), utf8.constData() + utf8.size(), limits.maxAttributes);
    // Text given first fixes the reader's encoding at UTF-8, so the declaration's encoding is
    // not applied to the bytes.
    m_xml.addData(QString());
    m_xml.addData(utf8);
    m_xml.setNamespaceProcessing(false);
}

QString SafeXmlReader::enterRoot()
{
    // A text without a root element ends early, which next() raises as the XML reader's error.
    while (next() != QXmlStreamReader::StartElement) { }
    return localName();
}

QString SafeXmlReader::localName() const
{
    return localPart(m_xml.qualifiedName()).toString();
}

QString SafeXmlReader::attribute(QStringView localName) const
{
    // Const, so that walking the list does not copy it (a shared list detaches on non-const
    // access).
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (localPart(attribute.qualifiedName()) == localName)
            return attribute.value().toString();
    }
    return QString();
}

QString SafeXmlReader::readElementText()
{
    // A loop, not a recursion: the nesting below the element costs no stack.
    const int depth = m_depth;
    QString text;
    while (true) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::Characters) {
            checkTextLength(text.size() + m_xml.text().size());
            text += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement && m_depth < depth)
            return text;
    }
}

XmlElement SafeXmlReader::readElement()
{
    // The open elements, outermost first; each is moved into its parent when it ends. Every
    // element's text holds its children's, so the characters read are capped once for all.
    std::vector<XmlElement> open;
    open.push_back(startedElement());
    int elements = 1;
    qsizetype characters = 0;
    while (true) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::StartElement) {
            if (++elements > m_limits.maxElements) {
                throw LimitExceededException(
                    QStringLiteral("The file holds more than %1 elements in one record at line %2.")
                        .arg(m_limits.maxElements)
                        .arg(m_xml.lineNumber()));
            }
            open.push_back(startedElement());
        } else if (token == QXmlStreamReader::Characters) {
            characters += m_xml.text().size();
            checkTextLength(characters);
            open.back().rawText += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (open.size() == 1)
                return std::move(open.back());
            XmlElement done = std::move(open.back());
            open.pop_back();
            open.back().rawText += done.rawText;
            open.back().children.push_back(std::move(done));
        }
    }
}

void SafeXmlReader::readToEnd()
{
    while (!m_xml.atEnd())
        next();
    failOnXmlError();
}

QXmlStreamReader::TokenType SafeXmlReader::next()
{
    m_cancellation.throwIfCancelled();
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    // The declaration is reported once it is read whole, before any reference to one of its
    // entities can be met, so refusing it here leaves nothing expanded or loaded.
    if (token == QXmlStreamReader::DTD) {
        throw FormatException(
            QStringLiteral("The file contains a document type declaration (<!DOCTYPE>). It is refused so that no "
                           "entity is ever expanded or loaded from elsewhere."));
    }
    if (token == QXmlStreamReader::EntityReference) {
        throw FormatException(QStringLiteral("Unresolved entity reference &%1; at line %2.")
                                  .arg(m_xml.name().toString())
                                  .arg(m_xml.lineNumber()));
    }
    failOnXmlError();
    // Reading on at the end would return the same nothing for ever.
    if (token == QXmlStreamReader::Invalid)
        throw FormatException(QStringLiteral("XML error: the text ends inside the document."));
    if (token == QXmlStreamReader::StartElement && ++m_depth > m_limits.maxDepth) {
        throw LimitExceededException(QStringLiteral("The file nests elements more than %1 levels deep at line %2.")
                                         .arg(m_limits.maxDepth)
                                         .arg(m_xml.lineNumber()));
    }
    if (token == QXmlStreamReader::EndElement)
        --m_depth;
    return token;
}

void SafeXmlReader::failOnXmlError() const
{
    if (!m_xml.hasError())
        return;
    throw FormatException(QStringLiteral("XML error at line %1, column %2: %3")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.columnNumber())
                              .arg(m_xml.errorString()));
}

void SafeXmlReader::skipTo(int depth)
{
    while (m_depth > depth)
        next();
}

void SafeXmlReader::checkTextLength(qsizetype length) const
{
    if (length > m_limits.maxTextLength) {
        throw LimitExceededException(QStringLiteral("The file holds more than %1 characters of text in one element at "
                                                    "line %2.")
                                         .arg(m_limits.maxTextLength)
                                         .arg(m_xml.lineNumber()));
    }
}

XmlElement SafeXmlReader::startedElement() const
{
    XmlElement element;
    element.name = localName();
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes)
        element.attributes.append({localPart(attribute.qualifiedName()).toString(), attribute.value().toString()});
    return element;
}

}  // namespace kt
