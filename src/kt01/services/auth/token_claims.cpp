/*
 * Unpacks the middle part of a dot-separated token into a JSON object and answers questions about
 * its claims. Decoding stops at the first problem, with a reason for the caller who wants one. The
 * claim checks work on the decoded object alone and treat a claim of an unexpected type as a plain
 * answer, not as an error.
 */
#include "kt01/services/auth/token_claims.h"

#include <limits>

#include <QByteArray>
#include <QStringList>

namespace kt {

namespace {

// Only a JSON boolean counts: the text "true" or the number 1 gives false.
bool isTrue(const Json& claims, std::string_view key)
{
    const Json* value = json::member(claims, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Returns the empty result itself, so that a caller can report and leave in one statement.
std::optional<Json> fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<Json> decodeTokenClaims(const QString& token, QString* error)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return fail(error, QStringLiteral("the token does not have three parts"));
    // Tokens usually come without padding, which is restored here: 10 characters leave remainder 2
    // and get "==", 11 leave 3 and get "=", both reaching 12. With 9 nothing is added and the
    // length check below rejects them.
    QByteArray payload = parts[1].toLatin1();
    // Remainder 1 cannot be valid base-64 and is left to fail.
    if (payload.size() % 4 == 2)
        payload += "==";
    else if (payload.size() % 4 == 3)
        payload += "=";
    if (payload.size() % 4 != 0)
        return fail(error, QStringLiteral("invalid base-64 length"));
    // Without the abort flag Qt skips characters outside the alphabet, and a damaged payload could
    // decode to something else unnoticed.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail(error, QStringLiteral("invalid base-64"));
    try {
        Json claims = json::parse(decoded.decoded);
        if (!claims.is_object())
            return fail(error, QStringLiteral("the payload is not a JSON object"));
        return claims;
    } catch (const std::exception& parseError) {
        return fail(error, QString::fromUtf8(parseError.what()));
    }
}

std::optional<qint64> expiryClaim(const Json& claims)
{
    const Json* exp = json::member(claims, "exp");
    if (!exp || !exp->is_number_integer())
        return std::nullopt;
    // A value above the signed range would turn negative when converted and look long expired;
    // clamping keeps it in the far future.
    if (exp->is_number_unsigned() && exp->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return exp->get<qint64>();
}

bool isUnexpired(const Json& claims, const QDateTime& now)
{
    // Whole seconds give the same answer: at 1700000000500 ms the division yields 1700000000, so
    // exp 1700000000 is expired and 1700000001 is not.
    const std::optional<qint64> exp = expiryClaim(claims);
    // exp * 1000 > nowMs, without overflowing for large claims (now lies after 1970).
    return exp && *exp > now.toMSecsSinceEpoch() / 1000;
}

bool hasAdminRole(const Json& claims)
{
    const Json* role = json::member(claims, "role");
    return role && role->is_string() && role->get<std::string>() == "admin";
}

bool lacksSchoolName(const Json& claims)
{
    if (!isTrue(claims, "isGoogleUser") && !isTrue(claims, "isAppleUser"))
        return false;
    const Json* school = json::member(claims, "schoolName");
    // A "schoolName" that is present but not a text counts as given.
    return !school || (school->is_string() && school->get<std::string>().empty());
}

}  // namespace kt
