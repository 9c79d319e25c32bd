#include "kt01/export/lesson_texts.h"

#include <algorithm>

#include <QSet>

#include "kt01/objects/course.h"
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

QString groupLabel(const StudentGroup& group)
{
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

// One group by its label; several by course: a course all of whose groups take part by its name,
// the others by their labels.
std::vector<LessonTexts::Part> groupParts(const std::vector<StudentGroup*>& groups)
{
    std::vector<LessonTexts::Part> parts;
    if (groups.size() == 1) {
        if (groups.front())
            parts.push_back({groups.front(), groupLabel(*groups.front())});
        return parts;
    }
    QSet<const StudentGroup*> taking;
    for (const StudentGroup* group : groups)
        taking.insert(group);
    QSet<const Course*> named;
    for (const StudentGroup* group : groups) {
        if (!group)
            continue;
        const Course* course = group->getCourse();
        const std::vector<StudentGroup*> members = course ? wholeCourse(*course) : std::vector<StudentGroup*>();
        const bool wholeCourseTakesPart = course && !course->name().isEmpty() && !members.empty()
            && std::all_of(
                members.begin(), members.end(), [&](const StudentGroup* member) { return taking.contains(member); });
        if (!wholeCourseTakesPart) {
            parts.push_back({group, groupLabel(*group)});
        } else if (!named.contains(course)) {
            named.insert(course);
            parts.push_back({course, course->name()});
        }
    }
    sortParts(parts);
    return parts;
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
    texts.groups = groupParts(resources.getGroups());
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

QStringList LessonTexts::linesFor(const KTObject* item) const
{
    QStringList lines;
    for (const QString& line : {subject, groupsFor(item), teachersFor(item), roomsFor(item)}) {
        if (!line.isEmpty() && !lines.contains(line))
            lines.append(line);
    }
    return lines;
}

}  // namespace kt
