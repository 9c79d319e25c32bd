/*
 * Checks that each log level writes one console line with its own prefix, lower-case for errors
 * only.
 */
#include <gtest/gtest.h>

#include "kt01/utils/logging_system.h"
#include "support/console_capture.h"

TEST(LoggingSystem, WritesExactPrefixesInCallOrder)
{
    kt::test::ConsoleCapture console;
    kt::LoggingSystem::logError("disk gone");
    kt::LoggingSystem::logWarning("careful");
    kt::LoggingSystem::logInfo("hello");
    EXPECT_EQ(console.lines(), QStringList({"error: disk gone", "WARNING: careful", "INFO: hello"}));
}
