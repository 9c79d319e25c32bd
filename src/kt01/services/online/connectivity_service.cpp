/*
 * Resolves the service's host name and keeps the answer in m_online, telling listeners when it
 * changes. initialize awaits one probe and then starts a timer whose ticks run checkConnectivity
 * as detached tasks. A probe can outlast the object, so both coroutines take a weak pointer to
 * m_lifetime before they suspend and test it before touching members again.
 */
#include "kt01/services/online/connectivity_service.h"

#include <QFuture>
#include <QHostInfo>
#include <QPromise>
#include <QUrl>

#include <qcoro/qcorofuture.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

ConnectivityService::ConnectivityService(QString apiBaseUrl, Resolver resolver, std::chrono::milliseconds interval)
    : m_host(QUrl(apiBaseUrl).host())
    , m_resolver(std::move(resolver))
    , m_interval(interval)
{
}

ConnectivityService::~ConnectivityService() = default;

QCoro::Task<> ConnectivityService::initialize()
{
    const std::weak_ptr<int> alive = m_lifetime;
    co_await checkConnectivity();
    // During the wait the service may have been destroyed or disposed, or another initialize may
    // have set the timer. The expiry test must come first, as the others read members.
    if (!alive.expired() && !isDisposed() && !m_timer) {
        m_timer = Clock::current().periodic(
            m_interval, [this] { runDetached(checkConnectivity(), QStringLiteral("ConnectivityService probe")); });
    }
}

void ConnectivityService::dispose()
{
    m_timer.reset();
    Notifier::dispose();
}

QCoro::Task<> ConnectivityService::checkConnectivity()
{
    const std::weak_ptr<int> alive = m_lifetime;
    const bool before = m_online;
    bool online = false;
    try {
        // An address without a host counts as offline, with no look-up.
        if (!m_host.isEmpty()) {
            const QList<QHostAddress> addresses = co_await m_resolver(m_host);
            online = !addresses.isEmpty() && !addresses.front().isNull();
        }
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[Connectivity] look-up failed: ") + errorText(error));
        online = false;
    }
    if (alive.expired())
        co_return;
    m_online = online;
    // m_online starts as false, so a failed first probe notifies no one.
    if (m_online != before)
        notifyListeners();
}

ConnectivityService::Resolver ConnectivityService::systemResolver()
{
    return [](QString host) -> QCoro::Task<QList<QHostAddress>> {
        // Shared because QPromise can only be moved, while the callback must keep it alive until
        // the look-up ends.
        auto promise = std::make_shared<QPromise<QList<QHostAddress>>>();
        QFuture<QList<QHostAddress>> future = promise->future();
        promise->start();
        QHostInfo::lookupHost(host, [promise](const QHostInfo& info) {
            // A failed look-up becomes an empty list, which checkConnectivity reads as offline.
            promise->addResult(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
            promise->finish();
        });
        co_return co_await future;
    };
}

}  // namespace kt
