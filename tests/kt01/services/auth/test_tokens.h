// Access tokens for tests: a JWT-shaped text around the given claims (the signature is fake).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "kt01/utils/json.h"

namespace kt::test {

inline QString base64UrlPart(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

inline QString tokenWithClaims(const Json& claims)
{
    return base64UrlPart(R"({"alg":"HS256","typ":"JWT"})") + u'.'
        + base64UrlPart(QByteArray::fromStdString(claims.dump())) + QStringLiteral(".c2lnbmF0dXJl");
}

// A token whose "exp" lies the given number of seconds from now.
inline QString tokenExpiringIn(qint64 seconds, Json claims = Json::object())
{
    claims["exp"] = QDateTime::currentSecsSinceEpoch() + seconds;
    return tokenWithClaims(claims);
}

}  // namespace kt::test
