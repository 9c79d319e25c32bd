// One reported change of a document: what kind of object changed, which one, and its new state.
// Panels and dialogs make them; the document broadcasts them to every window and panel.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

enum class ChangeType { created, updated, loaded, saved };

// "created", "updated", "loaded", "saved"
QString changeTypeName(ChangeType type);

class DataChange {
public:
    DataChange(ChangeType changeType, QString entityType, std::optional<QString> entityId = {},
        std::optional<Json> newValue = {}, std::optional<QString> description = {});

    // A session placement: {"id", "day", "hour", "status"} under entity type "session".
    static DataChange sessionPlacement(qint64 sessionId, int day, int hour, int status);

    const QString& id() const { return m_id; }
    const Timestamp& timestamp() const { return m_timestamp; }
    ChangeType changeType() const { return m_changeType; }
    const QString& entityType() const { return m_entityType; }
    const std::optional<QString>& entityId() const { return m_entityId; }
    // Nothing produces an old value; it is written as null.
    const std::optional<Json>& oldValue() const { return m_oldValue; }
    const std::optional<Json>& newValue() const { return m_newValue; }
    const std::optional<QString>& description() const { return m_description; }

    // "id", "timestamp", "changeType", "entityType", "entityId", "oldValue", "newValue",
    // "description"; absent values are null.
    Json toJson() const;
    // "DataChange(id: <id>, type: <type>, entity: <entityType>, entityId: <entityId>, time: <timestamp>)"
    QString toString() const;

private:
    QString m_id;
    Timestamp m_timestamp;
    ChangeType m_changeType;
    QString m_entityType;
    std::optional<QString> m_entityId;
    std::optional<Json> m_oldValue;
    std::optional<Json> m_newValue;
    std::optional<QString> m_description;
};

}  // namespace kt
