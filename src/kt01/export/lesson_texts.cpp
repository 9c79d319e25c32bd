#include "kt01/export/lesson_texts.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "kt01/objects/course.h"
#include "kt01/objects/group_classes.h"
#include "kt01/objects/name_order.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_display_utils.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

const QString kSeparator = QStringLiteral(", ");

bool isSharedLesson(const Session& session)
{
    return session.className() == QStringLiteral("MultiSession");
}

void sortParts(std::vector<LessonTexts::Part>& parts)
{
    std::stable_sort(parts.begin(), parts.end(), [](const LessonTexts::Part& a, const LessonTexts::Part& b) {
        const QString keyA = nameKey(a.text);
        const QString keyB = nameKey(b.text);
        return keyA != keyB ? keyA < keyB : a.text < b.text;
    });
}

// The lecture's alias (unless blank) or name, else the course's name; empty without either.
QString ownSubject(const Session& session)
{
    if (const KTObject* lecture = SessionDisplayUtils::lectureOf(session)) {
        const std::optional<QString>& alias = lecture->getAlias();
        if (alias && !alias->trimmed().isEmpty())
            return *alias;
        if (const QString name = lecture->getName(); !name.isEmpty())
            return name;
    }
    const Course* course = session.course();
    return course ? course->getName() : QString();
}

// The subjects of a shared lesson's children (nested shared lessons walked as deep as the model
// allows), each once.
void collectSubjects(const Session& session, int depth, QStringList& subjects)
{
    const auto* multi = dynamic_cast<const MultiSession*>(&session);
    if (!multi || !isSharedLesson(session)) {
        const QString subject = ownSubject(session);
        if (!subject.isEmpty() && !subjects.contains(subject))
            subjects.append(subject);
        return;
    }
    if (depth >= MultiSession::kMaxNestingDepth)
        return;
    for (const Session* child : multi->getChildSessions(MultiSession::kEveryWeek)) {
        if (child)
            collectSubjects(*child, depth + 1, subjects);
    }
}

QString subjectOf(const Session& session)
{
    QStringList subjects;
    collectSubjects(session, 0, subjects);
    std::stable_sort(subjects.begin(), subjects.end(),
        [](const QString& a, const QString& b) { return nameKey(a) != nameKey(b) ? nameKey(a) < nameKey(b) : a < b; });
    return subjects.join(kSeparator);
}

// Whether the name begins with the course's name as a word of its own: "7a" and "3ESO-B" in the
// courses 7 and 3ESO, but not "10a" in the course 1.
bool startsWithCourseName(const QString& name, const QString& course)
{
    if (course.isEmpty() || !name.startsWith(course))
        return false;
    if (name.size() == course.size())
        return true;
    const QChar last = course.back();
    const QChar next = name.at(course.size());
    return !(last.isDigit() && next.isDigit()) && !(last.isLetter() && next.isLetter());
}

// "Course: group", or the group's name alone where it already says its course ("7a" of 7).
QString groupLabel(const StudentGroup& group)
{
    const Course* course = group.getCourse();
    if (course && startsWithCourseName(group.getName(), course->getName()))
        return group.getName();
    const QString description = group.getDescription();
    return description.isEmpty() ? group.getName() : description;
}

// The groups that make the whole course: its normal groups (a diversification group's students
// also sit in the normal groups that feed it), or all of them when it has no normal group.
std::vector<StudentGroup*> wholeCourse(const Course& course)
{
    std::vector<StudentGroup*> groups = course.normalGroups();
    return groups.empty() ? course.studentGroups() : groups;
}

using GroupSet = QSet<const StudentGroup*>;

// A class of the course: the course's groups that name it (classNamesOf).
struct CourseClass {
    QString name;
    std::vector<const StudentGroup*> members;
};

// The classes of the course that lie wholly within the groups, in the order the course's groups
// first name them.
std::vector<CourseClass> classesWithin(const Course& course, const GroupSet& groups)
{
    std::vector<CourseClass> classes;
    QHash<QString, std::size_t> indexOf;
    for (const StudentGroup* group : course.studentGroups()) {
        for (const QString& name : classNamesOf(*group)) {
            auto found = indexOf.constFind(name);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(name, classes.size());
                classes.push_back({name, {}});
            }
            classes[found.value()].members.push_back(group);
        }
    }
    std::erase_if(classes, [&](const CourseClass& candidate) {
        return candidate.name.isEmpty()
            || !std::all_of(candidate.members.begin(), candidate.members.end(),
                [&](const StudentGroup* member) { return groups.contains(member); });
    });
    return classes;
}

// Names the groups of `uncovered` by classes, greedily: each time the class that covers most of
// them (the larger class on a tie, then the first), until no class covers any. The named groups
// leave `uncovered`.
void nameByClasses(std::vector<CourseClass> classes, GroupSet& uncovered, std::vector<LessonTexts::Part>& parts)
{
    while (!uncovered.isEmpty()) {
        const auto gain = [&](const CourseClass& candidate) {
            return std::count_if(candidate.members.begin(), candidate.members.end(),
                [&](const StudentGroup* member) { return uncovered.contains(member); });
        };
        const auto best = std::max_element(classes.begin(), classes.end(), [&](const auto& a, const auto& b) {
            const auto gainA = gain(a);
            const auto gainB = gain(b);
            return gainA != gainB ? gainA < gainB : a.members.size() < b.members.size();
        });
        if (best == classes.end() || gain(*best) == 0)
            return;
        for (const StudentGroup* member : best->members)
            uncovered.remove(member);
        // A class of one group stands for that group, so its page leaves it out like a label.
        const KTObject* object = best->members.size() == 1 ? best->members.front() : nullptr;
        parts.push_back({object, best->name});
        classes.erase(best);
    }
}

