#include "kt01/services/auth/auth_service.h"

#include <gtest/gtest.h>

#include "kt01/services/auth/fake_google_sign_in.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::jsonOf;
using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

class AuthServiceTest : public ::testing::Test {
protected:
    AuthService service() { return AuthService(test::testEndpoint(server), &google); }

    TestHttpsServer server;
    test::FakeGoogleSignIn google;
};

// The rows fill these fields by position, so their order matters. An empty optional means that the
// result must not carry that value, not that it goes unchecked.
struct LoginCase {
    const char* name;
    TestReply reply;
    bool success;
    bool requires2fa;
    bool requires2faSetup;
    std::optional<QString> accessToken;
    std::optional<QString> sessionToken;
    std::optional<QString> setupToken;
    std::optional<QString> error;
    std::optional<QString> errorCode;
};

TEST_F(AuthServiceTest, LoginReplies)
{
    // Expected when a reply offers no usable text. A message is preferred to an error, and a
    // message of the wrong type is skipped in favour of the error. The code is passed on
    // separately, so a 403 with only a code gives this text together with that code.
    const QString failed = QStringLiteral("Login failed.");
    // Success needs more than a 2xx status: there must be a token to go on with. When both
    // two-factor flags are set, the session token is kept and the setup flag and token are
    // dropped. A flag or token of the wrong type turns a 200 into a failure, even beside a valid
    // access token.
    const LoginCase cases[] = {
        {"token", TestReply::json(200, R"({"accessToken":"A","expiresAt":"x"})"), true, false, false, "A", {}, {}, {},
            {}},
        {"2FA wins over setup",
            TestReply::json(200, R"({"requires2fa":true,"requires2faSetup":true,"sessionToken":"S","setupToken":"T"})"),
            true, true, false, {}, "S", {}, {}, {}},
        {"setup", TestReply::json(201, R"({"requires2faSetup":true,"setupToken":"T"})"), true, false, true, {}, {}, "T",
            {}, {}},
        {"error text", TestReply::json(401, R"({"error":"Invalid credentials"})"), false, false, false, {}, {}, {},
            "Invalid credentials", {}},
        {"message over error", TestReply::json(401, R"({"error":"E","message":"M"})"), false, false, false, {}, {}, {},
            "M", {}},
        {"mistyped message", TestReply::json(401, R"({"error":"E","message":5})"), false, false, false, {}, {}, {}, "E",
            {}},
        {"not verified", TestReply::json(403, R"({"code":"EMAIL_NOT_VERIFIED"})"), false, false, false, {}, {}, {},
            failed, "EMAIL_NOT_VERIFIED"},
        {"plain text 500", TestReply::text(500, "boom"), false, false, false, {}, {}, {}, failed, {}},
        {"bad request with a code", TestReply::json(400, R"({"message":"Password too short","code":"WEAK"})"), false,
            false, false, {}, {}, {}, "Password too short", "WEAK"},
        {"teapot", TestReply::json(418, R"({"error":"Teapot"})"), false, false, false, {}, {}, {}, "Teapot", {}},
        {"empty array", TestReply::json(200, "[]"), false, false, false, {}, {}, {}, failed, {}},
        {"flag of wrong type", TestReply::json(200, R"({"requires2fa":"yes","accessToken":"A"})"), false, false, false,
            {}, {}, {}, failed, {}},
        {"token of wrong type", TestReply::json(200, R"({"accessToken":5})"), false, false, false, {}, {}, {}, failed,
            {}},
        {"no token", TestReply::json(200, R"({})"), false, false, false, {}, {}, {}, failed, {}},
        {"2FA without session token", TestReply::json(200, R"({"requires2fa":true})"), false, false, false, {}, {}, {},
            failed, {}},
        {"code of wrong type", TestReply::json(403, R"({"code":7,"error":"E"})"), false, false, false, {}, {}, {}, "E",
            {}},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row sets the same route again, so the newest reply has to replace the one before
        // it.
        server.route("POST", "/v1/auth/login", c.reply);
        // The temporary service lives until the end of the full expression, that is, until
        // waitForTask has returned. Storing the task and waiting for it later would leave it
        // without its service.
        const LoginResult result = waitForTask(service().login(QStringLiteral("a@b.c"), QStringLiteral(" pw ")));
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.requires2fa, c.requires2fa);
        EXPECT_EQ(result.requires2faSetup, c.requires2faSetup);
        EXPECT_EQ(result.accessToken, c.accessToken);
        EXPECT_EQ(result.sessionToken, c.sessionToken);
        EXPECT_EQ(result.setupToken, c.setupToken);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.errorCode, c.errorCode);
    }
    // Every row sends the same login, so looking at the first request is enough.
    const test::RecordedRequest& request = server.requests().front();
    EXPECT_FALSE(request.hasHeader("Authorization"));
    // The spaces around the password must arrive untouched.
    EXPECT_EQ(request.body, R"({"email":"a@b.c","password":" pw "})");
}

