/*
 * Checks that an AuthAccountView follows the AuthState beneath it: a token set on the state
 * becomes the view's sign-in flag, admin flag, email and run token, and signing out through the
 * view clears the sign-in flag and the token. The fixture builds the real state on in-memory
 * stores and a fake Google sign-in, so a test starts signed out.
 */
#include "kt01/ui/toolbar/auth_account_view.h"

#include <gtest/gtest.h>

#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/fake_google_sign_in.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::waitForTask;

class AuthAccountViewTest : public ::testing::Test {
protected:
    // Declaration order matters: the later members take references or pointers to earlier ones, so
    // those must be built first and destroyed last.
    ServiceEndpoint endpoint{QString(), test::testPinning()};
    InMemorySecretStore secrets;
    InMemoryPreferenceStore preferences;
    TokenStore store{secrets, &preferences};
    test::FakeGoogleSignIn google;
    AuthService auth{endpoint, &google};
    TokenManager tokens{store, endpoint};
    AuthState state{store, auth, tokens};
    AuthAccountView view{state, nullptr};
};

TEST_F(AuthAccountViewTest, ReadsTheAccountStateAndPassesItsChangesOn)
{
    int told = 0;
    const Subscription listening = view.changes().subscribe([&] { ++told; });
    EXPECT_FALSE(view.isAuthenticated());
    EXPECT_EQ(view.email(), QString());
    EXPECT_EQ(view.runToken(), std::nullopt);
    EXPECT_TRUE(view.isOnline());

    const QString token = test::tokenExpiringIn(3600, Json{{"email", "first.last@x.org"}, {"role", "admin"}});
    test::ConsoleCapture console;
    waitForTask(state.setToken(token));
    EXPECT_GT(told, 0);
    EXPECT_TRUE(view.isAuthenticated());
    EXPECT_TRUE(view.isAdmin());
    EXPECT_EQ(view.email(), QStringLiteral("first.last@x.org"));
    EXPECT_EQ(view.runToken(), token);

    waitForTask(view.signOut());
    EXPECT_FALSE(view.isAuthenticated());
    EXPECT_EQ(view.runToken(), std::nullopt);
}

TEST_F(AuthAccountViewTest, AnEmailClaimThatIsNoTextReadsEmpty)
{
    test::ConsoleCapture console;
    // The claim is the number 42, which must read as an empty email and not as the text "42".
    waitForTask(state.setToken(test::tokenExpiringIn(3600, Json{{"email", 42}})));
    EXPECT_EQ(view.email(), QString());
}

}  // namespace
}  // namespace kt
