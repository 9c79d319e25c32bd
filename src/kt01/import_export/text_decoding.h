// How the importers turn a foreign file's bytes into text and text into lines and fields: the
// decodings the formats ask for, the byte-order mark, line breaks of every platform, and
// trimming that also drops a stray byte-order mark. Free functions without state.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kt::text_import {

// The byte-order mark as the first character of decoded text.
inline constexpr char16_t kByteOrderMark = u'\uFEFF';

// The bytes as UTF-8, or none when they are not valid UTF-8. A byte-order mark is kept.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

// ISO 8859-1: every byte becomes the character of the same code.
QString decodeLatin1(const QByteArray& bytes);

// Strict UTF-8 when the bytes are valid UTF-8, else Latin-1; never fails. A byte-order mark is
// kept (trimmedText drops it from a first field).
QString decodeUtf8OrLatin1(const QByteArray& bytes);

// The bytes as UTF-16 (the byte-order mark dropped) when they start with its mark in either
// order, or, without one, when at least half of the first 100 two-byte units hold a zero byte,
// all on the same side, as UTF-16 of Latin letters does (no text of an 8-bit encoding holds a
// zero byte); none otherwise.
std::optional<QString> decodeUtf16(const QByteArray& bytes);

// UTF-8 with every malformed sequence replaced by U+FFFD and one leading byte-order mark removed.
QString decodeUtf8Lenient(const QByteArray& bytes);

// UTF-16 where the bytes start with its mark or read as such (decodeUtf16), else strict UTF-8,
// else Latin-1; never fails. A UTF-8 byte-order mark is kept, as decodeUtf8OrLatin1 keeps it.
QString decodeUnicodeOrLatin1(const QByteArray& bytes);

// The first 200 bytes, where an XML declaration names the encoding, as lower-case ASCII with
// every byte above 127 as U+FFFD: a byte of a multi-byte encoding never forms part of a match.
QString declarationHead(const QByteArray& bytes);

// How declaredEncoding reads the name: `exact` only as encoding="name" or encoding='name'
// written without spaces; `lenient` also with white space around "=" and without the closing
// quote (the name then runs to the next quote or the end of the head).
enum class DeclarationReading { exact, lenient };

// The encoding the head of the file names (declarationHead, so lower case), wherever
// "encoding=" first stands in it; empty where it names none.
QString declaredEncoding(const QByteArray& bytes, DeclarationReading reading);

// The text without one leading byte-order mark.
QString withoutByteOrderMark(QString text);

// The single-byte encodings a declaration can choose.
enum class ByteEncoding { latin1, windows1250, windows1251, windows1252 };

// The bytes in the single-byte encoding, one character per byte; a byte a Windows code page leaves
// undefined becomes U+FFFD.
QString decodeBytes(const QByteArray& bytes, ByteEncoding encoding);

// One rule of a format's decoding: a declared name that holds any of the fragments is read in
// the encoding, or, where there is none, as if undeclared.
struct DeclaredEncodingRule {
    std::vector<QStringView> fragments;
    std::optional<ByteEncoding> encoding;
};

// How an XML format reads the encoding its declaration names. The first rule a declared name
// matches decides; a name no rule matches, and a file that declares none, read as strict UTF-8,
// with `undeclared` for bytes that are not valid UTF-8.
struct DeclaredEncodingRules {
    DeclarationReading reading;
    std::vector<DeclaredEncodingRule> rules;
    ByteEncoding undeclared;
};

// The text of an XML file by the format's rules, without one leading byte-order mark, which
// left in front of the declaration would make it misplaced for the XML reader. Never raises.
QString decodeDeclared(const QByteArray& bytes, const DeclaredEncodingRules& rules);

// Calls visit(line, number) for every line of the text, split at CRLF, CR or LF, without its line
// break; the line is a view into the text and the number counts from 1. A line break at the very
// end ends the last line and starts no empty one; an empty text has no lines. Nothing is copied,
// so a reader that keeps only what it needs of each line holds no more than that.
template <typename Visit>
void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    qsizetype number = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        visit(text.mid(start, i - start), ++number);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        visit(text.mid(start), ++number);
}

// The lines of the text, as forEachLine splits them.
QStringList splitLines(QStringView text);

// One stored copy of each distinct text a reader keeps, so that rows which repeat a field share
// its characters instead of holding a copy each.
class TextPool {
public:
    QString text(QStringView view);

private:
    QSet<QString> m_texts;
};

// The text without leading and trailing Unicode white space and byte-order marks.
QString trimmedText(QStringView text);
// The same as a view into the text.
QStringView trimmedView(QStringView text);

// The ASCII digits the text starts with ("10" of "10B"); empty where it starts otherwise.
QString leadingDigits(const QString& text);

// The integer the whole text writes: an optional sign, then decimal digits or "0x" and
// hexadecimal digits ("-12", "+7", "0x1F", "-0x10"). None for anything else, white space
// included, and for a value outside 64 bits.
std::optional<qint64> parseInteger(QStringView text);

}  // namespace kt::text_import
