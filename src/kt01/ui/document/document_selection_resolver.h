// Turns a row of the school tree (its node type and decimal id) into the model object that the
// document window shows, logging each step to the console. Branch rows have no id and give no
// object; "groups" and "lectures" rows under a course carry the course's id and give the course.
#pragma once

#include <optional>

#include <QString>

namespace kt {

class KTObject;
class School;

namespace DocumentSelectionResolver {

// The object named by the row, or null when the id is absent, names nothing or the lookup fails.
KTObject* resolve(const School& school, const QString& nodeType, const std::optional<QString>& nodeId);

}  // namespace DocumentSelectionResolver

}  // namespace kt
