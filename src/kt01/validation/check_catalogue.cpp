/*
 * Turns a check's name into a fresh check object by joining two tables. The catalogue supplies the
 * accepted names and their descriptions, and the topics' maker tables supply the classes behind
 * them. createCheck looks in the catalogue first, then asks findMaker for a class, and hands the
 * catalogue entry to whichever object it builds. The two tables are tied by nothing but equal name
 * strings, so a rename has to be made in both.
 */
#include "kt01/validation/check_catalogue.h"

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

// The topic that makes the named check, or none.
const CheckMaker* findMaker(const QString& name)
{
    using Makers = const std::vector<CheckMaker>& (*)();
    // Accessor functions are stored rather than the vectors themselves, so a topic's table is
    // fetched when a lookup reaches it and no table has to exist before this array does.
    static const Makers topics[] = {sessionCheckMakers, assignmentCheckMakers, structureCheckMakers,
        capacityCheckMakers, diversificationCheckMakers, synchronisationCheckMakers, profileCheckMakers};
    // Topics are asked in array order and the first match wins, so a name listed by two topics
    // would be made by the earlier one.
    for (Makers topic : topics) {
        for (const CheckMaker& maker : topic()) {
            // The comparison is exact and case-sensitive.
            if (name == QLatin1String(maker.name))
                return &maker;
        }
    }
    // A null result is an ordinary answer here: createCheck takes it to mean a catalogued check
    // without a class.
    return nullptr;
}

}  // namespace

const std::vector<CheckDescription>& checkCatalogue()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // CatalogueCheck decodes names as Latin-1 and descriptions as UTF-8, which is why accented
    // words such as "común" belong in a description and not in a name.
    static const std::vector<CheckDescription> catalogue{
        {"CollisionsCheck", "Detects scheduling conflicts between sessions"},
        {"MeetingValidationCheck", "Validates meeting constraints (Professor, Room, Duration)"},
        {"RoomCapacityCheck", "Checks if room capacity is sufficient for the session"},
        {"SessionLengthCheck", "Validates fixed session lengths are correct"},
        {"WeekCheck", "Validates multi-session even/odd week groups match"},
        {"MultiSessionCheck", "Validates multi-session specific constraints"},
        {"ImpossibleToPlaceCheck", "Detects sessions that cannot be placed in timetable"},
        {"NotDoOptionalCheck", "Validates optional lecture handling"},
        {"UnfixedDroppedSessionCheck", "Reports sessions placed on the timetable but not fixed (wished positions)"},
        {"ForbiddenSlotCheck", "Detects sessions placed on a forbidden (red) slot"},
        {"RoomAssignedCheck", "Checks if a GroupLecture has sessions without room assignments"},
        {"ProfessorAssignedCheck", "Checks if a GroupLecture has sessions without professor assignments"},
        {"SessionRepeatedCheck", "Detects duplicate fixed sessions on the same day"},
        {"ItineraryCheck", "Validates itinerary structure and consistency"},
        {"ItineraryFixingCheck", "Validates fixed sessions in itineraries"},
        {"ItineraryProfessorsCheck", "Validates professor session counts in itineraries"},
        {"ItineraryRoomsCheck", "Validates room session counts in itineraries"},
        {"RelationsCheck", "Validates lecture relationship constraints"},
        {"SchoolStructureCheck", "Checks for missing critical school data"},
        {"CourseStructureCheck", "Checks for incomplete courses (missing groups/lectures)"},
        {"NoLecturesCheck", "Ensures courses have lectures"},
        {"DuplicateTutorCheck", "Checks if a professor is assigned as tutor to multiple groups"},
        {"InsufficientProfessorsCheck", "Warns if school may have insufficient professors for the workload"},
        {"InsufficientRoomsCheck", "Warns if school may have insufficient rooms for concurrent sessions"},
        {"SchoolRoomCapacityCheck", "Checks if the total room assignments fit within the school room capacity"},
        {"TooManySessionsCheck", "Validates sessions do not exceed available time slots"},
        {"TooFewSessionsCheck", "Validates groups have sufficient sessions"},
        {"GroupTimeCapacityCheck", "Checks if the student group has enough time slots for its sessions"},
        {"UnplacedSessionsCheck", "Lists the lectures and meetings whose sessions are not placed yet"},
        {"DiverMatrixViolationCheck",
            "Detects slots where diversification bands are violated (común together with an ámbito, or two "
            "topics mixed)"},
        {"DiverConfigurationCheck",
            "Reports inert diversification topics, feederless DiversificationGroups and main/substituted hour "
            "imbalance"},
        {"AlwaysSameDayRelationCheck", "Two lectures related by AlwaysSameDay must share at least one day"},
        {"SynchronizedRoomCheck", "Detects room/professor collisions in synchronized sessions"},
        {"SynchronizedProfessorCheck", "Detects when synchronized lectures share the same professor"},
        {"MinimumSublecturePerformanceCheck",
            "Validates that each group performs at least one sublecture from each CourseMultiLecture"},
        {"NonOptionalSublectureCheck", "Validates that all groups perform all non-optional sublectures"},
        {"DuplicateRoomInMultiLectureCheck",
            "Validates that no room is assigned to multiple sublectures in the same multi-lecture"},
        {"ProfessorProfileCheck", "Checks professor profile constraints (gaps, stay, free time)"},
        {"LectureProfileCheck", "Checks lecture profile constraints (distribution, morning/afternoon limits)"},
        {"LectureSolvabilityCheck",
            "Detects GroupLectures whose remaining sessions cannot be placed under the current profile "
            "constraints and existing fixed placements"},
    };
    return catalogue;
}

std::shared_ptr<ValidationCheck> createCheck(const QString& name)
{
    // The catalogue decides which names are valid: a maker whose name has no entry here can't be
    // reached through this function. For example, "RoomAssignedCheck" matches its entry, findMaker
    // finds the same name in the assignment table, and makeCheck builds a RoomAssignedCheck
    // carrying that entry.
    for (const CheckDescription& entry : checkCatalogue()) {
        if (name != QLatin1String(entry.name))
            continue;
        // The object keeps its own copy of the entry, taken by the CatalogueCheck constructor.
        // Each call makes a new object, so state such as the per-walk maps of SessionRepeatedCheck
        // isn't shared between two requests.
        if (const CheckMaker* maker = findMaker(name))
            return maker->make(entry);
        // A maker name that differs from its catalogue entry also ends up here, and the check then
        // reports nothing instead of raising an error.
        return std::make_shared<QuietCheck>(entry);
    }
    // Reached when no entry matched, as with "roomassignedcheck", whose letter case differs.
    throw ArgumentError(QStringLiteral("Unknown validation check: ") + name);
}

}  // namespace kt
