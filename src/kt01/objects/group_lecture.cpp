/*
 * Resolves a group lecture's links, keeps its lists of teacher, room and session ids, and builds
 * its display texts. Other records are held as id texts and looked up on demand through the chain
 * group, course, school, so a lecture without a group finds no teachers, rooms or sessions. The
 * adding and removing methods edit a list first or last depending on who else must hear of it,
 * then notify the lecture's listeners when something changed. Changes that affect what sessions
 * show also go through touchSessions, which needs the same chain. The two bulk filters on the
 * lists are silent, so their callers must notify.
 */
#include "kt01/objects/group_lecture.h"

#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

GroupLecture::GroupLecture(QString name)
    : Lecture(std::move(name))
{
}

GroupLecture::~GroupLecture() = default;

// ---- Record ----

void GroupLecture::setCourseLectureID(const std::optional<QString>& courseLectureId)
{
    // The id is stored without checking that such a lecture exists; courseLecture() resolves it at
    // each request. Sessions, teachers and rooms stay as they are.
    m_courseLectureID = courseLectureId;
    notifyListeners();
}

void GroupLecture::setNumStudents(int count)
{
    // Out-of-range counts are pulled to the nearest bound: 620 becomes 500 and -3 becomes 0.
    m_numStudents = std::clamp(count, 0, kMaxStudents);
    notifyListeners();
}

// ---- Links ----

KTObject* GroupLecture::getParentKTObject() const
{
    return m_group;
}

void GroupLecture::setStudentGroup(StudentGroup* group)
{
    m_group = group;
    // The base object's copy serves as the fallback in getTimeCollection(). A null group, or one
    // without a collection, leaves the earlier copy in place.
    if (group && group->getTimeCollection())
        KTObject::setTimeCollection(group->getTimeCollection());
    // Must follow the assignment of m_group, because the sessions are looked up through the new
    // group's school. With a null group none is reached.
    touchSessions();
    notifyListeners();
}

Course* GroupLecture::getCourse() const
{
    return m_group ? m_group->getCourse() : nullptr;
}

School* GroupLecture::getSchool() const
{
    const Course* course = getCourse();
    return course ? course->getSchool() : nullptr;
}

LectureProfile* GroupLecture::getLectureProfile() const
{
    const School* school = getSchool();
    // Both conditions end quietly, without a warning, since a lecture may well have no profile.
    if (!lectureProfileID || !school)
        return nullptr;
    bool ok = false;
    const qint64 profileId = lectureProfileID->toLongLong(&ok);
    // Text that is not a whole number is looked up as -1: "12" searches for 12, while "12a"
    // searches for -1.
    return school->findLectureProfileById(ok ? profileId : -1);
}

School* GroupLecture::reachSchool(const QString& what) const
{
    // Walks the same chain as getSchool() but remembers the first broken link for the warning.
    // Lecture 7 without a group, asked for "rooms", logs "GroupLecture 7: Cannot access rooms -
    // student group reference is null". Use getSchool() where being detached is normal and should
    // stay quiet.
    QString missing;
    if (!m_group)
        missing = QStringLiteral("student group");
    else if (!m_group->getCourse())
        missing = QStringLiteral("student group.course");
    else if (!m_group->getCourse()->getSchool())
        missing = QStringLiteral("course.school");
    if (missing.isEmpty())
        return m_group->getCourse()->getSchool();
    LoggingSystem::logWarning(QStringLiteral("GroupLecture %1: Cannot access %2 - %3 reference is null")
                                  .arg(QString::number(id), what, missing));
    return nullptr;
}

CourseLecture* GroupLecture::courseLecture() const
{
    // Having no course lecture id is a valid state, so it gives null without a warning.
    if (!m_courseLectureID)
        return nullptr;
    // Asked for every lecture by checks and room lookups: the id is compared as a number, and
    // the warning texts are only written when a warning is.
    const auto prefix = [this] { return QStringLiteral("GroupLecture %1: ").arg(id); };
    if (!m_group || !m_group->getCourse()) {
        LoggingSystem::logWarning(prefix()
            + (m_group ? QStringLiteral("Cannot access course lecture - student group.course reference is null")
                       : QStringLiteral("Cannot access course lecture - student group reference is null")));
        return nullptr;
    }
    const Course* course = m_group->getCourse();
    // The group's course is searched first, by number. Text that names no id skips this step and
    // goes straight to the school search.
    if (const std::optional<qint64> wanted = model_json::idNamedBy(*m_courseLectureID)) {
        if (CourseLecture* lecture = course->getLecture(*wanted))
            return lecture;
    }
    // With a school its answer is final, null included; the warning below is reached only for a
    // course outside a school.
    if (const School* school = course->getSchool())
        return school->findCourseLectureById(*m_courseLectureID);
    LoggingSystem::logWarning(prefix() + QStringLiteral("CourseLecture with ID %1 not found").arg(*m_courseLectureID));
    return nullptr;
}

