// One reported change of a document: what kind of object changed, which one, and its new state.
// Panels and dialogs make them; the document broadcasts them to every window and panel.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

enum class ChangeType { created, updated, loaded, saved };

// The entity types of change records. Whoever reports a change names the kind of what changed
// with one of these; listeners compare against them.
namespace change_entity {
// The document was read ("loaded") or written ("saved").
inline const QString document = QStringLiteral("document");
// Many sessions were placed, freed or fixed at once (a solver run, a pending solution accepted or
// discarded, a lecture edit that rebuilds sessions): every panel reloads its sessions.
inline const QString schedule = QStringLiteral("schedule");
// One session was placed; the new value is DataChange::sessionPlacement's map.
inline const QString session = QStringLiteral("session");
// The school's name, notes or logo.
inline const QString school = QStringLiteral("school");
inline const QString course = QStringLiteral("course");
inline const QString courseLecture = QStringLiteral("course_lecture");
inline const QString groupLecture = QStringLiteral("group_lecture");
// A student group (also a diversification group).
inline const QString group = QStringLiteral("group");
inline const QString professor = QStringLiteral("professor");
inline const QString room = QStringLiteral("room");
inline const QString meeting = QStringLiteral("meeting");
// A constraint profile of professors or lectures.
inline const QString profile = QStringLiteral("profile");
}  // namespace change_entity

// "created", "updated", "loaded", "saved"
QString changeTypeName(ChangeType type);

class DataChange {
public:
    DataChange(ChangeType changeType, QString entityType, std::optional<QString> entityId = {},
        std::optional<Json> newValue = {}, std::optional<QString> description = {});

    // A session placement: {"id", "day", "hour", "status"} under change_entity::session.
    static DataChange sessionPlacement(
        qint64 sessionId, int day, int hour, int status, std::optional<QString> description = {});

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
