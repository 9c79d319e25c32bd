/*
 * Drives ConnectivityService with a scripted resolver and a hand-moved clock, so going online and
 * offline is checked without a network or real waiting. The fake supplies the look-up result, the
 * service turns it into an online flag, and a listener records the changes. The last test leaves
 * the fake out and resolves localhost for real.
 */
#include "kt01/services/online/connectivity_service.h"

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/clock.h"

namespace kt {
namespace {

using test::waitForTask;

// A resolver whose answer the test sets; it counts its look-ups.
struct FakeNetwork {
    QList<QHostAddress> answer;
    bool fail = false;
    int lookups = 0;
    QString lastHost;

    // The lambda captures this, so the fake must outlive the service holding the resolver;
    // declaring it before the service gives that order. Taking the host by value keeps it in the
    // coroutine frame.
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
    ManualClock clock;
    // Installed before the service exists, so its probe timer runs on the manual clock.
    const ScopedClock installed(clock);
    FakeNetwork network;
    ConnectivityService service(kBase, network.resolver(), std::chrono::milliseconds(20));
    QList<bool> seen;
    service.addListener([&] { seen.append(service.isOnline()); });

    waitForTask(service.initialize());
    EXPECT_FALSE(service.isOnline());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(network.lastHost, QStringLiteral("accounts.example.test"));
    EXPECT_EQ(network.lookups, 1);

    // The probe repeats at its interval; the fake answers at once.
    network.answer = {QHostAddress(QStringLiteral("192.0.2.1"))};
    clock.advance(std::chrono::milliseconds(19));
    EXPECT_FALSE(service.isOnline());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(service.isOnline());
    // Three more intervals of 20 ms bring the two look-ups so far to 5. The state stays online, so
    // the listener isn't called again.
    clock.advance(std::chrono::milliseconds(60));
    EXPECT_EQ(network.lookups, 5);
    EXPECT_EQ(seen, QList<bool>{true});

    // A resolver that throws counts as offline, and the exception must not escape the probe.
    network.fail = true;
    clock.advance(std::chrono::milliseconds(20));
    EXPECT_FALSE(service.isOnline());
    EXPECT_EQ(seen, (QList<bool>{true, false}));

    service.dispose();
    const int afterDispose = network.lookups;
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(network.lookups, afterDispose);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(ConnectivityServiceTest, AnswersThatCountAsOffline)
{
    FakeNetwork network;
    // The list is not empty, but a null address doesn't count as an answer.
    network.answer = {QHostAddress()};
    ConnectivityService nullAddress(kBase, network.resolver());
    waitForTask(nullAddress.initialize());
    EXPECT_FALSE(nullAddress.isOnline());

    // An empty base address has no host, so initialize finishes without a look-up.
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
