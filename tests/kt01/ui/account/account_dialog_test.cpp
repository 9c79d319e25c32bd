/*
 * Checks which screen AccountDialog opens with and when it closes. The tests change the shared
 * account state with setToken or emit a signal of the flow or one of its screens; the dialog
 * answers by closing, by changing its top screen or by redrawing it. The finished signal carries
 * the result that is compared.
 */
#include "kt01/ui/account/account_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/account/account_form.h"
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
        // The dialog deletes itself once closed, which is why the tests hold it in a QPointer and
        // read the result from a local variable.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }

    // All three tokens are valid for an hour and differ in their claims. Only a Google account
    // without a schoolName is sent to the school name step; the plain token has no schoolName
    // either and still closes the window.
    const QString plainToken = test::tokenExpiringIn(3600, Json{{"email", "ana@school.org"}});
    const QString newGoogleToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}});
    const QString namedGoogleToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}, {"schoolName", "Nova"}});
};

TEST_F(AccountDialogTest, SigningInClosesTheWindow)
{
    QPointer<AccountDialog> dialog = show(AccountDialog::Start::signIn);
    EXPECT_NE(qobject_cast<LoginScreen*>(dialog->flow()->top()), nullptr);
    // QDialog's own codes are 0 and 1, so -1 means that finished has not been emitted.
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
    // A depth of 1 shows that the school name step took the place of the sign-in screen and was
    // not pushed over it.
    EXPECT_EQ(dialog->flow()->depth(), 1);
    EXPECT_NE(qobject_cast<CompleteProfileScreen*>(dialog->flow()->top()), nullptr);
    waitForTask(state.setToken(namedGoogleToken));
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AccountDialogTest, TheSchoolNameStepOpensForASignedInAccountWithoutOne)
{
    // The token is set before the dialog exists, so the dialog must look at the state when it is
    // built and cannot wait for a change.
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
    // The load ends before the window is closed, so no profile request is still running when the
    // dialog goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->isLoading(); }, 10'000));
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
    // The signal is emitted directly, so the test covers the dialog's answer to it and not the
    // button's wiring.
    Q_EMIT dialog->flow()->closeRequested();
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AccountDialogTest, AChosenLanguageRedrawsTheProfileKeepingWhatWasTyped)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, R"({"email":"ana@school.org","name":"Ana"})"));
    waitForTask(state.setToken(plainToken));
    // The catalogue is process-wide: the next tests read English again, whatever happens here.
    struct EnglishAfterwards {
        // The destructor also runs when an ASSERT leaves the test early. As the first of these
        // locals it is destroyed last, after the localization service.
        ~EnglishAfterwards() { updateAppStrings(QLocale(QStringLiteral("en"))); }
    } restore;
    InMemoryPreferenceStore preferences;
    LocalizationService localization(preferences, [] { return QLocale(QStringLiteral("en")); });
    localization.initialize();
    AccountContext withLanguage = context();
    withLanguage.localization = &localization;
    auto* dialog = new AccountDialog(withLanguage, AccountDialog::Start::profile, &window);
    auto* before = qobject_cast<ProfileScreen*>(dialog->flow()->top());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before->isLoading(); }, 10'000));
    before->nameField()->edit()->setText(QStringLiteral("Anna"));
    const int german = before->languageBox()->findData(QStringLiteral("de"));
    // QComboBox emits activated when the user picks an entry, not when code changes the index, so
    // the test emits it itself. From here on before is only compared, not read, since its screen
    // has been replaced.
    Q_EMIT before->languageBox()->activated(german);
    auto* after = qobject_cast<ProfileScreen*>(dialog->flow()->top());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The server's name is "Ana", so "Anna" can only come from the text typed into the replaced
    // screen.
    EXPECT_EQ(after->nameField()->text(), QStringLiteral("Anna"));
    EXPECT_EQ(after->emailField()->text(), QStringLiteral("ana@school.org"));
    EXPECT_EQ(after->saveButton()->label(), appStrings()->profileScreenSaveChanges());
    EXPECT_EQ(after->languageBox()->currentData().toString(), QStringLiteral("de"));
    EXPECT_EQ(dialog->windowTitle(), appStrings()->profileScreenTitle());
    // The label and title are compared with the current strings, which would also match if the
    // language had stayed English. This line proves that it changed.
    EXPECT_NE(appStrings()->profileScreenSaveChanges(), QStringLiteral("Save Changes"));
    EXPECT_EQ(requestsTo("/v1/auth/profile").size(), 1) << "not loaded again";
    // The dialog's parent is the fixture's window, which outlives this test's localization
    // service. Deleting it here ends its use of the service first.
    delete dialog;
}

}  // namespace
}  // namespace kt
