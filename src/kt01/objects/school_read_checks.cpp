// The checks of the document reader that keep a damaged document from loading into an
// inconsistent model: what has one plainly right answer is repaired (an id that names nothing is
// dropped, a session is left to the one lecture its record names, a session nobody lists goes
// back to the lecture it names); anything else refuses the document with a FormatException that
// names the object, so nothing is lost silently and the next save cannot write a damaged school
// over the file.
#include <QHash>
#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

namespace {

// ` "name"` for a named object, nothing for an unnamed one.
QString namePart(const KTObject& object)
{
    return object.name().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(object.name());
}

// Refuses the first id that two of the objects share: every reference to it would be ambiguous.
template <typename T>
void refuseSharedIds(const std::vector<T*>& objects, const char* kinds)
{
    QHash<qint64, const T*> seen;
    seen.reserve(static_cast<qsizetype>(objects.size()));
    for (const T* object : objects) {
        const T* first = seen.value(object->id);
        if (!first) {
            seen.insert(object->id, object);
            continue;
        }
        const QString names = first->name().isEmpty() && object->name().isEmpty()
            ? QString()
            : QStringLiteral(": \"%1\" and \"%2\"").arg(first->name(), object->name());
        throw FormatException(
            QStringLiteral("Two %1 have the id %2%3.").arg(QLatin1String(kinds)).arg(object->id).arg(names));
    }
}

// Lunch and Break repeat in every course under the same ids; the other lectures are the
// school's own.
std::vector<CourseLecture*> lectiveLectures(const std::vector<CourseLecture*>& lectures)
{
    std::vector<CourseLecture*> lective;
    for (CourseLecture* lecture : lectures) {
        if (lecture->id != CourseLecture::kLunchId && lecture->id != CourseLecture::kBreakId)
            lective.push_back(lecture);
    }
    return lective;
}

enum class SessionOwnerKind { lecture, meeting, none };

// Lecture sessions belong to a group lecture, meeting sessions to a meeting. Multi-sessions are
// listed by the lecture of each child, and stand-by sessions by nobody.
SessionOwnerKind ownerKindOf(const Session& session)
{
    const QString kind = session.className();
    if (kind == QLatin1String("SimpleLectureSession") || kind == QLatin1String("MultiLectureSession"))
        return SessionOwnerKind::lecture;
    if (kind == QLatin1String("MeetingSession"))
        return SessionOwnerKind::meeting;
    return SessionOwnerKind::none;
}

// The owner the session's own record names: its lecture, or for a meeting session the meeting
// older documents wrote.
const std::optional<QString>& namedOwnerOf(const Session& session)
{
    return ownerKindOf(session) == SessionOwnerKind::meeting ? session.meetingID : session.lectureID;
}

QString ownerText(const KTObject& owner, SessionOwnerKind kind)
{
    return (kind == SessionOwnerKind::meeting ? QStringLiteral("meeting ") : QStringLiteral("lecture "))
        + idText(owner.id) + namePart(owner);
}

// One object that lists session ids as its own: a group lecture or a meeting.
struct SessionLister {
    KTObject* object = nullptr;
    SessionOwnerKind kind = SessionOwnerKind::none;
    QStringList ids;
};

class SessionListers {
public:
    explicit SessionListers(const School& school)
    {
        for (GroupLecture* lecture : school.getGroupLectures())
            m_listers.push_back({lecture, SessionOwnerKind::lecture, lecture->sessionIDs()});
        for (Meeting* meeting : school.meetings())
            m_listers.push_back({meeting, SessionOwnerKind::meeting, meeting->sessionIDs});
    }

    // Who lists each session as its own, each lister once, in document order. Only exact id
    // texts count: the others are dropped as naming nothing.
    QHash<const Session*, std::vector<const SessionLister*>> listings(const QHash<qint64, Session*>& index) const
    {
        QHash<const Session*, std::vector<const SessionLister*>> listedBy;
        for (const SessionLister& lister : m_listers) {
            for (const QString& text : lister.ids) {
                const std::optional<qint64> id = model_json::idNamedBy(text);
                const Session* session = id ? index.value(*id) : nullptr;
                if (!session)
                    continue;
                std::vector<const SessionLister*>& found = listedBy[session];
                if (found.empty() || found.back() != &lister)
                    found.push_back(&lister);
            }
        }
        return listedBy;
    }

