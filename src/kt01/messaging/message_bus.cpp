/*
 * Delivers messages by topic, remembers the last one of each topic and logs every step in a
 * bounded history. A send stores its message first, then runs the callbacks, records the event and
 * at last notifies the bus's listeners, so a callback that asks for the last message already sees
 * the one being delivered. Errors from callbacks end on the console and do not reach the sender.
 */
#include "kt01/messaging/message_bus.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {
// Calls the callback; a failure is written as failurePrefix + the error's text. True on success.
bool deliver(const MessageBus::Callback& callback, const MessageBus::Message& message, const QString& failurePrefix)
{
    try {
        callback(message);
        return true;
    } catch (...) {
        Console::print(failurePrefix + errorText(std::current_exception()));
        return false;
    }
}
}  // namespace

std::unique_ptr<MessageBus> MessageBus::local()
{
    return std::make_unique<MessageBus>();
}

MessageBus::SubscriptionToken MessageBus::subscribe(const QString& topic, Callback callback, bool replayLast)
{
    // The first use of a topic creates its list. The callback is not moved into it, because the
    // replay below still calls it.
    const SubscriptionToken token = m_subscribers[topic].add(callback);
    record(MessageEventType::subscribe, topic, std::nullopt, 0);

    const auto last = m_lastMessages.find(topic);
    if (replayLast && last != m_lastMessages.end()) {
        // The callback works on a copy: it may send on this topic itself, which would overwrite
        // the stored message while it is being read.
        const Message copy = last->second;
        // A replay that fails leaves no replay event, but the subscription stays.
        if (deliver(
                callback, copy, QStringLiteral("Error replaying message for topic ") + topic + QStringLiteral(": ")))
            record(MessageEventType::replay, topic, copy, 1);
    }
    return token;
}

void MessageBus::unsubscribe(const QString& topic, SubscriptionToken token)
{
    // Looks the topic up with find, so an unknown topic does not gain an empty list.
    if (const auto it = m_subscribers.find(topic); it != m_subscribers.end())
        it->second.remove(token);
    record(MessageEventType::unsubscribe, topic, std::nullopt, 0);
}

void MessageBus::send(const QString& topic, const Message& message)
{
    m_lastMessages[topic] = message;
    std::size_t receivers = 0;
    if (const auto it = m_subscribers.find(topic); it != m_subscribers.end()) {
        const QString failurePrefix =
            QStringLiteral("Error in message callback for topic ") + topic + QStringLiteral(": ");
        receivers = it->second.deliver(
            [&failurePrefix](const std::exception_ptr& error) { Console::print(failurePrefix + errorText(error)); },
            message);
    }
    record(MessageEventType::send, topic, message, static_cast<int>(receivers));
    notifyListeners();
}

std::optional<MessageBus::Message> MessageBus::lastMessage(const QString& topic) const
{
    const auto it = m_lastMessages.find(topic);
    if (it == m_lastMessages.end())
        return std::nullopt;
    return it->second;
}

std::size_t MessageBus::subscriberCount(const QString& topic) const
{
    const auto it = m_subscribers.find(topic);
    return it == m_subscribers.end() ? 0 : it->second.size();
}

void MessageBus::record(MessageEventType type, const QString& topic, std::optional<Message> data, int subscriberCount)
{
    m_history.push_back(MessageEvent{type, topic, std::move(data), Timestamp::now(), subscriberCount});
    // Each call adds one entry, so dropping one is enough: the 101st event pushes out the oldest.
    if (m_history.size() > kHistoryLimit)
        m_history.pop_front();
}

}  // namespace kt
