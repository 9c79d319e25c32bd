#include "kt01/import_export/text_decoding.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace kt {
namespace {

using namespace text_import;

const QByteArray kBom("\xEF\xBB\xBF");

TEST(TextDecodingTest, StrictUtf8ElseLatin1)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("M\xC3\xBCller"), QStringLiteral("M\u00FCller")},
        // The mark is kept; trimming or withoutByteOrderMark drops it.
        {kBom + QByteArray("\xC3\xA9t\xC3\xA9"), QStringLiteral("\uFEFF\u00E9t\u00E9")},
        // A lone 0xE9 is no UTF-8: the whole text is read as Latin-1.
        {QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {QByteArray("\xC3\xA9 and caf\xE9"), QStringLiteral("\u00C3\u00A9 and caf\u00E9")},
        // A sequence cut off at the end, an overlong form and a surrogate are no UTF-8 either.
        {QByteArray("ab\xC3"), QStringLiteral("ab\u00C3")},
        {QByteArray("\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},
        {QByteArray("\xED\xA0\x80"), QStringLiteral("\u00ED\u00A0\u0080")},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8OrLatin1(c.bytes), c.text) << c.bytes.toHex().toStdString();
    EXPECT_EQ(decodeUtf8Strict(QByteArray("caf\xE9")), std::nullopt);
    EXPECT_EQ(decodeUtf8Strict(kBom + "a"), QStringLiteral("\uFEFFa"));
    EXPECT_EQ(decodeLatin1(QByteArray("\xFF\x80")), QStringLiteral("\u00FF\u0080"));
}

TEST(TextDecodingTest, Utf16IsKnownByItsMarkOrItsZeroBytes)
{
    struct Case {
        QByteArray bytes;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xFE"
                    "a\0\xFC\0",
             6),
            QStringLiteral("a\u00FC")},
        {QByteArray("\xFE\xFF"
                    "\0a\x04\x10",
             6),
            QStringLiteral("a\u0410")},
        // Without a mark: zero bytes on one side of at least half the units.
        {QByteArray("1\0;\0\x10\x04\n\0", 8), QStringLiteral("1;\u0410\n")},
        {QByteArray("\0"
                    "1\0;\x04\x10\0\n",
             8),
            QStringLiteral("1;\u0410\n")},
        // Fewer zeros, zeros on both sides, none at all, or no whole unit: no UTF-16.
        {QByteArray("1\0;\x04\x10\x04\x10\x04", 8), std::nullopt},
        {QByteArray("1\0\0a", 4), std::nullopt},
        {QByteArray("caf\xE9"), std::nullopt},
        {QByteArray("a"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf16(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(TextDecodingTest, DeclarationHeadIsLowerCaseAsciiOfTheFirst200Bytes)
{
    EXPECT_EQ(declarationHead(QByteArray("<?xml ENCODING=\"ISO-8859-1\"?>")),
        QStringLiteral("<?xml encoding=\"iso-8859-1\"?>"));
    // Bytes of UTF-8 or any other encoding above ASCII never read as letters.
    EXPECT_EQ(declarationHead(kBom
                  + QByteArray("\xC3\x89"
                               "A")),
        QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDa"));
    EXPECT_EQ(declarationHead(QByteArray(300, 'X')), QString(200, u'x'));
    EXPECT_EQ(declarationHead(QByteArray()), QString());
}

TEST(TextDecodingTest, DeclaredEncodingIsReadExactlyOrLeniently)
{
    struct Case {
        QByteArray head;
        QString exact;
        QString lenient;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Windows-1250\"?><a/>", QStringLiteral("windows-1250"),
            QStringLiteral("windows-1250")},
        {"<?xml version='1.0' encoding='UTF-8'?>", QStringLiteral("utf-8"), QStringLiteral("utf-8")},
        // Only the lenient reading takes spaces around "=" and a name without its closing quote.
        {"<?xml version=\"1.0\" encoding = \"cp1252\"?>", QString(), QStringLiteral("cp1252")},
        {"<!-- encoding=\"ANSI -->", QString(), QStringLiteral("ansi -->")},
        // The first "encoding=" counts, wherever it stands in the head.
        {"<t encoding=\"koi8-r\"><?xml encoding=\"utf-8\"?>", QStringLiteral("koi8-r"), QStringLiteral("koi8-r")},
        {QByteArray(200, ' ') + "encoding=\"utf-8\"", QString(), QString()},
        {"<?xml version=\"1.0\"?>", QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declaredEncoding(c.head, DeclarationReading::exact), c.exact) << c.head.toStdString();
        EXPECT_EQ(declaredEncoding(c.head, DeclarationReading::lenient), c.lenient) << c.head.toStdString();
    }
}

TEST(TextDecodingTest, DeclaredEncodingTakesTheFirstRuleItMatches)
{
    // "latin" before "8859": iso-8859-2 with "latin" in it still reads as Latin-1; a rule
    // without an encoding sends its names the undeclared way.
    const DeclaredEncodingRules rules{.reading = DeclarationReading::exact,
        .rules = {{{u"latin", u"8859-1"}, ByteEncoding::latin1}, {{u"utf"}, std::nullopt},
            {{u"8859"}, ByteEncoding::windows1250}, {{u"1251"}, ByteEncoding::windows1251}},
        .undeclared = ByteEncoding::windows1252};
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"encoding='latin-8859-2'\xB9\x80", QStringLiteral("encoding='latin-8859-2'\u00B9\u0080")},
        {"encoding='iso-8859-2'\xB9\x80", QStringLiteral("encoding='iso-8859-2'\u0105\u20AC")},
        {"encoding='cp1251'\xCF", QStringLiteral("encoding='cp1251'\u041F")},
        // "utf-16" matches the rule without an encoding, "koi8" none: both go the UTF-8 way.
        {"encoding='utf-16'\xC3\xA9", QStringLiteral("encoding='utf-16'\u00E9")},
        {"encoding='utf-16'\xB9\x80", QStringLiteral("encoding='utf-16'\u00B9\u20AC")},
        {"encoding='koi8'\xB9\x80", QStringLiteral("encoding='koi8'\u00B9\u20AC")},
        // Read exactly: with spaces the name is not seen.
        {"encoding = 'cp1251'\xCF", QStringLiteral("encoding = 'cp1251'\u00CF")},
        // One byte-order mark is dropped after decoding; a mark read as code page bytes is text.
        {kBom + kBom + "\xC3\xA9", QStringLiteral("\uFEFF\u00E9")},
        {kBom + "encoding='cp1251'", QStringLiteral("\u043F\u00BB\u0457encoding='cp1251'")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeDeclared(c.bytes, rules), c.text) << c.bytes.toHex(' ').toStdString();
}

TEST(TextDecodingTest, UnicodeOrLatin1TriesUtf16ThenUtf8)
{
    EXPECT_EQ(decodeUnicodeOrLatin1(QByteArray("\xFF\xFE"
                                               "a\0\xFC\0",
                  6)),
        QStringLiteral("a\u00FC"));
    EXPECT_EQ(decodeUnicodeOrLatin1(QByteArray("1\0;\0\x10\x04\n\0", 8)), QStringLiteral("1;\u0410\n"));
    EXPECT_EQ(decodeUnicodeOrLatin1(kBom + QByteArray("\xC3\xA9")), QStringLiteral("\uFEFF\u00E9"));
    EXPECT_EQ(decodeUnicodeOrLatin1(QByteArray("caf\xE9")), QStringLiteral("caf\u00E9"));
}

TEST(TextDecodingTest, LenientUtf8ReplacesMalformedBytesAndDropsOneByteOrderMark)
{
    EXPECT_EQ(decodeUtf8Lenient(kBom + kBom + "a"), QStringLiteral("\uFEFFa"));
    EXPECT_EQ(decodeUtf8Lenient(QByteArray("M\xFCller")), QStringLiteral("M\uFFFDller"));
    EXPECT_EQ(decodeUtf8Lenient(QByteArray("\xC3\xA9t\xC3\xA9")), QStringLiteral("\u00E9t\u00E9"));
}

TEST(TextDecodingTest, ByteOrderMarkRemovalTakesOneLeadingMark)
{
    EXPECT_EQ(withoutByteOrderMark(QStringLiteral("\uFEFF\uFEFFa")), QStringLiteral("\uFEFFa"));
    EXPECT_EQ(withoutByteOrderMark(QStringLiteral("a\uFEFF")), QStringLiteral("a\uFEFF"));
    EXPECT_EQ(withoutByteOrderMark(QString()), QString());
}

TEST(TextDecodingTest, LinesSplitAtEveryKindOfLineBreak)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("a\r\nb\rc\nd"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        // CR then LF is one break; LF then CR two.
        {QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("\r\n"), {QString()}},
        {QStringLiteral("a\r"), {QStringLiteral("a")}},
        {QString(), {}},
        {QStringLiteral("no break"), {QStringLiteral("no break")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextDecodingTest, TrimmingDropsWhiteSpaceAndByteOrderMarks)
{
    EXPECT_EQ(trimmedText(QStringLiteral("\uFEFF  Smith\t")), QStringLiteral("Smith"));
    EXPECT_EQ(trimmedText(QStringLiteral("\u00A0\u2003a b\uFEFF\r\n")), QStringLiteral("a b"));
    EXPECT_EQ(trimmedText(QStringLiteral("a\uFEFFb")), QStringLiteral("a\uFEFFb"));
    EXPECT_EQ(trimmedText(QStringLiteral(" \uFEFF ")), QString());
}

TEST(TextDecodingTest, IntegersTakeASignAndAHexadecimalPrefix)
{
    struct Case {
        const char* text;
        std::optional<qint64> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"+7", 7},
        {"-12", -12},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"0x1G", std::nullopt},
        {"\u0661", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_import::parseInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace
}  // namespace kt
