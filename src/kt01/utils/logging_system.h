// The console log of the model and most services: one line per call, with a level prefix.
#pragma once

#include <QString>

namespace kt {

class LoggingSystem {
public:
    static void logError(const QString& message);  // "error: " + message
    static void logWarning(const QString& message);  // "WARNING: " + message
    static void logInfo(const QString& message);  // "INFO: " + message
};

}  // namespace kt
