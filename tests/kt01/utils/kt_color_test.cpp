/*
 * Pins down how colours are parsed, derived from names, picked from the palette and judged for
 * text contrast. The tests use tables of literal expectations, so a change in hashing, palette
 * order or luminance weights shows up as a changed colour or number. Palette order matters beyond
 * display: the names tested here map to fixed palette entries.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/kt_color.h"
#include "support/error_message.h"

using kt::KTColor;

TEST(KTColor, FromHexNormalisesAcceptedForms)
{
    const struct {
        QString input;
        QString hex;
    } cases[] = {
        {" 3f51b5 ", "#3F51B5"},
        {"#abc", "#AABBCC"},
        {"abc", "#AABBCC"},
        {"#FF5722", "#FF5722"},
        {"\t#0a0B0c", "#0A0B0C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KTColor::fromHex(c.input).hex(), c.hex) << c.input.toStdString();
}

TEST(KTColor, FromHexRaisesWithTheArgumentUnchanged)
{
    // The message quotes the input untrimmed, so " #1234567" leaves two spaces after the colon.
    // "#%1%" must come through literally, which a further QString::arg() pass over the inserted
    // text would break.
    const struct {
        QString input;
        QString message;
    } cases[] = {
        {"#12345", "Invalid hex color format: #12345 (expected #RRGGBB or #RGB)"},
        {"", "Invalid hex color format:  (expected #RRGGBB or #RGB)"},
        {" #1234567", "Invalid hex color format:  #1234567 (expected #RRGGBB or #RGB)"},
        {"#GGGGGG", "Invalid hex color format: #GGGGGG (contains non-hex characters)"},
        {"#%1%", "Invalid hex color format: #%1% (contains non-hex characters)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kt::test::errorMessageOf<kt::FormatException>([&] { KTColor::fromHex(c.input); }), c.message);
}

TEST(KTColor, ForNameHashesTheTrimmedLowerCasedName)
{
    // Trimming and lower-casing come before hashing, so "  MATHS " and "maths" share a colour. A
    // name that is blank after trimming gets #3F51B5, the default colour.
    const struct {
        QString name;
        QString hex;
    } cases[] = {
        {"maths", "#9C27B0"},
        {"Maths", "#9C27B0"},
        {"  MATHS ", "#9C27B0"},
        {"a", "#F06292"},
        {"History", "#FFC107"},
        {"Physics", "#C2185B"},
        {"", "#3F51B5"},
        {"   ", "#3F51B5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KTColor::forName(c.name).hex(), c.hex) << c.name.toStdString();
}

TEST(KTColor, PaletteHasThe36ColoursInOrderAndRandomPicksFromIt)
{
    const QList<KTColor> palette = KTColor::getTimetablePalette();
    ASSERT_EQ(palette.size(), 36);
    EXPECT_EQ(palette.first().hex(), "#3F51B5");
    EXPECT_EQ(palette[11].hex(), "#FFC107");
    EXPECT_EQ(palette[22].hex(), "#C2185B");
    EXPECT_EQ(palette.last().hex(), "#AED581");
    // A set drops equal colours, so a size of 36 proves that no palette entry is repeated.
    EXPECT_EQ(QSet<KTColor>(palette.begin(), palette.end()).size(), 36);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(palette.contains(KTColor::randomTimetableColor()));
}

TEST(KTColor, DisplayColorTextAndEquality)
{
    const kt::RgbaColor display = KTColor::fromHex("#FF5722").displayColor();
    EXPECT_EQ(display, (kt::RgbaColor{255, 87, 34, 255}));
    // The packed value puts alpha in the top byte, although RgbaColor lists it last.
    EXPECT_EQ(display.toArgb(), 0xFFFF5722u);
    EXPECT_EQ(KTColor::fromHex("ff5722").toString(), "KTColor(#FF5722)");
    EXPECT_EQ(KTColor::fromHex("#f52"), KTColor::fromHex("FF5522"));
    EXPECT_NE(KTColor::fromHex("#f52"), KTColor());
    EXPECT_EQ(KTColor().hex(), "#3F51B5");
}

TEST(KTColor, ContrastRuleChoosesDarkTextFromHalfTheLuminance)
{
    // The luminances fit 0.299 R + 0.587 G + 0.114 B on channels divided by 255, with no gamma
    // step: #FFFF00 gives 0.299 + 0.587 = 0.886. The two greys bracket the threshold, 128/255 =
    // 0.502 being dark text and 127/255 = 0.498 not.
    const struct {
        const char* hex;
        double luminance;
        bool dark;
    } cases[] = {
        {"#000000", 0.0, false},
        {"#808080", 0.502, true},
        {"#7F7F7F", 0.498, false},
        {"#1976D2", 0.3948, false},
        {"#FFFF00", 0.886, true},
        {"#FFFFFF", 1.0, true},
        {"#FFEB3B", 0.8663, true},
        {"#3F51B5", 0.3412, false},
        {"#212121", 0.1294, false},
    };
    for (const auto& c : cases) {
        const kt::RgbaColor color = KTColor::fromHex(QString::fromLatin1(c.hex)).displayColor();
        EXPECT_NEAR(KTColor::relativeLuminance(color), c.luminance, 0.0005) << c.hex;
        EXPECT_EQ(KTColor::useDarkText(color), c.dark) << c.hex;
    }
    // Alpha plays no part.
    EXPECT_TRUE(KTColor::useDarkText(kt::RgbaColor{128, 128, 128, 0}));
}
