/*
 * Drives the screen that asks for a missing school name and the profile screen against the
 * fixture's test server, then checks the requests sent, the token held and the text shown. Both
 * fixtures put a token in the shared state before a screen is opened, and tests install server
 * routes before the action that needs them. Results are read after the returned task, or the
 * loading flag, reports the end of the work. Routing the same method and path again replaces the
 * reply, which is how a failure followed by a success is staged.
 */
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
#include "kt01/ui/account/profile_screen.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

class CompleteProfileScreenTest : public test::AccountFixture {
protected:
    CompleteProfileScreenTest()
    {
        // The token must be in the state before the screen opens, so that the screen starts with a
        // signed-in user who still lacks a school name.
        waitForTask(state.setToken(googleToken));
        screen = open<CompleteProfileScreen>();
    }

    // Default member initialisers run before the constructor body, so this token exists by the
    // time the constructor passes it to setToken. It carries the Google flag without a school
    // name, the combination for which needsSchoolName() is true.
    const QString googleToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}});
    // The added school name is what makes needsSchoolName() false once this token is adopted. It
    // also keeps the two tokens different, so a comparison shows which one the state holds.
    const QString renewedToken = test::tokenExpiringIn(3600, Json{{"isGoogleUser", true}, {"schoolName", "Nova"}});
    CompleteProfileScreen* screen = nullptr;
};

TEST_F(CompleteProfileScreenTest, TwoHundredCharactersAreTheLimit)
{
    const auto strings = appStrings();
    EXPECT_FALSE(CompleteProfileScreen::schoolNameError(QString(200, u'x')).has_value());
    // The limit applies to the trimmed name: 2 + 200 + 1 = 203 characters go in, 200 are counted,
    // and the name is accepted.
    EXPECT_FALSE(CompleteProfileScreen::schoolNameError(QStringLiteral("  ") + QString(200, u'x') + u' ').has_value());
    EXPECT_EQ(CompleteProfileScreen::schoolNameError(QString(201, u'x')), strings->completeProfileSchoolNameTooLong());
    // Three spaces trim to nothing, so the name counts as missing.
    EXPECT_EQ(
        CompleteProfileScreen::schoolNameError(QStringLiteral("   ")), strings->registerScreenSchoolNameRequired());
}

TEST_F(CompleteProfileScreenTest, SavesTheNameThenKeepsTheRenewedToken)
{
    ASSERT_TRUE(state.needsSchoolName());
    server.route("PUT", "/v1/auth/profile", TestReply::json(200, R"({"profile":{"schoolName":"Nova"}})"));
    // The first raw string ends just after the quote that opens the token value, and the final
    // piece adds the closing quote and brace.
    server.route(
        "POST", "/v1/auth/token/renew", TestReply::json(200, R"({"accessToken":")" + renewedToken.toUtf8() + "\"}"));
    // The spaces around the name are there to show that the request body carries the trimmed form.
    screen->schoolField()->edit()->setText(QStringLiteral(" Nova "));
    screenshot(QStringLiteral("account_complete_profile"), QSize(520, 640));
    waitForTask(screen->continueWithName());
    const auto saved = requestsTo("/v1/auth/profile");
    // An assertion that ends the test is needed here, because the next lines index saved[0].
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(test::jsonOf(saved[0].body), Json({{"schoolName", "Nova"}}));
    EXPECT_EQ(saved[0].header("authorization"), "Bearer " + googleToken.toUtf8());
    // The renewal is still authorised with the old token, since the new one exists only in the
    // reply to this request.
    EXPECT_EQ(requestsTo("/v1/auth/token/renew").value(0).header("authorization"), "Bearer " + googleToken.toUtf8());
    EXPECT_EQ(state.token(), renewedToken);
    EXPECT_FALSE(state.needsSchoolName());
}

TEST_F(CompleteProfileScreenTest, AFailedRenewalIsRetriedWithTheNameSavedAgain)
{
    server.route("PUT", "/v1/auth/profile", TestReply::json(200, "{}"));
    // The save succeeds and the renewal fails, which leaves the name stored by the service but
    // missing from the token held here.
    server.route("POST", "/v1/auth/token/renew", TestReply::json(503, "{}"));
    screen->schoolField()->edit()->setText(QStringLiteral("Nova"));
    waitForTask(screen->continueWithName());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Token renewal failed."));
    EXPECT_EQ(state.token(), googleToken);
    // The old token stays in place and the button is usable again, so the user can simply press it
    // a second time.
    EXPECT_TRUE(screen->continueButton()->isEnabled());

    server.route(
        "POST", "/v1/auth/token/renew", TestReply::json(200, R"({"accessToken":")" + renewedToken.toUtf8() + "\"}"));
    waitForTask(screen->continueWithName());
    // Two requests on each path show that a retry runs the whole sequence again, rather than
    // resuming at the renewal.
    EXPECT_EQ(requestsTo("/v1/auth/profile").size(), 2);
    EXPECT_EQ(requestsTo("/v1/auth/token/renew").size(), 2);
    EXPECT_EQ(state.token(), renewedToken);
}