// Each operation's request, and its fallback text for a plain-text 500.
TEST_F(AuthServiceTest, OperationsSendTheirRequestsAndFallBackToTheirTexts)
{
    // The operations return different result types. This reduces each to its error text, or to an
    // empty string on success, so that one table can hold them all. An unexpected success then
    // shows up as a mismatch with the fallback text.
    const auto ok = [](auto result) { return !result.success ? result.error.value_or(QString()) : QString(); };
    std::vector<std::tuple<const char*, std::function<QCoro::Task<QString>(const AuthService&)>, QByteArray, QByteArray,
        QByteArray, QByteArray, QString>>
        cases;
    // Takes any callable and stores it behind one common signature, followed by the expected
    // method, path, bearer header, body and fallback text.
    const auto add = [&](const char* name, auto call, QByteArray method, QByteArray path, QByteArray bearer,
                         QByteArray body, QString fallback) {
        // The callable is captured by copy because the parameters are gone when the row runs. The
        // wrapper is a coroutine, and its captures live in the lambda object, not in the coroutine
        // frame, so the table must stay alive until the task has finished.
        cases.emplace_back(
            name,
            [call, ok](const AuthService& service) -> QCoro::Task<QString> { co_return ok(co_await call(service)); },
            method, path, bearer, body, fallback);
    };
    // The session token from the first login step travels in the header, and only the code goes in
    // the body.
    add(
        "login2fa", [](const AuthService& s) { return s.login2fa("S", "123456"); }, "POST", "/v1/auth/login/2fa",
        "Bearer S", R"({"totpCode":"123456"})", "2FA verification failed.");
    // An operation with nothing to say still posts an empty JSON object, not an empty body.
    add(
        "setupTotp", [](const AuthService& s) { return s.setupTotp("T"); }, "POST", "/v1/auth/totp/setup", "Bearer T",
        "{}", "Could not start two-factor setup.");
    // Uses the setup token where login2fa uses the session token, but shares its fallback text.
    add(
        "verifyTotpSetup", [](const AuthService& s) { return s.verifyTotpSetup("T", "654321"); }, "POST",
        "/v1/auth/totp/verify", "Bearer T", R"({"totpCode":"654321"})", "2FA verification failed.");
    // The registration is filled by position, and the expected body shows which key each value
    // ends up under.
    add(
        "register",
        [](const AuthService& s) {
            return s.registerAccount(Registration{"N", "S", "e@x.y", "pw", "+34", "School", "Street 1"});
        },
        "POST", "/v1/auth/register", "",
        R"({"name":"N","surname":"S","email":"e@x.y","password":"pw","phone":"+34","schoolName":"School","address":"Street 1"})",
        "Registration failed.");
    // Called without being signed in, so no bearer header is expected; the same holds for
    // registering and for resending the verification email.
    add(
        "forgotPassword", [](const AuthService& s) { return s.forgotPassword("e@x.y"); }, "POST",
        "/v1/auth/forgot-password", "", R"({"email":"e@x.y"})", "Password reset failed.");
    add(
        "resendVerificationEmail", [](const AuthService& s) { return s.resendVerificationEmail("e@x.y"); }, "POST",
        "/v1/auth/resend-verification", "", R"({"email":"e@x.y"})", "Failed to resend verification email.");
    // As a GET, this is the one operation in the table expected to send no body at all.
    add(
        "getProfile", [](const AuthService& s) { return s.getProfile("A"); }, "GET", "/v1/auth/profile", "Bearer A", "",
        "Failed to fetch profile.");
    add(
        "updateProfile",
        [](const AuthService& s) {
            // Only members that were set are sent. The phone is set to an empty text and goes out
            // as "", while untouched members are absent from the body. The keys follow a fixed
            // order, not the order of assignment.
            ProfileUpdate update;
            update.schoolName = QStringLiteral("New School");
            update.phone = QString();
            return s.updateProfile("A", update);
        },
        "PUT", "/v1/auth/profile", "Bearer A", R"({"phone":"","schoolName":"New School"})",
        "Failed to update profile.");
    add(
        "renewToken", [](const AuthService& s) { return s.renewToken("A"); }, "POST", "/v1/auth/token/renew",
        "Bearer A", "{}", "Token renewal failed.");

    for (const auto& [name, call, method, path, bearer, body, fallback] : cases) {
        SCOPED_TRACE(name);
        // The body is not JSON, so no text can be read from it and each operation must fall back
        // to its own.
        server.route(method, path, TestReply::text(500, "Internal"));
        // The server keeps the requests of earlier rows. Growth by exactly one shows that the
        // operation sent a request and did not repeat it after the 500.
        const qsizetype before = server.requests().size();
        // Given a name because the stored call takes the service by reference and uses it until
        // the task ends.
        const AuthService auth = service();
        EXPECT_EQ(waitForTask(call(auth)), fallback);
        ASSERT_EQ(server.requests().size(), before + 1);
        const test::RecordedRequest& request = server.requests().back();
        EXPECT_EQ(request.method, method);
        EXPECT_EQ(request.path(), path);
        // A row without a bearer token expects an empty value here.
        EXPECT_EQ(request.header("Authorization"), bearer);
        EXPECT_EQ(request.body, body);
    }
}

