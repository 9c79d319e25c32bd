/*
 * Runs printableText over a table of texts and compares each result with the text expected back.
 * The cases cover control characters, line breaks, tabs, noncharacters and surrogates.
 */
#include "kt01/export/printable_text.h"

#include <gtest/gtest.h>

namespace kt::test {
namespace {

struct PrintableCase {
    const char* name;
    QString written;
    QString printed;
};

class PrintableText : public testing::TestWithParam<PrintableCase> { };

TEST_P(PrintableText, TakesOutWhatNoReaderCanSee)
{
    EXPECT_EQ(printableText(GetParam().written), GetParam().printed);
}

// Only the escape character goes, so the visible rest of a colour sequence, "[31m", stays. CR LF
// and a lone CR each become one line feed. U+D800 before "b" and U+DC00 after U+FFFF have no
// partner and are dropped, while the emoji's surrogate pair survives.
INSTANTIATE_TEST_SUITE_P(Texts, PrintableText,
    testing::Values(PrintableCase{"Plain", QStringLiteral("Maths 1A"), QStringLiteral("Maths 1A")},
        PrintableCase{"TerminalColour", QStringLiteral("Ctl\x01\x07\x1b[31mRed"), QStringLiteral("Ctl[31mRed")},
        PrintableCase{"DeleteAndC1",
            QStringLiteral("a") + QChar(0x7F) + QChar(0x85) + QChar(0x9F) + QStringLiteral("b"), QStringLiteral("ab")},
        PrintableCase{
            "LineBreaksKept", QStringLiteral("Maths\n1A\r\nR101\rGym"), QStringLiteral("Maths\n1A\nR101\nGym")},
        PrintableCase{"TabIsABlank", QStringLiteral("Maths\t1A"), QStringLiteral("Maths 1A")},
        PrintableCase{"NoncharactersAndLoneSurrogates",
            QStringLiteral("a") + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("b") + QChar(0xFFFF) + QChar(0xDC00),
            QStringLiteral("ab")},
        PrintableCase{"PairsAndCjkKept", QStringLiteral("山田 ") + QString::fromUcs4(U"\U0001F600"),
            QStringLiteral("山田 ") + QString::fromUcs4(U"\U0001F600")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kt::test
