// Whether the account service can be reached, judged by resolving its host name (no request is
// sent). The first probe runs in initialize; a timer of the current clock (Clock::current())
// repeats it, every 30 s by default. Listeners are told only when the answer changes. The
// resolver is injectable for tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QHostAddress>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/utils/clock.h"
#include "kt01/utils/notifier.h"

namespace kt {

class ConnectivityService : public Notifier {
public:
    // The addresses of a host name; may raise on failure.
    using Resolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;
    static constexpr std::chrono::milliseconds kDefaultInterval{30'000};

    explicit ConnectivityService(QString apiBaseUrl, Resolver resolver = systemResolver(),
        std::chrono::milliseconds interval = kDefaultInterval);
    ~ConnectivityService() override;

    // Waits for the first probe, then starts the timer.
    QCoro::Task<> initialize();
    bool isOnline() const { return m_online; }
    // Stops the timer and drops the listeners.
    void dispose();

    // The operating system's name resolution.
    static Resolver systemResolver();

private:
    QCoro::Task<> checkConnectivity();

    QString m_host;
    Resolver m_resolver;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_online = false;
    // Probes still running when the service goes check this before touching it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
