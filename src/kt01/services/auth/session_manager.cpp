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
    co_await m_tokens.initialize();
    co_await m_connectivity->initialize();
    m_connectivityListener = m_connectivity->addListener([this] { notifyListeners(); });
    if (m_connectivity->isOnline() && m_tokens.token())
        co_await m_tokens.renewToken();
    notifyListeners();
}

QCoro::Task<> SessionManager::onAppResume()
{
    const bool valid = m_tokens.isTokenValid();
    const bool online = m_connectivity->isOnline();
    if (valid && !online)
        co_return;
    if (valid)
        co_await m_tokens.renewToken();
    notifyListeners();
}

void SessionManager::dispose()
{
    m_connectivity->removeListener(m_connectivityListener);
    m_connectivity->dispose();
    Notifier::dispose();
}

}  // namespace kt
