/*
 * Checks how the password reset screen treats its replies. Each test fills in the address and
 * waits for send() to finish, then looks at whether the screen shows its confirmation, an error or
 * a field message. Any reply that the server gives counts as sent; only a missing connection is
 * reported as an error.
 */
#include "kt01/ui/account/forgot_password_screen.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/account/account_form.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

class ForgotPasswordScreenTest : public test::AccountFixture { };

// No answer of the service tells whether an account exists for the address.
TEST_F(ForgotPasswordScreenTest, EveryReplyGetsTheSameConfirmation)
{
    // A success, an unknown account, a server failure and a body that is not JSON must all look
    // alike. The messages in the bodies must not reach the snack bar either.
    const TestReply replies[] = {TestReply::json(200, "{}"), TestReply::json(404, R"({"error":"No such account"})"),
        TestReply::json(500, R"({"message":"Mail server down"})"), TestReply::text(502, "Bad gateway")};
    for (const TestReply& reply : replies) {
        SCOPED_TRACE(reply.status);
        server.route("POST", "/v1/auth/forgot-password", reply);
        auto* screen = open<ForgotPasswordScreen>();
        screen->emailField()->edit()->setText(QStringLiteral(" ana@school.org "));
        waitForTask(screen->send());
        EXPECT_TRUE(screen->isEmailSent());
        EXPECT_TRUE(snackBarText().isEmpty());
        flow->pop();
    }
    const auto sent = requestsTo("/v1/auth/forgot-password");
    // The server keeps its requests over the whole loop, so there is one for each of the four
    // replies. The last body shows the address without its outer blanks.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(test::jsonOf(sent[3].body), Json({{"email", "ana@school.org"}}));
}

TEST_F(ForgotPasswordScreenTest, NoConnectionShowsItsErrorAndKeepsTheForm)
{
    // An endpoint with an empty address cannot be reached, so the request fails without an answer.
    const AuthService offline(ServiceEndpoint{QString(), test::testPinning()});
    AccountContext unreachable{offline, state, desktop};
    auto* offlineFlow = new AccountFlow(unreachable, &window);
    auto* screen = new ForgotPasswordScreen(*offlineFlow);
    offlineFlow->push(screen);
    screen->emailField()->edit()->setText(QStringLiteral("ana@school.org"));
    waitForTask(screen->send());
    EXPECT_FALSE(screen->isEmailSent());
    EXPECT_EQ(offlineFlow->snackBars()->currentSnackBar()->titleLabel()->text(),
        QStringLiteral("Network error: unable to connect to server."));
    // The button must be usable again and the address still there, so that the user can retry.
    EXPECT_TRUE(screen->sendButton()->isEnabled());
    EXPECT_EQ(screen->emailField()->text(), QStringLiteral("ana@school.org"));
    // The flow works with the local service but belongs to the fixture's window, which lives
    // longer. It is deleted here, before the service goes out of scope.
    delete offlineFlow;
}

TEST_F(ForgotPasswordScreenTest, AnInvalidAddressSendsNothing)
{
    auto* screen = open<ForgotPasswordScreen>();
    screen->emailField()->edit()->setText(QStringLiteral("ana@school"));
    // The address has no dot after the @, so validation ends the task before any request is made.
    waitForTask(screen->send());
    EXPECT_FALSE(screen->isEmailSent());
    EXPECT_EQ(screen->emailField()->errorText(), appStrings()->loginScreenEmailInvalid());
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace kt
