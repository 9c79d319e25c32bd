// The vocabulary of a course's diversification programme: the role of a course lecture and the
// kind of a student group.
#pragma once

#include <QString>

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

}  // namespace kt
