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

TEST(Timestamp, LocalTimesOfAZoneReadThroughGapsAndRepeatedHours)
{
    // A document written on a UTC machine holds times that do not exist in Berlin.
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin.isValid());
    const struct {
        const char* local;
        const char* utc;
    } cases[] = {
        {"2026-01-15T12:00:00.000000", "2026-01-15T11:00:00Z"},  // winter time
        {"2026-07-15T12:00:00.000000", "2026-07-15T10:00:00Z"},  // summer time
        {"2026-03-29T02:30:00.250000", "2026-03-29T01:30:00.25Z"},  // in the gap: read as 03:30
        {"2026-03-29T02:00:00.000000", "2026-03-29T01:00:00Z"},  // the gap's first minute
        {"2026-03-29T03:00:00.000000", "2026-03-29T01:00:00Z"},  // right after the gap
        {"2026-10-25T02:30:00.000000", "2026-10-25T00:30:00Z"},  // repeated hour: the earlier
    };
    for (const auto& c : cases) {
        const auto local = Timestamp::parseIso(QString::fromLatin1(c.local), berlin);
        ASSERT_TRUE(local.has_value()) << c.local;
        EXPECT_EQ(local, Timestamp::parseIso(QString::fromLatin1(c.utc))) << c.local;
    }
}
