#include "kt01/import_export/asc/asc_converter_service.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

QByteArray declared(const char* declaration, const QByteArray& body)
{
    return QByteArray("<?xml version=\"1.0\" ") + declaration + "?><timetable name=\"" + body + "\"/>";
}

QString expectedText(const char* declaration, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" ") + QString::fromLatin1(declaration)
        + QStringLiteral("?><timetable name=\"") + body + QStringLiteral("\"/>");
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
    for (const Case& c : cases) {
        EXPECT_EQ(AscConverterService::_decode(declared(c.declaration, c.body)), expectedText(c.declaration, c.decoded))
            << c.declaration;
    }
}

TEST(AscConverterServiceTest, DecodeSniffsOnlyTheFirstTwoHundredBytes)
{
    const QByteArray utf8Zs = QByteArray("\xC5\xBE");
    QByteArray late = QByteArray(180, ' ') + "<?xml encoding=\"cp1250\"?>" + utf8Zs;
    EXPECT_TRUE(AscConverterService::_decode(late).endsWith(QStringLiteral("\u017E")));
    QByteArray early = QByteArray(160, ' ') + "<?xml encoding=\"cp1250\"?>" + utf8Zs;
    EXPECT_TRUE(AscConverterService::_decode(early).endsWith(QStringLiteral("\u0139\u013E")));
}

TEST(AscConverterServiceTest, DecodeDropsOneByteOrderMark)
{
    EXPECT_EQ(AscConverterService::_decode(QByteArray("\xEF\xBB\xBF<a/>")), QStringLiteral("<a/>"));
    EXPECT_EQ(AscConverterService::_decode(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<a/>")), QStringLiteral("\uFEFF<a/>"));
}

}  // namespace
}  // namespace kt
