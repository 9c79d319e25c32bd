// The console log of the model and most services: one line per call, with a level prefix.
#pragma once

#include <exception>

#include <QString>

namespace kt {

class LoggingSystem {
public:
    static void logError(const QString& message);  // "error: " + message
    static void logWarning(const QString& message);  // "WARNING: " + message
    static void logInfo(const QString& message);  // "INFO: " + message

    // Runs an operation that must not fail its caller: a failure is logged as the prefix
    // followed by the error's text (logError, or logWarning when asked) and the operation ends
    // where it failed. True when it ran through.
    template <typename Operation>
    static bool guarded(const QString& prefix, Operation&& operation, bool warning = false);

private:
    static void logFailure(const QString& prefix, std::exception_ptr error, bool warning);
};

template <typename Operation>
bool LoggingSystem::guarded(const QString& prefix, Operation&& operation, bool warning)
{
    try {
        operation();
        return true;
    } catch (...) {
        logFailure(prefix, std::current_exception(), warning);
        return false;
    }
}

}  // namespace kt
