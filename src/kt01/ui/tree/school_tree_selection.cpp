/*
 * Keeps the tree's multi-selection and turns a touched row into a callback to the window and a
 * message on the bus. handleSelection resolves the entity, updates the list, calls the window and
 * then publishes; adopt replaces the list with a selection the window hands in, without reporting
 * it. The node string steers everything: which collection an id is looked up in, which rows
 * combine under Ctrl and which type is published. pathKeys works the other way round, from an
 * entity up to the branches above its row, and its key texts must match the expansion keys of the
 * rows.
 */
#include "kt01/ui/tree/school_tree_selection.h"

#include <algorithm>
#include <exception>

#include "kt01/messaging/message_bus.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

// Compares as text, so "12" finds id 12 but "012" finds nothing. The pointers in the list must not
// be null, and the first match wins.
template <typename T>
KTObject* findById(const std::vector<T*>& objects, const QString& id)
{
    for (T* object : objects) {
        if (QString::number(object->id) == id)
            return object;
    }
    return nullptr;
}

bool oneOf(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text == QLatin1String(word); });
}

const Course* courseOfGroup(const School& school, const StudentGroup& group)
{
    for (const Course* course : school.courses()) {
        // Held in a local so that begin() and end() come from the same container. The group is
        // matched by address, so it must be the school's own object.
        const auto groups = course->studentGroups();
        if (std::find(groups.begin(), groups.end(), &group) != groups.end())
            return course;
    }
    return nullptr;
}

// Searches downwards through every group's lectures, comparing ids rather than addresses; lectures
// that are not multi-lectures are skipped.
const GroupMultiLecture* multiOfSub(const School& school, const KTObject& sub)
{
    for (const StudentGroup* group : school.studentGroups()) {
        for (const GroupLecture* lecture : group->getLectures()) {
            const auto* multi = dynamic_cast<const GroupMultiLecture*>(lecture);
            if (!multi)
                continue;
            for (const GroupSubLecture* candidate : multi->subLectures()) {
                if (candidate->id == sub.id)
                    return multi;
            }
        }
    }
    return nullptr;
}

// Adds the whole chain down to the group: group 7 of course 3 gives "courses", "course_3",
// "groups_3" and "group_7". The group's own key is included, so its lectures show as well. A null
// group, or one that no course lists, adds nothing.
void addGroupPath(QSet<QString>& keys, const School& school, const StudentGroup* group)
{
    if (!group)
        return;
    const Course* course = courseOfGroup(school, *group);
    if (!course)
        return;
    const QString courseId = QString::number(course->id);
    keys += {QStringLiteral("courses"), QStringLiteral("course_") + courseId, QStringLiteral("groups_") + courseId,
        QStringLiteral("group_") + QString::number(group->id)};
}

}  // namespace

SchoolTreeSelection::SchoolTreeSelection(School& school, MessageBus* messageBus, SelectionCallback onSelectionChanged)
    : m_school(&school)
    , m_messageBus(messageBus)
    , m_onSelectionChanged(std::move(onSelectionChanged))
{
}

// With no type yet there is nothing to join, so the caller starts a new selection. Otherwise the
// kinds must be equal or both lectures of the same level: "group_lecture" goes with
// "group_multi_lecture", but not with "course_lecture".
bool SchoolTreeSelection::canMultiSelectTogether(const std::optional<QString>& a, const QString& b)
{
    if (!a)
        return false;
    if (*a == b)
        return true;
    const auto bothIn = [&](std::initializer_list<const char*> words) { return oneOf(*a, words) && oneOf(b, words); };
    return bothIn({"group_lecture", "group_multi_lecture"}) || bothIn({"course_lecture", "course_multi_lecture"});
}

// The kind under which several entities are published. Kinds without a plural form, such as
// "course" or "meeting", come back unchanged.
QString SchoolTreeSelection::effectiveMultiType(const QString& nodeString)
{
    if (oneOf(nodeString, {"group_lecture", "course_lecture", "group_multi_lecture", "course_multi_lecture"}))
        return QStringLiteral("many_lectures");
    if (nodeString == QLatin1String("professor"))
        return QStringLiteral("many_professors");
    if (nodeString == QLatin1String("group"))
        return QStringLiteral("many_groups");
    if (nodeString == QLatin1String("room"))
        return QStringLiteral("many_rooms");
    return nodeString;
}

