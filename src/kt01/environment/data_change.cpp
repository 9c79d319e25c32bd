/*
 * Builds change records and renders them as JSON or as one line of text. The constructor stamps
 * the id and time, and the output methods only read. sessionPlacement must use the same "day",
 * "hour" and "status" keys that DataEnvironment::applySessionChange reads.
 */
#include "kt01/environment/data_change.h"

namespace kt {

QString changeTypeName(ChangeType type)
{
    switch (type) {
    case ChangeType::created:
        return QStringLiteral("created");
    case ChangeType::updated:
        return QStringLiteral("updated");
    case ChangeType::loaded:
        return QStringLiteral("loaded");
    case ChangeType::saved:
        return QStringLiteral("saved");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return {};
}

// The id is the time in milliseconds: 1700000000123456 µs gives "1700000000123". Records made
// within one millisecond share it.
DataChange::DataChange(ChangeType changeType, QString entityType, std::optional<QString> entityId,
    std::optional<Json> newValue, std::optional<QString> description)
    : m_id(QString::number(Timestamp::now().microsecondsSinceEpoch() / 1000))
    , m_timestamp(Timestamp::now())
    , m_changeType(changeType)
    , m_entityType(std::move(entityType))
    , m_entityId(std::move(entityId))
    , m_newValue(std::move(newValue))
    , m_description(std::move(description))
{
}

DataChange DataChange::sessionPlacement(
    qint64 sessionId, int day, int hour, int status, std::optional<QString> description)
{
    // The id appears twice: as text for the lookup by entity id, and as a number in the map.
    return DataChange(ChangeType::updated, change_entity::session, QString::number(sessionId),
        Json{{"id", sessionId}, {"day", day}, {"hour", hour}, {"status", status}}, std::move(description));
}

Json DataChange::toJson() const
{
    Json out = Json::object();
    out["id"] = m_id;
    out["timestamp"] = m_timestamp.toIso();
    out["changeType"] = changeTypeName(m_changeType);
    out["entityType"] = m_entityType;
    out["entityId"] = json::optionalText(m_entityId);
    out["oldValue"] = m_oldValue.value_or(Json());
    out["newValue"] = m_newValue.value_or(Json());
    out["description"] = json::optionalText(m_description);
    return out;
}

QString DataChange::toString() const
{
    // A single arg call substitutes in one pass, so a "%2" inside an entity id stays as it is.
    return QStringLiteral("DataChange(id: %1, type: %2, entity: %3, entityId: %4, time: %5)")
        .arg(m_id, changeTypeName(m_changeType), m_entityType, m_entityId.value_or(QStringLiteral("null")),
            m_timestamp.toIso());
}

}  // namespace kt
