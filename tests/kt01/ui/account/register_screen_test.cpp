/*
 * Checks the password rules as a plain function, then drives the registration form through its
 * chained requests: register, then sign in with the same credentials. The form sits above a
 * sign-in screen, so the flow's depth and top screen reveal where each outcome leads. A refused
 * registration or a field error ends the chain early, and the tests confirm this by looking for
 * requests that must not exist.
 */
#include "kt01/ui/account/register_screen.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/login_screen.h"
#include "kt01/ui/account/two_factor_screen.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

TEST(PasswordRulesTest, TheFirstBrokenRuleGivesTheMessage)
{
    const auto strings = appStrings();
    // An empty second value means the password is accepted. Rows that break several rules fix
    // their priority: "ab c" lacks an uppercase letter and a digit and contains a space, yet its
    // four characters give the length message, and "Abc defg1!" reports the space before the
    // exclamation mark. The row starting with "É" shows that an accented capital does not satisfy
    // the uppercase rule.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Abcdefg1"), {}},
        {QStringLiteral("Ab1.,;-_"), {}},
        {QString(), strings->loginScreenPasswordRequired()},
        {QStringLiteral("Ab1!"), strings->registerScreenPasswordMinLength()},
        {QStringLiteral("ab c"), strings->registerScreenPasswordMinLength()},
        {QStringLiteral("abcdefg1"), strings->registerScreenPasswordUppercase()},
        {QStringLiteral("Ébcdefg1"), strings->registerScreenPasswordUppercase()},
        {QStringLiteral("ABCDEFG1"), strings->registerScreenPasswordLowercase()},
        {QStringLiteral("Abcdefgh"), strings->registerScreenPasswordDigit()},
        {QStringLiteral("Abc defg1"), strings->registerScreenPasswordNoSpaces()},
        {QStringLiteral(" Abcdefg1"), strings->registerScreenPasswordNoSpaces()},
        {QStringLiteral("Abcdefg1!"), strings->registerScreenPasswordNoExclamation()},
        {QStringLiteral("Abc defg1!"), strings->registerScreenPasswordNoSpaces()},
    };
    // An accepted password yields no value, which value_or turns into the empty string held by the
    // first two rows.
    for (const auto& [password, expected] : cases)
        EXPECT_EQ(RegisterScreen::passwordError(password).value_or(QString()), expected) << password.toStdString();
}

class RegisterScreenTest : public test::AccountFixture {
protected:
    RegisterScreenTest()
    {
        // The sign-in screen goes underneath first, giving a depth of 2. Tests can then tell
        // returning to it (1) from replacing the form (2).
        open<LoginScreen>();
        screen = open<RegisterScreen>();
    }

    // Enters a valid form with stray spaces around every value except the passwords, so that
    // request bodies reveal what gets trimmed. The address is left untouched.
    void fill()
    {
        screen->nameField()->edit()->setText(QStringLiteral(" Ana "));
        screen->surnameField()->edit()->setText(QStringLiteral("Martí "));
        screen->emailField()->edit()->setText(QStringLiteral(" ana@school.org"));
        screen->passwordField()->edit()->setText(QStringLiteral("Abcdefg1"));
        screen->confirmField()->edit()->setText(QStringLiteral("Abcdefg1"));
        screen->schoolField()->edit()->setText(QStringLiteral("  Escola Nova "));
        screen->phoneField()->edit()->setText(QStringLiteral(" 600 "));
    }

    RegisterScreen* screen = nullptr;
};

TEST_F(RegisterScreenTest, RegistersThenSignsInAtOnce)
{
    const QString token = test::tokenExpiringIn(3600);
    server.route("POST", "/v1/auth/register", TestReply::json(201, "{}"));
    server.route("POST", "/v1/auth/login", TestReply::json(200, R"({"accessToken":")" + token.toUtf8() + "\"}"));
    fill();
    waitForTask(screen->createAccount());
    const auto sent = requestsTo("/v1/auth/register");
    ASSERT_EQ(sent.size(), 1);
    // An exact text comparison, with the two raw strings joined by the compiler. The unfilled
    // address is still sent, as an empty string.
    EXPECT_EQ(sent[0].body.toStdString(),
        R"({"name":"Ana","surname":"Martí","email":"ana@school.org","password":"Abcdefg1","phone":"600",)"
        R"("schoolName":"Escola Nova","address":""})");
    // The automatic sign-in uses the trimmed email. Comparing parsed JSON makes key order
    // irrelevant here.
    EXPECT_EQ(test::jsonOf(requestsTo("/v1/auth/login").value(0).body),
        Json({{"email", "ana@school.org"}, {"password", "Abcdefg1"}}));
    EXPECT_EQ(state.token(), token);
    // The registration screen is gone, taking the depth from 2 to 1.
    EXPECT_EQ(flow->depth(), 1);
}

