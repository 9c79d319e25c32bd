// One finding about a document: a collision, a shortfall, a violated profile, a structural gap,
// or a failure while loading, saving or validating. A plain record, not changed once built; the
// source it names is a non-owning pointer into the document's school, which keeps removed
// objects alive until the document closes.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "kt01/objects/problem_severity.h"
#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"
#include "kt01/validation/problem_type.h"

namespace kt {

class KTObject;

// What a check may say about a finding besides its texts and source.
struct ProblemOptions {
    ProblemType problemType = ProblemType::none;
    // Absent: the problem type's default severity.
    std::optional<ProblemSeverity> severity;
    std::optional<QString> entityId;
    std::optional<QString> entityType;
    // A JSON object of extra data of the finding, or absent.
    std::optional<Json> metadata;
};

class TimetableProblem {
public:
    using Options = ProblemOptions;

    // A finding about a session is filed under the session's lecture (or its meeting): the
    // source, entity id and entity type are re-targeted there. Never fails.
    TimetableProblem(QString title, QString description, KTObject* source = nullptr, Options options = {});

    const QString& id() const { return m_id; }
    ProblemSeverity severity() const { return m_severity; }
    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }
    ProblemType problemType() const { return m_problemType; }
    KTObject* source() const { return m_source; }
    const Timestamp& timestamp() const { return m_timestamp; }
    const std::optional<QString>& entityId() const { return m_entityId; }
    const std::optional<QString>& entityType() const { return m_entityType; }
    const std::optional<Json>& metadata() const { return m_metadata; }

    // "id", "severity", "title", "description", "problemType", "timestamp", "entityId",
    // "entityType", "metadata"; absent values are null and the source is not written.
    Json toJson() const;
    // "TimetableProblem(id: <id>, severity: <severity>, title: <title>)"
    QString toString() const;

    // Asks the workspace to show the object this problem is about; errors are logged, never
    // raised. Does nothing while no navigator is installed.
    void navigateTo() const;
    using Navigator = std::function<void(const TimetableProblem&)>;
    // Installed by the workspace that can navigate; an empty function removes it.
    static void setNavigator(Navigator navigator);

private:
    // Files a finding about a session under its lecture; other sources are kept as given.
    void retargetSource();

    QString m_id;
    ProblemSeverity m_severity;
    QString m_title;
    QString m_description;
    ProblemType m_problemType;
    KTObject* m_source = nullptr;
    Timestamp m_timestamp;
    std::optional<QString> m_entityId;
    std::optional<QString> m_entityType;
    std::optional<Json> m_metadata;
};

// The entity type a finding about a session of this lecture kind is filed under
// ("GroupSubLecture" → "group_sub_lecture", "Meeting" → "meeting", ...).
QString lectureEntityType(const QString& lectureClassName);

}  // namespace kt
