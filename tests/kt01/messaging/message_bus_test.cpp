/*
 * Exercises a bus that hands a message to the subscribers of its topic in the order they
 * subscribed, and logs sends, subscriptions, unsubscriptions and replays in a bounded history. The
 * tests make their own local buses, so no subscriber or event carries over. A Recorder usually
 * plays the subscriber, and the history is then read for event types and counts. The harder cases
 * change the subscribers from inside a callback, where the order of registration decides who has
 * already been called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/messaging/message_bus.h"
#include "support/console_capture.h"

using kt::MessageBus;
using kt::MessageEventType;

namespace {
const QString kTopic = QStringLiteral("tree.selection.changed");

QVariantMap selection(const QString& nodeType)
{
    return {{"nodeType", nodeType}, {"isMultiSelection", false}};
}

// Records the node types a subscriber receives.
struct Recorder {
    QStringList received;
    // The callback holds a pointer to this recorder, so the recorder has to stay in place for as
    // long as messages may be delivered to it.
    MessageBus::Callback callback()
    {
        return [this](const MessageBus::Message& message) { received << message.value("nodeType").toString(); };
    }
};

// Reduces the history to its event types, oldest first, so a test can compare the whole sequence
// at once.
std::vector<MessageEventType> historyTypes(const MessageBus& bus)
{
    std::vector<MessageEventType> types;
    for (const kt::MessageEvent& event : bus.history())
        types.push_back(event.type);
    return types;
}
}  // namespace

TEST(MessageBus, MessageSentBeforeSubscribersIsReplayedOnlyOnRequest)
{
    auto bus = MessageBus::local();
    bus->send(kTopic, selection("professor"));
    ASSERT_EQ(bus->history().size(), 1u);
    EXPECT_EQ(bus->history().back().type, MessageEventType::send);
    EXPECT_EQ(bus->history().back().subscriberCount, 0);

    Recorder plain, replaying;
    bus->subscribe(kTopic, plain.callback());
    // Subscribing with replay hands over the topic's last message at once, before any further
    // send.
    bus->subscribe(kTopic, replaying.callback(), /*replayLast=*/true);

    EXPECT_TRUE(plain.received.isEmpty());
    EXPECT_EQ(replaying.received, QStringList({"professor"}));
    // The replay is logged after the subscription that caused it, and only the second subscription
    // has one.
    EXPECT_EQ(historyTypes(*bus),
        (std::vector{MessageEventType::send, MessageEventType::subscribe, MessageEventType::subscribe,
            MessageEventType::replay}));
    const kt::MessageEvent& replay = bus->history().back();
    // Two subscribers are registered by now, but a replay goes only to the one that asked, so it
    // counts 1.
    EXPECT_EQ(replay.subscriberCount, 1);
    EXPECT_EQ(replay.data, selection("professor"));

    Recorder otherTopic;
    bus->subscribe(QStringLiteral("other"), otherTopic.callback(), true);  // nothing was sent there
    EXPECT_TRUE(otherTopic.received.isEmpty());
    EXPECT_EQ(bus->history().back().type, MessageEventType::subscribe);
}

TEST(MessageBus, SameCallbackTwiceIsCalledTwiceAndUnsubscribeRemovesOneRegistration)
{
    auto bus = MessageBus::local();
    Recorder recorder;
    // Both callbacks come from the same recorder. The token, not the callback, tells the
    // registrations apart, so each has to be kept for its own unsubscribe.
    const auto first = bus->subscribe(kTopic, recorder.callback());
    const auto second = bus->subscribe(kTopic, recorder.callback());

    bus->send(kTopic, selection("room"));
    EXPECT_EQ(recorder.received, QStringList({"room", "room"}));
    EXPECT_EQ(bus->history().back().subscriberCount, 2);

    bus->unsubscribe(kTopic, first);
    bus->send(kTopic, selection("group"));
    EXPECT_EQ(recorder.received, QStringList({"room", "room", "group"}));

    bus->unsubscribe(kTopic, second);
    bus->unsubscribe(kTopic, second);  // no longer registered: harmless, still recorded
    EXPECT_EQ(bus->subscriberCount(kTopic), 0u);
    EXPECT_EQ(historyTypes(*bus).back(), MessageEventType::unsubscribe);
    // The last two events are both unsubscriptions, the second of them for a token that was
    // already gone.
    EXPECT_EQ(bus->history()[bus->history().size() - 2].type, MessageEventType::unsubscribe);
}

