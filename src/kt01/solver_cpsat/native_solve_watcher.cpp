/*
 * Does two jobs on each beat of a repeating timer: it forwards a cancel request to the shim and
 * reports changed search figures. start() looks up the shim's functions before it creates the
 * timer, so m_cancel is set whenever poll() runs, while m_progress may be null.
 */
#include "kt01/solver_cpsat/native_solve_watcher.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

NativeSolveWatcher::NativeSolveWatcher(
    QString libraryPath, std::int64_t jobId, std::function<bool()> shouldCancel, SearchFiguresCallback onFigures)
    : m_libraryPath(std::move(libraryPath))
    , m_jobId(jobId)
    , m_shouldCancel(std::move(shouldCancel))
    , m_onFigures(std::move(onFigures))
{
}

void NativeSolveWatcher::start()
{
    try {
        NativeShimLibrary library(m_libraryPath);
        m_cancel = library.function<NativeShimLibrary::CancelFunction>("ktsolver_cancel");
        if (m_onFigures)
            m_progress = library.optionalFunction<NativeShimLibrary::ProgressFunction>("ktsolver_progress");
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[CPSAT] cancel unavailable (%1): %2").arg(m_libraryPath, errorText(error)));
        return;
    }
    m_timer = Clock::current().periodic(std::chrono::milliseconds(kPollIntervalMs), [this] { poll(); });
}

void NativeSolveWatcher::poll()
{
    pollCancel();
    pollFigures();
    // After a cancel the beats go on as long as figures can be read; without m_progress nothing is
    // left to poll.
    if (m_cancelSent && !m_progress)
        m_timer.reset();
}

void NativeSolveWatcher::pollCancel()
{
    if (m_cancelSent)
        return;
    bool cancel = false;
    try {
        cancel = m_shouldCancel && m_shouldCancel();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[CPSAT] cancel check failed: %1").arg(errorText(error)));
        // A check that threw is not asked again, but figures still arrive.
        m_cancelSent = true;
        return;
    }
    if (!cancel)
        return;
    m_cancelSent = true;
    m_cancel(m_jobId);
}

void NativeSolveWatcher::pollFigures()
{
    KtsolverProgressRecord progress{};
    if (!m_progress || m_progress(m_jobId, &progress) == 0 || progress.stage < 2)
        return;
    const SearchFigures figures{progress.solutionsFound, progress.objectiveValue, progress.objectiveBound};
    // m_lastFigures starts empty and so differs from the first figures read, which are therefore
    // passed on.
    if (figures == m_lastFigures)
        return;
    m_lastFigures = figures;
    m_onFigures(figures);
}

}  // namespace kt
