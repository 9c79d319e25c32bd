/*
 * Keeps a list of background picture addresses in the preferences and brings it up to date from
 * the account service. A picture can be picked from the stored list without waiting, while sync()
 * asks the service for a newer list and says whether what is shown must change. warmCache()
 * downloads pictures into files whose names cachePathFor() derives from their addresses. Both
 * downloads may outlive the object, so they test a lifetime token after each wait before using a
 * member.
 */
#include "kt01/ui/welcome/welcome_background.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/console.h"

namespace kt {

WelcomeBackgroundSync::WelcomeBackgroundSync(
    PreferenceStore& preferences, QString accountServiceUrl, QString cacheDir, Fetch fetch, Random random)
    : m_preferences(preferences)
    , m_accountServiceUrl(std::move(accountServiceUrl))
    , m_cacheDir(std::move(cacheDir))
    , m_fetch(std::move(fetch))
    , m_random(std::move(random))
{
    // A given `random` must keep to the same range, 0 to count - 1, since its result is used as a
    // list index.
    if (!m_random)
        m_random = [](int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)); };
}

QString WelcomeBackgroundSync::endpoint() const
{
    const QString base = httpsBase(m_accountServiceUrl);
    return base.isEmpty() ? QString() : base + QStringLiteral("/app-config/welcome-background");
}

// The host must be the same apart from case, so a subdomain of the service is refused. Without a
// valid service address nothing is allowed.
bool WelcomeBackgroundSync::isAllowedPicture(const QString& url) const
{
    const QUrl service(httpsBase(m_accountServiceUrl));
    const QUrl picture(url, QUrl::StrictMode);
    return service.isValid() && !service.host().isEmpty() && picture.isValid()
        && picture.scheme() == QLatin1String("https")
        && picture.host().compare(service.host(), Qt::CaseInsensitive) == 0 && picture.userInfo().isEmpty();
}

QStringList WelcomeBackgroundSync::storedList() const
{
    return m_preferences.getStringList(kUrlsKey).value_or(QStringList());
}

// The empty list is handled before m_random is called, as there is no index to draw from it; with
// three addresses it draws 0, 1 or 2.
std::optional<QString> WelcomeBackgroundSync::pickCached()
{
    const QStringList urls = m_preferences.getStringList(kUrlsKey).value_or(QStringList());
    m_hadCachedList = !urls.isEmpty();
    if (urls.isEmpty())
        return std::nullopt;
    return urls.at(m_random(static_cast<int>(urls.size())));
}

// `clearShown` may be null; otherwise it must stay valid until the task completes, because it is
// written again after the reply. A failed or unusable reply leaves the stored list as it was.
QCoro::Task<std::optional<QString>> WelcomeBackgroundSync::sync(bool* clearShown)
{
    if (clearShown)
        *clearShown = false;
    const QString address = endpoint();
    if (address.isEmpty() || !m_fetch)
        co_return std::nullopt;
    const bool hadCachedList = !m_preferences.getStringList(kUrlsKey).value_or(QStringList()).isEmpty();
    QUrl url(address);
    const QString since = m_preferences.getString(kUpdatedAtKey).value_or(QString());
    if (!since.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("since"), since);
        url.setQuery(query);
    }
    // Expires when m_lifetime is released with the object; the coroutine's own copy can still be
    // tested then.
    const std::weak_ptr<int> alive = m_lifetime;
    HttpOutcome outcome;
    try {
        // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
        HttpRequest request{"GET", url, {}, std::nullopt};
        QCoro::Task<HttpOutcome> reply = m_fetch(std::move(request));
        outcome = co_await std::move(reply);
    } catch (const std::exception& error) {
        if (!alive.expired())
            Console::print(QStringLiteral("[Welcome] background list not fetched: ") + errorText(error));
        co_return std::nullopt;
    }
    if (alive.expired())
        co_return std::nullopt;
    if (!outcome.isReply() || outcome.statusCode != 200 || outcome.body.size() > kMaxListBytes)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(outcome.body);
    if (!document.isObject())
        co_return std::nullopt;
    const QJsonObject reply = document.object();
    // Only a literal false means unchanged; a reply without the field is read as a new list.
    if (reply.value(QStringLiteral("changed")) == QJsonValue(false))
        co_return std::nullopt;
    QStringList urls;
    for (const QJsonValue& image : reply.value(QStringLiteral("images")).toArray()) {
        const QJsonValue value = image.toObject().value(QStringLiteral("url"));
        // Pictures come only from the service's own host over https.
        if (image.isObject() && value.isString() && isAllowedPicture(value.toString()))
            urls << value.toString();
    }
    m_preferences.setStringList(kUrlsKey, urls);
    const QJsonValue updatedAt = reply.value(QStringLiteral("updatedAt"));
    // Without a new stamp the old one is removed, so it cannot be sent as `since` for a list it
    // does not belong to.
    if (updatedAt.isString())
        m_preferences.setString(kUpdatedAtKey, updatedAt.toString());
    else
        m_preferences.remove(kUpdatedAtKey);
    // A picture is returned only if there was no list before, so one already on screen is not
    // swapped. If there was a list and the new one is empty, the shown picture is to be cleared.
    if (!hadCachedList) {
        if (urls.isEmpty())
            co_return std::nullopt;
        co_return urls.at(m_random(static_cast<int>(urls.size())));
    }
    if (urls.isEmpty() && clearShown)
        *clearShown = true;
    co_return std::nullopt;
}

// The first 32 of the 64 hex digits give a name of fixed length that is valid whatever characters
// the address holds, and the same address leads to the same file.
QString WelcomeBackgroundSync::cachePathFor(const QString& url) const
{
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(m_cacheDir).filePath(QStringLiteral("welcome_bg_") + QString::fromLatin1(hash.left(32)));
}

// The list is taken by value because the loop goes on after each wait. Pictures are fetched one
// after another, and a failure moves on to the next.
QCoro::Task<> WelcomeBackgroundSync::warmCache(QStringList urls)
{
    if (!m_fetch || m_cacheDir.isEmpty() || !QDir().mkpath(m_cacheDir))
        co_return;
    const std::weak_ptr<int> alive = m_lifetime;
    for (const QString& url : urls) {
        if (!isAllowedPicture(url) || QFileInfo::exists(cachePathFor(url)))
            continue;
        try {
            HttpRequest request{"GET", QUrl(url), {}, std::nullopt};
            QCoro::Task<HttpOutcome> reply = m_fetch(std::move(request));
            const HttpOutcome outcome = co_await std::move(reply);
            if (alive.expired())
                co_return;
            if (!outcome.isReply() || outcome.statusCode != 200 || outcome.body.isEmpty()
                || outcome.body.size() > kMaxPictureBytes)
                continue;
            // The check above takes an existing file as complete, so a half-written one would not
            // be fetched again.
            writeFileAtomically(cachePathFor(url), outcome.body);
        } catch (const std::exception& error) {
            if (alive.expired())
                co_return;
            // A picture that cannot be fetched is simply not shown.
            Console::print(QStringLiteral("[Welcome] background picture not fetched: ") + errorText(error));
        }
    }
}

}  // namespace kt
