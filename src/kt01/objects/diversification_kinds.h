// The vocabulary of a course's diversification programme: the role of a course lecture, the
// kind of a student group and the topics of the programme (kept by their course).
#pragma once

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

// common: outside the topics; substitute and main: typed lectures of a topic.
enum class DiverRole { common, substitute, main };

// normal groups take the common and substitute lectures; a diversification group gathers
// students of its feeder groups for the main lectures.
enum class GroupKind { normal, diversification };

// "common", "substitute", "main".
QString diverRoleName(DiverRole role);
// The role with exactly that name; any other text gives common.
DiverRole diverRoleFromName(const QString& name);

// A named topic of a course's programme; the typed (substitute and main) lectures of the course
// belong to one topic each. A plain value owned by its course.
struct DiversificationTopic {
    qint64 id = 0;  // may be reassigned
    QString name;

    // {"id": id, "name": name}
    Json toJson() const;
    // Missing or null keys read as 0 and "". Raises TypeError for a value of another kind and
    // RangeError for an id beyond 2^53 in magnitude.
    static DiversificationTopic fromJson(const Json& json);

    friend bool operator==(const DiversificationTopic&, const DiversificationTopic&) = default;
};

}  // namespace kt
