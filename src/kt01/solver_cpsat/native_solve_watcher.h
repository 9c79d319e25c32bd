// Watches one native solve from the UI thread: every 300 ms of the current clock
// (Clock::current()) it asks the cancel check, and the first time it answers true it calls the
// shim's ktsolver_cancel with the solve's job id, once; at the same beat it reads the search's
// figures through ktsolver_progress and passes on each change. The solve owns the watcher;
// destroying it (the solve has ended) stops all calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "kt01/solver_cpsat/cp_sat_solve_result.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/utils/clock.h"

namespace kt {

class NativeSolveWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 300;

    NativeSolveWatcher(
        QString libraryPath, std::int64_t jobId, std::function<bool()> shouldCancel, SearchFiguresCallback onFigures);

    // Opens the shim and starts polling. When ktsolver_cancel cannot be found the solve runs on
    // without cancellation and a line says so; a shim without ktsolver_progress reports no
    // figures.
    void start();

private:
    void poll();
    void pollCancel();
    void pollFigures();

    QString m_libraryPath;
    std::int64_t m_jobId;
    std::function<bool()> m_shouldCancel;
    SearchFiguresCallback m_onFigures;
    NativeShimLibrary::CancelFunction m_cancel = nullptr;
    NativeShimLibrary::ProgressFunction m_progress = nullptr;
    bool m_cancelSent = false;
    std::optional<SearchFigures> m_lastFigures;
    std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace kt