TEST_F(AuthServiceTest, TokenAndAcknowledgementReplies)
{
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(200, R"({"accessToken":"NEW","expiresAt":"2030"})"));
    // An acknowledgement has nothing to read, so a 204 with no body counts as success.
    server.route("POST", "/v1/auth/forgot-password", TestReply::json(204, ""));
    server.route(
        "POST", "/v1/auth/totp/setup", TestReply::json(200, R"({"otpauthUrl":"otpauth://x","manualEntryKey":"K"})"));
    // The status is 200 but the token is a boolean, so verification has to fail with its fallback
    // text.
    server.route("POST", "/v1/auth/totp/verify", TestReply::json(200, R"({"accessToken":true})"));

    const LoginResult twoFactor = waitForTask(service().login2fa("S", "1"));
    EXPECT_TRUE(twoFactor.success);
    EXPECT_EQ(twoFactor.accessToken, QStringLiteral("NEW"));
    EXPECT_FALSE(twoFactor.errorCode.has_value());
    EXPECT_TRUE(waitForTask(service().forgotPassword("e")).success);
    const TotpSetupResult setup = waitForTask(service().setupTotp("T"));
    EXPECT_TRUE(setup.success);
    EXPECT_EQ(setup.otpauthUrl, QStringLiteral("otpauth://x"));
    EXPECT_EQ(setup.manualEntryKey, QStringLiteral("K"));
    const LoginResult verify = waitForTask(service().verifyTotpSetup("T", "1"));
    EXPECT_FALSE(verify.success);
    EXPECT_EQ(verify.error, QStringLiteral("2FA verification failed."));

    // Replaces the complete reply with one that lacks the manual key. Half a setup is a failure,
    // and even the URL that did arrive is withheld from the result.
    server.route("POST", "/v1/auth/totp/setup", TestReply::json(200, R"({"otpauthUrl":"otpauth://x"})"));
    const TotpSetupResult partial = waitForTask(service().setupTotp("T"));
    EXPECT_FALSE(partial.success);
    EXPECT_FALSE(partial.otpauthUrl.has_value());
    EXPECT_EQ(partial.error, QStringLiteral("Could not start two-factor setup."));
}

TEST_F(AuthServiceTest, ProfileWrappedOrBareReadsAlike)
{
    const QByteArray profile =
        R"({"customerId":"C1","email":"e@x.y","name":"N","surname":"S","address":null,"phone":"1","schoolName":"Sch","createdAt":"2025-03-04T05:06:07.000Z"})";
    // The same profile is sent once inside a "profile" member and once as the whole body, and both
    // must read alike.
    for (const QByteArray& body : {QByteArray(R"({"profile":)") + profile + "}", profile}) {
        SCOPED_TRACE(body.constData());
        server.route("GET", "/v1/auth/profile", TestReply::json(200, body));
        const ProfileResult result = waitForTask(service().getProfile("A"));
        ASSERT_TRUE(result.success);
        ASSERT_TRUE(result.profile.has_value());
        EXPECT_EQ(result.profile->customerId, QStringLiteral("C1"));
        EXPECT_EQ(result.profile->email, QStringLiteral("e@x.y"));
        EXPECT_FALSE(result.profile->address.has_value());
        EXPECT_EQ(result.profile->phone, QStringLiteral("1"));
        // The reply has no totpEnabled member, so this checks the default. The address, sent as
        // null, likewise reads as absent.
        EXPECT_FALSE(result.profile->totpEnabled);
        ASSERT_TRUE(result.profile->createdAt.has_value());
        // Compared as instants, so the written form of the date, with or without milliseconds,
        // makes no difference.
        EXPECT_EQ(result.profile->createdAt->toMSecsSinceEpoch(),
            QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate).toMSecsSinceEpoch());
    }
}

// One member of the wrong type rejects the profile as a whole: despite the 200 there is no partly
// filled profile, only the fallback text.
TEST_F(AuthServiceTest, AProfileWithAMistypedMemberIsAFailure)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, R"({"profile":{"email":5}})"));
    const ProfileResult result = waitForTask(service().getProfile("A"));
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.profile.has_value());
    EXPECT_EQ(result.error, QStringLiteral("Failed to fetch profile."));
}