std::optional<TreeNodeType> SchoolTreeSelection::nodeTypeFor(const QString& nodeString)
{
    struct Entry {
        const char* nodeString;
        TreeNodeType type;
    };
    // The "many_" strings come from effectiveMultiType. Category rows have no type of their own:
    // "roomCategory" publishes as room and "roomCategories" as rooms.
    static constexpr Entry kTable[] = {{"school", TreeNodeType::school}, {"course", TreeNodeType::course},
        {"professor", TreeNodeType::professor}, {"group", TreeNodeType::group},
        {"course_lecture", TreeNodeType::courseLecture}, {"group_lecture", TreeNodeType::groupLecture},
        {"course_multi_lecture", TreeNodeType::courseMultiLecture},
        {"group_multi_lecture", TreeNodeType::groupMultiLecture},
        {"course_sub_lecture", TreeNodeType::courseSubLecture}, {"group_sub_lecture", TreeNodeType::groupSubLecture},
        {"many_lectures", TreeNodeType::manyLectures}, {"many_professors", TreeNodeType::manyProfessors},
        {"many_groups", TreeNodeType::manyGroups}, {"many_rooms", TreeNodeType::manyRooms},
        {"courses", TreeNodeType::courses}, {"groups", TreeNodeType::groups}, {"lectures", TreeNodeType::lectures},
        {"professors", TreeNodeType::professors}, {"rooms", TreeNodeType::rooms}, {"meetings", TreeNodeType::meetings},
        {"standbys", TreeNodeType::standbys}, {"meeting", TreeNodeType::meeting}, {"room", TreeNodeType::room},
        {"standby", TreeNodeType::standby}, {"roomCategory", TreeNodeType::room},
        {"roomCategories", TreeNodeType::rooms}};
    for (const Entry& entry : kTable) {
        if (nodeString == QLatin1String(entry.nodeString))
            return entry.type;
    }
    return std::nullopt;
}

KTObject* SchoolTreeSelection::entityById(const QString& nodeString, const QString& id) const
{
    const School& school = *m_school;
    if (nodeString == QLatin1String("professor"))
        return findById(school.professors(), id);
    if (nodeString == QLatin1String("group"))
        return findById(school.studentGroups(), id);
    // The Groups and Lectures branches of a course carry the course's id, so all three strings
    // resolve to the Course.
    if (oneOf(nodeString, {"course", "groups", "lectures"}))
        return findById(school.courses(), id);
    if (oneOf(nodeString, {"group_lecture", "group_multi_lecture"}))
        return school.findLectureById(id);
    if (oneOf(nodeString, {"course_lecture", "course_multi_lecture"}))
        return findById(school.courseLectures(), id);
    // Sub-lectures are reached through the multi-lectures that hold them, so this walks every
    // group; the first one with the id is returned.
    if (nodeString == QLatin1String("group_sub_lecture")) {
        for (const StudentGroup* group : school.studentGroups()) {
            for (const GroupLecture* lecture : group->getLectures()) {
                if (const auto* multi = dynamic_cast<const GroupMultiLecture*>(lecture)) {
                    if (KTObject* sub = findById(multi->subLectures(), id))
                        return sub;
                }
            }
        }
        return nullptr;
    }
    // A category row carries the category itself, looked up among the categories.
    if (nodeString == QLatin1String("roomCategory"))
        return findById(school.roomCategories(), id);
    if (nodeString == QLatin1String("room"))
        return findById(school.rooms(), id);
    if (nodeString == QLatin1String("meeting"))
        return findById(school.meetings(), id);
    if (nodeString == QLatin1String("standby"))
        return findById(school.standBys(), id);
    // Reached by strings without a lookup, such as the section rows "courses" or "rooms". Callers
    // must cope with null.
    Console::print(QStringLiteral("Unknown entity type: ") + nodeString);
    return nullptr;
}

// Collects the keys of the branches above a row, so that opening them makes it visible. Course
// lecture 9 of course 3 gives "courses", "course_3" and "lectures_3". A string that no case
// handles, such as "school", gives an empty set.
QSet<QString> SchoolTreeSelection::pathKeys(const QString& nodeString, const QString& id, const KTObject* entity) const
{
    QSet<QString> keys;
    // A caller that has the object saves the search; the id is looked up just when the pointer is
    // null.
    if (!entity)
        entity = entityById(nodeString, id);
    if (nodeString == QLatin1String("course"))
        keys.insert(QStringLiteral("courses"));
    else if (oneOf(nodeString, {"groups", "lectures"}))
        keys += {QStringLiteral("courses"), QStringLiteral("course_") + id};
    else if (nodeString == QLatin1String("group"))
        addGroupPath(keys, *m_school, dynamic_cast<const StudentGroup*>(entity));
    else if (oneOf(nodeString, {"course_lecture", "course_multi_lecture"})) {
        // The owning course is found by searching each course's lectures for the id, so the entity
        // is not needed here.
        for (const Course* course : m_school->courses()) {
            if (findById(course->courseLectures(), id)) {
                const QString courseId = QString::number(course->id);
                keys += {QStringLiteral("courses"), QStringLiteral("course_") + courseId,
                    QStringLiteral("lectures_") + courseId};
                break;
            }
        }
    } else if (oneOf(nodeString, {"group_lecture", "group_multi_lecture"})) {
        // dynamic_cast turns a null or unrelated entity into null, in which case no keys are
        // added.
        if (const auto* lecture = dynamic_cast<const GroupLecture*>(entity))
            addGroupPath(keys, *m_school, lecture->getGroup());
    } else if (nodeString == QLatin1String("group_sub_lecture") && entity) {
        if (const GroupMultiLecture* multi = multiOfSub(*m_school, *entity)) {
            addGroupPath(keys, *m_school, multi->getGroup());
            // The prefix is "group_lecture_" although the object is a multi-lecture; the
            // sub-lecture's row lies beneath that row, so its key is needed too.
            keys.insert(QStringLiteral("group_lecture_") + QString::number(multi->id));
        }
    } else if (nodeString == QLatin1String("professor"))
        keys.insert(QStringLiteral("professors"));
    else if (oneOf(nodeString, {"room", "roomCategory"})) {
        keys.insert(QStringLiteral("rooms"));
        // Categories sit in a branch of their own inside Rooms, so two keys are needed where a
        // room needs one.
        if (nodeString == QLatin1String("roomCategory"))
            keys.insert(QStringLiteral("roomCategories"));
    } else if (nodeString == QLatin1String("meeting"))
        keys.insert(QStringLiteral("meetings"));
    else if (nodeString == QLatin1String("standby"))
        keys.insert(QStringLiteral("standbys"));
    return keys;
}

