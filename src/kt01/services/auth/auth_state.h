// The observable account state the user interface follows: the access token and its decoded
// claims, whether someone is signed in, is an administrator or still has to give a school name.
// It restores the saved token at start and renews it afterwards, keeps a new one after a
// sign-in and forgets it on sign-out; a renewal by the token manager replaces its token too.
// Listeners are told on every change. The services it uses are not owned and must outlive it;
// a renewal still under way when it goes ends without touching it.
#pragma once

#include <memory>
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

    // Restores the saved token from the secret store (see the log lines in the source); always
    // ends initialised with one notification. It makes no request: start-up never waits for the
    // account service.
    QCoro::Task<> initialize();
    // Renews the token that initialize restored, once; a failure keeps the restored token. A new
    // token is taken and told to the listeners.
    QCoro::Task<> renewRestoredToken();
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
    void take(const QString& token);
    void takeRenewal();

    TokenStore& m_store;
    const AuthService& m_auth;
    TokenManager& m_tokens;
    Notifier::Token m_renewalListener = 0;
    std::optional<QString> m_token;
    std::optional<Json> m_claims;
    bool m_initialized = false;
    // Set by a restore, cleared by the renewal and by any sign-in or sign-out since.
    bool m_restoredUnrenewed = false;
    // Expires with the state, so a renewal that resumes after it knows not to touch it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