std::optional<qint64> GroupLecture::taughtLectureId() const
{
    // Only an id's own decimal form names a lecture, in the course or the school alike.
    if (!m_courseLectureID || !m_group || !m_group->getCourse())
        return std::nullopt;
    // Only the text is read, so an id can come back here although neither course nor school holds
    // such a lecture.
    return model_json::idNamedBy(*m_courseLectureID);
}

bool GroupLecture::teaches(const CourseLecture& lecture) const
{
    // An empty optional never equals a number, so a lecture without an id or outside a course
    // teaches nothing.
    return taughtLectureId() == lecture.id;
}

TimeCollection* GroupLecture::getTimeCollection() const
{
    if (m_group) {
        // The group is asked at each call, so a collection it receives later is seen without
        // another setStudentGroup().
        if (TimeCollection* collection = m_group->getTimeCollection())
            return collection;
    }
    return KTObject::getTimeCollection();
}

int GroupLecture::getSessionsPerWeek() const
{
    const CourseLecture* lecture = courseLecture();
    return lecture ? lecture->sessionsPerWeek() : 1;
}

bool GroupLecture::isLective() const
{
    // A lecture without an id counts as lective. Of the ids, "12" is lective and "-10" is not.
    return !m_courseLectureID || idFromText(*m_courseLectureID) >= 0;
}

// ---- Teachers ----

std::vector<Professor*> GroupLecture::professors() const
{
    // Uses reachSchool(), so asking a detached lecture for its teachers logs a warning and gives
    // an empty list.
    const School* school = reachSchool(QStringLiteral("professors"));
    if (!school)
        return {};
    return id_lists::resolve<Professor>(m_professorIDs,
        [school](const QString& professorId) { return school->findProfessorById(idFromText(professorId)); });
}

bool GroupLecture::addProfessorID(const QString& professorId)
{
    // A repeated id ends here, so neither the teacher nor the listeners hear of it twice. The id
    // stays listed even if no teacher is found for it below.
    if (!id_lists::appendOnce(m_professorIDs, professorId))
        return false;
    // A detached lecture (being read) links its teachers in the second reading pass.
    if (const School* school = getSchool()) {
        if (Professor* professor = school->findProfessorById(idFromText(professorId)))
            professor->addLecture(*this);
    }
    // Runs after the id is listed, so that sessions refreshing themselves already find the new
    // teacher.
    touchSessions();
    notifyListeners();
    return true;
}

// Works from the object itself and needs no school, so a detached lecture can be linked this way
// as well.
void GroupLecture::addProfessor(Professor& professor)
{
    if (!id_lists::appendOnce(m_professorIDs, idText(professor.id)))
        return;
    professor.addLecture(*this);
    notifyListeners();
}

bool GroupLecture::removeProfessorID(const QString& professorId)
{
    if (!m_professorIDs.contains(professorId))
        return false;
    // The teacher is told while the id is still on the list. If the school or the teacher cannot
    // be found, the id is removed all the same.
    if (const School* school = getSchool()) {
        if (Professor* professor = school->findProfessorById(idFromText(professorId)))
            professor->removeLectureDirectly(*this);
    }
    m_professorIDs.removeOne(professorId);
    touchSessions();
    notifyListeners();
    return true;
}

bool GroupLecture::removeProfessor(const Professor& professor)
{
    // Goes through the virtual removal by id, so a kind that overrides that one covers this call
    // too.
    return removeProfessorID(idText(professor.id));
}

bool GroupLecture::hasProfessor(const QString& professorId) const
{
    return m_professorIDs.contains(professorId);
}

bool GroupLecture::hasProfessor(qint64 professorId) const
{
    // The number and pointer forms both end in the virtual text form, so an override there answers
    // for all three. A null pointer gives false.
    return hasProfessor(idText(professorId));
}

bool GroupLecture::hasProfessor(const KTObject* professor) const
{
    return professor && hasProfessor(professor->id);
}

// ---- Rooms ----

std::vector<Room*> GroupLecture::rooms() const
{
    const School* school = reachSchool(QStringLiteral("rooms"));
    if (!school)
        return {};
    return id_lists::resolve<Room>(
        m_roomIDs, [school](const QString& roomId) { return school->findRoomById(idFromText(roomId)); });
}

