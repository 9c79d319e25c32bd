/*
 * Checks that text becomes a 64-bit integer only when all of it, once trimmed, is a decimal
 * integer, and zero otherwise.
 */
#include <gtest/gtest.h>

#include "kt01/utils/conversion_utilities.h"

TEST(ConversionUtilities, StringToIntReadsTrimmedDecimalsElseZero)
{
    const struct {
        QString text;
        qint64 value;
    } cases[] = {{" 42 ", 42}, {"-7", -7}, {"4.5", 0}, {"", 0}, {"abc", 0}, {"12abc", 0}, {"9000000000", 9000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(kt::ConversionUtilities::stringToInt(c.text), c.value) << c.text.toStdString();
}
