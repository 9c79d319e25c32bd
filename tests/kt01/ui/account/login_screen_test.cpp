/*
 * Drives the sign-in screen against the local server and the fake Google sign-in. A test fills the
 * form, sets the reply for the path and waits for the task; the outcome then shows in the account
 * state, the snack bar, the notice or a new screen on the flow. The form must be valid before
 * signInWith, because an invalid one sends no request.
 */
#include "kt01/ui/account/login_screen.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/forgot_password_screen.h"
#include "kt01/ui/account/register_screen.h"
#include "kt01/ui/account/two_factor_enrol_screen.h"
#include "kt01/ui/account/two_factor_screen.h"
#include "kt01/ui/theme/icons.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

class LoginScreenTest : public test::AccountFixture {
protected:
    // The theme goes through to the fixture, which attaches it to the window before the flow and
    // this screen are made.
    explicit LoginScreenTest(const AppTheme& theme = AppTheme::light())
        : AccountFixture(theme)
    {
        screen = open<LoginScreen>();
    }

    void type(const QString& email, const QString& password)
    {
        screen->emailField()->edit()->setText(email);
        screen->passwordField()->edit()->setText(password);
    }
    void signInWith(const TestReply& reply)
    {
        // The reply is set before the request goes out. Setting it again for the same path lets
        // one test go through several replies.
        server.route("POST", "/v1/auth/login", reply);
        waitForTask(screen->signIn());
    }

    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, SendsTheAddressTrimmedAndThePasswordAsTyped)
{
    const QString token = test::tokenExpiringIn(3600);
    type(QStringLiteral("  ana@school.org \t"), QStringLiteral(" pass word "));
    signInWith(TestReply::json(200, R"({"accessToken":")" + token.toUtf8() + "\"}"));
    const auto sent = requestsTo("/v1/auth/login");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(test::jsonOf(sent[0].body), Json({{"email", "ana@school.org"}, {"password", " pass word "}}));
    EXPECT_EQ(state.token(), token);
    EXPECT_TRUE(snackBarText().isEmpty());
}

TEST_F(LoginScreenTest, AnInvalidFormSendsNothing)
{
    type(QStringLiteral("a@b"), QString());
    waitForTask(screen->signIn());
    // Both messages appear after one attempt, so the check does not stop at the first invalid
    // field.
    EXPECT_EQ(screen->emailField()->errorText(), appStrings()->loginScreenEmailInvalid());
    EXPECT_EQ(screen->passwordField()->errorText(), appStrings()->loginScreenPasswordRequired());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LoginScreenTest, AnUnverifiedAddressGetsTheNoticeAndKeepsIt)
{
    type(QStringLiteral(" ana@school.org "), QStringLiteral("pw"));
    // The notice depends on the code in the reply; a later test gets it with no message in the
    // body.
    signInWith(TestReply::json(403, R"({"code":"EMAIL_NOT_VERIFIED","message":"Verify first"})"));
    // isVisibleTo asks whether the notice would show if the screen did, so the answer does not
    // depend on the window's own state.
    EXPECT_TRUE(screen->unverifiedNotice()->isVisibleTo(screen));
    EXPECT_EQ(screen->unverifiedEmail(), QStringLiteral("ana@school.org"));
    EXPECT_TRUE(snackBarText().isEmpty()) << "the notice says it all";
    screenshot(QStringLiteral("account_sign_in_unverified"), QSize(520, 860));

    signInWith(TestReply::json(401, R"({"error":"Invalid credentials"})"));
    EXPECT_EQ(snackBarText(), QStringLiteral("Invalid credentials"));
    EXPECT_TRUE(screen->unverifiedNotice()->isVisibleTo(screen)) << "a later refusal keeps the notice";

    server.route("POST", "/v1/auth/resend-verification", TestReply::json(200, "{}"));
    waitForTask(screen->resendVerification());
    // value(0) gives a default request when the list is empty, where an index would be out of
    // range.
    EXPECT_EQ(
        test::jsonOf(requestsTo("/v1/auth/resend-verification").value(0).body), Json({{"email", "ana@school.org"}}));
    EXPECT_EQ(snackBarText(), appStrings()->loginScreenVerificationEmailSent());
    // The colour tells this bar apart from an error bar, which the text alone does not do.
    EXPECT_EQ(flow->snackBars()->currentSnackBar()->typeIcon()->colour(), AppColors::of(flow).success);
}

TEST_F(LoginScreenTest, AFailedResendShowsItsError)
{
    type(QStringLiteral("ana@school.org"), QStringLiteral("pw"));
    signInWith(TestReply::json(403, R"({"code":"EMAIL_NOT_VERIFIED"})"));
    // The reply carries no message of its own, so the screen has to show its general text.
    server.route("POST", "/v1/auth/resend-verification", TestReply::json(429, "{}"));
    waitForTask(screen->resendVerification());
    EXPECT_EQ(snackBarText(), QStringLiteral("Failed to resend verification email."));
}

