#include "kt01/solver_cpsat/native_solve_worker.h"

#include <cstdlib>
#include <cstring>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// A buffer from the C allocator, as the shim's calling convention asks; freed on scope exit.
class NativeBuffer {
public:
    explicit NativeBuffer(std::size_t size)
        : m_data(std::malloc(size > 0 ? size : 1))
    {
        if (!m_data)
            throw ArgumentError(QStringLiteral("Could not allocate %1 bytes.").arg(size));
    }
    ~NativeBuffer() { std::free(m_data); }
    NativeBuffer(const NativeBuffer&) = delete;
    NativeBuffer& operator=(const NativeBuffer&) = delete;

    template <typename T>
    T* as() const
    {
        return static_cast<T*>(m_data);
    }

private:
    void* m_data;
};

QByteArray copyResponse(std::uint8_t* response, std::int64_t length, NativeShimLibrary::FreeFunction release)
{
    if (length < 0 || length > kMaxNativeResponseBytes) {
        release(response);
        throw ArgumentError(QStringLiteral("Invalid response length %1 from ktsolver_solve.").arg(length));
    }
    QByteArray bytes(reinterpret_cast<const char*>(response), static_cast<qsizetype>(length));
    release(response);
    return bytes;
}

}  // namespace

QByteArray runNativeSolve(const QString& libraryPath, QByteArray model, std::int64_t jobId, double timeLimitSeconds)
{
    NativeShimLibrary library(libraryPath);
    const auto solve = library.function<NativeShimLibrary::SolveFunction>("ktsolver_solve");
    const auto release = library.function<NativeShimLibrary::FreeFunction>("ktsolver_free");

    const qsizetype modelSize = model.size();
    const NativeBuffer modelBuffer(static_cast<std::size_t>(modelSize));
    const NativeBuffer lengthCell(sizeof(std::int64_t));
    std::memcpy(modelBuffer.as<std::uint8_t>(), model.constData(), static_cast<std::size_t>(modelSize));
    *lengthCell.as<std::int64_t>() = 0;
    // The native buffer holds the model now: the bytes are not kept twice through the solve.
    model = QByteArray();

    // Quitting the application waits for its workers: a solve still running is told to stop
    // then, instead of holding the exit until its time limit. An older shim without the cancel
    // entry point runs to its limit.
    const auto cancel = library.optionalFunction<NativeShimLibrary::CancelFunction>("ktsolver_cancel");
    const worker_threads::StopAtExit stopAtExit([cancel, jobId] {
        if (cancel)
            cancel(jobId);
    });
    std::uint8_t* response =
        solve(modelBuffer.as<std::uint8_t>(), modelSize, timeLimitSeconds, 0, jobId, lengthCell.as<std::int64_t>());
    if (!response)
        throw StateError(QStringLiteral("ktsolver_solve returned null"));
    return copyResponse(response, *lengthCell.as<std::int64_t>(), release);
}

}  // namespace kt
