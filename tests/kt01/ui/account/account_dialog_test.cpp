#include "kt01/ui/account/account_dialog.h"

#include <QTest>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/ui/account/complete_profile_screen.h"
#include "kt01/ui/account/login_screen.h"
#include "kt01/ui/account/profile_screen.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

class AccountDialogTest : public test::AccountFixture {
protected:
    // Opens the dialog as the launcher does and returns it (still open).
    AccountDialog* show(AccountDialog::Start start)
    {
        auto* dialog = new AccountDialog(context(), start, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }

    const QString plainToken = test::tokenExpiringIn(3600, Json{{"email", "ana@school.org"}});
    const QString newGoogleToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}});
    const QString namedGoogleToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}, {"schoolName", "Nova"}});
};

TEST_F(AccountDialogTest, SigningInClosesTheWindow)
{
    QPointer<AccountDialog> dialog = show(AccountDialog::Start::signIn);
    EXPECT_NE(qobject_cast<LoginScreen*>(dialog->flow()->top()), nullptr);
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
    waitForTask(state.setToken(plainToken));
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AccountDialogTest, ANewGoogleAccountGivesItsSchoolNameFirst)
{
    QPointer<AccountDialog> dialog = show(AccountDialog::Start::signIn);
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
    waitForTask(state.setToken(newGoogleToken));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dialog->flow()->depth(), 1);
    EXPECT_NE(qobject_cast<CompleteProfileScreen*>(dialog->flow()->top()), nullptr);
    waitForTask(state.setToken(namedGoogleToken));
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AccountDialogTest, TheSchoolNameStepOpensForASignedInAccountWithoutOne)
{
    waitForTask(state.setToken(newGoogleToken));
    QPointer<AccountDialog> signIn = show(AccountDialog::Start::signIn);
    EXPECT_NE(qobject_cast<CompleteProfileScreen*>(signIn->flow()->top()), nullptr);
    signIn->reject();
}

TEST_F(AccountDialogTest, TheProfileClosesWithItsCloseButton)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, R"({"email":"ana@school.org"})"));
    waitForTask(state.setToken(plainToken));
    QPointer<AccountDialog> dialog = show(AccountDialog::Start::profile);
    auto* profile = qobject_cast<ProfileScreen*>(dialog->flow()->top());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->isLoading(); }, 10'000));
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
    Q_EMIT dialog->flow()->closeRequested();
    EXPECT_EQ(result, QDialog::Accepted);
}

}  // namespace
}  // namespace kt
