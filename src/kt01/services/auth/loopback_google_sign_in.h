// Google sign-in on the desktop: the system browser opens Google's consent page, which sends
// the browser back to a one-shot listener on 127.0.0.1; the code it brings is exchanged for the
// ID token. PKCE (S256) and a random state tie the answer to this request; there is no client
// secret. The listener serves every connection (browsers open idle speculative ones and ask for
// a favicon) until one brings the redirect, and gives up after five minutes (a cancelled
// sign-in).
// The client id and both endpoints are settings; the browser is injectable.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "kt01/services/auth/google_sign_in_provider.h"
#include "kt01/services/online/http_client.h"

namespace kt {

struct GoogleOAuthSettings {
    QString clientId;
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
};

class LoopbackGoogleSignIn : public GoogleSignInProvider {
public:
    // Opens the address in the user's browser; false when it could not.
    using BrowserLauncher = std::function<bool(const QUrl&)>;
    static constexpr std::chrono::milliseconds kWaitLimit{5 * 60 * 1000};

    LoopbackGoogleSignIn(GoogleOAuthSettings settings, BrowserLauncher browser,
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
        std::chrono::milliseconds waitLimit = kWaitLimit);

    QCoro::Task<std::optional<GoogleAccount>> signIn() override;
    // Nothing of the account is kept beyond a sign-in, so both only forget the last e-mail.
    QCoro::Task<> signOut() override;
    QCoro::Task<> disconnect() override;

private:
    QCoro::Task<GoogleAccount> exchange(QString code, QString verifier, QString redirectUri) const;

    GoogleOAuthSettings m_settings;
    BrowserLauncher m_browser;
    QSslConfiguration m_tls;
    std::chrono::milliseconds m_waitLimit;
    QString m_lastEmail;
};

}  // namespace kt
