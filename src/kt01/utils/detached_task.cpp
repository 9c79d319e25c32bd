/*
 * Runs coroutines that nobody awaits and gives the errors that escape them one way out.
 * runDetached wraps the task in a guard coroutine, whose catch block passes the exception to
 * reportUncaughtError. That prints the log line first and then calls the handler, which is held in
 * a function-local static shared by the whole process.
 */
#include "kt01/utils/detached_task.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

UncaughtErrorHandler& currentHandler()
{
    static UncaughtErrorHandler handler;
    return handler;
}

// Both parameters are taken by value, so they live in the coroutine frame and outlast the return
// of runDetached.
QCoro::Task<> guarded(QCoro::Task<> task, QString where)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception(), where, QString::fromLatin1(kDetachedTaskContext));
    }
}

}  // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

QString describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KTException& known) {
        return known.toString();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void reportUncaughtError(std::exception_ptr error, const QString& where, const QString& context)
{
    const QString text = describeError(error);
    Console::print(QStringLiteral("[Uncaught] ") + context + QStringLiteral(": ") + text);
    const UncaughtErrorHandler& handler = currentHandler();
    if (!handler)
        return;
    // The error is already logged by now, so a handler that throws loses only its own report.
    try {
        handler(text, where, context);
    } catch (...) {
        Console::print(QStringLiteral("[Uncaught] the error handler failed"));
    }
}

void runDetached(QCoro::Task<> task, QString where)
{
    // The guard's own task is dropped here; QCoro keeps a dropped coroutine running to its end.
    [[maybe_unused]] const QCoro::Task<> running = guarded(std::move(task), std::move(where));
}

}  // namespace kt