// The names of one course's groups among a lesson's: the course's name when all its groups take
// part (and the lesson has other groups too, so a single group keeps its own name), then
// classes, then the labels of the groups left.
void nameCourseGroups(const Course* course, const std::vector<const StudentGroup*>& groups, bool alone,
    std::vector<LessonTexts::Part>& parts)
{
    GroupSet uncovered(groups.begin(), groups.end());
    if (course) {
        const std::vector<StudentGroup*> members = wholeCourse(*course);
        const bool wholeCourseTakesPart = !alone && !course->name().isEmpty() && !members.empty()
            && std::all_of(
                members.begin(), members.end(), [&](const StudentGroup* member) { return uncovered.contains(member); });
        if (wholeCourseTakesPart) {
            parts.push_back({course, course->name()});
            for (const StudentGroup* member : members)
                uncovered.remove(member);
        }
        const GroupSet taking(groups.begin(), groups.end());
        nameByClasses(classesWithin(*course, taking), uncovered, parts);
    }
    for (const StudentGroup* group : groups) {
        if (uncovered.contains(group))
            parts.push_back({group, groupLabel(*group)});
    }
}

template <typename T>
std::vector<LessonTexts::Part> namedParts(const std::vector<T*>& objects)
{
    std::vector<LessonTexts::Part> parts;
    for (const T* object : objects) {
        if (!object)
            continue;
        if constexpr (std::is_same_v<T, Room>) {
            if (object->id == Room::kAnyRoomId)
                continue;
        }
        const QString name = object->getName();
        if (!name.isEmpty())
            parts.push_back({object, name});
    }
    return parts;
}

QString joinedWithout(const std::vector<LessonTexts::Part>& parts, const KTObject* item)
{
    QStringList texts;
    for (const LessonTexts::Part& part : parts) {
        if ((item == nullptr || part.object != item) && !texts.contains(part.text))
            texts.append(part.text);
    }
    return texts.join(kSeparator);
}

}  // namespace

std::vector<LessonTexts::Part> LessonTexts::groupNames(const std::vector<StudentGroup*>& groups)
{
    std::vector<const Course*> courses;
    QHash<const Course*, std::vector<const StudentGroup*>> byCourse;
    for (const StudentGroup* group : groups) {
        if (!group)
            continue;
        const Course* course = group->getCourse();
        std::vector<const StudentGroup*>& ofCourse = byCourse[course];
        if (ofCourse.empty())
            courses.push_back(course);
        if (std::find(ofCourse.begin(), ofCourse.end(), group) == ofCourse.end())
            ofCourse.push_back(group);
    }
    const bool alone = byCourse.size() == 1 && byCourse.begin()->size() == 1;
    std::vector<Part> parts;
    for (const Course* course : courses)
        nameCourseGroups(course, byCourse.value(course), alone, parts);
    sortParts(parts);
    return parts;
}

LessonTexts LessonTexts::of(const Session& session)
{
    // A fresh set: a session's cached one is not marked stale by every change of its room.
    const std::shared_ptr<SessionResources> resources = session.generateResources();
    return resources ? of(session, *resources) : LessonTexts{subjectOf(session), {}, {}, {}};
}

LessonTexts LessonTexts::of(const Session& session, const SessionResources& resources)
{
    LessonTexts texts;
    texts.subject = subjectOf(session);
    texts.groups = groupNames(resources.getGroups());
    texts.teachers = namedParts(resources.getProfessors());
    texts.rooms = namedParts(resources.getRooms());
    if (isSharedLesson(session)) {
        sortParts(texts.teachers);
        sortParts(texts.rooms);
    }
    return texts;
}

QString LessonTexts::groupsFor(const KTObject* item) const
{
    return joinedWithout(groups, item);
}

QString LessonTexts::teachersFor(const KTObject* item) const
{
    return joinedWithout(teachers, item);
}

QString LessonTexts::roomsFor(const KTObject* item) const
{
    return joinedWithout(rooms, item);
}

LessonTexts::Lines LessonTexts::cellLinesFor(const KTObject* item) const
{
    Lines lines{subject, groupsFor(item), teachersFor(item), roomsFor(item)};
    QStringList earlier;
    for (QString* line : {&lines.subject, &lines.groups, &lines.teachers, &lines.rooms}) {
        if (earlier.contains(*line))
            line->clear();
        else if (!line->isEmpty())
            earlier.append(*line);
    }
    return lines;
}

QStringList LessonTexts::linesFor(const KTObject* item) const
{
    const Lines lines = cellLinesFor(item);
    QStringList shown;
    for (const QString& line : {lines.subject, lines.groups, lines.teachers, lines.rooms}) {
        if (!line.isEmpty())
            shown.append(line);
    }
    return shown;
}

}  // namespace kt
