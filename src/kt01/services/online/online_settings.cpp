/*
 * Reads the online services' settings as plain texts and derives usable addresses and certificate
 * trust from them on request. fromPreferences() stores the texts unchecked; the account and feed
 * addresses are validated by httpsBase() each time they are built. An unusable value becomes empty
 * instead of an error.
 */
#include "kt01/services/online/online_settings.h"

#include <QFile>
#include <QUrl>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/online/client_platform.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// A pinned-roots file is a handful of certificates; anything far larger is not one.
constexpr qint64 kMaxPemBytes = 1024 * 1024;

// A value of the wrong type is logged and read as empty, so one bad entry does not stop the other
// settings from loading.
QString readText(const PreferenceStore& store, const char* key)
{
    try {
        return store.getString(QString::fromLatin1(key)).value_or(QString());
    } catch (const TypeError&) {
        Console::print(QStringLiteral("[OnlineSettings] ignoring \"%1\": not a text").arg(QLatin1String(key)));
        return {};
    }
}

}  // namespace

QString httpsBase(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Callers append a path to the result, which after a query or fragment would become part of
    // that instead.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return {};
    QString text = url.toString(QUrl::FullyEncoded);
    // Removes every trailing slash, so a path "/kt//" becomes "/kt" and the appended "/v1" gives
    // "/kt/v1".
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

OnlineSettings OnlineSettings::fromPreferences(const PreferenceStore& store)
{
    OnlineSettings settings;
    settings.accountServiceUrl = readText(store, kAccountServiceKey);
    settings.updateFeedUrl = readText(store, kUpdateFeedKey);
    settings.pinnedRootsFile = readText(store, kPinnedRootsKey);
    settings.googleClientId = readText(store, kGoogleClientIdKey);
    settings.googleAuthorizationEndpoint = readText(store, kGoogleAuthorizationKey);
    settings.googleTokenEndpoint = readText(store, kGoogleTokenKey);
    return settings;
}

QString OnlineSettings::apiBaseUrl() const
{
    const QString base = httpsBase(accountServiceUrl);
    return base.isEmpty() ? QString() : base + QStringLiteral("/v1");
}

QString OnlineSettings::feedAddress() const
{
    const QString base = httpsBase(updateFeedUrl);
    return base.isEmpty() ? QString() : base + ClientPlatform::appcastPath();
}

QByteArray OnlineSettings::pinnedRootsPem() const
{
    if (pinnedRootsFile.isEmpty())
        return {};
    QFile file(pinnedRootsFile);
    // The size is checked before reading, so a huge file is never loaded; exactly 1 MiB still
    // passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPemBytes) {
        Console::print(QStringLiteral("[OnlineSettings] cannot read the pinned roots: ") + pinnedRootsFile);
        return {};
    }
    return file.readAll();
}

// Reads the roots file anew on each call. Pinning is set even when there are no roots, and copies
// of the endpoint share the one constant object.
ServiceEndpoint OnlineSettings::endpoint() const
{
    ServiceEndpoint endpoint;
    endpoint.apiBaseUrl = apiBaseUrl();
    endpoint.pinning = std::make_shared<const CertificatePinning>(pinnedRootsPem());
    return endpoint;
}

}  // namespace kt
