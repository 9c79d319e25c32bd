// The lines the test main counts as errors or warnings: a test fails on one it did not capture.
#include <gtest/gtest.h>

#include "support/console_capture.h"
#include "support/console_guard.h"

using kt::test::isErrorOrWarningLine;

TEST(ConsoleGuard, TellsErrorAndWarningLinesFromOthers)
{
    // The flagged samples carry the word error or warning, in either letter case, at the start or
    // after blanks and closed bracket tags. A tag alone does not flag a line, and an unclosed
    // bracket is not skipped as a tag.
    const struct {
        const char* line;
        bool flagged;
    } cases[] = {
        {"error: Wisher.fromJson: Error deserializing wishes data", true},
        {"WARNING: TimeMonitor: Rejecting invalid TimeCollection 3", true},
        {"Warning: StudentGroup 1A has no parent Course", true},
        {"Error in listener callback: boom", true},
        {"[Professor] Error in refresh: boom", true},
        {"  [CPSAT] [native] warning: clause budget reached", true},
        {"INFO: TimeMonitor: Added collection 1", false},
        {"[CPSAT] native shim loaded: /lib/libktsolver.so (1.0)", false},
        {"Stack trace: none", false},
        {"", false},
        {"[unclosed error", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isErrorOrWarningLine(QString::fromUtf8(c.line)), c.flagged) << c.line;
}

TEST(ConsoleGuard, ACapturedErrorLineDoesNotFailTheTest)
{
    // Must be in place before the print below, or the test main would count the line and fail this
    // test.
    kt::test::ConsoleCapture console;
    kt::Console::print(QStringLiteral("error: expected by this test"));
    EXPECT_TRUE(console.contains(QStringLiteral("expected by this test")));
}
