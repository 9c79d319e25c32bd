// Where the account service lives and how to reach it: its base address (ending in "/v1"), the
// pinned trust set, and the idle time-out and total deadline of every request. The application builds one from
// its settings (OnlineSettings); tests point it at a local server. Copies share the trust set.
#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "kt01/services/online/certificate_pinning.h"
#include "kt01/services/online/http_client.h"

namespace kt {

struct ServiceEndpoint {
    // Empty when no account service is configured; requests then fail as network errors.
    QString apiBaseUrl;
    std::shared_ptr<const CertificatePinning> pinning;
    std::chrono::milliseconds timeout = HttpClient::kDefaultTimeout;
    std::chrono::milliseconds deadline = HttpClient::kDefaultDeadline;

    bool isConfigured() const { return !apiBaseUrl.isEmpty(); }
    // The solver administration service shares the account service's address.
    QString solverAdminBaseUrl() const { return apiBaseUrl; }
    // A pinned client with this endpoint's time-out and deadline (an empty trust set without a
    // pinning).
    HttpClient createClient() const;
};

}  // namespace kt
