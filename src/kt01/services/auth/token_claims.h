// The payload of an access token (a JSON Web Token) and the claims the application reads. The
// signature is not checked: the service checks its tokens, and the claims only gate the user
// interface.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "kt01/utils/json.h"

namespace kt {

// The payload object; no value when the token does not have three dot-separated parts or its
// second part is not base-64url (padded to a multiple of four) of a UTF-8 JSON object. The reason
// goes to `error` when given.
std::optional<Json> decodeTokenClaims(const QString& token, QString* error = nullptr);

// The "exp" claim in seconds since 1970 when it is a JSON integer.
std::optional<qint64> expiryClaim(const Json& claims);
// True when "exp" is an integer and exp seconds after 1970 lie after now.
bool isUnexpired(const Json& claims, const QDateTime& now);
// "role" is exactly "admin".
bool hasAdminRole(const Json& claims);
// ("isGoogleUser" or "isAppleUser" is true) and "schoolName" is absent or empty.
bool lacksSchoolName(const Json& claims);

}  // namespace kt
