// Coroutines that nobody waits for, and the process-wide receiver of errors nobody caught.
// A detached coroutine that raises would otherwise lose its error silently; runDetached hands it
// to the uncaught-error handler instead (the crash report service registers itself as that
// handler; the host's event-loop guard calls reportUncaughtError for errors escaping an event
// handler). Without a handler the error is only logged.
#pragma once

#include <exception>
#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace kt {

// Receives the error's text, what is known of where it came from, and the name of the hook that
// caught it. Must not raise.
using UncaughtErrorHandler = std::function<void(const QString& error, const QString& stack, const QString& context)>;

// Installs the handler and returns the previous one; an empty handler leaves only the log line.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

// Logs "[Uncaught] <context>: <error>" and passes the error on to the handler. Never raises.
void reportUncaughtError(std::exception_ptr error, const QString& where, const QString& context);

// The text of an error caught as exception_ptr.
QString describeError(std::exception_ptr error);

// The context text of errors escaping detached coroutines.
inline constexpr const char* kDetachedTaskContext = "QCoro::Task.detached";

// Starts the coroutine (it runs on by itself); an error escaping it is reported with `where`.
void runDetached(QCoro::Task<> task, QString where);

}  // namespace kt