TEST(MessageBus, FailingCallbacksAreLoggedAndDoNotStopTheOthers)
{
    auto bus = MessageBus::local();
    Recorder recorder;
    // One callback throws the program's own exception and one a standard exception, and both stand
    // before the recorder. If either got out of the delivery, the recorder would hear nothing.
    bus->subscribe(kTopic, [](const MessageBus::Message&) { throw kt::StateError("no panel"); });
    bus->subscribe(kTopic, [](const MessageBus::Message&) { throw std::runtime_error("boom"); });
    bus->subscribe(kTopic, recorder.callback());
    int busNotifications = 0;
    // The listener is added after the subscriptions, so the single notification counted below
    // belongs to the send as a whole, not to each callback.
    bus->addListener([&] { ++busNotifications; });

    kt::test::ConsoleCapture console;
    bus->send(kTopic, selection("course"));

    EXPECT_EQ(recorder.received, QStringList({"course"}));
    EXPECT_EQ(console.lines(),
        QStringList({
            "Error in message callback for topic tree.selection.changed: no panel",
            "Error in message callback for topic tree.selection.changed: boom",
        }));
    // The count covers the callbacks addressed, including the two that threw.
    EXPECT_EQ(bus->history().back().subscriberCount, 3);
    EXPECT_EQ(busNotifications, 1);
}

TEST(MessageBus, FailedReplayIsLoggedAndNotRecorded)
{
    auto bus = MessageBus::local();
    bus->send(kTopic, selection("room"));
    kt::test::ConsoleCapture console;

    bus->subscribe(
        kTopic, [](const MessageBus::Message&) { throw std::runtime_error("not ready"); }, true);

    EXPECT_EQ(console.lines(), QStringList({"Error replaying message for topic tree.selection.changed: not ready"}));
    // A replay that throws leaves no event of its own, yet the subscription made just before it
    // stands, as the count below shows.
    EXPECT_EQ(historyTypes(*bus), (std::vector{MessageEventType::send, MessageEventType::subscribe}));
    EXPECT_EQ(bus->subscriberCount(kTopic), 1u);
}

// A subscriber that comes during a delivery hears from the next message on; one that leaves before
// its turn is not called (it may be gone), and the count recorded is of the delivery's start.
TEST(MessageBus, ChangesOfSubscribersDuringDeliveryApplyFromTheNextMessage)
{
    auto bus = MessageBus::local();
    Recorder late, removed;
    // Captured by reference because the token exists only after the second subscribe below, while
    // the first callback needs it during delivery.
    MessageBus::SubscriptionToken removedToken = 0;
    bool changed = false;
    bus->subscribe(kTopic, [&](const MessageBus::Message&) {
        // Without this guard the second send would subscribe late once more.
        if (changed)
            return;
        changed = true;
        bus->unsubscribe(kTopic, removedToken);
        bus->subscribe(kTopic, late.callback());
    });
    removedToken = bus->subscribe(kTopic, removed.callback());

    // In this delivery the first callback removes one subscriber and adds another. The removed one
    // is skipped and the new one waits, but the count stays 2 as at the start.
    bus->send(kTopic, selection("first"));
    EXPECT_EQ(bus->history().back().subscriberCount, 2);
    bus->send(kTopic, selection("second"));

    EXPECT_TRUE(removed.received.isEmpty());
    EXPECT_EQ(late.received, QStringList({"second"}));
}

