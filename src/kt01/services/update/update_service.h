// Tells the user about a newer version of the application. It reads the update feed (an https
// address from the settings ending in "/appcast-linux.xml") once at start and then once a day,
// and on demand; a newer version raises a notice with its release notes link. It only notifies:
// nothing is downloaded or run. The feed uses the system's trust store, not the pinned roots.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "kt01/services/online/http_client.h"

namespace kt {

struct UpdateNotice {
    QString version;
    QString build;
    // The https release notes link, when the feed gives one.
    std::optional<QUrl> notesUrl;
};

struct UpdateCheck {
    enum class Outcome { UpdateAvailable, UpToDate, Failed };
    Outcome outcome = Outcome::Failed;
    std::optional<UpdateNotice> notice;
    // Why the check failed (English, for the log).
    QString error;
};

class UpdateService {
public:
    using NoticeHandler = std::function<void(const UpdateNotice&)>;
    static constexpr std::chrono::seconds kCheckInterval{86'400};

    // The feed address (empty: no checks) and the running version as "<version>+<build>".
    UpdateService(QString feedAddress, QString currentVersion,
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
        std::chrono::milliseconds timeout = HttpClient::kDefaultTimeout);
    ~UpdateService();

    // Whether a feed address is set; without one every check fails at once.
    bool isConfigured() const { return !m_feedAddress.isEmpty(); }
    // Called with each newer version found (once per version and run).
    void setNoticeHandler(NoticeHandler handler) { m_onNotice = std::move(handler); }

    // Starts the daily timer and a background check; failures are logged only.
    QCoro::Task<> init();
    // A check the user asked for; its result is for the user interface to show.
    QCoro::Task<UpdateCheck> checkNow();

    // Reads the feed once and compares; raises nothing.
    QCoro::Task<UpdateCheck> check();

private:
    QCoro::Task<> backgroundCheck();

    QString m_feedAddress;
    QString m_currentVersion;
    HttpClient m_client;
    NoticeHandler m_onNotice;
    QString m_lastNotified;
    QTimer m_timer;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
