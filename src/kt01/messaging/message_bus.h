// Topic messages between the widgets of one document window: the school tree publishes its
// selection, panels subscribe. Each window content owns its own bus (MessageBus::local()), so
// windows never see each other's messages. Delivery is synchronous, on the UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "kt01/messaging/message_event.h"
#include "kt01/utils/callback_list.h"
#include "kt01/utils/notifier.h"

namespace kt {

class MessageBus : public Notifier {
public:
    using Message = QVariantMap;
    using Callback = std::function<void(const Message&)>;
    // Identifies one subscription; C++ callbacks cannot be compared, so unsubscribing uses it.
    using SubscriptionToken = CallbackList<const Message&>::Token;

    static constexpr std::size_t kHistoryLimit = 100;

    // A new, empty bus.
    static std::unique_ptr<MessageBus> local();

    // Appends the callback to the topic's subscribers (a callback subscribed twice is called
    // twice) and records a subscribe event. With replayLast, a message sent on the topic before
    // is delivered to the callback at once and recorded as a replay.
    SubscriptionToken subscribe(const QString& topic, Callback callback, bool replayLast = false);
    // Removes that subscription of the topic; records an unsubscribe event in every case (an
    // unknown token is harmless).
    void unsubscribe(const QString& topic, SubscriptionToken token);
    // Keeps the message as the topic's last one, delivers it to the topic's subscribers of this
    // moment in subscription order (a failing callback is logged and the others still run),
    // records a send event and notifies the bus's listeners. A subscriber that unsubscribes before
    // its turn (its panel deleted by an earlier subscriber) is not called; one that subscribes
    // during the delivery receives the next message.
    void send(const QString& topic, const Message& message);

    std::optional<Message> lastMessage(const QString& topic) const;
    std::size_t subscriberCount(const QString& topic) const;
    // Oldest first, at most kHistoryLimit entries.
    const std::deque<MessageEvent>& history() const { return m_history; }

private:
    void record(MessageEventType type, const QString& topic, std::optional<Message> data, int subscriberCount);

    // A topic keeps its list once used, even empty, so its tokens are never handed out twice and
    // a delivery never outlives the list it walks.
    std::map<QString, CallbackList<const Message&>> m_subscribers;
    std::map<QString, Message> m_lastMessages;
    std::deque<MessageEvent> m_history;
};

}  // namespace kt