TEST_F(CompleteProfileScreenTest, AFailedSaveShowsItsErrorAndRenewsNothing)
{
    server.route("PUT", "/v1/auth/profile", TestReply::json(400, "{}"));
    screen->schoolField()->edit()->setText(QStringLiteral("Nova"));
    waitForTask(screen->continueWithName());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Failed to update profile."));
    // A failed save ends the sequence before the renewal step.
    EXPECT_TRUE(requestsTo("/v1/auth/token/renew").isEmpty());
}

TEST_F(CompleteProfileScreenTest, ATooLongNameSendsNothing)
{
    // One character over the limit. No route is installed, because the field check must stop the
    // work before any request.
    screen->schoolField()->edit()->setText(QString(201, u'x'));
    waitForTask(screen->continueWithName());
    EXPECT_EQ(screen->schoolField()->errorText(), appStrings()->completeProfileSchoolNameTooLong());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Address and tax id are left out on purpose: tests below rely on absent fields being shown, and
// later sent, as empty text.
const QByteArray kProfile =
    R"({"profile":{"customerId":"C1","email":"ana@school.org","name":"Ana","surname":"Martí","schoolName":"Escola Nova","phone":"600 100 200"}})";

class ProfileScreenTest : public test::AccountFixture {
protected:
    ProfileScreenTest() { waitForTask(state.setToken(token)); }
    // The application strings are shared by the whole process, and one test switches them to
    // German. Restoring English here keeps the expected texts of later tests valid.
    ~ProfileScreenTest() override { updateAppStrings(QLocale(QStringLiteral("en"))); }

    // Builds a second flow, because the screen needs a context that carries the localization
    // service. The fixture's own flow is hidden so that the new one has the window to itself. It
    // returns once loading has ended, whether it succeeded or failed, so routes must be installed
    // before the call.
    ProfileScreen* openProfile()
    {
        AccountContext withLanguage = context();
        withLanguage.localization = &localization;
        profileFlow = new AccountFlow(withLanguage, &window);
        window.layout()->addWidget(profileFlow);
        flow->hide();
        auto* screen = new ProfileScreen(*profileFlow);
        profileFlow->push(screen);
        waitForLoad(screen);
        return screen;
    }
    static void waitForLoad(ProfileScreen* screen)
    {
        // Runs the event loop for up to ten seconds. A timeout records a failure but does not stop
        // the calling test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 10'000));
    }
    // Reads the second flow's snack bar, so openProfile() must have run first. With no bar
    // showing, the result is an empty string.
    QString profileSnackBar() const
    {
        SnackBar* bar = profileFlow->snackBars()->currentSnackBar();
        return bar ? bar->titleLabel()->text() : QString();
    }

    const QString token = test::tokenExpiringIn(3600);
    // Must stay declared above the localization service, which receives it on construction and is
    // destroyed before it.
    InMemoryPreferenceStore preferences;
    LocalizationService localization{preferences, [] { return QLocale(QStringLiteral("en")); }};
    AccountFlow* profileFlow = nullptr;
};

TEST_F(ProfileScreenTest, ShowsTheProfileWithAbsentFieldsEmpty)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    // Initialised before the screen opens, so that the language box can show the English choice
    // supplied by the locale callback.
    localization.initialize();
    ProfileScreen* screen = openProfile();
    EXPECT_FALSE(screen->loadError().has_value());
    EXPECT_EQ(requestsTo("/v1/auth/profile").value(0).header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(screen->phoneField()->text(), QStringLiteral("600 100 200"));
    EXPECT_TRUE(screen->addressField()->text().isEmpty());
    EXPECT_TRUE(screen->taxIdField()->text().isEmpty());
    EXPECT_EQ(screen->schoolField()->text(), QStringLiteral("Escola Nova"));
    EXPECT_TRUE(screen->emailField()->edit()->isReadOnly());
    EXPECT_TRUE(screen->schoolField()->edit()->isReadOnly());
    EXPECT_EQ(screen->languageBox()->currentText(), QStringLiteral("English"));
    screenshot(QStringLiteral("account_profile"), QSize(560, 1100));
}

TEST_F(ProfileScreenTest, AFailedLoadOffersRetry)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(500, R"({"message":"Profile service down"})"));
    ProfileScreen* screen = openProfile();
    EXPECT_EQ(screen->loadError(), QStringLiteral("Profile service down"));
    EXPECT_TRUE(screen->retryButton()->isVisibleTo(screen));
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    // The reload has to raise the loading flag during the click, otherwise the wait below would
    // end at once on the old state.
    screen->retryButton()->click();
    waitForLoad(screen);
    EXPECT_FALSE(screen->loadError().has_value());
    EXPECT_EQ(requestsTo("/v1/auth/profile").size(), 2);
    EXPECT_EQ(screen->emailField()->text(), QStringLiteral("ana@school.org"));
}

