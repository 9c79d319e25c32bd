// What one request to the account service came to: the HTTP status (0 when no reply arrived) and
// the reply's JSON object. A reply that is not a JSON object arrives as {"raw": text}; a failure
// without a reply as {"error": text}.
#pragma once

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

struct ApiResponse {
    int statusCode = 0;
    Json body = Json::object();

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    // "ApiResponse(statusCode: <code>, body: <map>)".
    QString toString() const;
};

}  // namespace kt
