/*
 * Sends account operations to the service and turns the replies into result records. Sign-in
 * replies are judged by loginResult or tokenResult, profile replies by profileResult, and
 * operations that need no data back by postForAck. On failure the text is drawn from the reply
 * body, with a fallback worded for the operation. Google sign-in has two stages: the provider
 * yields an ID token, which the service then trades for an access token. The methods are const and
 * keep nothing between calls.
 */
#include "kt01/services/auth/auth_service.h"

#include "kt01/services/auth/reply_reader.h"
#include "kt01/services/online/api_client.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Leaves errorCode absent, unlike the failures that loginResult builds.
LoginResult failedLogin(const ApiResponse& response, const QString& fallback)
{
    return LoginResult::failure(ReplyReader::failureText(response.body, fallback));
}

// A reply that should carry an access token.
LoginResult tokenResult(const ApiResponse& response, const QString& fallback)
{
    if (!response.isSuccess())
        return failedLogin(response, fallback);
    ReplyReader reader(response.body);
    const std::optional<QString> token = reader.text("accessToken");
    // A successful status is not enough: without a usable token the reply still ends as a failure
    // with the fallback at hand.
    if (!token || !reader.isWellFormed())
        return failedLogin(response, fallback);
    LoginResult result;
    result.success = true;
    result.accessToken = token;
    return result;
}

// The first sign-in step: a second factor to give, one to enrol, or the access token.
LoginResult loginResult(const ApiResponse& response, const QString& fallback)
{
    ReplyReader reader(response.body);
    // Reads "code" through a reader of its own, apart from the state of the outer one. Sign-in
    // with a password is the one operation here whose failures carry an errorCode.
    const auto failed = [&] {
        ReplyReader codeReader(response.body);
        return LoginResult::failure(ReplyReader::failureText(response.body, fallback), codeReader.text("code"));
    };
    if (!response.isSuccess())
        return failed();
    const bool requires2fa = reader.flag("requires2fa");
    const bool requires2faSetup = reader.flag("requires2faSetup");
    // Judged before either flag is used, so a badly formed reply fails instead of passing for a
    // sign-in without a second factor.
    if (!reader.isWellFormed())
        return failed();
    if (!requires2fa && !requires2faSetup)
        return tokenResult(response, fallback);
    // If both flags are set, giving the second factor wins: sessionToken is read, setupToken is
    // ignored and requires2faSetup comes back false.
    const std::optional<QString> token = reader.text(requires2fa ? "sessionToken" : "setupToken");
    if (!token || !reader.isWellFormed())
        return failed();
    LoginResult result;
    // Success here means the first step was accepted, not that the user is signed in. accessToken
    // stays absent, so a caller must look at the two flags before using it.
    result.success = true;
    result.requires2fa = requires2fa;
    result.requires2faSetup = !requires2fa;
    (requires2fa ? result.sessionToken : result.setupToken) = token;
    return result;
}

ProfileResult profileResult(const ApiResponse& response, const QString& fallback)
{
    ProfileResult result;
    if (response.isSuccess()) {
        // The profile may be wrapped or be the body itself: {"profile": {...}} reads the inner
        // object, while a missing "profile", or one that is not an object, makes the whole body
        // the candidate.
        const Json* wrapped = json::member(response.body, "profile");
        result.profile = UserProfile::fromJson(wrapped && wrapped->is_object() ? *wrapped : response.body);
    }
    // Success follows from having a profile, so a 200 reply that yields none is a failure with an
    // error text.
    result.success = result.profile.has_value();
    if (!result.success)
        result.error = ReplyReader::failureText(response.body, fallback);
    return result;
}

Json totpCodeBody(const QString& code)
{
    return Json{{"totpCode", toUtf8(code)}};
}

bool mentionsKeychain(const GoogleSignInError& error)
{
    // Searches message and details together, ignoring case. The space between them prevents a
    // match formed by the end of one and the start of the other.
    return (error.message() + u' ' + error.details()).toLower().contains(QLatin1String("keychain"));
}

}  // namespace

AuthService::AuthService(ServiceEndpoint endpoint, GoogleSignInProvider* google)
    : m_endpoint(std::move(endpoint))
    , m_google(google)
{
}

QCoro::Task<LoginResult> AuthService::login(QString email, QString password) const
{
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    const ApiResponse response = co_await ApiClient(m_endpoint).post(QStringLiteral("/auth/login"), std::move(body));
    co_return loginResult(response, QStringLiteral("Login failed."));
}

