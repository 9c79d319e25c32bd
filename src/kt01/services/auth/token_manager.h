// The keeper of the saved access token used by the session supervisor: its expiry check and its
// own renewal request. A successful renewal stores the new token and tells its renewal
// listeners, so the account state takes the newest token too. A renewal still under way when
// the manager goes ends without touching it.
#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/token_store.h"
#include "kt01/services/online/service_endpoint.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"

namespace kt {

class TokenManager {
public:
    TokenManager(TokenStore& store, ServiceEndpoint endpoint);

    // Loads the saved token.
    QCoro::Task<> initialize();
    QCoro::Task<> storeToken(QString token);
    QCoro::Task<> clearToken();

    const std::optional<QString>& token() const { return m_token; }
    // The payload of a token; silent on any error.
    static std::optional<Json> decodeToken(const QString& token);
    // The "exp" instant in UTC; none without a token, an undecodable one, or no integer "exp".
    std::optional<QDateTime> tokenExpiry() const;
    bool isTokenValid() const;

    // Posts to "/auth/token/renew" with the token as bearer; true only for status 200 with a
    // text "accessToken", which is then stored.
    QCoro::Task<bool> renewToken();

    // Told after every successful renewal (read token() for the new one).
    Notifier& renewals() { return m_renewals; }

private:
    TokenStore& m_store;
    ServiceEndpoint m_endpoint;
    std::optional<QString> m_token;
    Notifier m_renewals;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
