/*
 * Presents the account state and an optional session manager as one account view. Each query is
 * answered from those objects at the time of the call, with nothing cached, and a change in either
 * is passed on through the view's own notifier, so listeners subscribe in one place.
 */
#include "kt01/ui/toolbar/auth_account_view.h"

#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/session_manager.h"

namespace kt {

AuthAccountView::AuthAccountView(AuthState& auth, SessionManager* session)
    : m_auth(auth)
    , m_session(session)
{
    m_authChanges = m_auth.subscribe([this] { m_changes.notifyListeners(); });
    if (m_session)
        m_sessionChanges = m_session->subscribe([this] { m_changes.notifyListeners(); });
}

bool AuthAccountView::isAuthenticated() const
{
    return m_auth.isAuthenticated();
}

bool AuthAccountView::isAdmin() const
{
    return m_auth.isAdmin();
}

std::optional<QString> AuthAccountView::accessToken() const
{
    return m_auth.token();
}

QString AuthAccountView::email() const
{
    const std::optional<Json>& claims = m_auth.claims();
    // Missing claims, a missing entry or one that is not text all give an empty address, for which
    // the account button shows "?".
    if (!claims)
        return {};
    const Json* email = json::member(*claims, "email");
    return email && email->is_string() ? fromUtf8(email->get<std::string>()) : QString();
}

bool AuthAccountView::isOnline() const
{
    return !m_session || m_session->isOnline();
}

QCoro::Task<> AuthAccountView::signOut()
{
    co_await m_auth.clearAuth();
}

}  // namespace kt
