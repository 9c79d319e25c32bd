// Every account operation of the maker's service. Each builds one request through ApiClient,
// judges the reply and returns a result record; none raises on a service or network failure.
// Success is a status from 200 to 299 with the members the operation needs; a missing or
// mistyped member gives the failure record. The service stores nothing: keeping the token is
// the caller's task (AuthState::setToken). The Google provider is not owned and may be null.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/auth_results.h"
#include "kt01/services/auth/google_sign_in_provider.h"
#include "kt01/services/online/api_response.h"
#include "kt01/services/online/service_endpoint.h"

namespace kt {

// The fields a profile update sends; only those with a value are sent.
struct ProfileUpdate {
    std::optional<QString> name;
    std::optional<QString> surname;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> schoolName;
    std::optional<QString> taxId;
};

struct Registration {
    QString name;
    QString surname;
    QString email;
    QString password;
    QString phone;
    QString schoolName;
    QString address;
};

class AuthService {
public:
    explicit AuthService(ServiceEndpoint endpoint, GoogleSignInProvider* google = nullptr);

    QCoro::Task<LoginResult> login(QString email, QString password) const;
    QCoro::Task<LoginResult> login2fa(QString sessionToken, QString totpCode) const;
    QCoro::Task<TotpSetupResult> setupTotp(QString setupToken) const;
    QCoro::Task<LoginResult> verifyTotpSetup(QString setupToken, QString totpCode) const;
    QCoro::Task<LoginResult> loginWithGoogle() const;
    // The service's "register" operation (the word is reserved in C++).
    QCoro::Task<AuthResult> registerAccount(Registration registration) const;
    QCoro::Task<AuthResult> forgotPassword(QString email) const;
    QCoro::Task<AuthResult> resendVerificationEmail(QString email) const;
    QCoro::Task<ProfileResult> getProfile(QString accessToken) const;
    QCoro::Task<ProfileResult> updateProfile(QString accessToken, ProfileUpdate update) const;
    QCoro::Task<LoginResult> renewToken(QString accessToken) const;
    // Disconnects and signs out of Google; failures are logged only.
    QCoro::Task<> signOutGoogle() const;

private:
    QCoro::Task<std::optional<GoogleAccount>> signInWithKeychainRecovery() const;
    QCoro::Task<LoginResult> postForToken(
        QString path, std::optional<QString> bearer, Json body, QString fallback) const;
    QCoro::Task<AuthResult> postForAck(QString path, Json body, QString fallback) const;

    ServiceEndpoint m_endpoint;
    GoogleSignInProvider* m_google;
};

}  // namespace kt