bool GroupLecture::addRoomID(const QString& roomId)
{
    // Only the list is checked for a repeat; whether the school knows the room is not looked at
    // until rooms() resolves it.
    if (!id_lists::appendOnce(m_roomIDs, roomId))
        return false;
    touchSessions();
    notifyListeners();
    return true;
}

void GroupLecture::assignRoom(Room& room)
{
    // With this guard the list is empty at the append below, so no duplicate check is needed.
    if (!m_roomIDs.isEmpty())
        return;
    m_roomIDs.append(idText(room.id));
    notifyListeners();
}

void GroupLecture::removeRoom(Room& room)
{
    // Removing one occurrence is enough, because ids are added through appendOnce() or to an empty
    // list, and lists read from a document are made distinct.
    if (m_roomIDs.removeOne(idText(room.id)))
        notifyListeners();
}

bool GroupLecture::hasRoom(const Room& room) const
{
    return m_roomIDs.contains(room.idString());
}

namespace {

// Appends assignments of the rooms not yet present (by id).
void appendInherited(
    std::vector<RoomAssignment>& assignments, const std::vector<Room*>& rooms, RoomAssignmentSource source)
{
    for (Room* room : rooms) {
        // Compares with everything added so far, so repeats within the given rooms go too: rooms
        // 3, 3, 5 give 3, 5. The pointers must not be null.
        const bool present = std::any_of(assignments.begin(), assignments.end(),
            [&](const RoomAssignment& assignment) { return assignment.room->id == room->id; });
        if (!present)
            assignments.push_back(RoomAssignment{room, source, true});
    }
}

}  // namespace

std::vector<RoomAssignment> GroupLecture::getEnhancedRoomAssignments() const
{
    // The levels replace one another and are not merged. A lecture with no room of its own, whose
    // course lecture has room 4 and whose group has room 9, gets only room 4; a single own room
    // hides both.
    std::vector<RoomAssignment> assignments = ownRoomAssignments(rooms(), RoomAssignmentSource::groupLecture);
    if (!assignments.empty())
        return assignments;
    if (const CourseLecture* lecture = courseLecture())
        appendInherited(assignments, lecture->getAssignedRooms(), RoomAssignmentSource::courseLecture);
    // These two ids are kept from taking the group's rooms. An empty id equals neither text, so a
    // lecture without a course lecture can still inherit from its group.
    const bool special = m_courseLectureID == QLatin1String("-10") || m_courseLectureID == QLatin1String("-11");
    if (assignments.empty() && !special && m_group)
        appendInherited(assignments, m_group->getRooms(), RoomAssignmentSource::studentGroup);
    // Lower priority values come first, and the stable sort keeps the listing order among equals.
    std::stable_sort(assignments.begin(), assignments.end(),
        [](const RoomAssignment& a, const RoomAssignment& b) { return a.priority() < b.priority(); });
    return assignments;
}

std::vector<Room*> GroupLecture::getAssignedRooms() const
{
    // Drops the source and the inherited mark but keeps the order, so inherited rooms are included
    // here, unlike in rooms().
    std::vector<Room*> assigned;
    for (const RoomAssignment& assignment : getEnhancedRoomAssignments())
        assigned.push_back(assignment.room);
    return assigned;
}

// ---- Sessions ----

std::vector<Session*> GroupLecture::sessions() const
{
    const School* school = getSchool();
    if (!school)
        return {};
    // Ids the school does not know are skipped but stay listed, so the result can be shorter than
    // sessionIDs and its positions need not match. Although const, the method may write the
    // missing lecture link into a session.
    std::vector<Session*> found;
    for (const QString& sessionId : m_sessionIDs) {
        Session* session = school->findSessionById(sessionId);
        if (!session)
            continue;
        // A session read without its lecture link belongs to the lecture that lists it.
        if (!session->getLecture())
            session->setParentLecture(const_cast<GroupLecture*>(this));
        found.push_back(session);
    }
    return found;
}

void GroupLecture::touchSessions() const
{
    for (Session* session : sessions())
        session->notifyListeners();
}

bool GroupLecture::addSessionID(const QString& sessionId)
{
    // Only the id is listed; the session's own lecture link is not set here. sessions() fills it
    // in later if it is still empty.
    if (!id_lists::appendOnce(m_sessionIDs, sessionId))
        return false;
    notifyListeners();
    return true;
}