// The panel cache deletes a hidden list while the tree's selection is being delivered: the list
// unsubscribes in its destructor and must not be called afterwards.
TEST(MessageBus, ASubscriberDeletedByAnEarlierOneIsNotCalled)
{
    struct Listener {
        Listener(MessageBus& bus, QStringList& heard)
            : bus(bus)
            , token(bus.subscribe(kTopic, [this, &heard](const MessageBus::Message& message) {
                heard << name + " " + message.value("nodeType").toString();
            }))
        {
        }
        ~Listener() { bus.unsubscribe(kTopic, token); }
        MessageBus& bus;
        QString name = QStringLiteral("list");
        MessageBus::SubscriptionToken token;
    };
    auto bus = MessageBus::local();
    QStringList heard;
    std::unique_ptr<Listener> list;
    // This subscription has to come before the list's own: the container is then called first and
    // can delete the list while its turn is still to come.
    bus->subscribe(kTopic, [&](const MessageBus::Message& message) {
        heard << "container " + message.value("nodeType").toString();
        if (message.value("nodeType") == QStringLiteral("room"))
            list.reset();
    });
    list = std::make_unique<Listener>(*bus, heard);

    // Traced: course reaches container and list; room reaches the container, which deletes the
    // list before its turn; group finds only the container.
    bus->send(kTopic, selection("course"));
    bus->send(kTopic, selection("room"));
    bus->send(kTopic, selection("group"));
    EXPECT_EQ(heard, QStringList({"container course", "list course", "container room", "container group"}));
    EXPECT_EQ(bus->subscriberCount(kTopic), 1u);
}

TEST(MessageBus, HistoryKeepsTheLatest100Events)
{
    auto bus = MessageBus::local();
    // Sends t0 to t100, one event more than the limit of 100, so the oldest, t0, drops out and t1
    // comes to the front.
    for (int i = 0; i < 101; ++i)
        bus->send(QStringLiteral("t%1").arg(i), {});
    ASSERT_EQ(bus->history().size(), MessageBus::kHistoryLimit);
    EXPECT_EQ(bus->history().front().topic, "t1");
    EXPECT_EQ(bus->history().back().topic, "t100");
}

TEST(MessageBus, EachLocalBusIsSeparate)
{
    auto first = MessageBus::local();
    auto second = MessageBus::local();
    Recorder recorder;
    second->subscribe(kTopic, recorder.callback());
    first->send(kTopic, selection("professor"));
    EXPECT_TRUE(recorder.received.isEmpty());
    // The last message is kept per bus as well. A topic without a send there gives no value, not
    // an empty message.
    EXPECT_FALSE(second->lastMessage(kTopic).has_value());
    EXPECT_EQ(first->lastMessage(kTopic), selection("professor"));
}

TEST(MessageEvent, ToJsonWritesKeysInOrder)
{
    const kt::Timestamp when = kt::Timestamp::fromMicroseconds(1'700'000'000'123'456);
    // The values cover number, list, truth value, text, fraction, null and nested map, so the
    // conversion has to go down into containers.
    const QVariantMap data = {
        {"a", 1}, {"b", QVariantList{true, "x", 2.5}}, {"c", QVariant()}, {"d", QVariantMap{{"e", "f"}}}};
    const kt::MessageEvent send{MessageEventType::send, kTopic, data, when, 2};
    // Comparing the dumped text pins the key order too. The time is filled in from the same
    // Timestamp, so the expected text does not depend on the machine's time zone.
    EXPECT_EQ(QString::fromStdString(send.toJson().dump()),
        QStringLiteral(R"({"type":"send","topic":"tree.selection.changed",)"
                       R"("data":{"a":1,"b":[true,"x",2.5],"c":null,"d":{"e":"f"}},)"
                       R"("timestamp":"%1","subscriberCount":2})")
            .arg(when.toIso()));

    const kt::MessageEvent subscribe{MessageEventType::subscribe, kTopic, std::nullopt, when, 0};
    // An event without data still writes the key, with null as its value.
    EXPECT_EQ(subscribe.toJson()["data"], nullptr);
    EXPECT_EQ(subscribe.toJson()["type"], "subscribe");
    EXPECT_EQ(kt::messageEventTypeName(MessageEventType::unsubscribe), "unsubscribe");
    EXPECT_EQ(kt::messageEventTypeName(MessageEventType::replay), "replay");
}
