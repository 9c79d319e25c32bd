/*
 * Checks decodeWindowsCodePage for three Windows code pages in three ways. A table of chosen bytes
 * and a few short strings pin down known results, unknown page names must raise ArgumentError, and
 * a full run over all 256 byte values is compared with what Python decodes. The comparison needs
 * python3 and is skipped without it, so the table is then the main check of single characters.
 */
#include "kt01/import_export/code_pages.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/error_message.h"

namespace kt {
namespace {

const QString kPages[] = {QStringLiteral("cp1250"), QStringLiteral("cp1251"), QStringLiteral("cp1252")};

QByteArray everyByte()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte)
        bytes.append(static_cast<char>(byte));
    return bytes;
}

TEST(CodePagesTest, NamedBytesOfEachPage)
{
    struct Case {
        const char* page;
        unsigned char byte;
        char16_t character;
    };
    // Bytes 0x80, 0x81 and 0x98 are tried on every page because they tell the pages apart: 0x98 is
    // U+02DC in cp1252 but has no character in the other two, which must give U+FFFD.
    const Case cases[] = {
        {"cp1250", 0x80, u'\u20AC'},
        {"cp1250", 0x81, u'\uFFFD'},
        {"cp1250", 0x98, u'\uFFFD'},
        {"cp1250", 0x8A, u'\u0160'},
        {"cp1251", 0x80, u'\u0402'},
        {"cp1251", 0x81, u'\u0403'},
        {"cp1251", 0x98, u'\uFFFD'},
        {"cp1251", 0xC0, u'\u0410'},
        {"cp1252", 0x80, u'\u20AC'},
        {"cp1252", 0x81, u'\uFFFD'},
        {"cp1252", 0x98, u'\u02DC'},
        {"cp1252", 0x9D, u'\uFFFD'},
        {"cp1252", 0xE9, u'\u00E9'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeWindowsCodePage(QByteArray(1, static_cast<char>(c.byte)), QString::fromLatin1(c.page)),
            QString(QChar(c.character)))
            << c.page << " byte " << int(c.byte);
    }
    for (const QString& page : kPages) {
        EXPECT_EQ(decodeWindowsCodePage(QByteArray("\xA0\xAD"), page), QStringLiteral("\u00A0\u00AD"));
        EXPECT_EQ(decodeWindowsCodePage(QByteArray("Plan 7b\t\x7F"), page), QStringLiteral("Plan 7b\t\u007F"));
        EXPECT_EQ(decodeWindowsCodePage(QByteArray(), page), QString());
        // One character per byte, so a byte without a character is replaced, not dropped.
        EXPECT_EQ(decodeWindowsCodePage(everyByte(), page).size(), 256);
    }
}

TEST(CodePagesTest, OnlyTheThreeLowerCaseNamesAreKnown)
{
    // The name must match exactly: upper case, an alias and an empty name are refused, and the
    // message repeats the name as given.
    for (const char* name : {"CP1252", "cp1253", "windows-1252", ""}) {
        EXPECT_EQ(test::errorMessageOf<ArgumentError>(
                      [&] { decodeWindowsCodePage(QByteArray("x"), QString::fromLatin1(name)); }),
            QStringLiteral("Unsupported code page: ") + QString::fromLatin1(name));
    }
}

// The whole of each page against Python's codecs, which follow the published code pages.
TEST(CodePagesTest, EveryByteMatchesPythonsCodecs)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed; the code pages are not compared with its codecs.";
    // One run for the three pages, each printed as 256 characters of UTF-8.
    QProcess process;
    process.start(python,
        {QStringLiteral("-c"),
            QStringLiteral("import sys\nfor page in sys.argv[1:]:\n"
                           "    sys.stdout.buffer.write(bytes(range(256)).decode(page, 'replace').encode('utf-8'))"),
            kPages[0], kPages[1], kPages[2]});
    ASSERT_TRUE(process.waitForFinished(60'000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString python3Pages = QString::fromUtf8(process.readAllStandardOutput());
    // Each byte gives one UTF-16 unit, so the pages start at 0, 256 and 512 for the slices below.
    ASSERT_EQ(python3Pages.size(), 3 * 256);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decodeWindowsCodePage(everyByte(), kPages[i]), python3Pages.mid(i * 256, 256))
            << kPages[i].toStdString();
    }
}

}  // namespace
}  // namespace kt
