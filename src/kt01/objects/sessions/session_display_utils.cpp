/*
 * Builds each text by trying sources in a fixed order until one is not empty. Model reads run
 * inside readOrEmpty, so a read that throws and a value that is absent lead to the same fallback.
 * lectureName and multiSessionName call each other for nested multi-sessions, passing a depth that
 * ends the recursion. Teachers and rooms come from the session's resource set, the student group
 * from the role interface of its lecture.
 */
#include "kt01/objects/sessions/session_display_utils.h"

#include <QStringList>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

const QString kSessionFallback = QStringLiteral("Session");
// Doubles as the class name that lectureName compares with, so changing this text would also stop
// the dispatch to multiSessionName.
const QString kMultiSessionFallback = QStringLiteral("MultiSession");
const QString kSeparator = QStringLiteral(", ");

// Runs a read that may fail on incomplete data; a failure is logged and gives the empty value,
// so one broken object never stops a whole export.
template <typename Read>
auto readOrEmpty(Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("SessionDisplayUtils: a session could not be read: ") + errorText(error));
        // Value-initialises the return type of the read: a null pointer, an empty text or an empty
        // list. Callers therefore need no separate error path.
        return {};
    }
}

// The names of the objects in order, joined; an object whose name is empty or cannot be read
// is left out.
template <typename T>
QString joinNames(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects) {
        if (!object)
            continue;
        // Guarded per object, so a name that throws drops only itself and the rest of the list
        // survives.
        const QString name = readOrEmpty([&] { return object->getName(); });
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(kSeparator);
}

// Sessions that never carry a room of their own: stand-by, multi (of both kinds) and meeting.
bool hasNoOwnRoom(const Session& session)
{
    return dynamic_cast<const StandBySession*>(&session) || dynamic_cast<const MultiSession*>(&session)
        || dynamic_cast<const MeetingSession*>(&session);
}

QString groupLabel(const StudentGroup& group)
{
    QString label = group.getDescription();
    if (label.isEmpty())
        label = group.getName();
    if (label.isEmpty())
        label = group.name();
    return label;
}

}  // namespace

KTObject* SessionDisplayUtils::lectureOf(const Session& session)
{
    return readOrEmpty([&]() -> KTObject* {
        // The parent comes first because it may be a meeting, which the base getLecture does not
        // return.
        if (KTObject* parent = session.getParentLecture())
            return parent;
        return session.getLecture();
    });
}

QString SessionDisplayUtils::getLectureNameDisplay(const Session& session)
{
    return lectureName(session, 0);
}

QString SessionDisplayUtils::lectureName(const Session& session, int depth)
{
    // An exact class name, not a cast: kinds derived from MultiSession carry on below and show
    // their lecture's name.
    if (session.className() == kMultiSessionFallback)
        return multiSessionName(session, depth);
    QString name;
    if (const KTObject* lecture = lectureOf(session)) {
        // The alias is trimmed only for the blank test and returned as stored, so "  " falls
        // through to the name while " Lab " keeps its spaces.
        name = readOrEmpty([&] {
            const std::optional<QString>& alias = lecture->getAlias();
            if (alias && !alias->trimmed().isEmpty())
                return *alias;
            return lecture->getName();
        });
    }
    if (name.isEmpty()) {
        name = readOrEmpty([&] {
            const Course* course = session.course();
            return course ? course->getName() : QString();
        });
    }
    return name.isEmpty() ? kSessionFallback : name;
}

QString SessionDisplayUtils::multiSessionName(const Session& session, int depth)
{
    // Children of nested multi-sessions are named too, as deep as the model walks them; a
    // deeper (or cyclic) nesting adds nothing.
    const auto* multi = dynamic_cast<const MultiSession*>(&session);
    if (!multi || depth >= MultiSession::kMaxNestingDepth)
        return kMultiSessionFallback;
    const std::vector<Session*> children =
        readOrEmpty([&] { return multi->getChildSessions(MultiSession::kEveryWeek); });
    QStringList retained;
    for (const Session* child : children) {
        if (!child)
            continue;
        const QString name = lectureName(*child, depth + 1);
        // Keeps first appearance order: children named "Maths", "Session", "Maths", "Art" give
        // "Maths, Art". The fallback text marks a child without a name and is dropped.
        if (!name.isEmpty() && name != kSessionFallback && !retained.contains(name))
            retained.append(name);
    }
    return retained.isEmpty() ? kMultiSessionFallback : retained.join(kSeparator);
}

QString SessionDisplayUtils::getProfessorDisplay(const Session& session)
{
    // The outer guard covers building the resource set, which joinNames cannot protect because it
    // runs beforehand.
    return readOrEmpty([&] { return joinNames(session.getResources()->getProfessors()); });
}

QString SessionDisplayUtils::getRoomDisplay(const Session& session)
{
    return readOrEmpty([&] {
        const QString names = joinNames(session.getResources()->getRooms());
        // For kinds without a room of their own an empty list is the final answer; only the others
        // go on to the assigned room.
        if (!names.isEmpty() || hasNoOwnRoom(session))
            return names;
        const Room* room = session.assignedRoom();
        return room ? room->getName() : QString();
    });
}

QString SessionDisplayUtils::getStudentGroupDisplay(const Session& session)
{
    const KTObject* lecture = lectureOf(session);
    if (!lecture)
        return {};
    return readOrEmpty([&] {
        // A cross-cast from the KTObject base to a sibling role; a parent without that role, such
        // as a meeting, gives an empty text.
        const auto* link = dynamic_cast<const GroupLectureLink*>(lecture);
        if (!link)
            return QString();
        const StudentGroup* group = link->getGroup();
        if (!group)
            group = link->getMultiLectureGroup();
        return group ? groupLabel(*group) : QString();
    });
}

}  // namespace kt
