/*
 * Turns the bytes of an imported file into text and offers the small text tools the parsers share.
 * The decoders build on each other: the strict UTF-8 reading reports failure as an empty optional,
 * and the fallbacks to UTF-16, Latin-1 or a declared encoding are chains around it. Explicit
 * decoders keep the byte-order mark, so that withoutByteOrderMark can drop exactly one where a
 * caller wants it gone. The functions hold no state between calls; only TextPool remembers what it
 * has seen.
 */
#include "kt01/import_export/text_decoding.h"

#include <algorithm>
#include <limits>

#include <QRegularExpression>
#include <QStringDecoder>

#include "kt01/import_export/code_pages.h"

namespace kt::text_import {

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes)
{
    // Stateless, so that a sequence cut off at the end is an error too; the mark is kept, so the
    // caller decides about it.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString is what runs the decoder, so it must come before hasError is
    // asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QString decodeUtf8OrLatin1(const QByteArray& bytes)
{
    std::optional<QString> text = decodeUtf8Strict(bytes);
    // One malformed byte switches the whole text to Latin-1, not just the spot: an "é" stored
    // elsewhere as C3 A9 then reads as "Ã©".
    return text ? std::move(*text) : decodeLatin1(bytes);
}

std::optional<QString> decodeUtf16(const QByteArray& bytes)
{
    const auto decoded = [&](QStringDecoder::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInitialBom);
        return std::optional<QString>(withoutByteOrderMark(decoder.decode(bytes)));
    };
    // A mark settles the byte order at once; the zero-byte count below is reached only without
    // one.
    if (bytes.startsWith("\xFF\xFE"))
        return decoded(QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decoded(QStringDecoder::Utf16BE);
    // Without a mark: at least half of the first units (up to 100) hold a zero byte, all on the
    // same side.
    const qsizetype units = std::min<qsizetype>(bytes.size(), 200) / 2;
    // Zero bytes at even offsets are counted in zeros[0], at odd offsets in zeros[1]. "A" is 41 00
    // in little-endian order and adds to zeros[1]; in big-endian order it is 00 41 and adds to
    // zeros[0].
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < 2 * units; ++i)
        zeros[i % 2] += bytes[i] == '\0' ? 1 : 0;
    // A single zero byte on the other side rules this order out. With 100 units, 50 zeros at odd
    // offsets and none at even ones are enough. Empty or one-byte input has no units and falls
    // through to none.
    if (units > 0 && zeros[0] == 0 && 2 * zeros[1] >= units)
        return decoded(QStringDecoder::Utf16LE);
    if (units > 0 && zeros[1] == 0 && 2 * zeros[0] >= units)
        return decoded(QStringDecoder::Utf16BE);
    return std::nullopt;
}

QString decodeUtf8Lenient(const QByteArray& bytes)
{
    // Decoded with the byte-order mark kept, so that exactly one is removed below.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return withoutByteOrderMark(decoder.decode(bytes));
}

QString decodeUnicodeOrLatin1(const QByteArray& bytes)
{
    // UTF-16 must be tried first: Latin letters in UTF-16 without a mark are also valid UTF-8,
    // since a zero byte is a valid character there, and would come out with a null character
    // beside each letter.
    if (std::optional<QString> text = decodeUtf16(bytes))
        return std::move(*text);
    return decodeUtf8OrLatin1(bytes);
}

QString declarationHead(const QByteArray& bytes)
{
    constexpr qsizetype kHeadBytes = 200;
    QString head;
    for (const char byte : bytes.left(kHeadBytes)) {
        const auto code = static_cast<unsigned char>(byte);
        // The cast to unsigned above matters: where char is signed, bytes above 127 would be
        // negative and pass as small codes.
        head.append(code > 127 ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(code)).toLower());
    }
    return head;
}

QString declaredEncoding(const QByteArray& bytes, DeclarationReading reading)
{
    static const QRegularExpression exact(QStringLiteral("encoding=[\"']([^\"']+)[\"']"));
    static const QRegularExpression lenient(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)"));
    // Without a match captured(1) is empty. For a name cut off by the end of the head, `exact`
    // gives nothing because it needs the closing quote, while `lenient` gives the part that was
    // read.
    return (reading == DeclarationReading::exact ? exact : lenient).match(declarationHead(bytes)).captured(1);
}

