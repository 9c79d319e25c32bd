/*
 * Turns a polled cancel check into a single ktsolver_cancel call. start() looks up the function
 * before it runs the timer, so poll() never meets a null m_cancel. The timer stops before the call
 * goes out, and also when the check throws, which leaves the solve running uncancelled.
 */
#include "kt01/solver_cpsat/native_cancel_watcher.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

NativeCancelWatcher::NativeCancelWatcher(QString libraryPath, std::int64_t jobId, std::function<bool()> shouldCancel)
    : m_libraryPath(std::move(libraryPath))
    , m_jobId(jobId)
    , m_shouldCancel(std::move(shouldCancel))
{
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &NativeCancelWatcher::poll);
}

void NativeCancelWatcher::start()
{
    try {
        NativeShimLibrary library(m_libraryPath);
        m_cancel = library.function<NativeShimLibrary::CancelFunction>("ktsolver_cancel");
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[CPSAT] cancel unavailable (%1): %2").arg(m_libraryPath, errorText(error)));
        return;
    }
    m_timer.start();
}

void NativeCancelWatcher::poll()
{
    bool cancel = false;
    try {
        // An empty check counts as "no", so the timer simply keeps running.
        cancel = m_shouldCancel && m_shouldCancel();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[CPSAT] cancel check failed: %1").arg(errorText(error)));
        m_timer.stop();
        return;
    }
    if (!cancel)
        return;
    m_timer.stop();
    m_cancel(m_jobId);
}

}  // namespace kt
