/*
 * Writes tagged log lines and turns a caught error into text for the user. The text is chosen in
 * up to two steps: the error's dynamic type gives a kind, and for file system errors the wording
 * of the message then picks a finer text. The exception_ptr forms rethrow to get at the
 * std::exception and pass it to the reference forms, so both give the same answer for the same
 * error. Log lines end in Console::print.
 */
#include "kt01/utils/error_logger.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// A type that classify does not test for becomes other, which has a general message and no
// suggestion.
enum class ErrorKind { fileSystem, format, state, argument, type, outOfMemory, other };

// A pointer dynamic_cast gives null on a mismatch instead of throwing and also accepts derived
// classes; the fold stops at the first match.
template <typename... Kinds>
bool isAnyOf(const std::exception& error)
{
    return ((dynamic_cast<const Kinds*>(&error) != nullptr) || ...);
}

// First match wins, in the order of the user-facing table.
ErrorKind classify(const std::exception& error)
{
    if (isAnyOf<FileSystemException, std::filesystem::filesystem_error>(error))
        return ErrorKind::fileSystem;
    if (isAnyOf<FormatException, nlohmann::json::parse_error>(error))
        return ErrorKind::format;
    if (isAnyOf<StateError>(error))
        return ErrorKind::state;
    // The JSON library's out_of_range derives from its own exception base and not from
    // std::out_of_range, so it has to be listed separately.
    if (isAnyOf<ArgumentError, std::invalid_argument, std::out_of_range, std::range_error,
            nlohmann::json::out_of_range>(error))
        return ErrorKind::argument;
    if (isAnyOf<TypeError, std::bad_cast, nlohmann::json::type_error>(error))
        return ErrorKind::type;
    if (isAnyOf<std::bad_alloc>(error))
        return ErrorKind::outOfMemory;
    return ErrorKind::other;
}

// The words must be lower case, because matchWords lower-cases the message before it searches. The
// lists only refer to temporary arrays, so write the rules directly in the call and do not store
// them.
struct WordRule {
    std::initializer_list<const char*> words;
    const char* text;
};

// The text of the first rule one of whose words the lower-cased message contains.
std::optional<QString> matchWords(const std::exception& error, std::initializer_list<WordRule> rules)
{
    const QString message = errorText(error).toLower();
    // Rule order decides when several match: "Read-only: permission denied" gets the permission
    // text, since that rule stands first.
    for (const WordRule& rule : rules) {
        for (const char* word : rule.words) {
            if (message.contains(QLatin1String(word)))
                return QString::fromLatin1(rule.text);
        }
    }
    return std::nullopt;
}

// Wording that no rule knows still gets a general file message, so the result is never empty.
QString fileSystemMessage(const std::exception& error)
{
    return matchWords(error,
        {
            {{"permission", "access denied"}, "Permission denied. Please check file permissions and try again."},
            {{"not found", "no such file"}, "File not found. The file may have been moved or deleted."},
            {{"already exists"}, "File already exists. Please choose a different name."},
            {{"disk full", "no space"}, "Not enough disk space. Please free up space and try again."},
            {{"read-only"}, "File is read-only. Please check file permissions."},
            {{"directory not empty"}, "Directory is not empty. Please remove contents first."},
        })
        .value_or(QStringLiteral("Could not access file. Please check permissions and try again."));
}

// There is no fallback here, unlike the message: wording that no rule knows yields no suggestion.
std::optional<QString> fileSystemSuggestion(const std::exception& error)
{
    return matchWords(error,
        {
            {{"permission", "access denied"}, "Check file permissions or try running as administrator."},
            {{"not found"}, "Verify the file path and ensure the file exists."},
            {{"disk full"}, "Free up disk space by deleting unnecessary files."},
        });
}

