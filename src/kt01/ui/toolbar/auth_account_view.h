// The account view of the application: the account state's token, claims and administrator
// flag, and the session manager's online flag. It tells its listeners when either changes.
#pragma once

#include "kt01/ui/solver/account_view.h"
#include "kt01/utils/notifier.h"

namespace kt {

class AuthState;
class SessionManager;

class AuthAccountView : public AccountView {
public:
    // `session` may be null (connectivity unknown: counted as online). Neither is owned; both
    // must outlive the view.
    AuthAccountView(AuthState& auth, SessionManager* session);

    bool isAuthenticated() const override;
    bool isAdmin() const override;
    std::optional<QString> accessToken() const override;
    QString email() const override;
    bool isOnline() const override;
    QCoro::Task<> signOut() override;
    Notifier& changes() override { return m_changes; }

private:
    AuthState& m_auth;
    SessionManager* m_session;
    Notifier m_changes;
    Subscription m_authChanges;
    Subscription m_sessionChanges;
};

}  // namespace kt
