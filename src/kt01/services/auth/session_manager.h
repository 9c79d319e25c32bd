// The session supervisor: starts the token manager and the connectivity service, renews the
// token at start and when the application returns to the foreground, and tells its listeners
// when the service becomes reachable or unreachable (the toolbar's offline indicator). The
// start-up runs its initialize in the background; one still under way when the manager goes
// ends without touching it.
#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/token_manager.h"
#include "kt01/services/online/connectivity_service.h"
#include "kt01/utils/notifier.h"

namespace kt {

class SessionManager : public Notifier {
public:
    // The token manager is not owned and must outlive the session manager.
    SessionManager(TokenManager& tokens, std::unique_ptr<ConnectivityService> connectivity);
    ~SessionManager() override;

    QCoro::Task<> initialize();
    // Valid token and reachable service: renew, then notify; invalid token: notify only;
    // valid but unreachable: nothing. No new probe is made.
    QCoro::Task<> onAppResume();
    bool isOnline() const { return m_connectivity->isOnline(); }
    void dispose();

private:
    TokenManager& m_tokens;
    std::unique_ptr<ConnectivityService> m_connectivity;
    Notifier::Token m_connectivityListener = 0;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
