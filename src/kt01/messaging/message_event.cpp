/*
 * Turns an entry of the bus history into JSON, with the event type spelled out as text.
 */
#include "kt01/messaging/message_event.h"

namespace kt {

QString messageEventTypeName(MessageEventType type)
{
    switch (type) {
    case MessageEventType::subscribe:
        return QStringLiteral("subscribe");
    case MessageEventType::unsubscribe:
        return QStringLiteral("unsubscribe");
    case MessageEventType::send:
        return QStringLiteral("send");
    case MessageEventType::replay:
        return QStringLiteral("replay");
    }
    // Reached only by a value outside the enumeration, which gives an empty text.
    return {};
}

Json MessageEvent::toJson() const
{
    Json json = Json::object();
    json["type"] = messageEventTypeName(type);
    json["topic"] = topic;
    // An event without a message keeps its "data" key with null, so the set of keys is the same
    // for every entry.
    json["data"] = data ? json::fromVariant(*data) : Json(nullptr);
    json["timestamp"] = timestamp.toIso();
    json["subscriberCount"] = subscriberCount;
    return json;
}

}  // namespace kt
