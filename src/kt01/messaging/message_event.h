// One entry of a message bus's history: a subscription, an unsubscription, a message sent or a
// message replayed to a late subscriber.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

enum class MessageEventType { subscribe, unsubscribe, send, replay };

// "subscribe", "unsubscribe", "send", "replay"
QString messageEventTypeName(MessageEventType type);

struct MessageEvent {
    MessageEventType type;
    QString topic;
    std::optional<QVariantMap> data;  // the message of a send or replay
    Timestamp timestamp;
    int subscriberCount = 0;  // receivers of a send; 1 for a replay; 0 otherwise

    // {"type", "topic", "data", "timestamp", "subscriberCount"} in that order.
    Json toJson() const;
};

}  // namespace kt
