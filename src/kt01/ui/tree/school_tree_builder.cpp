/*
 * Turns a school into the nested rows of the tree, with labels, indents and expansion keys. build
 * makes the top sections in display order; the course section descends through courseRow to
 * groups, lectures and sub-lectures, while the others are flat lists from listSection. Rows point
 * at the school's objects without owning them, so they must not outlive them. allExpandableKeys
 * walks the school separately and has to spell its keys exactly as the row functions do.
 */
#include "kt01/ui/tree/school_tree_builder.h"

#include <algorithm>
#include <exception>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/natural_order.h"

namespace kt {
namespace {

// Reserved ids that specialIdOf looks for; displayName shows their localized word in place of a
// stored name.
constexpr qint64 kLunchId = -10;
constexpr qint64 kBreakId = -11;

QString idOf(const KTObject& object)
{
    return QString::number(object.id);
}

// Checks the object's own id first, then, for a group lecture, the id of the course lecture it
// belongs to, since the group lecture has an id of its own. 0 means neither lunch nor break.
qint64 specialIdOf(const KTObject& object)
{
    if (object.id == kLunchId || object.id == kBreakId)
        return object.id;
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(&object)) {
        const CourseLecture* lecture = groupLecture->courseLecture();
        if (lecture && (lecture->id == kLunchId || lecture->id == kBreakId))
            return lecture->id;
    }
    return 0;
}

// In the order people read names ("Year 2" before "Year 10"), by the name the row shows.
template <typename T>
std::vector<T*> sortedByDisplayName(std::vector<T*> objects, const S& strings)
{
    // The fallback is empty here, so unnamed objects are sorted by an empty name and not by the
    // "unnamed" text their row shows.
    sortNaturally(
        objects, [&strings](const T* object) { return SchoolTreeBuilder::displayName(*object, strings, {}); });
    return objects;
}

template <typename T>
std::vector<T*> sortedByName(std::vector<T*> objects)
{
    sortNaturally(objects, [](const T* object) { return object->getName(); });
    return objects;
}

// Leaves expansionKey empty; a caller that gives the row children sets it.
SchoolTreeNode entityRow(const QString& nodeString, KTObject& object, const QString& label, int indent)
{
    SchoolTreeNode node;
    node.nodeString = nodeString;
    node.id = idOf(object);
    node.label = label;
    node.entity = &object;
    node.indent = indent;
    return node;
}

// The node string doubles as the expansion key, which works for sections that occur once. Sections
// repeated per course must replace it, or expanding one would expand them all.
SchoolTreeNode sectionRow(const QString& nodeString, const QString& label, int indent = 0)
{
    SchoolTreeNode node;
    node.nodeString = nodeString;
    node.label = label;
    node.expansionKey = nodeString;
    node.indent = indent;
    return node;
}

template <typename T>
QString nameOr(const T& object, const QString& fallback)
{
    return object.getName().isEmpty() ? fallback : object.getName();
}

bool isHiddenOptional(const GroupLecture& lecture)
{
    return !lecture.shouldShowAllPanels();
}

// Builds a group with its lectures and, below multi lectures, their sub-lectures. Keys are set
// only after the children are known, so a group whose lectures are all left out has no key.
SchoolTreeNode groupRow(StudentGroup& group, const S& strings, bool showOptional)
{
    SchoolTreeNode row =
        entityRow(QStringLiteral("group"), group, nameOr(group, strings.schoolTreeViewUnnamedGroup()), 28);
    row.diversification = group.isDiversification();
    for (GroupLecture* lecture : sortedByDisplayName(group.getLectures(), strings)) {
        // Optional lectures are dropped unless showOptional is set; then they appear struck
        // through.
        const bool optional = isHiddenOptional(*lecture);
        if (optional && !showOptional)
            continue;
        auto* multi = dynamic_cast<GroupMultiLecture*>(lecture);
        SchoolTreeNode lectureRow =
            entityRow(multi ? QStringLiteral("group_multi_lecture") : QStringLiteral("group_lecture"), *lecture,
                SchoolTreeBuilder::displayName(*lecture, strings, strings.schoolTreeViewUnnamedLecture()), 44);
        lectureRow.struckThrough = optional;
        lectureRow.multi = multi != nullptr;
        if (multi) {
            for (GroupSubLecture* sub : multi->subLectures())
                lectureRow.children.push_back(entityRow(QStringLiteral("group_sub_lecture"), *sub,
                    nameOr(*sub, strings.schoolTreeViewUnnamedSublecture()), 60));
            if (!lectureRow.children.empty())
                lectureRow.expansionKey = QStringLiteral("group_lecture_") + idOf(*lecture);
        }
        row.children.push_back(std::move(lectureRow));
    }
    if (!row.children.empty())
        row.expansionKey = QStringLiteral("group_") + idOf(group);
    return row;
}

// Gives an arrow and the topic's name for a substitute lecture, which the caller appends to the
// label. It is empty for other lectures, for an unset topic id and for an id that matches none of
// the course's topics.
QString topicTag(const CourseLecture& lecture, const Course& course)
{
    if (!lecture.isDiverSubstitute() || !lecture.diverTopicId)
        return {};
    for (const DiversificationTopic& topic : course.diversificationTopics()) {
        if (topic.id == *lecture.diverTopicId)
            return QStringLiteral("→") + topic.name;
    }
    return {};
}

// Lists the ordinary lectures first, then one row per topic holding its main lectures. Mains are
// set aside during the first pass so that they appear under their topic and not twice.
SchoolTreeNode lecturesBranch(Course& course, const School& school, const S& strings)
{
    SchoolTreeNode branch = sectionRow(QStringLiteral("lectures"), strings.lectures(), 16);
    branch.id = idOf(course);
    branch.entity = &course;
    // The course id keeps the branches of different courses apart: "lectures_7" for course 7.
    branch.expansionKey = QStringLiteral("lectures_") + branch.id;
    std::vector<CourseLecture*> mains;
    for (CourseLecture* lecture : sortedByDisplayName(course.courseLectures(), strings)) {
        if (lecture->isDiverMain()) {
            mains.push_back(lecture);
            continue;
        }
        QString label = SchoolTreeBuilder::displayName(*lecture, strings, strings.schoolTreeViewUnnamed());
        if (const QString tag = topicTag(*lecture, course); !tag.isEmpty())
            label += QLatin1Char(' ') + tag;
        const bool multi = dynamic_cast<CourseMultiLecture*>(lecture) != nullptr;
        branch.children.push_back(entityRow(
            multi ? QStringLiteral("course_multi_lecture") : QStringLiteral("course_lecture"), *lecture, label, 28));
    }
    const auto courses = school.courses();
    // A course whose id is not among the school's courses gets no topic rows, and its mains are
    // then left out as well.
    if (std::none_of(courses.begin(), courses.end(), [&](const Course* c) { return c->id == course.id; }))
        return branch;
    for (const DiversificationTopic& topic : course.diversificationTopics()) {
        // Topic rows carry no node string, id or entity, so badgeKey yields no key for them. A
        // topic without mains still gets its row.
        SchoolTreeNode topicRow;
        topicRow.label = topic.name;
        topicRow.indent = 28;
        topicRow.expansionKey = QStringLiteral("divertopic_%1_%2").arg(course.id).arg(topic.id);
        for (CourseLecture* main : mains) {
            // An unset topic id equals no topic, so such a main gets no row.
            if (main->diverTopicId == topic.id)
                topicRow.children.push_back(entityRow(QStringLiteral("course_lecture"), *main,
                    SchoolTreeBuilder::displayName(*main, strings, strings.schoolTreeViewUnnamed()), 40));
        }
        branch.children.push_back(std::move(topicRow));
    }
    return branch;
}

// Every course row has exactly two children, groups then lectures, even when both are empty, so
// its key is set without a check.
SchoolTreeNode courseRow(Course& course, const School& school, const S& strings, bool showOptional)
{
    SchoolTreeNode row = entityRow(QStringLiteral("course"), course,
        SchoolTreeBuilder::displayName(course, strings, strings.schoolTreeViewUnnamedCourse()), 8);
    row.expansionKey = QStringLiteral("course_") + row.id;
    SchoolTreeNode groups = sectionRow(QStringLiteral("groups"), strings.studentGroups(), 16);
    groups.id = row.id;
    groups.entity = &course;
    groups.expansionKey = QStringLiteral("groups_") + row.id;
    std::vector<StudentGroup*> sorted = sortedByDisplayName(course.studentGroups(), strings);
    // Runs after the sort and must be stable to keep the name order within each half: with B as
    // the diversification group, A, B, C becomes A, C, B.
    std::stable_partition(sorted.begin(), sorted.end(), [](const StudentGroup* g) { return !g->isDiversification(); });
    for (StudentGroup* group : sorted)
        groups.children.push_back(groupRow(*group, strings, showOptional));
    row.children.push_back(std::move(groups));
    row.children.push_back(lecturesBranch(course, school, strings));
    return row;
}

// The indent is that of the children; the section itself stays at 0. Objects are ordered by stored
// name, and the fallback only replaces an empty label.
template <typename T>
SchoolTreeNode listSection(const QString& nodeString, const QString& label, const QString& childString,
    const std::vector<T*>& objects, const QString& fallback, int indent)
{
    SchoolTreeNode section = sectionRow(nodeString, label);
    for (T* object : sortedByName(objects))
        section.children.push_back(entityRow(childString, *object, nameOr(*object, fallback), indent));
    return section;
}

}  // namespace

