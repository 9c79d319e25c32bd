// One blocking native solve, run by FfiCpSatExecutor on a worker thread (runInWorker): it takes
// over the model bytes and hands back only the response bytes.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace kt {

// Responses longer than this cannot be parsed and are refused.
inline constexpr std::int64_t kMaxNativeResponseBytes = 0x7fffffff;

// Opens the shim at libraryPath, copies the model into a native buffer (and lets go of the
// bytes), calls ktsolver_solve and copies the response out (handing it back through
// ktsolver_free). Every native buffer is freed whatever happens. Raises StateError ("ktsolver_solve returned null", missing library or
// symbol) or ArgumentError (a response length out of range, an allocation failure).
QByteArray runNativeSolve(const QString& libraryPath, QByteArray model, std::int64_t jobId, double timeLimitSeconds);

}  // namespace kt
