/*
 * Answers questions about a problem kind from one constant table, kTypes. Code, name and severity
 * are looked up through info(), which uses the enum value as the row index, so the rows must stand
 * in the order of the enumerators. The way back from a name is a search through the same rows, and
 * allProblemTypes() copies the kinds out of them once. Adding a kind therefore takes an enumerator
 * and a row at the same position.
 */
#include "kt01/validation/problem_type.h"

#include <array>

namespace kt {
namespace {

// Holds the name as a plain character pointer so that the whole table can be a compile-time
// constant; problemTypeName() makes the QString when it is asked for.
struct TypeInfo {
    ProblemType type;
    // Independent of the enum value and of the row's position, so it must be written out for each
    // kind and cannot be computed from either.
    int code;
    const char* name;
    ProblemSeverity severity;
};

// Short names that keep each table row on one line; they are visible only inside this source file.
constexpr ProblemSeverity I = ProblemSeverity::info;
constexpr ProblemSeverity W = ProblemSeverity::warning;
constexpr ProblemSeverity E = ProblemSeverity::error;

// Declaration order; the codes are not sorted (117 stands before 115 and 116).
constexpr std::array kTypes{
    TypeInfo{ProblemType::none, 0, "none", I},
    TypeInfo{ProblemType::sessionsFromProfessorColliding, 1, "sessionsFromProfessorColliding", E},
    TypeInfo{ProblemType::noLecturesAssigned, 5, "noLecturesAssigned", W},
    TypeInfo{ProblemType::noProfessorAssigned, 7, "noProfessorAssigned", W},
    TypeInfo{ProblemType::veryDifficultDay, 9, "veryDifficultDay", I},
    TypeInfo{ProblemType::veryEasyDay, 10, "veryEasyDay", I},
    TypeInfo{ProblemType::noGroupsAssigned, 12, "noGroupsAssigned", E},
    TypeInfo{ProblemType::schoolWithoutCourses, 13, "schoolWithoutCourses", E},
    TypeInfo{ProblemType::schoolWithoutProfessors, 14, "schoolWithoutProfessors", E},
    TypeInfo{ProblemType::noSublecturesAssigned, 22, "noSublecturesAssigned", W},
    TypeInfo{ProblemType::meetingNotFixed, 23, "meetingNotFixed", E},
    TypeInfo{ProblemType::noRoomAssigned, 24, "noRoomAssigned", E},
    TypeInfo{ProblemType::schoolWithoutRooms, 25, "schoolWithoutRooms", E},
    TypeInfo{ProblemType::sessionNotFixed, 27, "sessionNotFixed", W},
    TypeInfo{ProblemType::sessionsColliding, 28, "sessionsColliding", E},
    TypeInfo{ProblemType::profileDaysFree, 29, "profileDaysFree", W},
    TypeInfo{ProblemType::profileMorningsFree, 30, "profileMorningsFree", I},
    TypeInfo{ProblemType::profileAfternoonsFree, 31, "profileAfternoonsFree", I},
    TypeInfo{ProblemType::profileMaxGaps, 33, "profileMaxGaps", W},
    TypeInfo{ProblemType::profileMinGaps, 34, "profileMinGaps", W},
    TypeInfo{ProblemType::profileMinStay, 36, "profileMinStay", W},
    TypeInfo{ProblemType::profileMaxStay, 37, "profileMaxStay", W},
    TypeInfo{ProblemType::profileMaxSessions, 38, "profileMaxSessions", W},
    TypeInfo{ProblemType::distanceInDays, 40, "distanceInDays", W},
    TypeInfo{ProblemType::profileMorningsUsed, 42, "profileMorningsUsed", W},
    TypeInfo{ProblemType::profileAfternoonsUsed, 43, "profileAfternoonsUsed", W},
    TypeInfo{ProblemType::profileConsecutiveDays, 44, "profileConsecutiveDays", W},
    TypeInfo{ProblemType::profileMaxSessionsDay, 46, "profileMaxSessionsDay", W},
    TypeInfo{ProblemType::roomCategoryUsedTooMuch, 53, "roomCategoryUsedTooMuch", E},
    TypeInfo{ProblemType::numStudentsTooHigh, 54, "numStudentsTooHigh", E},
    TypeInfo{ProblemType::roomRepeatedInSynch, 56, "roomRepeatedInSynch", E},
    TypeInfo{ProblemType::sessionsLengthIncorrect, 57, "sessionsLengthIncorrect", E},
    TypeInfo{ProblemType::timeConstraint, 58, "timeConstraint", E},
    TypeInfo{ProblemType::resourceMissing, 59, "resourceMissing", E},
    TypeInfo{ProblemType::tooManySessions, 60, "tooManySessions", E},
    TypeInfo{ProblemType::tooManySessionsWarning, 61, "tooManySessionsWarning", W},
    TypeInfo{ProblemType::tooFewSessions, 62, "tooFewSessions", E},
    TypeInfo{ProblemType::sessionLengthIncorrect, 63, "sessionLengthIncorrect", E},
    TypeInfo{ProblemType::borderLectureIncorrect, 64, "borderLectureIncorrect", E},
    TypeInfo{ProblemType::borderLunchIncorrect, 65, "borderLunchIncorrect", E},
    TypeInfo{ProblemType::weekGroupsMismatch, 70, "weekGroupsMismatch", E},
    TypeInfo{ProblemType::sessionDuplicated, 71, "sessionDuplicated", E},
    TypeInfo{ProblemType::multiSessionInvalid, 72, "multiSessionInvalid", E},
    TypeInfo{ProblemType::itinerarySessionCountMismatch, 80, "itinerarySessionCountMismatch", E},
    TypeInfo{ProblemType::itineraryHasLectureGroup, 81, "itineraryHasLectureGroup", E},
    TypeInfo{ProblemType::itineraryHasRelation, 82, "itineraryHasRelation", E},
    TypeInfo{ProblemType::itineraryHasSynchronization, 83, "itineraryHasSynchronization", E},
    TypeInfo{ProblemType::itineraryWrongDuration, 84, "itineraryWrongDuration", E},
    TypeInfo{ProblemType::itineraryTooManyAssignments, 85, "itineraryTooManyAssignments", E},
    TypeInfo{ProblemType::relationInvalid, 90, "relationInvalid", E},
    TypeInfo{ProblemType::impossibleToPlace, 91, "impossibleToPlace", E},
    TypeInfo{ProblemType::optionalLectureIssue, 92, "optionalLectureIssue", W},
    TypeInfo{ProblemType::courseWithoutLectures, 100, "courseWithoutLectures", E},
    TypeInfo{ProblemType::sessionUnassigned, 101, "sessionUnassigned", E},
    TypeInfo{ProblemType::insufficientProfessors, 110, "insufficientProfessors", W},
    TypeInfo{ProblemType::insufficientRooms, 111, "insufficientRooms", W},
    TypeInfo{ProblemType::professorRepeatedInSynch, 112, "professorRepeatedInSynch", W},
    TypeInfo{ProblemType::duplicateTutorAssignment, 113, "duplicateTutorAssignment", W},
    TypeInfo{ProblemType::sessionOnForbiddenSlot, 114, "sessionOnForbiddenSlot", E},
    TypeInfo{ProblemType::sessionOnDiscouragedSlot, 117, "sessionOnDiscouragedSlot", W},
    TypeInfo{ProblemType::profileBalancedDays, 115, "profileBalancedDays", W},
    TypeInfo{ProblemType::duplicateCourseName, 116, "duplicateCourseName", W},
    TypeInfo{ProblemType::validationNotPerformed, 999, "validationNotPerformed", E},
};

// Indexes directly instead of searching: sessionsColliding has enum value 14, so row 14 is read,
// and that row holds code 28. A row inserted at the wrong place would give the kinds after it a
// neighbour's code, name and severity. The argument must be a declared enumerator, since the index
// is not checked.
const TypeInfo& info(ProblemType type)
{
    return kTypes[static_cast<std::size_t>(type)];
}

}  // namespace

const std::vector<ProblemType>& allProblemTypes()
{
    // The lambda runs once, on the first call, and later calls return the same vector, so the
    // reference stays valid for callers. The list begins with ProblemType::none, which code
    // looping over real findings may need to skip.
    static const std::vector<ProblemType> types = [] {
        std::vector<ProblemType> all;
        for (const TypeInfo& entry : kTypes)
            all.push_back(entry.type);
        return all;
    }();
    return types;
}

int problemTypeCode(ProblemType type)
{
    return info(type).code;
}

// Gives the exact spelling that problemTypeFromName() accepts, so a name written out can be read
// back to the same kind. Changing a name in the table makes data that carries the old one
// unreadable as a kind.
QString problemTypeName(ProblemType type)
{
    return QString::fromLatin1(info(type).name);
}

// The comparison is exact and case-sensitive, so "SessionsColliding" finds nothing. The text
// "none" does find a kind, ProblemType::none, which callers must keep apart from the empty
// optional returned for an unknown name.
std::optional<ProblemType> problemTypeFromName(const QString& name)
{
    for (const TypeInfo& entry : kTypes) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return std::nullopt;
}

// Only a fallback: professorRepeatedInSynch is a warning here, yet the synchronisation checks pass
// error explicitly.
ProblemSeverity defaultSeverity(ProblemType type)
{
    return info(type).severity;
}

}  // namespace kt
