// The account screens' test bench: the real account operations and account state against the
// local test HTTPS server, an in-memory secret store, a recording desktop and a themed window
// holding one account flow. Screens are pushed onto the flow as the application does.
#pragma once

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/fake_google_sign_in.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/auth/token_manager.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/account/account_flow.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/recording_desktop_services.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt::test {

class AccountFixture : public ::testing::Test {
protected:
    explicit AccountFixture(const AppTheme& theme = AppTheme::light())
    {
        AppTheme::attach(&window, theme);
        window.resize(520, 760);
        flow = new AccountFlow(context(), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The offscreen platform cannot take a window's size hints and would say so.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(flow);
        window.show();
    }

    AccountContext context() { return AccountContext{auth, state, desktop, nullptr, true}; }

    // Pushes a screen made over the flow and returns it.
    template <typename Screen, typename... Args>
    Screen* open(Args&&... args)
    {
        auto* screen = new Screen(*flow, std::forward<Args>(args)...);
        flow->push(screen);
        return screen;
    }

    // The text of the snack bar shown now, empty when none.
    QString snackBarText() const
    {
        SnackBar* bar = flow->snackBars()->currentSnackBar();
        return bar ? bar->titleLabel()->text() : QString();
    }

    // Requests that reached the server on a path.
    QList<RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path() == path)
                found << request;
        }
        return found;
    }

    // Saves the window at that size once its layouts have settled (a scroll area still sized for
    // the old window would show a scroll bar).
    void screenshot(const QString& name, QSize size)
    {
        window.resize(size);
        QCoreApplication::sendPostedEvents();
        test::saveScreenshot(window, name, size);
    }

    // Lets the screens taken off the flow go (they are deleted later).
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TestHttpsServer server;
    ServiceEndpoint endpoint = testEndpoint(server);
    InMemorySecretStore secrets;
    TokenStore store{secrets, nullptr};
    FakeGoogleSignIn google;
    AuthService auth{endpoint, &google};
    TokenManager tokens{store, endpoint};
    AuthState state{store, auth, tokens};
    RecordingDesktopServices desktop;
    QWidget window;
    AccountFlow* flow = nullptr;
};

}  // namespace kt::test
