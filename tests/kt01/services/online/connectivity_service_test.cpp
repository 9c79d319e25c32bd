#include "kt01/services/online/connectivity_service.h"

#include <QTest>

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt {
namespace {

using test::waitForTask;

// A resolver whose answer the test sets; it counts its look-ups.
struct FakeNetwork {
    QList<QHostAddress> answer;
    bool fail = false;
    int lookups = 0;
    QString lastHost;

    ConnectivityService::Resolver resolver()
    {
        return [this](QString host) -> QCoro::Task<QList<QHostAddress>> {
            ++lookups;
            lastHost = host;
            if (fail)
                throw std::runtime_error("no network");
            // A copy: QCoro moves from an lvalue handed to co_return.
            const QList<QHostAddress> addresses = answer;
            co_return addresses;
        };
    }
};

const QString kBase = QStringLiteral("https://accounts.example.test:8443/v1");

TEST(ConnectivityServiceTest, OfflineAtStartThenBackOnline)
{
    FakeNetwork network;
    ConnectivityService service(kBase, network.resolver(), std::chrono::milliseconds(20));
    QList<bool> seen;
    service.addListener([&] { seen.append(service.isOnline()); });

    waitForTask(service.initialize());
    EXPECT_FALSE(service.isOnline());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(network.lastHost, QStringLiteral("accounts.example.test"));

    network.answer = {QHostAddress(QStringLiteral("192.0.2.1"))};
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.isOnline(); }, 5000));
    const int lookups = network.lookups;
    EXPECT_TRUE(QTest::qWaitFor([&] { return network.lookups >= lookups + 3; }, 5000));
    EXPECT_EQ(seen, QList<bool>{true});

    network.fail = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.isOnline(); }, 5000));
    EXPECT_EQ(seen, (QList<bool>{true, false}));

    service.dispose();
    const int afterDispose = network.lookups;
    QTest::qWait(100);
    EXPECT_EQ(network.lookups, afterDispose);
}

TEST(ConnectivityServiceTest, AnswersThatCountAsOffline)
{
    FakeNetwork network;
    network.answer = {QHostAddress()};
    ConnectivityService nullAddress(kBase, network.resolver());
    waitForTask(nullAddress.initialize());
    EXPECT_FALSE(nullAddress.isOnline());

    ConnectivityService noService(QString(), network.resolver());
    const int lookups = network.lookups;
    waitForTask(noService.initialize());
    EXPECT_FALSE(noService.isOnline());
    EXPECT_EQ(network.lookups, lookups);
}

TEST(ConnectivityServiceTest, TheSystemResolverAnswersForLocalhost)
{
    ConnectivityService service(QStringLiteral("https://localhost/v1"));
    waitForTask(service.initialize());
    EXPECT_TRUE(service.isOnline());
    service.dispose();
}

}  // namespace
}  // namespace kt
