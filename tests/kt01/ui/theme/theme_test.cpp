/*
 * Checks how widgets and session cards obtain their colours and icons. A colour set is looked up
 * from a widget through the theme attached to it or above it, with the light set as the fallback.
 * The tones, the blending and the mode choice are tested as plain values in exact numbers. The
 * icon tests go from code point to name and then shape the names in the font, because a name the
 * font lacks would show up as letters.
 */
#include <gtest/gtest.h>

#include <QTextLayout>
#include <QWidget>

#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"

using namespace kt;

TEST(AppColorsTest, WidgetWithoutThemeGetsTheLightSetEvenOnADarkPalette)
{
    QWidget widget;
    widget.setPalette(AppTheme::dark().palette());
    EXPECT_EQ(AppColors::of(&widget), AppColors::light());
    EXPECT_EQ(AppColors::of(nullptr), AppColors::light());
}

TEST(AppColorsTest, ChildrenFindTheThemeAttachedAboveThem)
{
    QWidget root;
    // The child sits two levels below the root, so the lookup has to pass a widget that has no
    // theme of its own.
    auto* child = new QWidget(new QWidget(&root));
    AppTheme::attach(&root, AppTheme::dark());
    EXPECT_EQ(AppColors::of(child), AppColors::dark());
    EXPECT_TRUE(AppTheme::of(child).isDark);
    // Attaching again replaces the earlier theme; a lookup that remembered its first answer would
    // still give the dark set here.
    AppTheme::attach(&root, AppTheme::light());
    EXPECT_EQ(AppColors::of(child), AppColors::light());
}

TEST(AppColorsTest, LerpInterpolatesAlphaSeparately)
{
    // Each channel moves a fifth of the way: red 200 * 0.2 = 40, alpha 255 * 0.2 = 51. Blending
    // with premultiplied alpha would give red 200 instead, as the start colour is fully
    // transparent.
    const QColor mixed = lerpColor(QColor(0, 0, 0, 0), QColor(200, 100, 50, 255), 0.2);
    EXPECT_EQ(mixed.red(), 40);
    EXPECT_EQ(mixed.green(), 20);
    EXPECT_EQ(mixed.blue(), 10);
    EXPECT_EQ(mixed.alpha(), 51);
}

TEST(SessionTonesTest, GreyBaseGivesGreys240And115And71)
{
    const SessionTones tones = SessionTones::fromBase(QColor::fromRgba(0xFF9E9E9E));
    EXPECT_EQ(tones.fill.rgba(), qRgba(240, 240, 240, 255));
    EXPECT_EQ(tones.accent.rgba(), qRgba(115, 115, 115, 255));
    EXPECT_EQ(tones.text.rgba(), qRgba(71, 71, 71, 255));
}

TEST(SessionTonesTest, TranslucentBaseKeepsItsAlphaInAllThree)
{
    const SessionTones tones = SessionTones::fromBase(QColor(30, 99, 208, 77));
    EXPECT_EQ(tones.fill.alpha(), 77);
    EXPECT_EQ(tones.accent.alpha(), 77);
    EXPECT_EQ(tones.text.alpha(), 77);
    // The tolerance of 0.01 of the colour circle, 3.6 degrees, leaves room for rounding in the
    // derived colour.
    EXPECT_NEAR(tones.accent.hslHueF(), QColor(30, 99, 208).hslHueF(), 0.01);
}

TEST(AppThemeTest, SystemModeFollowsTheDesktopPaletteLightness)
{
    QPalette darkDesktop;
    darkDesktop.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    QPalette lightDesktop;
    lightDesktop.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    EXPECT_TRUE(AppTheme::forMode(ThemeMode::system, darkDesktop).isDark);
    EXPECT_FALSE(AppTheme::forMode(ThemeMode::system, lightDesktop).isDark);
    // Explicit modes are paired with the opposite desktop, which proves that the palette counts in
    // system mode alone.
    EXPECT_FALSE(AppTheme::forMode(ThemeMode::light, darkDesktop).isDark);
    EXPECT_TRUE(AppTheme::forMode(ThemeMode::dark, lightDesktop).isDark);
    EXPECT_EQ(AppTheme::modeFromSetting("dark"), ThemeMode::dark);
    EXPECT_EQ(AppTheme::modeFromSetting("light"), ThemeMode::light);
    EXPECT_EQ(AppTheme::modeFromSetting("whatever"), ThemeMode::system);
}

TEST(AppThemeTest, PalettesCarryTheSeedAndTheBrandRed)
{
    EXPECT_EQ(AppTheme::light().roles.primary, QColor(0x1E63D0));
    EXPECT_EQ(AppTheme::light().roles.error, QColor(0xD5402B));
    EXPECT_EQ(AppTheme::light().palette().color(QPalette::Window), AppColors::light().background);
    EXPECT_EQ(AppTheme::dark().palette().color(QPalette::Base), AppColors::dark().surface);
}

TEST(IconsTest, DesignCodePointsHaveTheirNames)
{
    EXPECT_EQ(Icons::nameFor(57911), "error");
    EXPECT_EQ(Icons::nameFor(59083), "warning");
    EXPECT_EQ(Icons::nameFor(58172), "info");
    EXPECT_EQ(Icons::nameFor(1), QString());
    // This value needs more than 16 bits; it must not match by its low part, 0x63D0.
    EXPECT_EQ(Icons::nameFor(0x1E63D0), QString());
}

// Every name must exist in the shipped font: shaped in it, a name becomes exactly one glyph.
TEST(IconsTest, EveryNameIsOneLigatureOfTheShippedFont)
{
    ASSERT_EQ(Icons::fontFamily(), "Material Icons");
    QStringList names;
    for (char16_t codePoint : {icons::arrowForwardIos, icons::checkCircle, icons::chevronRight, icons::clear,
             icons::error, icons::filterAltOff, icons::imageNotSupported, icons::info, icons::search, icons::warning,
             icons::undo, icons::redo, icons::copyFrom})
        names << materialIconName(codePoint);
    for (const char* name : Icons::otherNames())
        names << QString::fromLatin1(name);
    for (const QString& name : names) {
        // Laying the text out runs the font's ligature substitution, which counting characters
        // would not show.
        QTextLayout layout(name, Icons::font(24));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        bool notdef = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            glyphs += static_cast<int>(run.glyphIndexes().size());
            // Index 0 is the font's missing-glyph box, which would otherwise pass as one glyph.
            for (quint32 index : run.glyphIndexes())
                notdef = notdef || index == 0;
        }
        EXPECT_EQ(glyphs, 1) << name.toStdString();
        EXPECT_FALSE(notdef) << name.toStdString();
    }
}