TEST(UserProfileTest, DefaultsDatesAndKeyOrder)
{
    // Missing members and an unreadable date are tolerated, unlike a member of the wrong type. The
    // date becomes empty, the flag false and the email an empty string.
    const std::optional<UserProfile> sparse = UserProfile::fromJson(Json::parse(R"({"createdAt":"not a date"})"));
    ASSERT_TRUE(sparse.has_value());
    EXPECT_FALSE(sparse->createdAt.has_value());
    EXPECT_FALSE(sparse->totpEnabled);
    EXPECT_EQ(sparse->email, QString());

    UserProfile profile;
    profile.customerId = QStringLiteral("C");
    profile.email = QStringLiteral("e");
    profile.totpEnabled = true;
    // The milliseconds are not zero, so the round trip would reveal a loss of precision.
    profile.createdAt = QDateTime::fromString("2025-01-02T03:04:05.678Z", Qt::ISODateWithMs);
    const Json written = profile.toJson();
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    // All ten keys are written in this order, including those never set, such as taxId, which
    // comes out as null.
    EXPECT_EQ(keys,
        (std::vector<std::string>{"customerId", "email", "name", "surname", "address", "phone", "schoolName", "taxId",
            "totpEnabled", "createdAt"}));
    EXPECT_EQ(written["createdAt"], "2025-01-02T03:04:05.678Z");
    EXPECT_TRUE(written["taxId"].is_null());
    const std::optional<UserProfile> back = UserProfile::fromJson(written);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->createdAt, profile.createdAt);
    EXPECT_EQ(profile.toString(), QStringLiteral("UserProfile(customerId: C, email: e)"));
}

TEST_F(AuthServiceTest, AnUnreachableServiceGivesTheNetworkText)
{
    // Built without a Google sign-in, which a password login does not need.
    const AuthService unreachable(ServiceEndpoint{QString(), test::testPinning()});
    const LoginResult result = waitForTask(unreachable.login("a", "b"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("Network error: unable to connect to server."));
    // The text form prints an absent error code as null, whereas the error text appears without
    // quotes.
    EXPECT_EQ(result.toString(),
        QStringLiteral("LoginResult(success: false, requires2fa: false, requires2faSetup: false, "
                       "error: Network error: unable to connect to server., errorCode: null)"));
}

// Both outcomes are failures with an error. Only networkFailure tells a caller whether the service
// was never reached or answered with a refusal, here a 404.
TEST_F(AuthServiceTest, AcknowledgementsTellANetworkFailureFromARefusal)
{
    const AuthService unreachable(ServiceEndpoint{QString(), test::testPinning()});
    const AuthResult offline = waitForTask(unreachable.forgotPassword("e@x.y"));
    EXPECT_FALSE(offline.success);
    EXPECT_TRUE(offline.networkFailure);
    EXPECT_EQ(offline.error, QStringLiteral("Network error: unable to connect to server."));

    server.route("POST", "/v1/auth/forgot-password", TestReply::json(404, R"({"error":"No such account"})"));
    const AuthResult refused = waitForTask(service().forgotPassword("e@x.y"));
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.networkFailure);
}

