// The JSON-over-HTTPS client of the account service. It adds the client headers and the bearer
// token, sends a JSON body and turns every outcome into an ApiResponse: no call ever raises.
// A client is made per operation with the token that operation needs; it keeps no state.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/online/api_response.h"
#include "kt01/services/online/service_endpoint.h"
#include "kt01/utils/json.h"

namespace kt {

class ApiClient {
public:
    explicit ApiClient(ServiceEndpoint endpoint, std::optional<QString> token = std::nullopt);

    QCoro::Task<ApiResponse> get(const QString& path) const;
    QCoro::Task<ApiResponse> post(const QString& path, Json body) const;
    QCoro::Task<ApiResponse> put(const QString& path, Json body) const;
    // The request core: "GET", "POST", "PUT" or "DELETE"; any other method makes no network
    // access and answers status 0 with "Unsupported HTTP method: <method>".
    QCoro::Task<ApiResponse> request(const QString& method, const QString& path, std::optional<Json> body) const;

    // The user-visible texts of failures without a reply.
    static QString networkErrorText();
    // A server that was reached and then went silent (idle time-out or deadline), in the
    // interface language.
    static QString serverStoppedAnsweringText();
    static QString handshakeErrorText();

private:
    ServiceEndpoint m_endpoint;
    std::optional<QString> m_token;
};

}  // namespace kt
