#include "kt01/utils/logging_system.h"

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

}  // namespace kt