QCoro::Task<LoginResult> AuthService::login2fa(QString sessionToken, QString totpCode) const
{
    // Hands back the task of postForToken without being a coroutine itself. The session token from
    // login travels as the bearer, not in the body.
    return postForToken(QStringLiteral("/auth/login/2fa"), sessionToken, totpCodeBody(totpCode),
        QStringLiteral("2FA verification failed."));
}

QCoro::Task<TotpSetupResult> AuthService::setupTotp(QString setupToken) const
{
    const ApiResponse response =
        co_await ApiClient(m_endpoint, setupToken).post(QStringLiteral("/auth/totp/setup"), Json::object());
    TotpSetupResult result;
    if (response.isSuccess()) {
        ReplyReader reader(response.body);
        result.otpauthUrl = reader.text("otpauthUrl");
        result.manualEntryKey = reader.text("manualEntryKey");
        // Both members are required, since the user may scan the URI or type the key by hand.
        result.success = reader.isWellFormed() && result.otpauthUrl && result.manualEntryKey;
    }
    if (!result.success) {
        // Starts again from an empty record, so a reply with just one of the two members does not
        // leave a half-filled failure.
        result = TotpSetupResult{};
        result.error = ReplyReader::failureText(response.body, QStringLiteral("Could not start two-factor setup."));
    }
    co_return result;
}

QCoro::Task<LoginResult> AuthService::verifyTotpSetup(QString setupToken, QString totpCode) const
{
    // A correct code completes enrolment and sign-in together: the reply must carry an access
    // token, as after login2fa.
    return postForToken(QStringLiteral("/auth/totp/verify"), setupToken, totpCodeBody(totpCode),
        QStringLiteral("2FA verification failed."));
}

QCoro::Task<LoginResult> AuthService::loginWithGoogle() const
{
    try {
        const std::optional<GoogleAccount> account = co_await signInWithKeychainRecovery();
        // Cancelling is a failure record without an errorCode, so its text is what tells it from
        // other failures.
        if (!account)
            co_return LoginResult::failure(QStringLiteral("Sign-in cancelled."));
        // The ID token is the one thing sent to the service, so an account without it is no use
        // here, even though the user did sign in.
        if (!account->idToken || account->idToken->isEmpty())
            co_return LoginResult::failure(QStringLiteral("Failed to retrieve Google ID token."));
        // Built before the await: GCC 12 mis-compiles brace-initialised JSON inside co_await.
        Json body = Json::object();
        body["idToken"] = *account->idToken;
        const ApiResponse response =
            co_await ApiClient(m_endpoint).post(QStringLiteral("/auth/google"), std::move(body));
        co_return tokenResult(response, QStringLiteral("Google Sign-In failed."));
    } catch (const KTException& error) {
        // KTException has its own handler so that its QString message is used directly; other
        // exceptions go through what(). Together they turn what the provider raises into a failure
        // record.
        co_return LoginResult::failure(QStringLiteral("Google Sign-In error: ") + error.message());
    } catch (const std::exception& error) {
        co_return LoginResult::failure(QStringLiteral("Google Sign-In error: ") + QString::fromUtf8(error.what()));
    }
}

// Makes at most two sign-in attempts, the second just after a keychain failure. The provider is
// used again after each await, so it and this service must live until the task ends.
QCoro::Task<std::optional<GoogleAccount>> AuthService::signInWithKeychainRecovery() const
{
    if (!m_google)
        throw GoogleSignInError(QStringLiteral("Google sign-in is not configured"));
    try {
        co_return co_await m_google->signIn();
    } catch (const GoogleSignInError& error) {
        // Other Google failures go straight to the caller, where a retry would not be expected to
        // help.
        if (!mentionsKeychain(error))
            throw;
        Console::print(QStringLiteral("[AuthService] Google sign-in hit a stale keychain item (likely written by a "
                                      "differently-signed build of this app); clearing auth state and retrying once. "
                                      "Original: ")
            + error.message());
    }
    // Placed after the handler because C++ does not allow co_await inside a catch block. Control
    // gets here in the keychain case alone: a successful sign-in has returned and other errors
    // have left by exception.
    try {
        co_await m_google->signOut();
    } catch (const std::exception& error) {
        // A failed sign-out is logged and the second attempt still goes ahead.
        Console::print(QStringLiteral("[AuthService] recovery signOut failed: ") + QString::fromUtf8(error.what()));
    }
    // Not guarded: a second failure, keychain or not, reaches loginWithGoogle and becomes its
    // failure record.
    co_return co_await m_google->signIn();
}

