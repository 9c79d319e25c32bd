// Console logging tagged with the caller's context ("[WelcomeScreen] Info: ..."), and the texts
// shown to the user for a caught error, chosen by the error's kind. Static operations; no state.
#pragma once

#include <exception>
#include <optional>

#include <QString>

namespace kt {

class ErrorLogger {
public:
    static void logDebug(const QString& context, const QString& message);
    static void logInfo(const QString& context, const QString& message);
    static void logWarning(const QString& context, const QString& message);
    // "[context] Error in operation: <error text>", then "Stack trace: <trace>" when one is given.
    static void logError(const QString& context, const QString& operation, const std::exception& error,
        const std::optional<QString>& stackTrace = std::nullopt);
    static void logError(const QString& context, const QString& operation, const std::exception_ptr& error,
        const std::optional<QString>& stackTrace = std::nullopt);

    // One sentence for the user, by kind: file system, format or parse, state, argument or range,
    // type, out of memory, anything else.
    static QString getUserFriendlyMessage(const std::exception& error);
    static QString getUserFriendlyMessage(const std::exception_ptr& error);

    // Advice for the user, or nothing when there is none for this error.
    static std::optional<QString> getActionableSuggestion(const std::exception& error);
    static std::optional<QString> getActionableSuggestion(const std::exception_ptr& error);
};

}  // namespace kt
