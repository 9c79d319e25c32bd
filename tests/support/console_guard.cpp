/*
 * Takes over the console sink from test start to test end, collects the lines that look like
 * errors or warnings and turns each into a test failure. A sink set inside the test replaces this
 * one, so the lines it takes are not seen here.
 */
#include "support/console_guard.h"

#include <cstdio>

namespace kt::test {

bool isErrorOrWarningLine(const QString& line)
{
    QStringView rest = QStringView(line).trimmed();
    // Strips one tag a round, so "[a] [b] Error" ends as "Error"; an unclosed bracket stops the
    // loop and matches neither word.
    while (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        rest = rest.mid(close + 1).trimmed();
    }
    return rest.startsWith(QLatin1String("error"), Qt::CaseInsensitive)
        || rest.startsWith(QLatin1String("warning"), Qt::CaseInsensitive);
}

void ConsoleGuard::OnTestStart(const ::testing::TestInfo&)
{
    m_strayLines.clear();
    m_previous = Console::setSink([this](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        if (isErrorOrWarningLine(line))
            m_strayLines.append(line);
    });
}

void ConsoleGuard::OnTestEnd(const ::testing::TestInfo&)
{
    Console::setSink(std::move(m_previous));
    // Listeners end in reverse order of registration, so this failure still belongs to the test.
    for (const QString& line : std::as_const(m_strayLines))
        ADD_FAILURE() << "Console line the test did not capture: " << line.toStdString();
    m_strayLines.clear();
}

}  // namespace kt::test
