#include "kt01/solver_cpsat/native_solve_worker.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include <QMetaObject>
#include <QObject>

#include <qcoro/qcorosignal.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/native_shim_library.h"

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

// What the worker hands back: the response bytes or the error that ended the solve.
struct WorkerOutcome {
    QByteArray bytes;
    std::exception_ptr error;
};

// Lives in the thread that started the worker; the worker's queued call delivers the outcome
// to it there. Shared by the worker and the awaiting coroutine, so neither outlives it.
class WorkerRelay : public QObject {
    Q_OBJECT
public:
    void deliver(WorkerOutcome outcome)
    {
        m_outcome = std::move(outcome);
        Q_EMIT delivered();
    }
    const std::optional<WorkerOutcome>& outcome() const { return m_outcome; }

Q_SIGNALS:
    void delivered();

private:
    std::optional<WorkerOutcome> m_outcome;
};

std::shared_ptr<WorkerRelay> makeRelay()
{
    // Released from either thread; deleteLater destroys it on its own thread.
    return std::shared_ptr<WorkerRelay>(new WorkerRelay, [](WorkerRelay* relay) { relay->deleteLater(); });
}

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

QByteArray runNativeSolve(
    const QString& libraryPath, const QByteArray& model, std::int64_t jobId, double timeLimitSeconds)
{
    NativeShimLibrary library(libraryPath);
    const auto solve = library.function<NativeShimLibrary::SolveFunction>("ktsolver_solve");
    const auto release = library.function<NativeShimLibrary::FreeFunction>("ktsolver_free");

    const NativeBuffer modelBuffer(static_cast<std::size_t>(model.size()));
    const NativeBuffer lengthCell(sizeof(std::int64_t));
    std::memcpy(modelBuffer.as<std::uint8_t>(), model.constData(), static_cast<std::size_t>(model.size()));
    *lengthCell.as<std::int64_t>() = 0;

    std::uint8_t* response =
        solve(modelBuffer.as<std::uint8_t>(), model.size(), timeLimitSeconds, 0, jobId, lengthCell.as<std::int64_t>());
    if (!response)
        throw StateError(QStringLiteral("ktsolver_solve returned null"));
    return copyResponse(response, *lengthCell.as<std::int64_t>(), release);
}

QCoro::Task<QByteArray> runNativeSolveInWorker(
    QString libraryPath, QByteArray model, std::int64_t jobId, double timeLimitSeconds)
{
    const std::shared_ptr<WorkerRelay> relay = makeRelay();
    // The worker gets its own copy of the bytes, not a share of the caller's buffer.
    const QByteArray ownModel(model.constData(), model.size());
    std::thread([relay, libraryPath, model = ownModel, jobId, timeLimitSeconds]() mutable {
        WorkerOutcome outcome;
        try {
            outcome.bytes = runNativeSolve(libraryPath, model, jobId, timeLimitSeconds);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            relay.get(), [relay, outcome = std::move(outcome)]() mutable { relay->deliver(std::move(outcome)); },
            Qt::QueuedConnection);
    }).detach();

    co_await qCoro(relay.get(), &WorkerRelay::delivered);
    const WorkerOutcome& outcome = *relay->outcome();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.bytes;
}

}  // namespace kt

#include "native_solve_worker.moc"
