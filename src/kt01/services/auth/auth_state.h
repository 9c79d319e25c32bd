// The observable account state the user interface follows: the access token and its decoded
// claims, whether someone is signed in, is an administrator or still has to give a school name.
// It restores and renews the saved token at start, keeps a new one after a sign-in and forgets
// it on sign-out; a renewal by the token manager replaces its token too. Listeners are told on
// every change. The services it uses are not owned and must outlive it.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/token_manager.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"

namespace kt {

class AuthState : public Notifier {
public:
    AuthState(TokenStore& store, const AuthService& auth, TokenManager& tokens);
    ~AuthState() override;

    // Restores the saved token (see the log lines in the source); always ends initialised with
    // one notification.
    QCoro::Task<> initialize();
    // Takes a new access token after any kind of sign-in.
    QCoro::Task<> setToken(QString token);
    // Signs out: forgets the token at once, then signs out of Google and removes the saved key.
    QCoro::Task<> clearAuth();

    bool isInitialized() const { return m_initialized; }
    bool isAuthenticated() const;
    bool isAdmin() const;
    bool needsSchoolName() const;
    const std::optional<QString>& token() const { return m_token; }
    const std::optional<Json>& claims() const { return m_claims; }

private:
    QCoro::Task<> restore();
    QCoro::Task<> renewRestored();
    void take(const QString& token);
    void takeRenewal();

    TokenStore& m_store;
    const AuthService& m_auth;
    TokenManager& m_tokens;
    Notifier::Token m_renewalListener = 0;
    std::optional<QString> m_token;
    std::optional<Json> m_claims;
    bool m_initialized = false;
};

}  // namespace kt
