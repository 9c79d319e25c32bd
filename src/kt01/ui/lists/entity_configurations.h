// The seven kinds of school object the generic list manages, one accessor each; every call
// builds a new configuration. Course lectures and student groups live in the course selected in
// the school tree; the other kinds in the school.
#pragma once

#include <QString>

#include "kt01/ui/lists/entity_configuration.h"

namespace kt {

class CourseLecture;
class Meeting;
class StandBy;

EntityConfiguration courseLectureConfig();
EntityConfiguration studentGroupConfig();
EntityConfiguration standByConfig();
EntityConfiguration meetingConfig();
EntityConfiguration courseConfig();
EntityConfiguration roomConfig();
EntityConfiguration professorConfig();

// The configuration of a list name ("professorConfig", ...), as the panel factory names them;
// raises for an unknown name.
EntityConfiguration configurationNamed(const QString& name);

// "Break" and "Lunch" for the two system lectures, otherwise the lecture's name.
QString courseLectureDisplayName(const CourseLecture& lecture);
// The stand-by's additional text, else the kind its name mentions ("Backup"), else "-".
QString standByType(const StandBy& standBy);
// The kind the meeting's additional text or name mentions ("Committee"), else "-".
QString meetingType(const Meeting& meeting);

}  // namespace kt
