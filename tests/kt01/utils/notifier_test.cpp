#include <gtest/gtest.h>

#include <memory>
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

// A listener may end the notifier that calls it (a panel closing its document): the listeners
// before it have heard the notification, those after it are gone with it, and nothing touches the
// freed notifier.
TEST(Notifier, AListenerMayDestroyTheNotifierWhileItRuns)
{
    auto notifier = std::make_unique<Notifier>();
    QStringList calls;
    notifier->addListener([&] { calls << "first"; });
    notifier->addListener([&] {
        calls << "destroyer";
        notifier.reset();
    });
    notifier->addListener([&] { calls << "after"; });

    notifier->notifyListeners();

    EXPECT_EQ(notifier, nullptr);
    EXPECT_EQ(calls, QStringList({"first", "destroyer"}));
}

// Notifications asked for under a hold reach the listeners once, when the outermost hold ends;
// a hold under which nothing notified ends without a notification.
TEST(NotificationHold, DeliversWhatWasAskedForOnceWhenTheOutermostHoldEnds)
{
    Notifier notifier;
    int calls = 0;
    notifier.addListener([&] { ++calls; });
    {
        kt::NotificationHold outer(notifier);
        {
            kt::NotificationHold inner(notifier);
            for (int step = 0; step < 720; ++step)
                notifier.notifyListeners();
        }
        EXPECT_EQ(calls, 0);
        notifier.notifyListeners();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);

    {
        kt::NotificationHold quiet(notifier);
    }
    EXPECT_EQ(calls, 1);
    notifier.notifyListeners();
    EXPECT_EQ(calls, 2);
}

TEST(Subscription, EndsWithItsScopeAndMovesItsRegistration)
{
    Notifier notifier;
    int calls = 0;
    kt::Subscription moved;
    {
        kt::Subscription scoped = notifier.subscribe([&] { ++calls; });
        EXPECT_TRUE(scoped.isActive());
        notifier.notifyListeners();
        moved = std::move(scoped);
        EXPECT_FALSE(scoped.isActive());
    }
    // The moved-from subscription ended without removing the registration it gave away.
    notifier.notifyListeners();
    EXPECT_EQ(calls, 2);
    moved.reset();
    notifier.notifyListeners();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(notifier.listenerCount(), 0u);
}

TEST(Subscription, OverwritingEndsTheOldRegistration)
{
    Notifier notifier;
    int first = 0;
    int second = 0;
    kt::Subscription subscription = notifier.subscribe([&] { ++first; });
    subscription = notifier.subscribe([&] { ++second; });
    notifier.notifyListeners();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(notifier.listenerCount(), 1u);
}

TEST(Subscription, OutlivesItsNotifierAndADisposedNotifierGivesNone)
{
    kt::Subscription subscription;
    {
        Notifier notifier;
        subscription = notifier.subscribe([] {});
        EXPECT_TRUE(subscription.isActive());
    }
    EXPECT_FALSE(subscription.isActive());
    subscription.reset();  // must not touch the destroyed notifier

    Notifier disposed;
    disposed.dispose();
    EXPECT_FALSE(disposed.subscribe([] {}).isActive());
}
