// One blocking native solve, and the worker thread that runs it off the UI thread. The worker
// gets its own copy of the path and takes over the model bytes, and hands back only the response
// bytes, through a queued call to the thread that started it.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kt {

// Responses longer than this cannot be parsed and are refused.
inline constexpr std::int64_t kMaxNativeResponseBytes = 0x7fffffff;

// Opens the shim at libraryPath, copies the model into a native buffer (and lets go of the
// bytes), calls ktsolver_solve and copies the response out (handing it back through
// ktsolver_free). Every native buffer is freed whatever happens. Raises StateError ("ktsolver_solve returned null", missing library or
// symbol) or ArgumentError (a response length out of range, an allocation failure).
QByteArray runNativeSolve(const QString& libraryPath, QByteArray model, std::int64_t jobId, double timeLimitSeconds);

// Runs runNativeSolve in a new std::thread; completes on the calling thread with the response
// bytes or with the worker's error.
QCoro::Task<QByteArray> runNativeSolveInWorker(
    QString libraryPath, QByteArray model, std::int64_t jobId, double timeLimitSeconds);

}  // namespace kt