TEST_F(RegisterScreenTest, ARefusedSignInReturnsToTheSignInScreen)
{
    server.route("POST", "/v1/auth/register", TestReply::json(201, "{}"));
    // The account has been created by now, so a refused sign-in must not look like a failed
    // registration: the user lands on the sign-in screen with a notice that the account exists.
    server.route("POST", "/v1/auth/login", TestReply::json(403, R"({"code":"EMAIL_NOT_VERIFIED"})"));
    fill();
    waitForTask(screen->createAccount());
    EXPECT_EQ(flow->depth(), 1);
    EXPECT_NE(qobject_cast<LoginScreen*>(flow->top()), nullptr);
    EXPECT_EQ(snackBarText(), appStrings()->registerScreenAccountCreatedSignIn());
    EXPECT_FALSE(state.isAuthenticated());
}

TEST_F(RegisterScreenTest, ASecondFactorReplacesTheRegistration)
{
    server.route("POST", "/v1/auth/register", TestReply::json(201, "{}"));
    server.route("POST", "/v1/auth/login", TestReply::json(200, R"({"requires2fa":true,"sessionToken":"S"})"));
    fill();
    waitForTask(screen->createAccount());
    // Sign-in screen plus code screen. Had the code screen been pushed on top of the form, the
    // depth would be 3.
    EXPECT_EQ(flow->depth(), 2);
    EXPECT_NE(qobject_cast<TwoFactorScreen*>(flow->top()), nullptr);
}

TEST_F(RegisterScreenTest, AFailedRegistrationKeepsTheForm)
{
    server.route("POST", "/v1/auth/register", TestReply::json(409, R"({"message":"Email already registered"})"));
    fill();
    waitForTask(screen->createAccount());
    EXPECT_EQ(snackBarText(), QStringLiteral("Email already registered"));
    EXPECT_EQ(flow->top(), screen);
    // The entries survive and the button is enabled again, so the user can correct the email and
    // resubmit.
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("Abcdefg1"));
    EXPECT_TRUE(screen->createButton()->isEnabled());
    EXPECT_TRUE(requestsTo("/v1/auth/login").isEmpty());
}

TEST_F(RegisterScreenTest, FieldErrorsStopTheRequest)
{
    // Starts from a valid form and then breaks four fields, so the untouched ones can be checked
    // for having no error.
    fill();
    screen->nameField()->edit()->setText(QStringLiteral("  "));
    // Differs from the password only by a trailing space, which shows that the confirmation is
    // compared without trimming.
    screen->confirmField()->edit()->setText(QStringLiteral("Abcdefg1 "));
    screen->schoolField()->edit()->setText(QStringLiteral("   "));
    screen->passwordField()->edit()->setText(QStringLiteral("Abcdefg1"));
    screen->emailField()->edit()->setText(QStringLiteral("a@b"));
    waitForTask(screen->createAccount());
    const auto strings = appStrings();
    // One attempt marks all four broken fields, rather than stopping at the first.
    EXPECT_EQ(screen->nameField()->errorText(), strings->profileScreenRequired());
    EXPECT_EQ(screen->confirmField()->errorText(), strings->registerScreenPasswordsDoNotMatch());
    EXPECT_EQ(screen->schoolField()->errorText(), strings->registerScreenSchoolNameRequired());
    EXPECT_EQ(screen->emailField()->errorText(), strings->loginScreenEmailInvalid());
    EXPECT_TRUE(screen->surnameField()->errorText().isEmpty());
    EXPECT_TRUE(screen->phoneField()->errorText().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    screenshot(QStringLiteral("account_register_errors"), QSize(560, 1400));
}

TEST_F(RegisterScreenTest, AnEmptyConfirmationAsksForIt)
{
    fill();
    screen->confirmField()->edit()->clear();
    waitForTask(screen->createAccount());
    // An empty confirmation has its own message and is not reported as a mismatch.
    EXPECT_EQ(screen->confirmField()->errorText(), appStrings()->registerScreenConfirmPasswordRequired());
}

}  // namespace
}  // namespace kt