    // The one lister the session belongs to: the only one of its kind that lists it, else the
    // one its record names. Refuses when neither gives an answer.
    const SessionLister& ownerOf(const Session& session, const std::vector<const SessionLister*>& listedBy) const
    {
        const SessionOwnerKind kind = ownerKindOf(session);
        std::vector<const SessionLister*> candidates;
        for (const SessionLister* lister : listedBy) {
            if (lister->kind == kind)
                candidates.push_back(lister);
        }
        if (candidates.size() == 1)
            return *candidates.front();
        const std::optional<QString>& named = namedOwnerOf(session);
        const std::optional<qint64> namedId = named ? model_json::idNamedBy(*named) : std::nullopt;
        const SessionLister* namedLister = namedId ? byId(kind).value(*namedId) : nullptr;
        if (namedLister
            && (candidates.empty() || std::find(candidates.begin(), candidates.end(), namedLister) != candidates.end()))
            return *namedLister;
        const QString owners =
            kind == SessionOwnerKind::meeting ? QStringLiteral("meeting") : QStringLiteral("lecture");
        if (candidates.empty())
            throw FormatException(QStringLiteral("Session %1 is listed by no %2, and its record names none.")
                                      .arg(idText(session.id), owners));
        throw FormatException(QStringLiteral("Session %1 is listed by %2 and by %3, and its record names neither.")
                                  .arg(idText(session.id), ownerText(*candidates[0]->object, kind),
                                      ownerText(*candidates[1]->object, kind)));
    }

    // Lists the session as the owner's own.
    static void giveBack(const Session& session, const SessionLister& owner)
    {
        if (owner.kind == SessionOwnerKind::meeting)
            static_cast<Meeting*>(owner.object)->sessionIDs.append(idText(session.id));
        else
            static_cast<GroupLecture*>(owner.object)->addSessionID(idText(session.id));
    }

    // Takes the ids out of the owner's list, in one pass over it.
    static void drop(const SessionLister& owner, const QSet<QString>& ids)
    {
        if (owner.kind == SessionOwnerKind::meeting) {
            static_cast<Meeting*>(owner.object)->sessionIDs.removeIf([&](const QString& id) {
                return ids.contains(id);
            });
            return;
        }
        auto* lecture = static_cast<GroupLecture*>(owner.object);
        const QStringList listed = lecture->sessionIDs();
        QSet<QString> kept(listed.begin(), listed.end());
        kept.subtract(ids);
        lecture->retainSessionIDs(kept);
    }

private:
    using ById = QHash<qint64, const SessionLister*>;
    // The listers of the kind by id, the last of an id winning. Indexed at the first question
    // only: in a consistent school no session needs it, and a large one holds hundreds of
    // thousands of group lectures.
    const ById& byId(SessionOwnerKind kind) const
    {
        if (!m_indexed) {
            for (const SessionLister& lister : m_listers)
                (lister.kind == SessionOwnerKind::meeting ? m_meetings : m_lectures).insert(lister.object->id, &lister);
            m_indexed = true;
        }
        return kind == SessionOwnerKind::meeting ? m_meetings : m_lectures;
    }

    // The listers are all made before any pointer to one is kept, so they never move.
    std::vector<SessionLister> m_listers;
    mutable bool m_indexed = false;
    mutable ById m_lectures;
    mutable ById m_meetings;
};

// The sessions that multi-sessions name as children (the ids read, not yet resolved). A child
// named by two multi-sessions is refused: nothing tells which one it is placed with.
QSet<const Session*> childrenOfMultiSessions(const School& school)
{
    QHash<const Session*, const MultiSession*> parents;
    for (const Session* session : school.sessions()) {
        const auto* multi = dynamic_cast<const MultiSession*>(session);
        if (!multi)
            continue;
        for (const std::optional<QStringList>* ids :
            {&multi->pendingChildSessionIDs(), &multi->pendingChildSession2IDs()}) {
            for (const QString& text : ids->value_or(QStringList())) {
                const Session* child = school.findSessionById(text);
                if (!child)
                    continue;
                if (const MultiSession* other = parents.value(child); other && other != multi)
                    throw FormatException(QStringLiteral("Session %1 is a child of two multi-sessions, %2 and %3.")
                                              .arg(idText(child->id), idText(other->id), idText(multi->id)));
                parents.insert(child, multi);
            }
        }
    }
    QSet<const Session*> children;
    children.reserve(parents.size());
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it)
        children.insert(it.key());
    return children;
}

// Whether the course lecture a group lecture names is one the school holds, looked up as the
// model does (its course's lectures, whose ids are given, then the school's), without the warning
// of a failed lookup; false when it names none.
bool namesHeldCourseLecture(const School& school, const GroupLecture& lecture, const QSet<qint64>& courseLectureIds)
{
    const std::optional<QString>& named = lecture.getCourseLectureID();
    const StudentGroup* group = lecture.getGroup();
    if (!named || !group || !group->getCourse())
        return false;
    if (const std::optional<qint64> id = model_json::idNamedBy(*named); id && courseLectureIds.contains(*id))
        return true;
    return school.findCourseLectureById(*named) != nullptr;
}

QString groupText(const StudentGroup& group)
{
    return QStringLiteral("student group ") + idText(group.id) + namePart(group);
}

}  // namespace

