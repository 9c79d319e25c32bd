#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/splash_widget.h"
#include "kt01/ui/screens/root_widget.h"
#include "kt01/ui/ui_test_support.h"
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
    ScopedClock useClock(clock);
    InMemoryPreferenceStore store;
    GUIEnvironment workspace;
    QMainWindow window;
    window.resize(640, 400);
    auto* root = new RootWidget(nullptr, &window);
    window.setCentralWidget(root);
    window.show();
    root->start(store, std::make_unique<AppServices>(store, workspace));
    QCoreApplication::processEvents();
    ASSERT_NE(qobject_cast<SplashWidget*>(root->currentPage()), nullptr);
    EXPECT_FALSE(kt::testing::saveScreenshot(&window, "app_start_splash").isEmpty());
    EXPECT_TRUE(workspace.isInitialized());

    clock.advance(1999ms);
    EXPECT_NE(qobject_cast<SplashWidget*>(root->currentPage()), nullptr);
    clock.advance(1ms);
    EXPECT_NE(qobject_cast<BlankWidget*>(root->currentPage()), nullptr);
    EXPECT_EQ(root->application(), nullptr);
    clock.advance(50ms);
    ASSERT_NE(root->application(), nullptr);
    EXPECT_EQ(root->currentPage(), root->application());
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    const QRect display = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.geometry().size(), AppStartup::windowGeometryFor(display).size());
    EXPECT_TRUE(root->startup()->servicesStarted());
    EXPECT_TRUE(console.contains("Auth services initialized"));
    EXPECT_NE(root->application()->multiWindowRoot(), nullptr);
}
