// Watches the cancel check of one native solve from the UI thread: every 300 ms it asks the
// check, and the first time it answers true it calls the shim's ktsolver_cancel with the solve's
// job id, once. The solve owns the watcher; destroying it (the solve has ended) stops all calls.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "kt01/solver_cpsat/native_shim_library.h"

namespace kt {

class NativeCancelWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 300;

    NativeCancelWatcher(QString libraryPath, std::int64_t jobId, std::function<bool()> shouldCancel);

    // Opens the shim and starts polling. When ktsolver_cancel cannot be found the solve runs on
    // without cancellation and a line says so.
    void start();

private:
    void poll();

    QString m_libraryPath;
    std::int64_t m_jobId;
    std::function<bool()> m_shouldCancel;
    NativeShimLibrary::CancelFunction m_cancel = nullptr;
    QTimer m_timer;
};

}  // namespace kt
