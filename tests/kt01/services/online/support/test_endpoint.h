// Endpoints and helpers shared by the online-service tests.
#pragma once

#include <chrono>
#include <memory>

#include "kt01/services/online/service_endpoint.h"
#include "kt01/services/online/support/test_https_server.h"
#include "kt01/utils/json.h"

namespace kt::test {

// The trust set of the test CA, shared like the application's one.
inline std::shared_ptr<const CertificatePinning> testPinning()
{
    static const auto pinning = std::make_shared<const CertificatePinning>(TestPki::instance().trusted().caPem);
    return pinning;
}

inline ServiceEndpoint testEndpoint(const TestHttpsServer& server,
    std::chrono::milliseconds timeout = HttpClient::kDefaultTimeout,
    std::chrono::milliseconds deadline = HttpClient::kDefaultDeadline)
{
    return ServiceEndpoint{server.origin() + QStringLiteral("/v1"), testPinning(), timeout, deadline};
}

inline Json jsonOf(const QByteArray& text)
{
    return Json::parse(text.constBegin(), text.constEnd());
}

}  // namespace kt::test
