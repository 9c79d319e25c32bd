// The one console output of the program: every log line goes through it, in call order.
// Tests replace the sink to capture lines (see ConsoleCapture in the test support library).
#pragma once

#include <functional>

#include <QString>

namespace kt {

class Console {
public:
    using Sink = std::function<void(const QString& line)>;

    // Writes one whole line to the current sink (standard error by default).
    static void print(const QString& line);
    // Installs a sink and returns the previous one; an empty sink restores standard error.
    static Sink setSink(Sink sink);
};

}  // namespace kt
