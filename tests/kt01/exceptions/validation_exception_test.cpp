/*
 * Checks that message gives the bare text, while toString and errorText put the exception's name
 * before it.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/validation_exception.h"
#include "kt01/utils/error_logger.h"

TEST(ValidationException, TextFormCarriesItsPrefix)
{
    const kt::ValidationException error(QStringLiteral("Distribution sum 3 does not match 4"));
    EXPECT_EQ(error.message(), "Distribution sum 3 does not match 4");
    EXPECT_EQ(error.toString(), "ValidationException: Distribution sum 3 does not match 4");
    EXPECT_EQ(kt::errorText(error), "ValidationException: Distribution sum 3 does not match 4");
    // The user gets a general sentence, without the distribution numbers from the message.
    EXPECT_EQ(kt::ErrorLogger::getUserFriendlyMessage(error), "An unexpected error occurred. Please try again.");
}
