/*
 * Checks how a widget finds its colour set, what the light and dark sets hold, how two sets are
 * mixed, and how session tones are derived from a base colour. A set is looked up through the
 * widget's parents and falls back to the light one. The tones take their hue and alpha from the
 * base, while lightness is set per tone.
 */
#include "kt01/ui/theme/app_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace kt::test {
namespace {

TEST(AppColors, AWidgetWithoutColoursGetsTheLightSetAndChildrenInheritTheirParents)
{
    QWidget root;
    root.setPalette(QPalette(Qt::black));  // a dark palette alone does not switch the set
    auto* child = new QWidget(&root);
    EXPECT_EQ(AppColors::of(child), AppColors::light());
    // Attached after the child was created and first asked, so the set is found at each lookup and
    // not stored in the child.
    AppColors::attach(&root, AppColors::dark());
    EXPECT_EQ(AppColors::of(child), AppColors::dark());
    EXPECT_EQ(AppColors::of(nullptr), AppColors::light());
}

TEST(AppColors, TheSetsHoldTheirNamedColoursAndDarkInfoIsItsAccent)
{
    // The values read as alpha, red, green, blue; the leading FF means opaque.
    EXPECT_EQ(AppColors::light().border.rgba(), 0xFFE3E6EBu);
    EXPECT_EQ(AppColors::light().danger.rgba(), 0xFFD5402Bu);
    EXPECT_EQ(AppColors::dark().textSecondary.rgba(), 0xFF9AA2ADu);
    EXPECT_EQ(AppColors::dark().info, AppColors::dark().accent);
}

TEST(AppColors, LerpEndsAtEitherSetAndMixesChannelsBetween)
{
    const AppColors light = AppColors::light();
    const AppColors dark = AppColors::dark();
    EXPECT_EQ(light.lerp(dark, 0), light);
    EXPECT_EQ(light.lerp(dark, 1), dark);
    // Each channel is averaged and rounded: F4 and 15 are 244 and 21, giving 132.5 and so 133,
    // which is 0x85.
    const QColor half = light.lerp(dark, 0.5).background;  // F4F5F7 and 15171C
    EXPECT_EQ(half, QColor(0x85, 0x86, 0x8A));
}

TEST(SessionTones, ToneTable)
{
    struct Case {
        QColor base;
        QColor fill;
        QColor accent;
        QColor text;
    };
    // For red, the fill's lightness of about 0.94 and saturation of 0.85 give 0.991 and 0.889, so
    // 253 and 227.
    const Case cases[] = {
        // A grey keeps no hue: the lightness alone gives 240, 115 and 71.
        {QColor(0x9E, 0x9E, 0x9E), QColor(240, 240, 240), QColor(115, 115, 115), QColor(71, 71, 71)},
        // Pure red: fill at saturation 0.85, accent at 1, text at 0.9.
        {QColor(255, 0, 0), QColor(253, 227, 227), QColor(230, 0, 0), QColor(136, 7, 7)},
        // Translucent: every tone keeps the alpha.
        {QColor(0, 0, 255, 128), QColor(227, 227, 253, 128), QColor(0, 0, 230, 128), QColor(7, 7, 136, 128)},
    };
    for (const Case& c : cases) {
        const SessionTones tones = SessionTones::fromBase(c.base);
        EXPECT_EQ(tones.fill, c.fill) << c.base.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(tones.accent, c.accent) << c.base.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(tones.text, c.text) << c.base.name(QColor::HexArgb).toStdString();
    }
}

TEST(SessionTones, SaturationsOfAFullySaturatedBase)
{
    const SessionTones tones = SessionTones::fromBase(QColor(0, 200, 0).toHsl().convertTo(QColor::Rgb));
    // The tolerances allow for channels rounded to whole numbers: a fill of 253 and 227 reads back
    // as 26/30, about 0.867.
    EXPECT_NEAR(tones.fill.hslSaturationF(), 0.85, 0.02);
    EXPECT_NEAR(tones.accent.hslSaturationF(), 1.0, 0.01);
    EXPECT_NEAR(tones.text.hslSaturationF(), 0.9, 0.02);
}

}  // namespace
}  // namespace kt::test
