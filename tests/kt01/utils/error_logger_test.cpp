/*
 * Checks how errors are turned into text for users and into lines for the console. The kind of an
 * error decides its message and its optional advice, except for file system errors, where the
 * wording of the error decides. The classification tests are tables run through both lookups, and
 * the logging tests capture the console and compare its lines in full, so order, tags and extra
 * lines count as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/error_logger.h"
#include "support/console_capture.h"

using kt::ErrorLogger;

namespace {
// The expected texts are spelled out here and not taken from the logger, so a change of wording
// there fails these tests.
const QString kFormat = "File format is invalid or corrupted. Please check the file and try again.";
const QString kState = "Operation failed due to invalid state. Please try again.";
const QString kArgument = "Invalid input provided. Please check your data and try again.";
const QString kType = "Data type mismatch. The file may be corrupted or incompatible.";
const QString kMemory = "Not enough memory to complete this operation. Try closing other applications.";
const QString kOther = "An unexpected error occurred. Please try again.";
const QString kFormatAdvice = "Try opening the file in a text editor to check for corruption.";
const QString kStateAdvice = "Restart the application and try again.";

// Runs raise and hands back whatever it throws, or a null pointer if it throws nothing. It serves
// errors that are easier to provoke than to construct, such as the parse error of the JSON
// library.
std::exception_ptr captured(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// One error with the texts expected for it; an empty suggestion means that the kind has a message
// but no advice.
struct KindCase {
    const char* label;
    std::exception_ptr error;
    QString message;
    std::optional<QString> suggestion;
};
}  // namespace

TEST(ErrorLogger, ClassifiesErrorsByKindFirstMatchWinning)
{
    // Related types share an answer: RangeError, out_of_range and invalid_argument all read as a
    // bad argument. The runtime_error speaks of permission but still gets the general message,
    // because wording counts only for file system errors. The thrown int shows that a value
    // outside std::exception is handled too.
    const KindCase cases[] = {
        {"format", std::make_exception_ptr(kt::FormatException("bad")), kFormat, kFormatAdvice},
        {"json parse", captured([] { [[maybe_unused]] const auto parsed = nlohmann::json::parse("{oops"); }), kFormat,
            kFormatAdvice},
        {"state", std::make_exception_ptr(kt::StateError("closed")), kState, kStateAdvice},
        {"argument", std::make_exception_ptr(kt::ArgumentError("x")), kArgument, std::nullopt},
        {"range", std::make_exception_ptr(kt::RangeError("x")), kArgument, std::nullopt},
        {"std out_of_range", std::make_exception_ptr(std::out_of_range("i")), kArgument, std::nullopt},
        {"std invalid_argument", std::make_exception_ptr(std::invalid_argument("a")), kArgument, std::nullopt},
        {"type", std::make_exception_ptr(kt::TypeError("t")), kType, std::nullopt},
        {"bad_cast", std::make_exception_ptr(std::bad_cast()), kType, std::nullopt},
        {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), kMemory, std::nullopt},
        {"runtime_error", std::make_exception_ptr(std::runtime_error("permission denied")), kOther, std::nullopt},
        {"not a std::exception", std::make_exception_ptr(42), kOther, std::nullopt},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ErrorLogger::getUserFriendlyMessage(c.error), c.message);
        EXPECT_EQ(ErrorLogger::getActionableSuggestion(c.error), c.suggestion);
    }
}

TEST(ErrorLogger, FileSystemErrorsAreJudgedByTheirLowerCasedMessage)
{
    // Message and advice are matched separately, so two texts with the same message can differ in
    // advice: "File not found" brings a suggestion, "No such file or directory" does not. The same
    // holds for "Disk full" and "No space left on device". Text that matches nothing, like "Broken
    // pipe", falls back to a general file access message.
    const struct {
        QString osMessage;
        QString message;
        std::optional<QString> suggestion;
    } cases[] = {
        {"Open failed: Permission Denied", "Permission denied. Please check file permissions and try again.",
            "Check file permissions or try running as administrator."},
        {"ACCESS DENIED", "Permission denied. Please check file permissions and try again.",
            "Check file permissions or try running as administrator."},
        {"File not found", "File not found. The file may have been moved or deleted.",
            "Verify the file path and ensure the file exists."},
        {"No such file or directory", "File not found. The file may have been moved or deleted.", std::nullopt},
        {"Target already exists", "File already exists. Please choose a different name.", std::nullopt},
        {"Disk full", "Not enough disk space. Please free up space and try again.",
            "Free up disk space by deleting unnecessary files."},
        {"No space left on device", "Not enough disk space. Please free up space and try again.", std::nullopt},
        {"Read-only file system", "File is read-only. Please check file permissions.", std::nullopt},
        {"Directory not empty", "Directory is not empty. Please remove contents first.", std::nullopt},
        {"Broken pipe", "Could not access file. Please check permissions and try again.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.osMessage.toStdString());
        // Type and path are the same in each round, so only the text of the system message can
        // make the difference.
        const kt::PathAccessException error(c.osMessage, QStringLiteral("/tmp/x"));
        EXPECT_EQ(ErrorLogger::getUserFriendlyMessage(error), c.message);
        EXPECT_EQ(ErrorLogger::getActionableSuggestion(error), c.suggestion);
    }

    // Here the given text is just "open", so the answer has to come from the error code and its
    // description.
    const std::filesystem::filesystem_error systemError(
        "open", std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(
        ErrorLogger::getUserFriendlyMessage(systemError), "File not found. The file may have been moved or deleted.");
}

TEST(ErrorLogger, WritesTaggedLines)
{
    // Also keeps the warning and error lines below from being counted against this test.
    kt::test::ConsoleCapture console;
    ErrorLogger::logDebug("WelcomeScreen", "d");
    ErrorLogger::logInfo("WelcomeScreen", "i");
    // The placeholder must come out as written: a message is not treated as a format string.
    ErrorLogger::logWarning("CanvasWindowManager", "w %1");
    ErrorLogger::logError("WelcomeScreen", "openFile", kt::StateError("no document"));
    EXPECT_EQ(console.lines(),
        QStringList({
            "[WelcomeScreen] Debug: d",
            "[WelcomeScreen] Info: i",
            "[CanvasWindowManager] Warning: w %1",
            "[WelcomeScreen] Error in openFile: no document",
        }));
}

TEST(ErrorLogger, LogErrorAddsTheStackTraceLineOnlyWhenGiven)
{
    kt::test::ConsoleCapture console;
    ErrorLogger::logError("CanvasWindowManager", "layout", std::make_exception_ptr(std::runtime_error("boom")),
        QStringLiteral("#0 main"));
    // An int carries no text, so the line says "unknown error", and without a trace argument no
    // second line follows.
    ErrorLogger::logError("CanvasWindowManager", "layout", std::make_exception_ptr(7));
    EXPECT_EQ(console.lines(),
        QStringList({
            "[CanvasWindowManager] Error in layout: boom",
            "Stack trace: #0 main",
            "[CanvasWindowManager] Error in layout: unknown error",
        }));
}
