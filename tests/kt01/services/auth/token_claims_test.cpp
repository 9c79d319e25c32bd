/*
 * Checks how a token's middle part becomes claims and what those claims then answer. The first two
 * tests pass hand-built texts to decodeTokenClaims, which returns an empty optional on failure.
 * The others give Json claims straight to the expiry, role and school-name checks, so they need no
 * token.
 */
#include "kt01/services/auth/token_claims.h"

#include <gtest/gtest.h>

#include "kt01/services/auth/test_tokens.h"

namespace kt {
namespace {

// Payloads of 3n+2, 3n and 3n+1 bytes leave base-64 remainders 3, 0 and 2; one more character
// makes remainder 1, which cannot decode.
TEST(TokenClaimsTest, PaddingByRemainder)
{
    // The payloads have 11, 12 and 13 bytes and encode without padding to 15, 16 and 18
    // characters.
    for (const char* payload : {R"({"a":"bcd"})", R"({"a":"bcde"})", R"({"a":"bcdef"})"}) {
        SCOPED_TRACE(payload);
        const QString part = test::base64UrlPart(payload);
        const std::optional<Json> claims = decodeTokenClaims(QStringLiteral("h.") + part + QStringLiteral(".s"));
        ASSERT_TRUE(claims.has_value());
        EXPECT_EQ(*claims, Json::parse(payload));
    }
    const QString part = test::base64UrlPart(R"({"a":"bcde"})");
    ASSERT_EQ(part.size() % 4, 0);
    QString error;
    EXPECT_FALSE(decodeTokenClaims(QStringLiteral("h.") + part + QStringLiteral("A.s"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(TokenClaimsTest, MalformedTokensGiveNoClaims)
{
    const QString payload = test::base64UrlPart(R"({"exp":1})");
    // Among these are too few and too many parts, a payload that is an array, JSON cut short and
    // characters of the standard base-64 alphabet instead of the URL one. The arrays nested
    // 100,000 deep are well-formed JSON, so they have to be refused for their depth.
    for (const QString& token :
        {QStringLiteral("h.") + payload, QStringLiteral("h.") + payload + QStringLiteral(".s.x"),
            QStringLiteral("h.") + test::base64UrlPart("[1,2]") + QStringLiteral(".s"),
            QStringLiteral("h.") + test::base64UrlPart("{\"a\":") + QStringLiteral(".s"), QStringLiteral("h.eyJh+/.s"),
            QStringLiteral("h.")
                + test::base64UrlPart("{\"a\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}")
                + QStringLiteral(".s"),
            QString()}) {
        SCOPED_TRACE(token.toStdString());
        EXPECT_FALSE(decodeTokenClaims(token).has_value());
    }
}

TEST(TokenClaimsTest, Expiry)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(isUnexpired(Json{{"exp", now.toSecsSinceEpoch() + 60}}, now));
    EXPECT_FALSE(isUnexpired(Json{{"exp", now.toSecsSinceEpoch() - 60}}, now));
    // A float and a string are refused although their value lies ahead of now: the claim must be
    // an integer.
    EXPECT_FALSE(isUnexpired(Json{{"exp", 4102444800.0}}, now));
    EXPECT_FALSE(isUnexpired(Json{{"exp", "4102444800"}}, now));
    EXPECT_FALSE(isUnexpired(Json::object(), now));
    // Above the signed 64-bit maximum of about 9.22e18: a plain cast would wrap it to a negative
    // time, long expired.
    EXPECT_TRUE(isUnexpired(Json{{"exp", std::uint64_t(18'000'000'000'000'000'000ULL)}}, now));
    EXPECT_EQ(expiryClaim(Json{{"exp", 5}}), 5);
}

TEST(TokenClaimsTest, AdminRoleIsExact)
{
    EXPECT_TRUE(hasAdminRole(Json{{"role", "admin"}}));
    EXPECT_FALSE(hasAdminRole(Json{{"role", "Admin"}}));
    EXPECT_FALSE(hasAdminRole(Json{{"role", true}}));
    EXPECT_FALSE(hasAdminRole(Json::object()));
}

TEST(TokenClaimsTest, SchoolNameNeeded)
{
    // A name is needed when the Apple or Google flag is the boolean true and schoolName is empty,
    // null or absent.
    const struct {
        const char* claims;
        bool needed;
    } cases[] = {
        {R"({"isAppleUser":true,"schoolName":""})", true},
        {R"({"isGoogleUser":true})", true},
        {R"({"isGoogleUser":true,"schoolName":null})", true},
        {R"({"isGoogleUser":true,"schoolName":"School"})", false},
        {R"({"isGoogleUser":false,"schoolName":""})", false},
        {R"({"isGoogleUser":"true","schoolName":""})", false},
        {R"({"schoolName":""})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claims);
        EXPECT_EQ(lacksSchoolName(Json::parse(c.claims)), c.needed);
    }
}

}  // namespace
}  // namespace kt
