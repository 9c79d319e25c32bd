/*
 * Runs the whole start-up in a real main window while a manual clock decides when each page gives
 * way to the next. The root widget shows the splash for 2000 ms, then a blank page for 50 ms, then
 * the application. The first test walks along those boundaries and checks the window's size. The
 * second repeats the start against a local HTTPS server that withholds, drips or drops its reply,
 * and expects the same timing with the saved session in place.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/online/support/test_https_server.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/splash_widget.h"
#include "kt01/ui/screens/root_widget.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

using namespace kt;
using namespace std::chrono_literals;

// The real services start behind the splash; the application follows the blank page in a
// window of 80 % of the display, never smaller than 800 x 600.
TEST(RootWidgetTest, StartsThroughTheSplashAndTheBlankPageIntoTheApplication)
{
    test::ConsoleCapture console;
    ManualClock clock;
    // Installed before the root widget starts, so the start-up delays run on the manual clock and
    // no real time has to pass.
    ScopedClock useClock(clock);
    InMemoryPreferenceStore store;
    GUIEnvironment workspace;
    QMainWindow window;
    window.resize(640, 400);
    // The window owns the root widget, so the raw pointer is valid as long as the window is.
    auto* root = new RootWidget(nullptr, &window);
    window.setCentralWidget(root);
    window.show();
    root->start(store, std::make_unique<AppServices>(store, workspace));
    // Lets queued events run. The workspace must be initialized by now although the clock has not
    // moved.
    QCoreApplication::processEvents();
    ASSERT_NE(qobject_cast<SplashWidget*>(root->currentPage()), nullptr);
    EXPECT_TRUE(test::saveScreenshot(window, "app_start_splash", window.size()));
    EXPECT_TRUE(workspace.isInitialized());

    // 1999 ms is one short of the splash's time, so the splash must still be there; the next
    // millisecond brings the blank page.
    clock.advance(1999ms);
    EXPECT_NE(qobject_cast<SplashWidget*>(root->currentPage()), nullptr);
    clock.advance(1ms);
    EXPECT_NE(qobject_cast<BlankWidget*>(root->currentPage()), nullptr);
    EXPECT_EQ(root->application(), nullptr);
    clock.advance(50ms);
    // An ASSERT, because the lines below dereference the application.
    ASSERT_NE(root->application(), nullptr);
    EXPECT_EQ(root->currentPage(), root->application());
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    const QRect display = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares sizes only, so the position of the window is left open.
    EXPECT_EQ(window.geometry().size(), AppStartup::windowGeometryFor(display).size());
    EXPECT_TRUE(root->startup()->servicesStarted());
    EXPECT_TRUE(console.contains("Auth services initialized"));
    EXPECT_NE(root->application()->multiWindowRoot(), nullptr);
}

// Start-up never waits for the account service: whatever it does, the workspace follows the
// splash and the blank page on the clock alone, signed in with the saved token, while the
// token's renewal is still under way.
TEST(RootWidgetTest, TheWorkspaceOpensWhateverTheAccountServiceDoes)
{
    // Three ways for the renewal request to go without a prompt answer; the name labels a failure
    // through SCOPED_TRACE.
    const struct {
        const char* name;
        test::TestReply renewal;
    } services[] = {
        {"silent", test::TestReply::neverAnswer()},
        {"trickling", test::TestReply::trickle(1000ms)},
        {"closing", test::TestReply::closeAtOnce()},
    };
    for (const auto& service : services) {
        // Server, store, clock, workspace and window are all built anew in each round, so nothing
        // carries over from one behaviour to the next.
        SCOPED_TRACE(service.name);
        test::ConsoleCapture console;
        test::TestHttpsServer server;
        server.route("POST", "/v1/auth/token/renew", service.renewal);
        InMemoryPreferenceStore store;
        // Points the account service at the local server and pins the test root certificate, so
        // that the HTTPS connection can be accepted.
        store.setString(QString::fromLatin1(OnlineSettings::kAccountServiceKey), server.origin());
        store.setString(
            QString::fromLatin1(OnlineSettings::kPinnedRootsKey), test::TestPki::instance().trusted().caFile);
        const QString token = test::tokenExpiringIn(3600);
        // A factory that returns a secret store already holding the token, so the services find a
        // saved session when they start. The token is captured by value.
        auto keychain = [token] {
            auto secrets = std::make_unique<InMemorySecretStore>();
            test::waitForTask(secrets->write(QString::fromLatin1(TokenStore::kKey), token));
            return secrets;
        };
        ManualClock clock;
        ScopedClock useClock(clock);
        GUIEnvironment workspace;
        QMainWindow window;
        auto* root = new RootWidget(nullptr, &window);
        window.setCentralWidget(root);
        window.show();
        // This name hides the array of the same name inside the body; the loop has already bound
        // its range, so it is unaffected.
        auto services = std::make_unique<AppServices>(store, workspace, keychain);
        // Kept because ownership moves to the root widget on the next line, while the checks below
        // still need the services.
        AppServices* started = services.get();
        root->start(store, std::move(services));
        QCoreApplication::processEvents();
        // The same two steps as in the first test: the splash ends at 2000 ms, the blank page 50
        // ms later.
        clock.advance(2000ms);
        clock.advance(50ms);
        ASSERT_NE(root->application(), nullptr);
        EXPECT_NE(root->application()->multiWindowRoot(), nullptr);
        ASSERT_NE(started->accounts(), nullptr);
        EXPECT_TRUE(started->accounts()->authState->isAuthenticated());
        EXPECT_EQ(started->accounts()->authState->token(), token);
        // The renewal went out and is still waiting for its answer.
        EXPECT_TRUE(server.waitForRequests(1));
        // Without this message the renewal has not completed, so the sign-in checked above rests
        // on the saved token alone.
        EXPECT_FALSE(console.contains(QStringLiteral("[AuthState] Token renewed successfully")));
    }
}
