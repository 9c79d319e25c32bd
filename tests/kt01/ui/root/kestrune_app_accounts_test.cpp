#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/token_manager.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/services/update/update_service.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/account/account_dialog.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/account/account_form.h"
#include "kt01/ui/account/login_screen.h"
#include "kt01/ui/account/update_notice_bar.h"
#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/recording_desktop_services.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {
namespace {

using test::TestReply;
using test::waitForTask;

QByteArray feedWith(const QByteArray& version, const QByteArray& notes)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:app="https://kestrune.example/appcast"><channel><title>Kestrune Timetable</title>)"
           "<item><title>Version "
        + version + "</title><app:shortVersionString>" + version
        + "</app:shortVersionString><app:version>99</app:version><app:releaseNotesLink>" + notes
        + "</app:releaseNotesLink></item></channel></rss>";
}

// The application root with an account service and update checks against the local server.
class KestruneAppAccountsTest : public ::testing::Test {
protected:
    KestruneAppAccountsTest()
    {
        waitForTask(workspace.initialize(store));
        languages.initialize();
        accounts.secrets = std::make_unique<InMemorySecretStore>();
        accounts.tokenStore = std::make_unique<TokenStore>(*accounts.secrets, nullptr);
        accounts.tokenManager = std::make_unique<TokenManager>(*accounts.tokenStore, endpoint);
        accounts.authService = std::make_unique<AuthService>(endpoint);
        accounts.authState =
            std::make_unique<AuthState>(*accounts.tokenStore, *accounts.authService, *accounts.tokenManager);
        waitForTask(accounts.authState->initialize());
        window.resize(1100, 720);
        KestruneApp::Services services{workspace, languages, store, &accounts, nullptr, nullptr, &desktop, &updates};
        app = new KestruneApp(services, WelcomeScreen::Dialogs{}, &window);
        window.setCentralWidget(app);
    }
    ~KestruneAppAccountsTest() override { delete app; }

    QString snackBarText() const
    {
        SnackBar* bar = app->snackBarHost()->currentSnackBar();
        return bar ? bar->titleLabel()->text() : QString();
    }

    InMemoryPreferenceStore store;
    GUIEnvironment workspace;
    test::TestHttpsServer server;
    ServiceEndpoint endpoint = test::testEndpoint(server);
    AccountServices accounts;
    UpdateService updates{server.origin() + QStringLiteral("/appcast-linux.xml"), QStringLiteral("1.4.2+57"),
        test::TestPki::instance().clientTrustingTestCa()};
    LocalizationService languages{store};
    test::RecordingDesktopServices desktop;
    QMainWindow window;
    KestruneApp* app = nullptr;
};

TEST_F(KestruneAppAccountsTest, TheAccountMenusDialogsAreRegistered)
{
    for (LaunchedDialog dialog : {LaunchedDialog::signIn, LaunchedDialog::profile, LaunchedDialog::checkUpdates})
        EXPECT_TRUE(app->dialogLauncher().canOpen(dialog)) << int(dialog);
}

TEST_F(KestruneAppAccountsTest, SignInOpensTheSignInScreenWithoutGoogle)
{
    QCoro::Task<> opening = app->dialogLauncher().open(LaunchedDialog::signIn, &window, nullptr);
    auto* dialog = window.findChild<AccountDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* login = qobject_cast<LoginScreen*>(dialog->flow()->top());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->googleButton()->isVisibleTo(login)) << "no Google client is configured";
    dialog->reject();
    waitForTask(std::move(opening));
}

TEST_F(KestruneAppAccountsTest, CheckForUpdatesAnswersEachOutcome)
{
    server.route("GET", "/appcast-linux.xml", TestReply::text(200, feedWith("1.4.0", "https://notes.example/1.4.0")));
    waitForTask(app->dialogLauncher().open(LaunchedDialog::checkUpdates, &window, nullptr));
    EXPECT_EQ(snackBarText(), appStrings()->updateCheckUpToDate());
    EXPECT_EQ(app->updateNotice(), nullptr);

    server.route("GET", "/appcast-linux.xml", TestReply::text(500, "down"));
    waitForTask(app->dialogLauncher().open(LaunchedDialog::checkUpdates, &window, nullptr));
    EXPECT_EQ(snackBarText(), appStrings()->updateCheckFailed());

    server.route("GET", "/appcast-linux.xml", TestReply::text(200, feedWith("1.6.0", "https://notes.example/1.6.0")));
    waitForTask(app->dialogLauncher().open(LaunchedDialog::checkUpdates, &window, nullptr));
    ASSERT_NE(app->updateNotice(), nullptr);
    EXPECT_EQ(app->updateNotice()->textLabel()->text(), QStringLiteral("Version 1.6.0 is available."));
    EXPECT_TRUE(desktop.openedUrls.empty());
    test::saveScreenshot(window, QStringLiteral("account_update_notice_in_app"), QSize(1100, 720));
}

// The background check at start-up shows its notice through the handler set by the root.
TEST_F(KestruneAppAccountsTest, TheDailyCheckShowsItsNotice)
{
    server.route("GET", "/appcast-linux.xml", TestReply::text(200, feedWith("2.0.0", "https://notes.example/2.0.0")));
    waitForTask(updates.check());
    ASSERT_NE(app->updateNotice(), nullptr);
    EXPECT_EQ(app->updateNotice()->textLabel()->text(), QStringLiteral("Version 2.0.0 is available."));
}

}  // namespace
}  // namespace kt
