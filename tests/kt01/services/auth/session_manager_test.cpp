/*
 * Checks when a session manager renews the saved token and when it tells its listeners, at start,
 * on resume and when reachability changes. A fixture puts a token into the secret store, decides
 * through a fake resolver whether the service is reachable, and then builds the manager. Renewals
 * are counted as requests at a local server and notifications by a listener. Both totals keep
 * growing, so tests that look at a later step compare differences.
 */
#include "kt01/services/auth/session_manager.h"

#include <QTest>

#include <gtest/gtest.h>

#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

// Valid and Expired are tokens ten minutes before and after their expiry, 600 or -600 seconds from
// now.
enum class Saved { None, Valid, Expired };

// A session manager over a local server; reachability is what the fake resolver answers.
class SessionFixture {
public:
    // The token is stored before the manager exists, as if left by an earlier run.
    SessionFixture(bool online, Saved saved)
    {
        server.route("POST", "/v1/auth/token/renew", [this](const test::RecordedRequest&) {
            return TestReply::json(
                200, QByteArray::fromStdString(Json{{"accessToken", toUtf8(test::tokenExpiringIn(7200))}}.dump()));
        });
        if (saved != Saved::None)
            waitForTask(secrets.write(
                QString::fromLatin1(TokenStore::kKey), test::tokenExpiringIn(saved == Saved::Valid ? 600 : -600)));
        auto connectivity = std::make_unique<ConnectivityService>(
            endpoint.apiBaseUrl,
            [this](QString) -> QCoro::Task<QList<QHostAddress>> {
                // One address means reachable and an empty list means not. The flag is read at
                // each call, so a test can change it while the manager is running.
                co_return reachable ? QList<QHostAddress>{QHostAddress::LocalHost} : QList<QHostAddress>{};
            },
            std::chrono::milliseconds(20));
        reachable = online;
        manager = std::make_unique<SessionManager>(tokens, std::move(connectivity));
        manager->addListener([this] { ++notified; });
    }
    // Runs before any member is destroyed, so the manager is shut down while the token manager,
    // stores and server it works with still exist.
    ~SessionFixture() { manager->dispose(); }

    // Holds because renewals are the only requests these tests cause.
    int renewals() const { return int(server.requests().size()); }

    bool reachable = false;
    TestHttpsServer server;
    ServiceEndpoint endpoint = test::testEndpoint(server);
    InMemorySecretStore secrets;
    TokenStore store{secrets, nullptr};
    TokenManager tokens{store, endpoint};
    std::unique_ptr<SessionManager> manager;
    int notified = 0;
};

// At start an expired token is worth a renewal attempt too, unlike on resume. The single
// notification comes in every case, whether or not something was renewed.
TEST(SessionManagerTest, StartRenewsOnlyWhenReachableWithAToken)
{
    const struct {
        bool online;
        Saved saved;
        int renewals;
    } cases[] = {
        {true, Saved::Valid, 1},
        {true, Saved::Expired, 1},
        {true, Saved::None, 0},
        {false, Saved::Valid, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.online << ' ' << int(c.saved));
        SessionFixture session(c.online, c.saved);
        waitForTask(session.manager->initialize());
        EXPECT_EQ(session.manager->isOnline(), c.online);
        EXPECT_EQ(session.renewals(), c.renewals);
        EXPECT_EQ(session.notified, 1);
    }
}

// On resume an expired or absent token is reported without a request, online or not. A valid one
// is renewed when online, and when offline nothing has changed, so nobody is told.
TEST(SessionManagerTest, ResumeMatrix)
{
    const struct {
        Saved saved;
        bool online;
        int renewals;
        int notifications;
    } cases[] = {
        {Saved::Valid, true, 1, 1},
        {Saved::Expired, true, 0, 1},
        {Saved::Expired, false, 0, 1},
        {Saved::None, true, 0, 1},
        {Saved::Valid, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.saved) << ' ' << c.online);
        SessionFixture session(c.online, c.saved);
        waitForTask(session.manager->initialize());
        // A saved token's renewal at start would make it valid; resume sees the saved one.
        const std::optional<QString> saved = waitForTask(session.secrets.read(QString::fromLatin1(TokenStore::kKey)));
        // In the online cases the start has replaced the saved token with one good for 7200
        // seconds. Without putting a token of the wanted kind back, the expired case would resume
        // with a valid one.
        if (saved)
            waitForTask(session.tokens.storeToken(test::tokenExpiringIn(c.saved == Saved::Valid ? 600 : -600)));
        // For a valid token online the start has already made one request, so the total goes from
        // 1 to 2 and the difference is the expected 1.
        const int renewalsBefore = session.renewals();
        const int notifiedBefore = session.notified;
        waitForTask(session.manager->onAppResume());
        EXPECT_EQ(session.renewals() - renewalsBefore, c.renewals);
        EXPECT_EQ(session.notified - notifiedBefore, c.notifications);
    }
}

TEST(SessionManagerTest, ReachabilityChangesAreTold)
{
    SessionFixture session(false, Saved::None);
    waitForTask(session.manager->initialize());
    EXPECT_EQ(session.notified, 1);
    session.reachable = true;
    // Runs the event loop for up to five seconds. The test itself calls nothing on the manager, so
    // the change has to be noticed by the connectivity check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.manager->isOnline(); }, 5000));
    EXPECT_EQ(session.notified, 2);
}

}  // namespace
}  // namespace kt