// Calls `handle` with the thrown std::exception, or returns `otherwise` for anything else.
template <typename Result, typename Handler>
Result withException(const std::exception_ptr& error, Result otherwise, Handler handle)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered before the try
    // block.
    if (!error)
        return otherwise;
    try {
        // Rethrowing is the standard way to look inside an exception_ptr. The handler runs inside
        // the catch block, while the exception is certainly alive, so its result must not refer to
        // the exception.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return handle(e);
    } catch (...) {
        return otherwise;
    }
}

void logTagged(const QString& context, const char* level, const QString& message)
{
    // The multi-argument arg() substitutes in one pass, so a "%2" inside the context or message is
    // printed as it stands; chained calls would replace it.
    Console::print(QStringLiteral("[%1] %2: %3").arg(context, QLatin1String(level), message));
}

void logErrorText(
    const QString& context, const QString& operation, const QString& error, const std::optional<QString>& stackTrace)
{
    Console::print(QStringLiteral("[%1] Error in %2: %3").arg(context, operation, error));
    // Only an absent trace is skipped; one that is present but empty still prints its line.
    if (stackTrace)
        Console::print(QStringLiteral("Stack trace: ") + *stackTrace);
}

}  // namespace

void ErrorLogger::logDebug(const QString& context, const QString& message)
{
    logTagged(context, "Debug", message);
}

void ErrorLogger::logInfo(const QString& context, const QString& message)
{
    logTagged(context, "Info", message);
}

void ErrorLogger::logWarning(const QString& context, const QString& message)
{
    logTagged(context, "Warning", message);
}

void ErrorLogger::logError(const QString& context, const QString& operation, const std::exception& error,
    const std::optional<QString>& stackTrace)
{
    logErrorText(context, operation, errorText(error), stackTrace);
}

void ErrorLogger::logError(const QString& context, const QString& operation, const std::exception_ptr& error,
    const std::optional<QString>& stackTrace)
{
    logErrorText(context, operation, errorText(error), stackTrace);
}

QString ErrorLogger::getUserFriendlyMessage(const std::exception& error)
{
    // Every kind is listed and there is no default, so a compiler can warn when a new kind lacks a
    // text.
    switch (classify(error)) {
    case ErrorKind::fileSystem:
        return fileSystemMessage(error);
    case ErrorKind::format:
        return QStringLiteral("File format is invalid or corrupted. Please check the file and try again.");
    case ErrorKind::state:
        return QStringLiteral("Operation failed due to invalid state. Please try again.");
    case ErrorKind::argument:
        return QStringLiteral("Invalid input provided. Please check your data and try again.");
    case ErrorKind::type:
        return QStringLiteral("Data type mismatch. The file may be corrupted or incompatible.");
    case ErrorKind::outOfMemory:
        return QStringLiteral("Not enough memory to complete this operation. Try closing other applications.");
    case ErrorKind::other:
        break;
    }
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

QString ErrorLogger::getUserFriendlyMessage(const std::exception_ptr& error)
{
    // Null and thrown values that are not a std::exception get the same sentence as the kind
    // other.
    return withException(error, QStringLiteral("An unexpected error occurred. Please try again."),
        [](const std::exception& e) { return getUserFriendlyMessage(e); });
}

std::optional<QString> ErrorLogger::getActionableSuggestion(const std::exception& error)
{
    switch (classify(error)) {
    case ErrorKind::fileSystem:
        return fileSystemSuggestion(error);
    case ErrorKind::format:
        return QStringLiteral("Try opening the file in a text editor to check for corruption.");
    case ErrorKind::state:
        return QStringLiteral("Restart the application and try again.");
    // Argument, type, out-of-memory and other errors come here and have no advice.
    default:
        return std::nullopt;
    }
}

std::optional<QString> ErrorLogger::getActionableSuggestion(const std::exception_ptr& error)
{
    // The empty optional is spelled out because Result is deduced from it; a bare std::nullopt
    // would deduce the wrong type.
    return withException(
        error, std::optional<QString>{}, [](const std::exception& e) { return getActionableSuggestion(e); });
}

}  // namespace kt