bool GroupLecture::addSession(const Session& session)
{
    return addSessionID(idText(session.id));
}

bool GroupLecture::removeSessionID(const QString& sessionId)
{
    if (!m_sessionIDs.removeOne(sessionId))
        return false;
    notifyListeners();
    return true;
}

bool GroupLecture::removeSession(const Session& session)
{
    return removeSessionID(idText(session.id));
}

bool GroupLecture::replaceSession(const Session& oldSession, const Session& newSession)
{
    const qsizetype index = m_sessionIDs.indexOf(idText(oldSession.id));
    if (index < 0)
        return false;
    // Writing in place keeps the order that getSessionInOrder() and deleteLastSession() rely on:
    // replacing 7 by 12 in 4, 7, 9 gives 4, 12, 9.
    m_sessionIDs[index] = idText(newSession.id);
    notifyListeners();
    return true;
}

int GroupLecture::retainSessionIDs(const QSet<QString>& validIDs)
{
    // With ids 4, 7, 9 and the set 4, 9, the 7 goes and the result is 1. The sessions themselves
    // are not removed from the school.
    return static_cast<int>(
        m_sessionIDs.removeIf([&](const QString& sessionId) { return !validIDs.contains(sessionId); }));
}

int GroupLecture::dropRoomIDsIf(const std::function<bool(const QString& roomId)>& drop)
{
    return static_cast<int>(m_roomIDs.removeIf(drop));
}

void GroupLecture::freeAllSessions()
{
    for (Session* session : sessions()) {
        // The pair -1, -1 marks a session as unplaced, as in createAdditionalSessions(). The ids
        // stay listed, so the sessions can be placed again.
        session->setLocation(-1, -1);
        session->setStatus(SessionStatus::free);
    }
    notifyListeners();
}

void GroupLecture::desyncAllSessions()
{
    for (Session* session : sessions()) {
        // Ordinary sessions hold no children and are passed over.
        auto* multiSession = dynamic_cast<MultiSession*>(session);
        if (!multiSession)
            continue;
        for (Session* child : multiSession->getChildSessions(MultiSession::kEveryWeek)) {
            if (child->getParentLecture() == this) {
                multiSession->deleteSessionInstance(*child);
                // At most one child is released per multi-session, the first whose parent is this
                // lecture, and the children are not walked further once one is deleted.
                break;
            }
        }
    }
    notifyListeners();
}

// ---- Texts ----

QString GroupLecture::getName() const
{
    // In such a group the group's name leads. Group "A" with an unnamed lecture of the course
    // lecture "Lab" gives "A-Lab"; an own name would replace "Lab".
    if (m_group && m_group->isDiversification()) {
        QString ownName = name();
        if (ownName.isEmpty()) {
            const CourseLecture* lecture = courseLecture();
            ownName = lecture ? lecture->name() : QString();
        }
        return m_group->name() + QLatin1Char('-') + ownName;
    }
    // getDescription() reads name() and not getName(), so the two do not call each other in a
    // circle.
    return name().isEmpty() ? getDescription() : name();
}

QString GroupLecture::getDescription() const
{
    QString base;
    if (const CourseLecture* lecture = courseLecture()) {
        const QString courseName = lecture->getCourse() ? lecture->getCourse()->name() : QString();
        const QString groupName = m_group ? m_group->name() : QString();
        // The base needs a course name; a group name alone is not used. Course "Maths" and group
        // "10b" give "Maths-10b", and without a group name just "Maths".
        if (!courseName.isEmpty())
            base = groupName.isEmpty() ? courseName : courseName + QLatin1Char('-') + groupName;
    }
    const QString ownName = name();
    if (base.isEmpty())
        return ownName.isEmpty() ? QStringLiteral("Unnamed Lecture") : ownName;
    // A name equal to one of these class names says nothing to a reader and is treated as missing.
    // On the base "Maths-10b", the name "Lab" gives "Maths-10b: Lab", while "GroupLecture" leaves
    // the base alone.
    const bool generic =
        ownName.isEmpty() || ownName == QLatin1String("GroupLecture") || ownName == QLatin1String("GroupSimpleLecture");
    return generic ? base : base + QStringLiteral(": ") + ownName;
}

QString GroupLecture::getColor() const
{
    // The override is tested before the lookup, so an overridden lecture causes no warning from
    // courseLecture().
    if (colorOverride)
        return *colorOverride;
    const CourseLecture* lecture = courseLecture();
    return lecture ? lecture->getColor() : QStringLiteral("#FF0000");
}

}  // namespace kt
