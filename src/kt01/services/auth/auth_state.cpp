/*
 * Keeps the access token and its decoded claims in step and tells listeners when they change. At
 * start a saved token is restored without a request, and a later call trades it for a fresh one.
 * Sign-in and sign-out change memory and notify first, then update storage and the token manager.
 * Renewals made by the manager arrive through a listener held from construction to destruction.
 * Other calls can run while a coroutine waits, so a renewal checks lifetime and token again before
 * it writes.
 */
#include "kt01/services/auth/auth_state.h"

#include "kt01/services/auth/token_claims.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

std::optional<Json> decodeLogged(const QString& token)
{
    QString error;
    std::optional<Json> claims = decodeTokenClaims(token, &error);
    if (!claims)
        Console::print(QStringLiteral("[AuthState] JWT decode error: ") + error);
    return claims;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

AuthState::AuthState(TokenStore& store, const AuthService& auth, TokenManager& tokens)
    : m_store(store)
    , m_auth(auth)
    , m_tokens(tokens)
{
    m_renewalListener = m_tokens.renewals().addListener([this] { takeRenewal(); });
}

AuthState::~AuthState()
{
    // The listener captures this, so it must be removed before the object is gone.
    m_tokens.renewals().removeListener(m_renewalListener);
}

bool AuthState::isAuthenticated() const
{
    // Compared with the clock on each call, so the answer can turn false when the token expires
    // without listeners being told.
    return m_token && m_claims && isUnexpired(*m_claims, QDateTime::currentDateTimeUtc());
}

bool AuthState::isAdmin() const
{
    return m_claims && hasAdminRole(*m_claims);
}

bool AuthState::needsSchoolName() const
{
    return m_claims && lacksSchoolName(*m_claims);
}

void AuthState::take(const QString& token)
{
    m_token = token;
    // A token that cannot be decoded is still kept, but without claims, so isAuthenticated,
    // isAdmin and needsSchoolName answer false.
    m_claims = decodeLogged(token);
}

void AuthState::takeRenewal()
{
    // Ignored while signed out, so a late renewal cannot sign the user in again, and when the
    // token is the one already held, so listeners are not told for nothing.
    if (!m_token || !m_tokens.token() || *m_tokens.token() == *m_token)
        return;
    take(*m_tokens.token());
    notifyListeners();
}

QCoro::Task<> AuthState::initialize()
{
    try {
        co_await restore();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[AuthState] Initialization error: ") + QString::fromUtf8(error.what()));
    }
    // Set after the restore, successful or not, so listeners see the flag and the final token
    // together.
    m_initialized = true;
    notifyListeners();
}

QCoro::Task<> AuthState::restore()
{
    const std::optional<QString> saved = co_await m_store.load();
    if (!saved) {
        Console::print(QStringLiteral("[AuthState] initialize: savedToken NOT found"));
        co_return;
    }
    Console::print(QStringLiteral("[AuthState] initialize: savedToken found (%1 chars)").arg(saved->size()));
    const std::optional<Json> claims = decodeLogged(*saved);
    if (!claims) {
        Console::print(QStringLiteral("[AuthState] Failed to decode token payload"));
        co_return;
    }
    const Json* exp = json::member(*claims, "exp");
    if (!exp) {
        Console::print(QStringLiteral("[AuthState] Token payload has no exp claim"));
        co_return;
    }
    // A missing exp just ends the restore, while one of the wrong type raises an error that
    // initialize logs. In both cases the saved token stays in the store; expiry is the one case
    // that removes it.
    if (!expiryClaim(*claims))
        throw TypeError(QStringLiteral("the exp claim is a %1, not an integer").arg(json::typeName(*exp)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool valid = isUnexpired(*claims, now);
    Console::print(QStringLiteral("[AuthState] Token exp: %1, now: %2, valid: %3")
                       .arg(QDateTime::fromSecsSinceEpoch(*expiryClaim(*claims), Qt::UTC).toString(Qt::ISODateWithMs),
                           now.toString(Qt::ISODateWithMs), boolText(valid)));
    if (!valid) {
        Console::print(QStringLiteral("[AuthState] Token expired, clearing"));
        co_await m_store.remove();
        co_return;
    }
    // Set directly instead of through take, as the claims are already decoded; initialize sends
    // the notification.
    m_token = saved;
    m_claims = claims;
    m_restoredUnrenewed = true;
    Console::print(QStringLiteral("[AuthState] Token restored from storage"));
}

QCoro::Task<> AuthState::renewRestoredToken()
{
    // The exchange clears the flag before the first await, so a second call during the renewal
    // returns at once.
    if (!std::exchange(m_restoredUnrenewed, false) || !m_token)
        co_return;
    // A weak reference, since a strong one would keep m_lifetime from expiring. It must be tested
    // after the request and before a member is touched.
    const std::weak_ptr<int> alive = m_lifetime;
    const QString restored = *m_token;
    try {
        const LoginResult renewed = co_await m_auth.renewToken(restored);
        if (alive.expired())
            co_return;
        if (!renewed.success || !renewed.accessToken) {
            Console::print(QStringLiteral("[AuthState] Token renewal failed: ") + renewed.error.value_or(QString())
                + QStringLiteral(" — keeping saved token"));
            co_return;
        }
        // A sign-in or sign-out while the renewal ran has the last word.
        if (m_token != restored)
            co_return;
        // The new token is in use before it is saved, so a failed save costs it at the next start,
        // not now. After the save nothing touches a member.
        take(*renewed.accessToken);
        notifyListeners();
        co_await m_store.save(*renewed.accessToken);
        Console::print(QStringLiteral("[AuthState] Token renewed successfully"));
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[AuthState] Token renewal error: ") + QString::fromUtf8(error.what())
            + QStringLiteral(" — keeping saved token"));
    }
}

QCoro::Task<> AuthState::setToken(QString token)
{
    // Stops a renewal that has not begun; one already under way finds a different token and gives
    // up.
    m_restoredUnrenewed = false;
    take(token);
    notifyListeners();
    // A failed save is logged and the user stays signed in for this run; the token manager gets
    // the token either way.
    try {
        co_await m_store.save(token);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[AuthState] Failed to persist token: ") + QString::fromUtf8(error.what()));
    }
    co_await m_tokens.storeToken(token);
}

QCoro::Task<> AuthState::clearAuth()
{
    m_restoredUnrenewed = false;
    m_token.reset();
    m_claims.reset();
    notifyListeners();
    co_await m_auth.signOutGoogle();
    // A failed removal is logged, and the token manager is still cleared.
    try {
        co_await m_store.remove();
    } catch (const std::exception& error) {
        Console::print(
            QStringLiteral("[AuthState] Failed to clear persisted token: ") + QString::fromUtf8(error.what()));
    }
    co_await m_tokens.clearToken();
}

}  // namespace kt