TEST_F(AuthServiceTest, GoogleSignIn)
{
    server.route("POST", "/v1/auth/google", TestReply::json(200, R"({"accessToken":"G"})"));
    const GoogleAccount account{QStringLiteral("g@x.y"), QStringLiteral("ID")};
    // The word keychain is in capitals here, and the recovery must recognise it all the same.
    const GoogleSignInError keychain(QStringLiteral("PlatformException"), QStringLiteral("Stale KEYCHAIN item"));

    // Cancelled: nothing is sent.
    EXPECT_EQ(waitForTask(service().loginWithGoogle()).error, QStringLiteral("Sign-in cancelled."));
    EXPECT_TRUE(server.requests().isEmpty());

    // The account was chosen but carries no ID token, so there is nothing to send. This has its
    // own error text, distinct from a cancelled sign-in.
    google.outcomes = {GoogleAccount{QStringLiteral("g@x.y"), std::nullopt}};
    EXPECT_EQ(waitForTask(service().loginWithGoogle()).error, QStringLiteral("Failed to retrieve Google ID token."));

    // A stale keychain item: signed out and retried once.
    google = {};
    // Outcomes are used up in order: the first attempt throws the keychain error and the second
    // returns the account.
    google.outcomes = {keychain, account};
    // Has to exist before the call, since it can only catch what is printed while it is in place.
    test::ConsoleCapture console;
    const LoginResult recovered = waitForTask(service().loginWithGoogle());
    EXPECT_TRUE(recovered.success);
    EXPECT_EQ(recovered.accessToken, QStringLiteral("G"));
    EXPECT_EQ(google.signInCalls, 2);
    EXPECT_EQ(google.signOutCalls, 1);
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthService] Google sign-in hit a stale keychain item")));
    // Exactly one request in the whole test so far, which also shows that neither the cancelled
    // attempt nor the one without an ID token reached the server.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().body, R"({"idToken":"ID"})");
    EXPECT_FALSE(server.requests().front().hasHeader("Authorization"));

    // Only once.
    google = {};
    // The third outcome would succeed, so a second retry would turn this failure into a success.
    // The call count of 2 confirms that it was never reached.
    google.outcomes = {keychain, keychain, account};
    EXPECT_EQ(
        waitForTask(service().loginWithGoogle()).error, QStringLiteral("Google Sign-In error: PlatformException"));
    EXPECT_EQ(google.signInCalls, 2);

    // Another error is not retried.
    google = {};
    // The same trap as before: an account waits behind the error, and any retry would pick it up
    // and succeed.
    google.outcomes = {GoogleSignInError(QStringLiteral("network down")), account};
    EXPECT_EQ(waitForTask(service().loginWithGoogle()).error, QStringLiteral("Google Sign-In error: network down"));
    EXPECT_EQ(google.signInCalls, 1);

    // The service's refusal.
    server.route("POST", "/v1/auth/google", TestReply::json(401, "{}"));
    google = {};
    google.outcomes = {account};
    // Google accepted the user but the service did not. Its reply has no error text, so the
    // fallback for this operation appears.
    EXPECT_EQ(waitForTask(service().loginWithGoogle()).error, QStringLiteral("Google Sign-In failed."));
}

// Both steps are made to fail. The failed disconnect must not prevent the sign-out, and neither
// error may reach the caller; each is only written to the console.
TEST_F(AuthServiceTest, GoogleSignOutNeverFails)
{
    google.failDisconnect = true;
    google.failSignOut = true;
    test::ConsoleCapture console;
    waitForTask(service().signOutGoogle());
    EXPECT_EQ(google.disconnectCalls, 1);
    EXPECT_EQ(google.signOutCalls, 1);
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthService] Google disconnect error: disconnect broke")));
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthService] Google sign-out error: sign-out broke")));
}

}  // namespace
}  // namespace kt