// Lunch and break take precedence over any stored name, so their label follows the language of the
// strings passed in. Other objects show their name, or the fallback when it is empty.
QString SchoolTreeBuilder::displayName(const KTObject& object, const S& strings, const QString& fallback)
{
    switch (specialIdOf(object)) {
    case kLunchId:
        return strings.sessionLunch();
    case kBreakId:
        return strings.sessionBreak();
    default:
        break;
    }
    return object.name().isEmpty() ? fallback : object.name();
}

// The order of the push_back calls is the order of the rows on screen. The header has no expansion
// key and no children: the sections are its siblings.
std::vector<SchoolTreeNode> SchoolTreeBuilder::build(const School& school, const S& strings, bool showOptionalLectures)
{
    std::vector<SchoolTreeNode> rows;
    SchoolTreeNode header;
    header.nodeString = QStringLiteral("school");
    header.label = schoolDisplayName(school, strings.schoolTreeViewNewTimetable());
    rows.push_back(std::move(header));

    SchoolTreeNode courses = sectionRow(QStringLiteral("courses"), strings.courses());
    for (Course* course : sortedByDisplayName(school.courses(), strings))
        courses.children.push_back(courseRow(*course, school, strings, showOptionalLectures));
    rows.push_back(std::move(courses));

    rows.push_back(listSection(QStringLiteral("professors"), strings.professors(), QStringLiteral("professor"),
        school.professors(), strings.schoolTreeViewUnnamedProfessor(), 12));

    SchoolTreeNode rooms = listSection(QStringLiteral("rooms"), strings.rooms(), QStringLiteral("room"), school.rooms(),
        strings.schoolTreeViewUnnamedRoom(), 12);
    // Room categories form a nested section after the rooms themselves, and only when there are
    // some. Its indent is raised to 12 because listSection leaves it at 0, while its children are
    // already placed at 24.
    if (!school.roomCategories().empty()) {
        SchoolTreeNode categories =
            listSection(QStringLiteral("roomCategories"), strings.schoolTreeViewRoomCategories(),
                QStringLiteral("roomCategory"), school.roomCategories(), strings.schoolTreeViewUnnamedCategory(), 24);
        categories.indent = 12;
        rooms.children.push_back(std::move(categories));
    }
    rows.push_back(std::move(rooms));

    rows.push_back(listSection(QStringLiteral("meetings"), strings.meetings(), QStringLiteral("meeting"),
        school.meetings(), strings.schoolTreeViewUnnamedMeeting(), 12));
    return rows;
}

