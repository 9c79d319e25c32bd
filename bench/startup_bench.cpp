// Times the start-up from the splash to the workspace, with a signed-in user whose account
// service misbehaves on 127.0.0.1: silent, trickling a byte a second, closing every connection,
// or not listening at all. The splash alone takes two seconds; the account service must add
// nothing to that. Runs offscreen with the real clock and services.
// Usage: QT_QPA_PLATFORM=offscreen startup_bench
#include <chrono>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTcpServer>
#include <QTest>

#include "kt01/services/auth/auth_state.h"
#include "kt01/services/auth/secret_store.h"
#include "kt01/services/auth/token_store.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/online/support/test_https_server.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/root/app_services.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/screens/root_widget.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/gui_environment.h"

namespace {

using namespace std::chrono_literals;

QString savedToken()
{
    const QByteArray claims = QByteArray(R"({"exp":)") + QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600)
        + R"(,"email":"bench@example.org"})";
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
        + QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".c2ln");
}

// Milliseconds from the start until the workspace is shown; -1 when it did not come in 60 s.
qint64 timeToWorkspace(const QString& serviceOrigin)
{
    kt::InMemoryPreferenceStore store;
    store.setString(QString::fromLatin1(kt::OnlineSettings::kAccountServiceKey), serviceOrigin);
    store.setString(
        QString::fromLatin1(kt::OnlineSettings::kPinnedRootsKey), kt::test::TestPki::instance().trusted().caFile);
    const QString token = savedToken();
    auto keychain = [token] {
        auto secrets = std::make_unique<kt::InMemorySecretStore>();
        static_cast<void>(secrets->write(QString::fromLatin1(kt::TokenStore::kKey), token));
        return secrets;
    };
    kt::GUIEnvironment workspace;
    QMainWindow window;
    auto* root = new kt::RootWidget(nullptr, &window);
    window.setCentralWidget(root);
    window.show();
    QElapsedTimer clock;
    clock.start();
    root->start(store, std::make_unique<kt::AppServices>(store, workspace, keychain));
    const bool shown =
        QTest::qWaitFor([&] { return root->application() && root->application()->multiWindowRoot(); }, 60'000);
    return shown ? clock.elapsed() : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kt::Console::setSink([](const QString&) {});
    kt::test::TestHttpsServer server;
    server.route("POST", "/v1/auth/token/renew", kt::test::TestReply::neverAnswer());
    kt::test::TestHttpsServer trickling;
    trickling.route("POST", "/v1/auth/token/renew", kt::test::TestReply::trickle(1000ms));
    kt::test::TestHttpsServer closing;
    closing.route("POST", "/v1/auth/token/renew", kt::test::TestReply::closeAtOnce());
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString nobody = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    const struct {
        const char* name;
        QString origin;
    } services[] = {
        {"silent", server.origin()},
        {"trickling", trickling.origin()},
        {"closing", closing.origin()},
        {"not listening", nobody},
    };
    std::printf("%-16s %s\n", "account service", "splash to workspace (ms)");
    for (const auto& service : services)
        std::printf("%-16s %lld\n", service.name, static_cast<long long>(timeToWorkspace(service.origin)));
    return 0;
}