int School::dropMissingCourseTimeCollections()
{
    int dropped = 0;
    for (Course* course : courses()) {
        if (course->timeCollectionID && !findTimeCollectionById(model_json::idFromText(*course->timeCollectionID))) {
            course->timeCollectionID.reset();
            ++dropped;
        }
    }
    if (dropped > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 courses forget a missing time collection").arg(dropped));
    return dropped;
}

int School::repairCourseReferences()
{
    // Looked up once: a large school's lectures name rooms many thousand times.
    QSet<qint64> rooms{Room::kAnyRoomId};
    for (const Room* room : getRooms())
        rooms.insert(room->id);
    int repaired = 0;
    for (Course* course : courses()) {
        // A course of many lectures is searched once, not once per lecture of its groups.
        QSet<qint64> courseLectureIds;
        for (const CourseLecture* courseLecture : course->courseLectures())
            courseLectureIds.insert(courseLecture->id);
        for (StudentGroup* group : course->studentGroups()) {
            const TimeCollection* collection = group->getTimeCollection();
            if (!collection)
                throw FormatException(
                    QStringLiteral("The %1 has no time collection: the school holds none.").arg(groupText(*group)));
            if (group->timeCollectionID && !findTimeCollectionById(model_json::idFromText(*group->timeCollectionID))) {
                group->timeCollectionID = idText(collection->id);
                ++repaired;
            }
            for (GroupLecture* lecture : group->getLectures()) {
                if (lecture->getCourseLectureID() && !namesHeldCourseLecture(*this, *lecture, courseLectureIds))
                    throw FormatException(QStringLiteral(
                        "Lecture %1%2 of the %3 names course lecture %4, which the school does not hold.")
                                              .arg(idText(lecture->id), namePart(*lecture), groupText(*group),
                                                  *lecture->getCourseLectureID()));
                repaired += lecture->dropRoomIDsIf(
                    [&rooms](const QString& roomId) { return !rooms.contains(model_json::idFromText(roomId)); });
            }
        }
    }
    if (repaired > 0)
        LoggingSystem::logInfo(
            QStringLiteral("School: %1 references to missing rooms and collections mended").arg(repaired));
    return repaired;
}

void School::refuseSharedIds() const
{
    kt::refuseSharedIds(timeCollections(), "time collections");
    kt::refuseSharedIds(roomCategories(), "room categories");
    kt::refuseSharedIds(professorProfiles(), "teacher profiles");
    kt::refuseSharedIds(lectureProfiles(), "lecture profiles");
    kt::refuseSharedIds(professors(), "teachers");
    kt::refuseSharedIds(rooms(), "rooms");
    kt::refuseSharedIds(courses(), "courses");
    kt::refuseSharedIds(studentGroups(), "student groups");
    kt::refuseSharedIds(lectiveLectures(courseLectures()), "course lectures");
    kt::refuseSharedIds(sessions(), "sessions");
    kt::refuseSharedIds(meetings(), "meetings");
    kt::refuseSharedIds(standBys(), "stand-by duties");
}

int School::dropMissingGroupLectureIds()
{
    // Numbers, not texts: a year of many groups holds hundreds of thousands of group lectures.
    QSet<qint64> existing;
    for (const GroupLecture* lecture : getGroupLectures())
        existing.insert(lecture->id);
    int dropped = 0;
    for (CourseLecture* lecture : courseLectures())
        dropped += lecture->retainGroupLectureIDs(existing);
    if (dropped > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 ids of missing group lectures dropped").arg(dropped));
    return dropped;
}

int School::repairSessionOwners()
{
    const SessionListers listers(*this);
    const QHash<const Session*, std::vector<const SessionLister*>> listedBy = listers.listings(m_sessionIndex);
    const QSet<const Session*> children = childrenOfMultiSessions(*this);
    QHash<const SessionLister*, QSet<QString>> dropped;
    int repaired = 0;
    for (const auto& held : m_sessions) {
        const Session& session = *held;
        const SessionOwnerKind kind = ownerKindOf(session);
        static const std::vector<const SessionLister*> kNobody;
        const auto listed = listedBy.constFind(&session);
        const std::vector<const SessionLister*>& owners = listed == listedBy.constEnd() ? kNobody : *listed;
        if (kind == SessionOwnerKind::none || (owners.empty() && children.contains(&session))
            || (owners.size() == 1 && owners.front()->kind == kind))
            continue;
        const SessionLister& owner = listers.ownerOf(session, owners);
        for (const SessionLister* lister : owners) {
            if (lister != &owner)
                dropped[lister].insert(idText(session.id));
        }
        if (std::find(owners.begin(), owners.end(), &owner) == owners.end())
            SessionListers::giveBack(session, owner);
        ++repaired;
    }
    for (auto it = dropped.constBegin(); it != dropped.constEnd(); ++it)
        SessionListers::drop(*it.key(), it.value());
    if (repaired > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 sessions left to the one owner they have").arg(repaired));
    return repaired;
}

}  // namespace kt
