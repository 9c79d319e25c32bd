/*
 * Holds the current token in memory, mirrors it to the token store and exchanges it for a newer
 * one over HTTP. Store failures are logged and go no further, so the copy in memory is what the
 * running application relies on. A renewal goes from the request through the checks of the reply
 * to storeToken(), and only then to the listeners.
 */
#include "kt01/services/auth/token_manager.h"

#include <QUrl>

#include "kt01/services/auth/token_claims.h"
#include "kt01/utils/console.h"

namespace kt {

TokenManager::TokenManager(TokenStore& store, ServiceEndpoint endpoint)
    : m_store(store)
    , m_endpoint(std::move(endpoint))
{
}

QCoro::Task<> TokenManager::initialize()
{
    try {
        // When loading throws, the assignment does not happen and m_token keeps its former value,
        // which is none at start-up.
        m_token = co_await m_store.load();
    } catch (const SecretStoreError& error) {
        Console::print(QStringLiteral("[TokenManager] could not load the token: ") + error.message());
    }
}

QCoro::Task<> TokenManager::storeToken(QString token)
{
    // Set before the save can suspend, so token() gives the new value at once and a failed save
    // costs only its persistence.
    m_token = token;
    try {
        co_await m_store.save(token);
    } catch (const SecretStoreError& error) {
        Console::print(QStringLiteral("[TokenManager] could not store the token: ") + error.message());
    }
}

QCoro::Task<> TokenManager::clearToken()
{
    // Forgotten in memory first, so the application is without a token whatever the store answers.
    m_token.reset();
    try {
        co_await m_store.remove();
    } catch (const SecretStoreError& error) {
        Console::print(QStringLiteral("[TokenManager] could not remove the token: ") + error.message());
    }
}

std::optional<Json> TokenManager::decodeToken(const QString& token)
{
    return decodeTokenClaims(token);
}

std::optional<QDateTime> TokenManager::tokenExpiry() const
{
    if (!m_token)
        return std::nullopt;
    const std::optional<Json> claims = decodeToken(*m_token);
    const std::optional<qint64> exp = claims ? expiryClaim(*claims) : std::nullopt;
    if (!exp)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*exp, Qt::UTC);
}

bool TokenManager::isTokenValid() const
{
    if (!m_token)
        return false;
    const std::optional<Json> claims = decodeToken(*m_token);
    // Decoded and compared with the clock on each call; the answer can turn false with no change
    // to the token.
    return claims && isUnexpired(*claims, QDateTime::currentDateTimeUtc());
}

QCoro::Task<bool> TokenManager::renewToken()
{
    // Expiry is not checked: an expired token is sent as well, and the service decides.
    if (!m_token || !m_endpoint.isConfigured())
        co_return false;
    HttpRequest request{"POST", QUrl(m_endpoint.apiBaseUrl + QStringLiteral("/auth/token/renew")), {}, std::nullopt};
    request.headers.emplaceBack("Authorization", "Bearer " + m_token->toUtf8());
    request.headers.emplaceBack("Content-Type", "application/json");
    const std::weak_ptr<int> alive = m_lifetime;
    // The temporary client lives until the end of this full expression, hence through the whole
    // wait.
    const HttpOutcome outcome = co_await m_endpoint.createClient().send(std::move(request));
    // After the wait only local variables may be touched until the manager is known to exist,
    // since storeToken() below writes to its members.
    if (alive.expired() || !outcome.isReply() || outcome.statusCode != 200)
        co_return false;
    std::optional<QString> renewed;
    try {
        const Json body = json::parse(outcome.body);
        const Json* token = json::member(body, "accessToken");
        if (token && token->is_string())
            renewed = fromUtf8(token->get<std::string>());
    } catch (const FormatException& error) {
        Console::print(QStringLiteral("[TokenManager] the renewal reply is not JSON: ") + error.message());
        co_return false;
    }
    // A JSON reply without a usable token leaves the current one in place.
    if (!renewed)
        co_return false;
    co_await storeToken(*renewed);
    // Saving suspends too, so the manager's existence is checked again before its notifier is
    // used. A save that failed was only logged, and the renewal still counts as successful.
    if (alive.expired())
        co_return false;
    m_renewals.notifyListeners();
    co_return true;
}

}  // namespace kt
