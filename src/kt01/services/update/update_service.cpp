/*
 * Fetches the update feed, picks its newest entry above the running version and passes it to the
 * notice handler. The scheduled and the manual path both run check(), which turns a failed request
 * or a malformed feed into a Failed result for them to log. The service can be destroyed while a
 * request is pending, so check() and backgroundCheck() take a weak pointer to m_lifetime before
 * suspending and test it afterwards.
 */
#include "kt01/services/update/update_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/online/client_platform.h"
#include "kt01/services/update/appcast.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

UpdateCheck failed(const QString& error)
{
    // The outcome is Failed by default, so only the reason needs setting.
    UpdateCheck result;
    result.error = error;
    return result;
}

// The newest item of the feed that is newer than the running version.
std::optional<AppcastItem> newestNewer(const std::vector<AppcastItem>& items, const AppVersion& current)
{
    std::optional<AppcastItem> best;
    std::optional<AppVersion> bestVersion;
    for (const AppcastItem& item : items) {
        const std::optional<AppVersion> version = AppVersion::parse(item.version, item.build);
        // The bar starts at the running version and rises with each match, so feed order does not
        // matter: from 1.4.2, the items 1.5.0, 1.4.9, 1.6.0 leave 1.6.0. Of equal versions the
        // first stays.
        if (!version || !version->isNewerThan(bestVersion ? *bestVersion : current))
            continue;
        best = item;
        bestVersion = version;
    }
    return best;
}

}  // namespace

UpdateService::UpdateService(
    QString feedAddress, QString currentVersion, QSslConfiguration tls, std::chrono::milliseconds timeout)
    : m_feedAddress(std::move(feedAddress))
    , m_currentVersion(std::move(currentVersion))
    , m_client(std::move(tls), timeout, 1024 * 1024)
{
    m_timer.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kCheckInterval));
    // The timer is a member, so the connection ends with the service and the captured pointer
    // cannot outlive it.
    QObject::connect(&m_timer, &QTimer::timeout,
        [this] { runDetached(backgroundCheck(), QStringLiteral("UpdateService scheduled check")); });
}

UpdateService::~UpdateService() = default;

QCoro::Task<> UpdateService::init()
{
    if (m_feedAddress.isEmpty()) {
        Console::print(QStringLiteral("[UpdateService] no update feed is configured"));
        co_return;
    }
    // Started before the first check is awaited, so the daily schedule runs whatever that check's
    // result.
    m_timer.start();
    co_await backgroundCheck();
}

QCoro::Task<> UpdateService::backgroundCheck()
{
    // Must be taken before the await: afterwards, reading m_lifetime could touch a destroyed
    // service.
    const std::weak_ptr<int> alive = m_lifetime;
    const UpdateCheck result = co_await check();
    if (alive.expired())
        co_return;
    if (result.outcome == UpdateCheck::Outcome::Failed)
        Console::print(QStringLiteral("[UpdateService] Desktop update check failed: ") + result.error);
}

QCoro::Task<UpdateCheck> UpdateService::checkNow()
{
    const UpdateCheck result = co_await check();
    if (result.outcome == UpdateCheck::Outcome::Failed)
        Console::print(QStringLiteral("[UpdateService] Manual update check failed: ") + result.error);
    co_return result;
}

QCoro::Task<UpdateCheck> UpdateService::check()
{
    const std::weak_ptr<int> alive = m_lifetime;
    if (m_feedAddress.isEmpty())
        co_return failed(QStringLiteral("no update feed is configured"));
    const std::optional<AppVersion> current = AppVersion::parseClientVersion(m_currentVersion);
    if (!current)
        co_return failed(QStringLiteral("the running version \"%1\" is not known").arg(m_currentVersion));

    HttpRequest request{
        "GET", QUrl(m_feedAddress), {{"X-Client-Platform", ClientPlatform::name().toUtf8()}}, std::nullopt};
    const HttpOutcome outcome = co_await m_client.send(std::move(request));
    if (!outcome.isReply())
        co_return failed(outcome.errorText);
    if (outcome.statusCode != 200)
        co_return failed(QStringLiteral("the feed answered with status %1").arg(outcome.statusCode));
    std::vector<AppcastItem> items;
    // A feed that cannot be parsed is reported like a failed request.
    try {
        items = Appcast::parse(outcome.body);
    } catch (const FormatException& error) {
        co_return failed(error.message());
    }
    UpdateCheck result;
    // Stands unless an item beats the running version, so a feed without items also ends as up to
    // date.
    result.outcome = UpdateCheck::Outcome::UpToDate;
    if (const std::optional<AppcastItem> newer = newestNewer(items, *current)) {
        result.outcome = UpdateCheck::Outcome::UpdateAvailable;
        result.notice = UpdateNotice{newer->version, newer->build, newer->notesUrl};
        const QString key = newer->version + u'+' + newer->build;
        // The expiry test comes first because the other two read members. Without a handler the
        // key is not recorded, so a later check can still announce that version. A version already
        // announced skips the handler but stays in the result, so a manual check still shows it.
        if (!alive.expired() && m_onNotice && key != m_lastNotified) {
            m_lastNotified = key;
            m_onNotice(*result.notice);
        }
    }
    co_return result;
}

}  // namespace kt
