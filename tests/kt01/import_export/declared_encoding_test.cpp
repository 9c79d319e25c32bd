// The XML formats that name their encoding in a declaration read the same bytes by different
// rules: aSc reads a declaration only as written without spaces and falls back to Windows-1252,
// GHC reads it leniently and falls back to Latin-1. One table holds both, so that a change to
// the shared decoding that moves either format's text shows here.
#include <gtest/gtest.h>

#include "kt01/import_export/asc/asc_converter_service.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"
#include "kt01/utils/json.h"

namespace kt {
namespace {

enum class Format { asc, ghc };

const char* nameOf(Format format)
{
    return format == Format::asc ? "aSc" : "GHC";
}

// The one name a file of the format carries, written as `name` after `head` (a declaration, a
// byte-order mark), as the conversion decodes it.
QString decodedName(Format format, const QByteArray& head, const QByteArray& name)
{
    if (format == Format::asc) {
        const QByteArray bytes = head + "<timetable ascttversion=\"2012\"><teachers><teacher id=\"T1\" name=\"" + name
            + "\"/></teachers></timetable>";
        const Json school = AscConverterService::prepare(bytes, QStringLiteral("/in/x.xml")).importResult.school;
        return fromUtf8(school["professors"][0]["name"].get<std::string>());
    }
    const QByteArray bytes =
        head + "<g><otros><extensiones><centro><nombre>" + name + "</nombre></centro></extensiones></otros></g>";
    const Json document =
        json::parse(PenalaraConverterService::prepare(bytes, QStringLiteral("/in/x.xml")).document.document);
    return fromUtf8(document["school"]["name"].get<std::string>());
}

QByteArray declaring(const char* encoding)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
}

TEST(DeclaredEncodingTest, EachFormatDecodesByItsOwnRules)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray cafeUtf8("caf\xC3\xA9");
    const QByteArray czech("\xB9\xE8");  // "ąč" in Windows-1250
    const QByteArray russian("\xCF\xF0");  // "Пр" in Windows-1251
    struct Case {
        Format format;
        QByteArray head;
        QByteArray name;
        QString text;
    };
    const Case cases[] = {
        // Declared single-byte encodings: aSc knows the Central European and Cyrillic pages and
        // reads Latin-1 as Windows-1252; GHC knows Windows-1252 and reads every other "8859" as
        // Latin-1.
        {Format::asc, declaring("windows-1250"), czech, QStringLiteral("\u0105\u010D")},
        {Format::ghc, declaring("windows-1250"), czech, QStringLiteral("\u00B9\u00E8")},
        {Format::asc, declaring("ISO-8859-2"), czech, QStringLiteral("\u0105\u010D")},
        {Format::ghc, declaring("ISO-8859-2"), czech, QStringLiteral("\u00B9\u00E8")},
        {Format::asc, declaring("windows-1251"), russian, QStringLiteral("\u041F\u0440")},
        {Format::ghc, declaring("windows-1251"), russian, QStringLiteral("\u00CF\u00F0")},
        {Format::asc, declaring("windows-1252"), "\x80\x93", QStringLiteral("\u20AC\u201C")},
        {Format::ghc, declaring("windows-1252"), "\x80\x93", QStringLiteral("\u20AC\u201C")},
        {Format::asc, declaring("ISO-8859-1"), "\x80\xE9", QStringLiteral("\u20AC\u00E9")},
        {Format::ghc, declaring("ISO-8859-1"), "\x80\xE9", QStringLiteral("\u0080\u00E9")},
        // A declared single-byte encoding wins over bytes that are valid UTF-8 too.
        {Format::asc, declaring("windows-1250"), cafeUtf8, QStringLiteral("caf\u0102\u00A9")},
        {Format::ghc, declaring("latin1"), cafeUtf8, QStringLiteral("caf\u00C3\u00A9")},
        // Declared UTF-8, or a name neither knows: UTF-8 where the bytes are valid.
        {Format::asc, declaring("UTF-8"), cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::ghc, declaring("UTF-8"), cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::asc, declaring("koi8-r"), cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::ghc, declaring("koi8-r"), cafeUtf8, QStringLiteral("caf\u00E9")},
        // Spaces around "=": GHC reads the name, aSc sees no declaration.
        {Format::asc, "<?xml version=\"1.0\" encoding = \"ISO-8859-2\"?>", "\xB9", QStringLiteral("\u00B9")},
        {Format::ghc, "<?xml version=\"1.0\" encoding = \"windows-1252\"?>", "\x80", QStringLiteral("\u20AC")},
        // Undeclared Central European, Cyrillic and Latin-1 bytes are no UTF-8: each format's
        // fallback reads them.
        {Format::asc, "", czech, QStringLiteral("\u00B9\u00E8")},
        {Format::ghc, "", czech, QStringLiteral("\u00B9\u00E8")},
        {Format::asc, "", russian, QStringLiteral("\u00CF\u00F0")},
        {Format::ghc, "", russian, QStringLiteral("\u00CF\u00F0")},
        {Format::asc, "", "caf\xE9 \x80", QStringLiteral("caf\u00E9 \u20AC")},
        {Format::ghc, "", "caf\xE9 \x80", QStringLiteral("caf\u00E9 \u0080")},
        {Format::asc, "", cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::ghc, "", cafeUtf8, QStringLiteral("caf\u00E9")},
        // Broken input: a UTF-8 sequence cut off, declared or not, reads whole by the fallback;
        // a byte the code page leaves undefined becomes U+FFFD.
        {Format::asc, declaring("UTF-8"), "caf\xC3", QStringLiteral("caf\u00C3")},
        {Format::ghc, declaring("UTF-8"), "caf\xC3", QStringLiteral("caf\u00C3")},
        {Format::asc, "", "\xC3\xA9\xC3", QStringLiteral("\u00C3\u00A9\u00C3")},
        {Format::ghc, "", "\xC3\xA9\xC3", QStringLiteral("\u00C3\u00A9\u00C3")},
        {Format::asc, declaring("windows-1250"), "a\x98z", QStringLiteral("a\uFFFDz")},
        {Format::asc, declaring("windows-1252"), "a\x81z", QStringLiteral("a\uFFFDz")},
        {Format::ghc, declaring("windows-1252"), "a\x81z", QStringLiteral("a\uFFFDz")},
        // One leading byte-order mark is dropped before the declaration.
        {Format::asc, bom + declaring("UTF-8"), cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::ghc, bom + declaring("UTF-8"), cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::asc, bom, cafeUtf8, QStringLiteral("caf\u00E9")},
        {Format::ghc, bom, cafeUtf8, QStringLiteral("caf\u00E9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedName(c.format, c.head, c.name), c.text)
            << nameOf(c.format) << ": " << (c.head + c.name).toHex(' ').toStdString();
}

}  // namespace
}  // namespace kt