QCoro::Task<AuthResult> AuthService::registerAccount(Registration registration) const
{
    Json body = Json::object();
    body["name"] = registration.name;
    body["surname"] = registration.surname;
    body["email"] = registration.email;
    body["password"] = registration.password;
    body["phone"] = registration.phone;
    body["schoolName"] = registration.schoolName;
    body["address"] = registration.address;
    // Unlike updateProfile, sends all seven fields, including those left empty.
    return postForAck(QStringLiteral("/auth/register"), std::move(body), QStringLiteral("Registration failed."));
}

QCoro::Task<AuthResult> AuthService::forgotPassword(QString email) const
{
    return postForAck(QStringLiteral("/auth/forgot-password"), Json{{"email", toUtf8(email)}},
        QStringLiteral("Password reset failed."));
}

QCoro::Task<AuthResult> AuthService::resendVerificationEmail(QString email) const
{
    return postForAck(QStringLiteral("/auth/resend-verification"), Json{{"email", toUtf8(email)}},
        QStringLiteral("Failed to resend verification email."));
}

QCoro::Task<ProfileResult> AuthService::getProfile(QString accessToken) const
{
    const ApiResponse response = co_await ApiClient(m_endpoint, accessToken).get(QStringLiteral("/auth/profile"));
    co_return profileResult(response, QStringLiteral("Failed to fetch profile."));
}

QCoro::Task<ProfileResult> AuthService::updateProfile(QString accessToken, ProfileUpdate update) const
{
    Json body = Json::object();
    // A field without a value is left out of the body, while an empty text is sent. Clearing a
    // field and leaving it untouched are therefore different requests.
    const auto put = [&body](const char* key, const std::optional<QString>& value) {
        if (value)
            body[key] = *value;
    };
    put("name", update.name);
    put("surname", update.surname);
    put("address", update.address);
    put("phone", update.phone);
    put("schoolName", update.schoolName);
    put("taxId", update.taxId);
    const ApiResponse response =
        co_await ApiClient(m_endpoint, accessToken).put(QStringLiteral("/auth/profile"), std::move(body));
    co_return profileResult(response, QStringLiteral("Failed to update profile."));
}

QCoro::Task<LoginResult> AuthService::renewToken(QString accessToken) const
{
    // The token being renewed is the bearer and the body is an empty object; the reply must bring
    // the new token in "accessToken".
    return postForToken(
        QStringLiteral("/auth/token/renew"), accessToken, Json::object(), QStringLiteral("Token renewal failed."));
}

QCoro::Task<> AuthService::signOutGoogle() const
{
    if (!m_google)
        co_return;
    // Disconnect and sign-out have separate handlers, so a failed disconnect does not keep the
    // sign-out from running. AuthState::clearAuth relies on neither failure reaching it, because
    // it removes the saved token afterwards.
    try {
        co_await m_google->disconnect();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[AuthService] Google disconnect error: ") + QString::fromUtf8(error.what()));
    }
    try {
        co_await m_google->signOut();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[AuthService] Google sign-out error: ") + QString::fromUtf8(error.what()));
    }
}

// Shared by the steps that trade one token for another. Its parameters are taken by value, so they
// live in the coroutine and callers can return the task at once without leaving references to
// their own locals.
QCoro::Task<LoginResult> AuthService::postForToken(
    QString path, std::optional<QString> bearer, Json body, QString fallback) const
{
    const ApiResponse response = co_await ApiClient(m_endpoint, std::move(bearer)).post(path, std::move(body));
    co_return tokenResult(response, fallback);
}

QCoro::Task<AuthResult> AuthService::postForAck(QString path, Json body, QString fallback) const
{
    const ApiResponse response = co_await ApiClient(m_endpoint).post(path, std::move(body));
    AuthResult result;
    result.success = response.isSuccess();
    // Status 0 is not a success either, so networkFailure comes together with an error text. A
    // reply with status 500 also fails, but with networkFailure false.
    result.networkFailure = response.statusCode == 0;
    if (!result.success)
        result.error = ReplyReader::failureText(response.body, fallback);
    co_return result;
}

}  // namespace kt
