/*
 * Turns a selected tree node, given as a type text and an id text, into the school object it
 * stands for. resolve turns away nodes without an id, and lookup picks the list to search by type.
 * Most types need one pass over a list of the school, while sub-lectures are searched for inside
 * their parent lectures. The result is nullptr for a branch node, an unknown type and a missing
 * object alike, so callers cannot tell these apart by the result.
 */
#include "kt01/ui/document/document_selection_resolver.h"

#include <exception>
#include <functional>
#include <vector>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

void log(const QString& line)
{
    Console::print(line);
}

// The first object whose id, as text, is the node id.
template <typename T>
T* firstWithId(const std::vector<T*>& objects, const QString& id)
{
    for (T* object : objects) {
        // The number is turned into text rather than the text parsed, so an id that is not a
        // number simply matches nothing: 42 matches "42" but not "042".
        if (QString::number(object->id) == id)
            return object;
    }
    return nullptr;
}

// The comparison is exact, including upper and lower case.
bool isOneOf(const QString& type, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (type == QLatin1String(name))
            return true;
    }
    return false;
}

// Runs a lookup, logging `failure` with the error when it raises.
KTObject* guarded(const QString& failure, const std::function<KTObject*()>& lookup)
{
    try {
        return lookup();
    } catch (const std::exception& error) {
        // Only exceptions derived from std::exception end here, as a logged line and nullptr;
        // others pass through to the caller.
        log(failure + QString::fromUtf8(error.what()));
        return nullptr;
    }
}

KTObject* findProfessor(const School& school, const QString& id)
{
    log(QStringLiteral("  Looking up professor with ID: ") + id);
    // One local list serves both the logged count and the search, so the two agree.
    const std::vector<Professor*> professors = school.professors();
    log(QStringLiteral("  Total professors: %1").arg(professors.size()));
    Professor* found = firstWithId(professors, id);
    if (found)
        log(QStringLiteral("  Found professor: ") + found->getName());
    else
        log(QStringLiteral("  Professor not found: no professor has the ID ") + id);
    return found;
}

KTObject* findCourseSubLecture(const School& school, const QString& id)
{
    for (CourseLecture* lecture : school.courseLectures()) {
        // The static_cast below does not check the type, so the class name must be tested first.
        if (lecture->className() != QLatin1String("CourseMultiLecture"))
            continue;
        if (KTObject* found = firstWithId(static_cast<CourseMultiLecture*>(lecture)->subLectures(), id))
            return found;
    }
    return nullptr;
}

// Walks courses, their groups and the groups' lectures, and stops at the first sub-lecture with
// the id. Lectures of other classes are skipped before the cast.
KTObject* findGroupSubLecture(const School& school, const QString& id)
{
    for (const Course* course : school.courses()) {
        for (const StudentGroup* group : course->studentGroups()) {
            for (GroupLecture* lecture : group->getLectures()) {
                if (lecture->className() != QLatin1String("GroupMultiLecture"))
                    continue;
                if (KTObject* found = firstWithId(static_cast<GroupMultiLecture*>(lecture)->subLectures(), id))
                    return found;
            }
        }
    }
    return nullptr;
}

// Maps each node type to its search. The branches for group lectures and for both kinds of
// sub-lecture run guarded; an exception in another branch reaches the caller of resolve.
KTObject* lookup(const School& school, const QString& type, const QString& id)
{
    if (type == QLatin1String("professor"))
        return findProfessor(school, id);
    if (type == QLatin1String("room"))
        return firstWithId(school.rooms(), id);
    if (type == QLatin1String("roomCategory"))
        return firstWithId(school.roomCategories(), id);
    // The "groups" and "lectures" nodes resolve to the course itself, so their node id is matched
    // against course ids.
    if (isOneOf(type, {"course", "groups", "lectures"}))
        return firstWithId(school.courses(), id);
    if (type == QLatin1String("group"))
        return firstWithId(school.studentGroups(), id);
    // Single and multi-lectures share one list, so both types use the same search.
    if (isOneOf(type, {"course_lecture", "course_multi_lecture"}))
        return firstWithId(school.courseLectures(), id);
    if (isOneOf(type, {"group_lecture", "group_multi_lecture"})) {
        // This search passes the id on as text to the school instead of going through firstWithId.
        return guarded(QStringLiteral("Flat lookup for group_lecture failed: "),
            [&]() -> KTObject* { return school.findLectureById(id); });
    }
    if (type == QLatin1String("meeting"))
        return firstWithId(school.meetings(), id);
    if (type == QLatin1String("standby"))
        return firstWithId(school.standBys(), id);
    if (type == QLatin1String("course_sub_lecture")) {
        return guarded(QStringLiteral("  Error looking up course_sub_lecture: "),
            [&] { return findCourseSubLecture(school, id); });
    }
    if (type == QLatin1String("group_sub_lecture")) {
        return guarded(
            QStringLiteral("  Error looking up group_sub_lecture: "), [&] { return findGroupSubLecture(school, id); });
    }
    // Reached only when no type above matched; a known type with an unknown id has already
    // returned nullptr.
    log(QStringLiteral("  Unknown entity type: ") + type);
    return nullptr;
}

}  // namespace

KTObject* DocumentSelectionResolver::resolve(
    const School& school, const QString& nodeType, const std::optional<QString>& nodeId)
{
    // Checked before the type, so a node without an id gives nullptr whatever its type, and lookup
    // can rely on a non-empty id.
    if (!nodeId || nodeId->isEmpty()) {
        log(QStringLiteral("  entityId is null or empty - branch node selection"));
        return nullptr;
    }
    return lookup(school, nodeType, *nodeId);
}

}  // namespace kt
