// The pictures behind the welcome card. The account service publishes a list of picture addresses
// ("/app-config/welcome-background"); the last list and its version stamp are kept in the
// preferences, and each picture is downloaded once into the application's cache folder. Nothing is
// fetched while no account service is configured; the list and the pictures come only over https
// from the account service's own host, each reply size-capped, and every failure is silent.
// The welcome screen owns it and goes when the first document opens, often while a request is
// under way: a reply that arrives after the object is gone is dropped and nothing more is fetched.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/services/online/http_client.h"

namespace kt {

class PreferenceStore;

class WelcomeBackgroundSync {
public:
    static inline const QString kUrlsKey = QStringLiteral("welcome_bg_urls");
    static inline const QString kUpdatedAtKey = QStringLiteral("welcome_bg_updated_at");
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxListBytes = 256 * 1024;

    using Fetch = std::function<QCoro::Task<HttpOutcome>(HttpRequest request)>;
    // A number in 0..count-1.
    using Random = std::function<int(int count)>;

    // `accountServiceUrl` is the configured address (may be empty); `cacheDir` the folder the
    // pictures are kept in.
    WelcomeBackgroundSync(
        PreferenceStore& preferences, QString accountServiceUrl, QString cacheDir, Fetch fetch, Random random = {});

    // The list address; empty when no usable https account service is configured.
    QString endpoint() const;

    // The cached list; a picture picked at random from it (none when it is empty).
    std::optional<QString> pickCached();
    bool hadCachedList() const { return m_hadCachedList; }
    // The list stored by the last successful reply.
    QStringList storedList() const;

    // Asks the service for a newer list. Returns the picture to show now: one of the new list
    // when no list was cached before; none otherwise (the new list shows from the next start).
    // `clearShown` is set when a cached list existed and the new one is empty.
    QCoro::Task<std::optional<QString>> sync(bool* clearShown = nullptr);

    // Downloads each picture not yet in the cache folder, one after the other; failures ignored.
    QCoro::Task<> warmCache(QStringList urls);
    // The cache file of a picture address (which may not exist yet).
    QString cachePathFor(const QString& url) const;
    // True for an https address on the account service's host.
    bool isAllowedPicture(const QString& url) const;

private:
    PreferenceStore& m_preferences;
    QString m_accountServiceUrl;
    QString m_cacheDir;
    Fetch m_fetch;
    Random m_random;
    bool m_hadCachedList = false;
    // Expires with the object, so a download that resumes afterwards knows not to go on.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
