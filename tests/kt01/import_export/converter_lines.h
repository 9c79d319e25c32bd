// The console lines a converter writes itself, for the import tests that check its summary line.
#pragma once

#include <QStringList>

#include "support/console_capture.h"

namespace kt::test {

// The captured lines without the school reader's log lines ("INFO: ", "WARNING: "), which reading
// the written document back adds (progress, and the warning a not-performed optional lecture gives).
inline QStringList converterLines(const ConsoleCapture& console)
{
    QStringList lines;
    for (const QString& line : console.lines()) {
        if (!line.startsWith(QStringLiteral("INFO: ")) && !line.startsWith(QStringLiteral("WARNING: ")))
            lines.append(line);
    }
    return lines;
}

}  // namespace kt::test
