/*
 * Checks how a preference level maps to its name, number, label and colour, and how a
 * TimePreference travels to JSON and back. The first test walks a table of all the listed levels
 * in both directions. The others compare the written text exactly, then feed in damaged JSON to
 * separate what is forgiven from what is refused.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/time_preference.h"

using kt::Json;
using kt::PreferenceLevel;
using kt::TimePreference;

TEST(PreferenceLevel, CarriesNameIntegerLabelAndColour)
{
    // The number is coarser than the level: impossible, veryDifficult and difficult all give 0,
    // and preferred and veryPreferred both give 2. Only the name leads back to a level. Labels
    // need not match names either, as "Good" for preferred shows.
    const struct {
        PreferenceLevel level;
        const char* name;
        int value;
        const char* label;
        const char* color;
    } cases[] = {
        {PreferenceLevel::impossible, "impossible", 0, "Impossible", "#F44336"},
        {PreferenceLevel::veryDifficult, "veryDifficult", 0, "Very Difficult", "#F44336"},
        {PreferenceLevel::difficult, "difficult", 0, "Difficult", "#FF9800"},
        {PreferenceLevel::possible, "possible", 1, "Possible", "#FFEB3B"},
        {PreferenceLevel::preferred, "preferred", 2, "Good", "#4CAF50"},
        {PreferenceLevel::veryPreferred, "veryPreferred", 2, "Very Preferred", "#4CAF50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kt::preferenceLevelName(c.level), c.name);
        EXPECT_EQ(kt::preferenceLevelFromName(c.name), c.level);
        EXPECT_EQ(kt::preferenceLevelValue(c.level), c.value);
        EXPECT_EQ(kt::preferenceLevelLabel(c.level), c.label);
        EXPECT_EQ(kt::preferenceLevelColor(c.level).hex(), c.color);
    }
    // Names are matched by exact case, and an unknown one gives an empty optional, not a default.
    EXPECT_FALSE(kt::preferenceLevelFromName("Preferred").has_value());
}

TEST(TimePreference, JsonRoundTripKeepsKeyOrder)
{
    const TimePreference withComment{2, 5, PreferenceLevel::veryPreferred, QStringLiteral("mornings")};
    // Comparing the dumped text, not the parsed values, is what pins the key order.
    EXPECT_EQ(withComment.toJson().dump(), R"({"day":2,"hour":5,"level":"veryPreferred","comment":"mornings"})");
    EXPECT_EQ(TimePreference::fromJson(withComment.toJson()), withComment);

    const TimePreference plain{0, 1, PreferenceLevel::impossible, std::nullopt};
    // An absent comment is written as null; the key is not left out.
    EXPECT_EQ(plain.toJson().dump(), R"({"day":0,"hour":1,"level":"impossible","comment":null})");
    EXPECT_EQ(TimePreference::fromJson(plain.toJson()), plain);
}

TEST(TimePreference, FromJsonFallsBackToPossibleAndRejectsBadIntegers)
{
    // An unknown name, a missing level and a level that is a number all end as possible.
    for (const char* json :
        {R"({"day":1,"hour":2,"level":"Preferred"})", R"({"day":1,"hour":2})", R"({"day":1,"hour":2,"level":3})"})
        EXPECT_EQ(TimePreference::fromJson(Json::parse(json)).level, PreferenceLevel::possible) << json;

    // Day, hour and comment get no such leniency: a missing day, a day given as text, a fractional
    // hour and a numeric comment each throw.
    for (const char* json :
        {R"({"hour":2})", R"({"day":"1","hour":2})", R"({"day":1,"hour":2.5})", R"({"day":1,"hour":2,"comment":4})"})
        EXPECT_THROW(TimePreference::fromJson(Json::parse(json)), kt::TypeError) << json;
}