// Applies one touch to the list. A plain touch replaces it; a Ctrl touch removes an entity already
// in it, adds one of a matching kind, or starts over with one that does not match. With professors
// A and B selected, Ctrl on A leaves B, and Ctrl on a room then leaves just the room.
void SchoolTreeSelection::updateMultiSelection(const QString& nodeString, bool multi, KTObject* entity)
{
    // A row without an entity, such as a section, cannot join a multi-selection: even with Ctrl
    // held it clears the list and sets the type to its own.
    if (!multi || !entity) {
        m_multiType = nodeString;
        m_multiSelection = entity ? std::vector<KTObject*>{entity} : std::vector<KTObject*>{};
        return;
    }
    const auto found = std::find(m_multiSelection.begin(), m_multiSelection.end(), entity);
    if (found != m_multiSelection.end()) {
        m_multiSelection.erase(found);
        // Without the reset the emptied selection would still have a kind. With no type, the next
        // Ctrl touch takes the last branch and sets its own.
        if (m_multiSelection.empty())
            m_multiType.reset();
    } else if (canMultiSelectTogether(m_multiType, nodeString)) {
        // m_multiType keeps the kind of the first entity, also when a multi-lecture joins a plain
        // lecture.
        m_multiSelection.push_back(entity);
    } else {
        m_multiType = nodeString;
        m_multiSelection = {entity};
    }
}

void SchoolTreeSelection::handleSelection(
    const QString& nodeString, const std::optional<QString>& id, bool multi, KTObject* entity)
{
    Console::print(QStringLiteral("SchoolTreeView: Handling selection - Type: %1, ID: %2, ctrl: %3")
                       .arg(nodeString, id.value_or(QStringLiteral("null")),
                           multi ? QStringLiteral("true") : QStringLiteral("false")));
    // Set before the callback, because the window may answer it by handing the selection back to
    // the view, which reads the flag to decide whether to scroll.
    m_madeHere = true;
    if (!entity && id)
        entity = entityById(nodeString, *id);
    // Must come before the callback and the publishing, since both pass on the updated list.
    updateMultiSelection(nodeString, multi, entity);
    if (m_onSelectionChanged)
        m_onSelectionChanged(nodeString, id, multi ? 2 : 1, m_multiSelection);
    publishSelectionMessage(nodeString);
}

void SchoolTreeSelection::publishSelectionMessage(const QString& nodeString)
{
    // Two selected professors are published as "many_professors", a single one as "professor". The
    // size of the list decides, not whether Ctrl was held.
    const QString effective = m_multiSelection.size() > 1 ? effectiveMultiType(nodeString) : nodeString;
    const std::optional<TreeNodeType> type = nodeTypeFor(effective);
    // A string without a type, or a tree without a bus, publishes nothing; the callback to the
    // window does not depend on either.
    if (!type || !m_messageBus)
        return;
    const EntityList entities(m_multiSelection.begin(), m_multiSelection.end());
    // The shape of the message follows the count: several entities, exactly one, or none, as for a
    // section row, where the type alone is sent.
    const TreeSelectionMessage message = entities.size() > 1 ? TreeSelectionMessage::multi(entities, *type)
        : entities.size() == 1                               ? TreeSelectionMessage::single(entities.front(), *type)
                                                             : TreeSelectionMessage::collection(*type);
    m_messageBus->send(kTreeSelectionTopic, message.toMap());
}

void SchoolTreeSelection::adopt(const std::optional<QString>& nodeString, const std::vector<KTObject*>& entities)
{
    m_multiType = nodeString;
    // Without a node string the list is emptied whatever entities were passed, so no entities
    // remain without a kind.
    m_multiSelection = nodeString ? entities : std::vector<KTObject*>{};
}

// Works once per selection: the second call returns false until handleSelection sets the flag
// again.
bool SchoolTreeSelection::takeSelectionMadeHere()
{
    const bool made = m_madeHere;
    m_madeHere = false;
    return made;
}

}  // namespace kt