TEST_F(ProfileScreenTest, SavesFiveTrimmedFields)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    server.route("PUT", "/v1/auth/profile", TestReply::json(200, kProfile));
    ProfileScreen* screen = openProfile();
    screen->nameField()->edit()->setText(QStringLiteral(" Anna "));
    screen->taxIdField()->edit()->setText(QStringLiteral(" ESB12345678 "));
    waitForTask(screen->save());
    const auto puts = requestsTo("/v1/auth/profile");
    // Requests are matched by path and not by method, so index 0 is the GET from loading and index
    // 1 is the PUT.
    ASSERT_EQ(puts.size(), 2);
    // Compared as text, so key order and spacing count too. The address that the profile lacked
    // goes out as an empty string, and the read-only email and school name are not sent.
    EXPECT_EQ(puts[1].body.toStdString(),
        R"({"name":"Anna","surname":"Martí","address":"","phone":"600 100 200","taxId":"ESB12345678"})");
    EXPECT_EQ(profileSnackBar(), appStrings()->profileScreenProfileUpdatedSuccessfully());
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral(" Anna ")) << "the fields keep what was typed";
}

TEST_F(ProfileScreenTest, AnEmptyNameSendsNothing)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    ProfileScreen* screen = openProfile();
    screen->nameField()->edit()->clear();
    waitForTask(screen->save());
    EXPECT_EQ(screen->nameField()->errorText(), appStrings()->profileScreenRequired());
    // The single request is the GET made by openProfile().
    EXPECT_EQ(requestsTo("/v1/auth/profile").size(), 1);
}

TEST_F(ProfileScreenTest, AFailedSaveShowsTheServicesMessage)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    server.route("PUT", "/v1/auth/profile", TestReply::json(422, R"({"error":"Invalid tax id"})"));
    ProfileScreen* screen = openProfile();
    waitForTask(screen->save());
    // The text comes from the reply's "error" key, while the failed load above takes its text from
    // "message".
    EXPECT_EQ(profileSnackBar(), QStringLiteral("Invalid tax id"));
    EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(ProfileScreenTest, ChoosingALanguageAppliesItWithoutSaving)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, kProfile));
    localization.initialize();
    ProfileScreen* screen = openProfile();
    QComboBox* box = screen->languageBox();
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    EXPECT_EQ(shown.size(), 8);
    EXPECT_TRUE(shown.contains(QStringLiteral("Català")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Eesti")));
    int changes = 0;
    QObject::connect(&localization, &LocalizationService::changed, [&changes] { ++changes; });
    // Looked up by the language code stored as item data, because the visible labels are names
    // such as "Català".
    const int german = box->findData(QStringLiteral("de"));
    box->setCurrentIndex(german);
    // Qt emits activated only when a user picks an item, not when setCurrentIndex() is called, so
    // the test emits it by hand. The count of one below covers both calls.
    Q_EMIT box->activated(german);
    EXPECT_EQ(localization.currentLanguageCode(), QStringLiteral("de"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(appStrings()->loginScreenTitle(), QStringLiteral("Willkommen zurück"));
    EXPECT_EQ(preferences.getString(LocalizationService::kPreferenceKey), QStringLiteral("de"));
    EXPECT_EQ(requestsTo("/v1/auth/profile").size(), 1) << "nothing is saved";
}

TEST_F(ProfileScreenTest, WithoutATokenItAsksToSignInAgain)
{
    // Undoes the token set by the fixture's constructor. The load must then end with an error
    // without contacting the server.
    waitForTask(state.clearAuth());
    ProfileScreen* screen = openProfile();
    EXPECT_EQ(screen->loadError(), appStrings()->profileScreenNotAuthenticated());
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace kt