QString withoutByteOrderMark(QString text)
{
    if (text.startsWith(QChar(kByteOrderMark)))
        text.remove(0, 1);
    return text;
}

QString decodeBytes(const QByteArray& bytes, ByteEncoding encoding)
{
    switch (encoding) {
    case ByteEncoding::windows1250:
        return decodeWindowsCodePage(bytes, QStringLiteral("cp1250"));
    case ByteEncoding::windows1251:
        return decodeWindowsCodePage(bytes, QStringLiteral("cp1251"));
    case ByteEncoding::windows1252:
        return decodeWindowsCodePage(bytes, QStringLiteral("cp1252"));
    case ByteEncoding::latin1:
        break;
    }
    return decodeLatin1(bytes);
}

QString decodeDeclared(const QByteArray& bytes, const DeclaredEncodingRules& rules)
{
    const QString declared = declaredEncoding(bytes, rules.reading);
    // The declared name is lower-cased and contains is case-sensitive, so fragments must be
    // written in lower case. They must not be empty either: an empty fragment matches every name,
    // even a missing one.
    const auto matches = [&](const DeclaredEncodingRule& rule) {
        return std::any_of(rule.fragments.begin(), rule.fragments.end(),
            [&](QStringView fragment) { return declared.contains(fragment); });
    };
    const auto rule = std::find_if(rules.rules.begin(), rules.rules.end(), matches);
    QString text;
    // A matched rule with an encoding decides without trying UTF-8, even if the bytes happen to be
    // valid UTF-8. A matched rule without one ends the search too, so a later rule cannot claim
    // the name.
    if (rule != rules.rules.end() && rule->encoding)
        text = decodeBytes(bytes, *rule->encoding);
    else if (std::optional<QString> utf8 = decodeUtf8Strict(bytes))
        text = std::move(*utf8);
    else
        text = decodeBytes(bytes, rules.undeclared);
    return withoutByteOrderMark(std::move(text));
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line, qsizetype) { lines.append(line.toString()); });
    return lines;
}

QString TextPool::text(QStringView view)
{
    // The lookup needs a QString, so a copy is made every time; for a repeated text it is dropped
    // on return and the caller shares the stored characters. Sharing is counted by reference, so
    // returned strings may outlive the pool.
    QString text = view.toString();
    const auto stored = m_texts.constFind(text);
    if (stored != m_texts.constEnd())
        return *stored;
    m_texts.insert(text);
    return text;
}

QString trimmedText(QStringView text)
{
    return trimmedView(text).toString();
}

QStringView trimmedView(QStringView text)
{
    // isSpace does not cover the byte-order mark, hence the second test. Text made up of such
    // characters alone ends with begin == end and gives an empty view.
    const auto isTrimmed = [](QChar c) { return c.isSpace() || c == QChar(kByteOrderMark); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString leadingDigits(const QString& text)
{
    qsizetype digits = 0;
    // Compared with the ASCII range because QChar::isDigit also accepts the digits of other
    // scripts.
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    return text.left(digits);
}

std::optional<qint64> parseInteger(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    // At most one sign is taken off. A lone "-" or a bare "0x" leaves no digits and is refused
    // below.
    QStringView digits = negative || text.startsWith(u'+') ? text.mid(1) : text;
    int base = 10;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        digits = digits.mid(2);
        base = 16;
    }
    const auto isDigit = [base](QChar c) {
        return (c >= u'0' && c <= u'9') || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    };
    // toULongLong alone would take white space and a second sign.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    constexpr qulonglong kLargest = qulonglong(std::numeric_limits<qint64>::max());
    // The negative range reaches one further: -9223372036854775808 is accepted, while the same
    // digits without the sign are refused.
    if (!ok || magnitude > kLargest + (negative ? 1 : 0))
        return std::nullopt;
    // Negated in unsigned arithmetic, so that the most negative value does not overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

}  // namespace kt::text_import
