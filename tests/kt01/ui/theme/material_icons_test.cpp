#include "kt01/ui/theme/material_icons.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace kt::test {
namespace {

TEST(MaterialIcons, EveryCodePointOfTheTableDrawsAsOneGlyphOfTheShippedFont)
{
    const QFontMetricsF metrics(materialIconFont(24));
    for (char16_t codePoint : {icons::close, icons::pushPin, icons::lock, icons::autoAwesome, icons::layers}) {
        const QString name = materialIconName(codePoint);
        ASSERT_FALSE(name.isEmpty()) << int(codePoint);
        // A ligature the font knows is one square glyph; an unknown name would be drawn letter by letter.
        EXPECT_LE(metrics.horizontalAdvance(name), 25) << name.toStdString();
    }
    EXPECT_TRUE(materialIconName(0x1234).isEmpty());
}

}  // namespace
}  // namespace kt::test
