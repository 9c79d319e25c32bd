/*
 * Starts the token side first and the connectivity side second, then passes connectivity changes
 * on to its own listeners. Its coroutines may outlast the object, so after a suspension they
 * consult a weak pointer to m_lifetime before using a member.
 */
#include "kt01/services/auth/session_manager.h"

namespace kt {

SessionManager::SessionManager(TokenManager& tokens, std::unique_ptr<ConnectivityService> connectivity)
    : m_tokens(tokens)
    , m_connectivity(std::move(connectivity))
{
}

SessionManager::~SessionManager()
{
    m_connectivity->removeListener(m_connectivityListener);
}

QCoro::Task<> SessionManager::initialize()
{
    // Copied into the coroutine frame before the first suspension, so it can still be asked once
    // the manager is gone.
    const std::weak_ptr<int> alive = m_lifetime;
    co_await m_tokens.initialize();
    if (alive.expired())
        co_return;
    co_await m_connectivity->initialize();
    // The order matters: isDisposed() reads the object, so expiry is tested first. A manager
    // disposed during the wait must not register a listener any more.
    if (alive.expired() || isDisposed())
        co_return;
    m_connectivityListener = m_connectivity->addListener([this] { notifyListeners(); });
    // Only the presence of a token counts here, so an expired one is also offered for renewal,
    // unlike in onAppResume().
    if (m_connectivity->isOnline() && m_tokens.token())
        co_await m_tokens.renewToken();
    if (!alive.expired())
        notifyListeners();
}

QCoro::Task<> SessionManager::onAppResume()
{
    const bool valid = m_tokens.isTokenValid();
    const bool online = m_connectivity->isOnline();
    if (valid && !online)
        co_return;
    const std::weak_ptr<int> alive = m_lifetime;
    if (valid)
        co_await m_tokens.renewToken();
    if (!alive.expired())
        notifyListeners();
}

void SessionManager::dispose()
{
    m_connectivity->removeListener(m_connectivityListener);
    m_connectivity->dispose();
    Notifier::dispose();
}

}  // namespace kt
