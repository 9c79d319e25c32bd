#include <gtest/gtest.h>

#include "kt01/utils/timestamp.h"

using kt::Timestamp;

TEST(Timestamp, IsoRoundTripKeepsMicroseconds)
{
    const Timestamp t = Timestamp::fromMicroseconds(1765612384123456LL);
    const QString iso = t.toIso();
    EXPECT_TRUE(iso.endsWith(".123456")) << iso.toStdString();
    EXPECT_EQ(Timestamp::parseIso(iso), t);
}

TEST(Timestamp, ParsesZonesAndShortFractions)
{
    const auto utc = Timestamp::parseIso("2026-01-02T03:04:05.5Z");
    ASSERT_TRUE(utc.has_value());
    EXPECT_EQ(utc->microsecondsSinceEpoch() % 1000000, 500000);
    const auto offset = Timestamp::parseIso("2026-01-02T05:04:05.5+02:00");
    EXPECT_EQ(offset, utc);
    EXPECT_FALSE(Timestamp::parseIso("yesterday").has_value());
    EXPECT_FALSE(Timestamp::parseIso("2026-13-40T00:00:00").has_value());
}
