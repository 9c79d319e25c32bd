/*
 * Runs the sign-in state through start, renewal, sign-in and sign-out, with real token store,
 * token manager and account service classes over in-memory storage. A token enters either from
 * storage through initialize() or from setToken(). The renewal of a restored token is a separate
 * step, renewRestoredToken(), so a test can look at the state between the two. What the state
 * holds, what the secret store holds and what the server received are then compared, and a
 * listener counts the notifications. Captured console lines tell apart outcomes that leave the
 * same state.
 */
#include "kt01/services/auth/auth_state.h"

#include <gtest/gtest.h>

#include "kt01/services/auth/fake_google_sign_in.h"
#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

const QString kKey = QString::fromLatin1(TokenStore::kKey);

// The account state with its collaborators, against a local server or an unreachable service.
class AuthStateTest : public ::testing::Test {
protected:
    // Members are built in declaration order whatever the initialiser list says, so server already
    // exists when endpoint is made from it. With reachable false the server still runs, but the
    // endpoint does not point to it.
    explicit AuthStateTest(bool reachable = true)
        : endpoint(reachable ? test::testEndpoint(server) : ServiceEndpoint{QString(), test::testPinning()})
    {
        notifications = state.addListener([this] { ++notified; });
    }

    // Reads the secret store directly instead of through TokenStore, so a token that TokenStore
    // only serves from the preferences does not count as saved.
    std::optional<QString> saved() { return waitForTask(secrets.read(kKey)); }
    void save(const QString& token) { waitForTask(secrets.write(kKey, token)); }

    // The order of these members matters: each one is built from members above it, and destruction
    // runs the other way, so state goes before the store, service and token manager it was given.
    TestHttpsServer server;
    ServiceEndpoint endpoint;
    InMemorySecretStore secrets;
    InMemoryPreferenceStore preferences;
    TokenStore store{secrets, &preferences};
    test::FakeGoogleSignIn google;
    AuthService auth{endpoint, &google};
    TokenManager tokens{store, endpoint};
    AuthState state{store, auth, tokens};
    Notifier::Token notifications = 0;
    // Counts the listener's calls since the fixture was built. Tests that call the state more than
    // once compare running totals, not a count per call.
    int notified = 0;
};

// The test framework builds fixtures without arguments, so choosing the unreachable endpoint takes
// a subclass.
class OfflineAuthStateTest : public AuthStateTest {
protected:
    OfflineAuthStateTest()
        : AuthStateTest(false)
    {
    }
};

TEST_F(AuthStateTest, NoSavedToken)
{
    test::ConsoleCapture console;
    waitForTask(state.initialize());
    EXPECT_TRUE(state.isInitialized());
    EXPECT_FALSE(state.isAuthenticated());
    // Finding no token still notifies once, so listeners learn that initialisation has ended.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthState] initialize: savedToken NOT found")));
}

