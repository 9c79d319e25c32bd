// The closed vocabulary of validation findings. Each kind has a numeric code that is part of the
// vocabulary, a name that documents and uploads carry, and the severity a problem of that kind
// gets when its check gives none.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "kt01/objects/problem_severity.h"

namespace kt {

enum class ProblemType {
    none,
    sessionsFromProfessorColliding,
    noLecturesAssigned,
    noProfessorAssigned,
    veryDifficultDay,
    veryEasyDay,
    noGroupsAssigned,
    schoolWithoutCourses,
    schoolWithoutProfessors,
    noSublecturesAssigned,
    meetingNotFixed,
    noRoomAssigned,
    schoolWithoutRooms,
    sessionNotFixed,
    sessionsColliding,
    profileDaysFree,
    profileMorningsFree,
    profileAfternoonsFree,
    profileMaxGaps,
    profileMinGaps,
    profileMinStay,
    profileMaxStay,
    profileMaxSessions,
    distanceInDays,
    profileMorningsUsed,
    profileAfternoonsUsed,
    profileConsecutiveDays,
    profileMaxSessionsDay,
    roomCategoryUsedTooMuch,
    numStudentsTooHigh,
    roomRepeatedInSynch,
    sessionsLengthIncorrect,
    timeConstraint,
    resourceMissing,
    tooManySessions,
    tooManySessionsWarning,
    tooFewSessions,
    sessionLengthIncorrect,
    borderLectureIncorrect,
    borderLunchIncorrect,
    weekGroupsMismatch,
    sessionDuplicated,
    multiSessionInvalid,
    itinerarySessionCountMismatch,
    itineraryHasLectureGroup,
    itineraryHasRelation,
    itineraryHasSynchronization,
    itineraryWrongDuration,
    itineraryTooManyAssignments,
    relationInvalid,
    impossibleToPlace,
    optionalLectureIssue,
    courseWithoutLectures,
    sessionUnassigned,
    insufficientProfessors,
    insufficientRooms,
    professorRepeatedInSynch,
    duplicateTutorAssignment,
    sessionOnForbiddenSlot,
    sessionOnDiscouragedSlot,
    profileBalancedDays,
    duplicateCourseName,
    validationNotPerformed,
};

// Every kind in declaration order.
const std::vector<ProblemType>& allProblemTypes();
// The kind's code (sessionsColliding → 28, validationNotPerformed → 999).
int problemTypeCode(ProblemType type);
// The kind's name as written to JSON ("sessionsColliding").
QString problemTypeName(ProblemType type);
// The kind with that name, or none when no kind has it.
std::optional<ProblemType> problemTypeFromName(const QString& name);
// The severity a problem of this kind gets when its check gives none.
ProblemSeverity defaultSeverity(ProblemType type);

}  // namespace kt
