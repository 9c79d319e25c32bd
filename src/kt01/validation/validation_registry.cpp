/*
 * Keeps one list of checks per kind of model object and fills those lists from a fixed table.
 * configure empties the shared registry, has createCheck make a check for each table line by its
 * class name, and appends it under the line's kind; getChecks later hands out the list for one
 * kind.
 */
#include "kt01/validation/validation_registry.h"

#include "kt01/validation/check_catalogue.h"

namespace kt {

// Created on the first call; every caller gets the same object.
ValidationRegistry& ValidationRegistry::instance()
{
    static ValidationRegistry registry;
    return registry;
}

void ValidationRegistry::registerCheck(ValidationKind kind, std::shared_ptr<ValidationCheck> check)
{
    // The index operator creates the kind's empty list when its first check arrives.
    m_checks[kind].push_back(std::move(check));
}

// Returns a copy of the list whose shared pointers keep the checks alive, so a caller still
// holding it is unaffected by a later clear or configure. Looking up with find leaves the map
// unchanged for a kind without checks.
std::vector<std::shared_ptr<ValidationCheck>> ValidationRegistry::getChecks(ValidationKind kind) const
{
    const auto it = m_checks.find(kind);
    return it == m_checks.end() ? std::vector<std::shared_ptr<ValidationCheck>>{} : it->second;
}

void ValidationSetup::configure()
{
    using K = ValidationKind;
    // One fresh check per line; the order of each kind's lines is the order its checks run in.
    static const std::pair<const char*, ValidationKind> registrations[] = {
        {"CollisionsCheck", K::session},
        {"MeetingValidationCheck", K::session},
        {"RoomAssignedCheck", K::groupLecture},
        {"ProfessorAssignedCheck", K::groupLecture},
        {"SchoolStructureCheck", K::school},
        {"CourseStructureCheck", K::course},
        {"DiverMatrixViolationCheck", K::school},
        {"DiverConfigurationCheck", K::school},
        {"AlwaysSameDayRelationCheck", K::school},
        {"RoomCapacityCheck", K::session},
        {"SchoolRoomCapacityCheck", K::school},
        {"GroupTimeCapacityCheck", K::studentGroup},
        {"ProfessorProfileCheck", K::professor},
        {"LectureProfileCheck", K::groupLecture},
        {"LectureSolvabilityCheck", K::groupLecture},
        {"TooManySessionsCheck", K::studentGroup},
        {"TooManySessionsCheck", K::professor},
        {"TooManySessionsCheck", K::session},
        {"TooFewSessionsCheck", K::studentGroup},
        {"UnplacedSessionsCheck", K::school},
        {"SessionLengthCheck", K::session},
        {"WeekCheck", K::session},
        {"SessionRepeatedCheck", K::courseLecture},
        {"MultiSessionCheck", K::session},
        {"ItineraryCheck", K::courseLecture},
        {"ItineraryFixingCheck", K::courseLecture},
        {"ItineraryProfessorsCheck", K::courseLecture},
        {"ItineraryRoomsCheck", K::courseLecture},
        {"RelationsCheck", K::courseLecture},
        {"ImpossibleToPlaceCheck", K::session},
        {"NotDoOptionalCheck", K::session},
        {"NoLecturesCheck", K::course},
        {"InsufficientProfessorsCheck", K::school},
        {"InsufficientRoomsCheck", K::school},
        {"MinimumSublecturePerformanceCheck", K::groupMultiLecture},
        {"NonOptionalSublectureCheck", K::groupMultiLecture},
        {"DuplicateRoomInMultiLectureCheck", K::groupMultiLecture},
        {"SynchronizedRoomCheck", K::session},
        {"SynchronizedProfessorCheck", K::groupLecture},
        {"DuplicateTutorCheck", K::school},
        {"UnfixedDroppedSessionCheck", K::session},
        {"ForbiddenSlotCheck", K::session},
    };
    ValidationRegistry& registry = ValidationRegistry::instance();
    // registerCheck only appends, so without this a second configure would leave two of each check
    // and report findings twice.
    registry.clear();
    // Going through the table from top to bottom gives student groups GroupTimeCapacityCheck,
    // TooManySessionsCheck and TooFewSessionsCheck, in that order. The three TooManySessionsCheck
    // lines each call createCheck for their own kind.
    for (const auto& [name, kind] : registrations)
        registry.registerCheck(kind, createCheck(QString::fromLatin1(name)));
}

}  // namespace kt