TEST_F(AuthStateTest, ATokenExpiredByAMinuteIsRemoved)
{
    // The offset is in seconds relative to now, so this token ran out one minute ago.
    save(test::tokenExpiringIn(-60));
    test::ConsoleCapture console;
    waitForTask(state.initialize());
    EXPECT_FALSE(state.isAuthenticated());
    // The expired token has to be gone from the secret store itself, not merely ignored by the
    // state.
    EXPECT_FALSE(saved().has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthState] Token expired, clearing")));
    EXPECT_EQ(notified, 1);
    // An expired token is dropped without a renewal attempt.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthStateTest, UnusableTokensAreKeptButDoNotSignIn)
{
    // Three ways a token can be unusable: two parts where a payload cannot be decoded, a payload
    // without exp, and an exp that is text instead of a number. The last one ends in the general
    // error branch, and its expected line is only the beginning of the message.
    const struct {
        QString token;
        const char* line;
    } cases[] = {
        {QStringLiteral("only.two"), "[AuthState] Failed to decode token payload"},
        {test::tokenWithClaims(Json{{"email", "e"}}), "[AuthState] Token payload has no exp claim"},
        {test::tokenWithClaims(Json{{"exp", "soon"}}), "[AuthState] Initialization error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case overwrites the token that the case before left in the store.
        save(c.token);
        // A new state for each case keeps the flags set by one initialisation from answering for
        // the next.
        AuthState fresh(store, auth, tokens);
        test::ConsoleCapture console;
        waitForTask(fresh.initialize());
        EXPECT_TRUE(fresh.isInitialized());
        EXPECT_FALSE(fresh.isAuthenticated());
        // Only an expired token is deleted; one that cannot be judged stays in the store
        // unchanged.
        EXPECT_EQ(saved(), c.token);
        EXPECT_TRUE(console.contains(QString::fromLatin1(c.line)));
    }
}

TEST_F(AuthStateTest, AValidTokenIsRestoredAndRenewed)
{
    // The two tokens differ in their claims, and only the renewed one carries a role. When
    // isAdmin() turns true below, the claims must have been read again from the new token.
    const QString old = test::tokenExpiringIn(3600, Json{{"email", "old@x.y"}});
    const QString renewed = test::tokenExpiringIn(7200, Json{{"email", "new@x.y"}, {"role", "admin"}});
    save(old);
    server.route("POST", "/v1/auth/token/renew",
        TestReply::json(200, QByteArray::fromStdString(Json{{"accessToken", toUtf8(renewed)}}.dump())));
    test::ConsoleCapture console;
    waitForTask(state.initialize());
    // Initialised and signed in with the saved token before any request is made.
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_EQ(state.token(), old);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(server.requests().isEmpty());

    waitForTask(state.renewRestoredToken());
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_EQ(state.token(), renewed);
    EXPECT_TRUE(state.isAdmin());
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(saved(), renewed);
    ASSERT_EQ(server.requests().size(), 1);
    // The renewal proves itself with the old token, which is why the restored one has to be in
    // place before the request.
    EXPECT_EQ(server.requests().front().header("Authorization"), "Bearer " + old.toUtf8());
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthState] Token renewed successfully")));
    EXPECT_TRUE(console.contains(QStringLiteral("savedToken found (%1 chars)").arg(old.size())));
    // Section 1 between the dots is the payload, which holds the claims. Neither token's payload
    // may show up in a log line; the log gives just the length of the saved token.
    for (const QString& line : console.lines()) {
        EXPECT_FALSE(line.contains(old.section(u'.', 1, 1)));
        EXPECT_FALSE(line.contains(renewed.section(u'.', 1, 1)));
    }
}

// Failing to reach the service is no reason to sign out: the renewal task ends without an
// exception and the saved token, still valid for an hour, remains in use.
TEST_F(OfflineAuthStateTest, AValidTokenStaysWhenTheServiceIsUnreachable)
{
    const QString token = test::tokenExpiringIn(3600);
    save(token);
    test::ConsoleCapture console;
    waitForTask(state.initialize());
    waitForTask(state.renewRestoredToken());
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_EQ(state.token(), token);
    EXPECT_TRUE(console.contains(QStringLiteral(
        "[AuthState] Token renewal failed: Network error: unable to connect to server. — keeping saved token")));
}

// Loading a token that exists only in the preferences writes it to the secret store and deletes
// the clear-text copy, all within initialize().
TEST_F(AuthStateTest, AClearTextTokenInThePreferencesIsMovedToTheSecretStore)
{
    const QString token = test::tokenExpiringIn(3600);
    preferences.setString(kKey, token);
    server.route("POST", "/v1/auth/token/renew", TestReply::json(500, "{}"));
    waitForTask(state.initialize());
    EXPECT_FALSE(preferences.contains(kKey));
    EXPECT_EQ(saved(), token);
    EXPECT_TRUE(state.isAuthenticated());
}

TEST_F(AuthStateTest, AClearTextTokenServesWhileTheKeychainFailsAndGoesOnlyOnceItIsStored)
{
    const QString token = test::tokenExpiringIn(3600);
    preferences.setString(kKey, token);
    server.route("POST", "/v1/auth/token/renew", TestReply::json(500, "{}"));
    // From here on the secret store's operations fail with this text, which must reappear in the
    // log line below.
    secrets.setFailure(QStringLiteral("The keychain is locked"));
    {
        test::ConsoleCapture console;
        waitForTask(state.initialize());
        EXPECT_TRUE(state.isAuthenticated());
        EXPECT_EQ(state.token(), token);
        // While the secret store fails, this copy is the only one that would survive a restart, so
        // deleting it now would lose the sign-in.
        EXPECT_EQ(preferences.getString(kKey), token) << "kept until the keychain has stored it";
        EXPECT_TRUE(console.contains(
            QStringLiteral("[TokenStore] could not read the keychain, the clear-text token serves for this run: "
                           "The keychain is locked")));
    }

    // The keychain works again: the next load moves the token and only then deletes the copy.
    secrets.setFailure(QString());
    // The store is loaded directly because moving the token is its work; the account state is not
    // involved.
    EXPECT_EQ(waitForTask(store.load()), token);
    EXPECT_EQ(saved(), token);
    EXPECT_FALSE(preferences.contains(kKey));
}

TEST_F(AuthStateTest, TheRenewalOfTheRestoredTokenRunsOnceAndYieldsToASignIn)
{
    save(test::tokenExpiringIn(3600));
    server.route("POST", "/v1/auth/token/renew",
        TestReply::json(
            200, QByteArray::fromStdString(Json{{"accessToken", toUtf8(test::tokenExpiringIn(7200))}}.dump())));
    waitForTask(state.initialize());
    // Saved, renewed and signed-in tokens get different lifetimes, 3600, 7200 and 5000 seconds, so
    // the comparison below shows which of them won.
    const QString signedIn = test::tokenExpiringIn(5000);
    waitForTask(state.setToken(signedIn));
    // The sign-in has replaced the restored token, so the pending renewal is dropped. If it ran,
    // its answer would overwrite the token the user just signed in with.
    waitForTask(state.renewRestoredToken());
    EXPECT_EQ(state.token(), signedIn);
    EXPECT_TRUE(server.requests().isEmpty());

    // Nothing restored, nothing renewed.
    AuthState fresh(store, auth, tokens);
    // This state was not initialised. A token lying in the store is not enough for a renewal; it
    // must have been restored by this very object.
    waitForTask(fresh.renewRestoredToken());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthStateTest, ARenewalThatOutlivesItsStateEndsQuietly)
{
    save(test::tokenExpiringIn(3600));
    server.route("POST", "/v1/auth/token/renew", TestReply::json(200, R"({"accessToken":"late"})"));
    // Held by pointer so that it can be destroyed in the middle of its own renewal.
    auto doomed = std::make_unique<AuthState>(store, auth, tokens);
    waitForTask(doomed->initialize());
    // A QCoro task starts running at the call and returns at its first suspension, so the renewal
    // is already under way when the state is destroyed on the next line.
    QCoro::Task<> renewal = doomed->renewRestoredToken();
    doomed.reset();
    // Makes sure the request really went out. Without this the test could pass although no answer
    // ever arrived for the destroyed state.
    ASSERT_TRUE(server.waitForRequests(1));
    // Waiting for the end brings out any exception from the part of the coroutine that runs after
    // the state is gone.
    waitForTask(std::move(renewal));
    EXPECT_NE(saved(), QStringLiteral("late"));
}

TEST_F(AuthStateTest, SetTokenAndSignOut)
{
    // A Google user whose school name is empty is the combination that makes needsSchoolName()
    // true.
    const QString token = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}, {"schoolName", ""}});
    waitForTask(state.setToken(token));
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_TRUE(state.needsSchoolName());
    EXPECT_FALSE(state.isAdmin());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(saved(), token);
    // setToken() also has to reach the token manager, which sends the renewals.
    EXPECT_EQ(tokens.token(), token);

    // Plants a clear-text copy after the sign-in. If sign-out left it behind, the next load would
    // move it into the secret store and the user would be signed in again.
    preferences.setString(kKey, token);
    waitForTask(state.clearAuth());
    EXPECT_FALSE(state.isAuthenticated());
    EXPECT_FALSE(state.token().has_value());
    EXPECT_FALSE(state.needsSchoolName());
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(saved().has_value());
    EXPECT_FALSE(preferences.contains(kKey));
    EXPECT_FALSE(tokens.token().has_value());
    // Sign-out both disconnects from Google and signs out there, once each.
    EXPECT_EQ(google.disconnectCalls, 1);
    EXPECT_EQ(google.signOutCalls, 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A token that cannot be stored is logged, not thrown, and still counts as signed in. It lives in
// memory only, so it would not be there after a restart.
TEST_F(AuthStateTest, AFailingSecretStoreKeepsTheUserSignedInForTheRun)
{
    secrets.setFailure(QStringLiteral("locked"));
    test::ConsoleCapture console;
    waitForTask(state.setToken(test::tokenExpiringIn(3600)));
    EXPECT_TRUE(state.isAuthenticated());
    EXPECT_TRUE(console.contains(QStringLiteral("[AuthState] Failed to persist token: locked")));
}

// A renewal by the token manager reaches the account state; only status 200 renews.
TEST_F(AuthStateTest, TheTokenManagersRenewalReachesTheAccountState)
{
    const QString first = test::tokenExpiringIn(3600);
    const QString second = test::tokenExpiringIn(7200);
    const QByteArray reply = QByteArray::fromStdString(Json{{"accessToken", toUtf8(second)}}.dump());
    waitForTask(state.setToken(first));

    // The body is the same one that succeeds below, so the status alone makes this renewal fail.
    server.route("POST", "/v1/auth/token/renew", TestReply::json(201, reply));
    EXPECT_FALSE(waitForTask(tokens.renewToken()));
    EXPECT_EQ(state.token(), first);

    // Status 200 is not sufficient either: a token that is a number and, next, a body that is not
    // JSON both give false instead of an exception and leave the old token in place.
    server.route("POST", "/v1/auth/token/renew", TestReply::json(200, R"({"accessToken":5})"));
    EXPECT_FALSE(waitForTask(tokens.renewToken()));
    server.route("POST", "/v1/auth/token/renew", TestReply::text(200, "not json"));
    EXPECT_FALSE(waitForTask(tokens.renewToken()));
    EXPECT_EQ(state.token(), first);

    server.route("POST", "/v1/auth/token/renew", TestReply::json(200, reply));
    // setToken() has already notified, so the renewal is measured from here.
    const int before = notified;
    EXPECT_TRUE(waitForTask(tokens.renewToken()));
    EXPECT_EQ(tokens.token(), second);
    // The test calls only the token manager; the state has to pick up the new token by itself.
    EXPECT_EQ(state.token(), second);
    EXPECT_EQ(saved(), second);
    EXPECT_EQ(notified, before + 1);

    const test::RecordedRequest& request = server.requests().back();
    EXPECT_EQ(request.header("Authorization"), "Bearer " + first.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.hasHeader("X-Client-Platform"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(AuthStateTest, TokenManagerExpiry)
{
    EXPECT_FALSE(tokens.isTokenValid());
    // With no token there is nothing to renew: the result is false and no request is sent.
    EXPECT_FALSE(waitForTask(tokens.renewToken()));
    waitForTask(tokens.storeToken(test::tokenExpiringIn(-1)));
    EXPECT_FALSE(tokens.isTokenValid());
    ASSERT_TRUE(tokens.tokenExpiry().has_value());
    // The expiry must be marked as UTC, since the same clock time read as local would shift the
    // moment it names.
    EXPECT_EQ(tokens.tokenExpiry()->timeSpec(), Qt::UTC);
    waitForTask(tokens.storeToken(test::tokenExpiringIn(60)));
    EXPECT_TRUE(tokens.isTokenValid());
    // An undecodable token replaces a valid one. The expiry must become empty instead of keeping
    // the value of the token before it.
    waitForTask(tokens.storeToken(QStringLiteral("x.y")));
    EXPECT_FALSE(tokens.tokenExpiry().has_value());
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace kt
