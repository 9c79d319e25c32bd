/*
 * Puts a level prefix before each message and prints it through Console. Failures caught by
 * guarded arrive at logFailure, which turns the exception into text and passes it on as a warning
 * or an error.
 */
#include "kt01/utils/logging_system.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

void LoggingSystem::logError(const QString& message)
{
    Console::print(QStringLiteral("error: ") + message);
}

void LoggingSystem::logWarning(const QString& message)
{
    Console::print(QStringLiteral("WARNING: ") + message);
}

void LoggingSystem::logInfo(const QString& message)
{
    Console::print(QStringLiteral("INFO: ") + message);
}

void LoggingSystem::logFailure(const QString& prefix, std::exception_ptr error, bool warning)
{
    const QString message = prefix + errorText(error);
    if (warning)
        logWarning(message);
    else
        logError(message);
}

}  // namespace kt
