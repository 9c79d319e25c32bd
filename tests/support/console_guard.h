// Fails the running test when an error or warning line reaches the console without a
// ConsoleCapture to take it: a test that expects such a line captures it and checks it.
#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "kt01/utils/console.h"

namespace kt::test {

// True for a console line that reports an error or a warning: after any leading "[tag] "
// prefixes, it starts with "error" or "warning" in any case.
bool isErrorOrWarningLine(const QString& line);

// Installed once by the test main; between the start and the end of each test it owns the
// console sink (every line still goes to standard error) and reports the stray lines.
class ConsoleGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    QStringList m_strayLines;
    Console::Sink m_previous;
};

}  // namespace kt::test
