/*
 * Renders the splash and the blank page off screen and checks single pixels of the result. The
 * splash is drawn in both themes at a fixed size, so the sampled coordinates fall on its frame,
 * its background and its centre. The blank page is sampled once, in the dark theme.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "kt01/ui/root/splash_widget.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"

using namespace kt;

TEST(SplashWidgetTest, OrangeFrameAroundTheThemeBackgroundWithTheFallbackIcon)
{
    for (bool dark : {false, true}) {
        SplashWidget splash;
        AppTheme::attach(&splash, dark ? AppTheme::dark() : AppTheme::light());
        splash.resize(640, 400);
        // No logo picture ships yet: the icon stands in.
        EXPECT_TRUE(splash.showsFallbackIcon());
        const QImage image = splash.grab().toImage();
        // In a 640 x 400 picture, (1, 200) lies on the left edge and (320, 398) on the bottom
        // edge.
        EXPECT_EQ(image.pixelColor(1, 200), QColor(0xFF9800));
        EXPECT_EQ(image.pixelColor(320, 398), QColor(0xFF9800));
        EXPECT_EQ(image.pixelColor(20, 20), AppColors::of(&splash).background);
        // Something is drawn in the middle.
        bool drawn = false;
        // Scans the 64 pixels centred on x = 320 in the middle row and stops at the first one that
        // differs from the background.
        for (int x = 288; x < 352 && !drawn; ++x)
            drawn = image.pixelColor(x, 200) != AppColors::of(&splash).background;
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(test::saveScreenshot(splash, dark ? "splash_dark" : "splash_light", splash.size()));
    }
}

TEST(SplashWidgetTest, BlankPageIsTheBackgroundColourOnly)
{
    BlankWidget blank;
    AppTheme::attach(&blank, AppTheme::dark());
    blank.resize(100, 100);
    const QImage image = blank.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), AppColors::dark().background);
}
