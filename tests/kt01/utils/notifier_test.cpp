#include <gtest/gtest.h>

#include <stdexcept>

#include "kt01/utils/notifier.h"
#include "support/console_capture.h"

using kt::Notifier;

TEST(Notifier, CallsInOrderAndIsolatesFailingCallbacks)
{
    Notifier notifier;
    QStringList calls;
    notifier.addListener([&] { calls << "first"; });
    notifier.addListener([&] { throw std::runtime_error("boom"); });
    notifier.addListener([&] { calls << "third"; });

    kt::test::ConsoleCapture console;
    notifier.notifyListeners();

    EXPECT_EQ(calls, QStringList({"first", "third"}));
    EXPECT_TRUE(console.contains("boom"));
}

TEST(Notifier, RemovalDuringNotificationAndDispose)
{
    Notifier notifier;
    int second = 0;
    Notifier::Token secondToken = 0;
    notifier.addListener([&] { notifier.removeListener(secondToken); });
    secondToken = notifier.addListener([&] { ++second; });

    notifier.notifyListeners();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(notifier.listenerCount(), 1u);

    notifier.dispose();
    EXPECT_EQ(notifier.addListener([] {}), 0u);
    EXPECT_EQ(notifier.listenerCount(), 0u);
}