TEST_F(LoginScreenTest, TwoFactorRepliesOpenTheirScreensOverTheSignIn)
{
    struct Case {
        const char* name;
        QByteArray reply;
        const char* screen;
    };
    // className() includes the namespace, so the expected names are written with kt:: in front.
    const Case cases[] = {
        {"code", R"({"requires2fa":true,"sessionToken":"S"})", "kt::TwoFactorScreen"},
        {"enrolment", R"({"requires2faSetup":true,"setupToken":"T"})", "kt::TwoFactorEnrolScreen"},
    };
    server.route("POST", "/v1/auth/login/2fa", TestReply::json(401, "{}"));
    // The enrolment screen starts its setup request by itself when it opens. This reply lets that
    // request end, even though it fails.
    server.route("POST", "/v1/auth/totp/setup", TestReply::json(500, "{}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(QStringLiteral("ana@school.org"), QStringLiteral("pw"));
        signInWith(TestReply::json(200, c.reply));
        // The second step lies over the sign-in screen, which popToRoot uncovers for the next
        // case. No token has been given yet, so the state must not count as signed in.
        ASSERT_EQ(flow->depth(), 2);
        EXPECT_STREQ(flow->top()->metaObject()->className(), c.screen);
        EXPECT_FALSE(state.isAuthenticated());
        // The enrolment's setup request ends before its screen goes.
        if (auto* enrolment = qobject_cast<TwoFactorEnrolScreen*>(flow->top())) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !enrolment->isStartingSetup(); }, 10'000));
        }
        flow->popToRoot();
        settle();
    }
}

TEST_F(LoginScreenTest, LinksPushRegistrationAndPasswordReset)
{
    screen->signUpButton()->click();
    EXPECT_NE(qobject_cast<RegisterScreen*>(flow->top()), nullptr);
    // Both links belong to the sign-in screen, so the first screen is taken off before the second
    // link is tried.
    flow->pop();
    screen->forgotButton()->click();
    EXPECT_NE(qobject_cast<ForgotPasswordScreen*>(flow->top()), nullptr);
}

TEST_F(LoginScreenTest, ACancelledGoogleSignInSaysSo)
{
    ASSERT_TRUE(screen->googleButton()->isVisibleTo(screen));
    // No outcome has been queued in the fake, and it then acts as a cancelled sign-in. Nothing is
    // sent to the server, and the button is usable again.
    waitForTask(screen->continueWithGoogle());
    EXPECT_EQ(snackBarText(), QStringLiteral("Sign-in cancelled."));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(screen->googleButton()->isEnabled());
}

TEST_F(LoginScreenTest, AGoogleTokenSignsIn)
{
    const QString token = test::tokenExpiringIn(3600);
    // Signing in takes two steps: the fake hands over this account, then the server's reply to the
    // Google path brings the access token that ends up in the state.
    google.outcomes.push_back(GoogleAccount{QStringLiteral("g@school.org"), QStringLiteral("ID")});
    server.route("POST", "/v1/auth/google", TestReply::json(200, R"({"accessToken":")" + token.toUtf8() + "\"}"));
    waitForTask(screen->continueWithGoogle());
    EXPECT_EQ(state.token(), token);
}

TEST_F(LoginScreenTest, NoGoogleButtonWithoutAClient)
{
    // A copy of the fixture's context, so the screen already open keeps its Google button. The new
    // screen is declared after its flow and is therefore destroyed before it.
    AccountContext offline = context();
    offline.googleEnabled = false;
    AccountFlow other(offline, &window);
    LoginScreen plain(other);
    // The screen is not shown here, so isVisible() would be false with or without the button;
    // isVisibleTo reads the button's own setting.
    EXPECT_FALSE(plain.googleButton()->isVisibleTo(&plain));
}

TEST_F(LoginScreenTest, ScreenshotWithAnErrorLight)
{
    type(QStringLiteral("ana@school.org"), QStringLiteral("secret"));
    // A message in the server's reply is shown as it came, not replaced by the general text.
    signInWith(TestReply::json(401, R"({"error":"Invalid email or password."})"));
    EXPECT_EQ(snackBarText(), QStringLiteral("Invalid email or password."));
    screenshot(QStringLiteral("account_sign_in_light"), QSize(560, 860));
}

// Runs the same setup with the dark theme, which has to be chosen at construction because the base
// constructor already opens the screen.
class DarkLoginScreenTest : public LoginScreenTest {
protected:
    DarkLoginScreenTest()
        : LoginScreenTest(AppTheme::dark())
    {
    }
};

TEST_F(DarkLoginScreenTest, ScreenshotWithAnErrorDark)
{
    type(QStringLiteral("ana@school.org"), QStringLiteral("secret"));
    // The body is not JSON and so holds no message to show; the general text in the current
    // language is used.
    signInWith(TestReply::json(500, "oops"));
    EXPECT_EQ(snackBarText(), appStrings()->loginScreenLoginFailed());
    screenshot(QStringLiteral("account_sign_in_dark"), QSize(560, 860));
}

}  // namespace
}  // namespace kt