// Works on the school and not on built rows, so it does not know whether optional lectures are
// shown. A group with only optional lectures gets its key here even when build leaves them out and
// gives the row none.
QSet<QString> SchoolTreeBuilder::allExpandableKeys(const School& school)
{
    QSet<QString> keys{QStringLiteral("courses"), QStringLiteral("professors"), QStringLiteral("rooms"),
        QStringLiteral("meetings"), QStringLiteral("standbys")};
    if (!school.roomCategories().empty())
        keys.insert(QStringLiteral("roomCategories"));
    for (const Course* course : school.courses()) {
        const QString id = idOf(*course);
        keys.insert(QStringLiteral("course_") + id);
        if (!course->studentGroups().empty())
            keys.insert(QStringLiteral("groups_") + id);
        for (const StudentGroup* group : course->studentGroups()) {
            if (!group->getLectures().empty())
                keys.insert(QStringLiteral("group_") + idOf(*group));
            for (const GroupLecture* lecture : group->getLectures()) {
                // Only a multi lecture with sub-lectures has rows below it, matching the condition
                // in groupRow.
                const auto* multi = dynamic_cast<const GroupMultiLecture*>(lecture);
                if (multi && !multi->subLectures().empty())
                    keys.insert(QStringLiteral("group_lecture_") + idOf(*lecture));
            }
        }
        if (!course->courseLectures().empty())
            keys.insert(QStringLiteral("lectures_") + id);
    }
    return keys;
}

}  // namespace kt
