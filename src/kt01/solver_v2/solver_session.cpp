/*
 * Answers the solver's questions about lectures and meetings by looking up the document's objects
 * through the school at each call, using stored ids. The adapter asks its model session first and,
 * for the lecture, professor and groups, falls back on the plain lecture session once that is
 * gone. Only the preferred slot is computed at construction and kept. The last part derives a
 * diversification class from a session's group and course lecture, and turns two such classes into
 * a conflict or a coupling weight.
 */
#include "kt01/solver_v2/solver_session.h"

#include <limits>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/resources.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt::solver {

namespace {

// Answers null for an empty list, so callers can pass the result on as "none".
template <typename T>
T* firstOf(const std::vector<T*>& list)
{
    return list.empty() ? nullptr : list.front();
}

// The shortest positive slot of the collection, when there is one below 999 minutes.
std::optional<int> shortestSlot(const TimeCollection& collection)
{
    // 999 is both the start value and the sign that nothing was found: slots of 90 and 45 minutes
    // give 45, while a collection whose slots all last 999 minutes or more gives none.
    int shortest = 999;
    for (int day = 0; day < collection.getDays(); ++day) {
        for (const KTInterval* interval : collection.getTimeSlotsForDay(day)) {
            const int minutes = interval->getDurationMinutes();
            if (minutes > 0 && minutes < shortest)
                shortest = minutes;
        }
    }
    if (shortest > 0 && shortest < 999)
        return shortest;
    return std::nullopt;
}

bool hasSlot(const TimeCollection& collection, int day, int slot)
{
    // The day is tested before its slots are counted, so getNumSlots never receives a day out of
    // range. A negative day or slot simply answers false.
    return day >= 0 && day < collection.getDays() && slot >= 0 && slot < collection.getNumSlots(day);
}

}  // namespace

// Equal sessions have equal ids and therefore equal hashes. A meeting and a lecture session with
// the same id share a hash, but operator== still tells them apart.
std::size_t qHash(const Session& session, std::size_t seed)
{
    return ::qHash(session.id(), seed);
}

// ---- LectureSession ----

LectureSession::LectureSession(const School& school, QString groupLectureId)
    : m_school(&school)
    , m_groupLectureId(std::move(groupLectureId))
{
}

GroupLecture* LectureSession::groupLecture() const
{
    return m_school->findGroupLectureById(m_groupLectureId);
}

Room* LectureSession::preferredRoom() const
{
    // groupLecture() is virtual, so on an adapter this method and roomType() start from the
    // lecture of its model session.
    const GroupLecture* lecture = groupLecture();
    return lecture ? firstOf(lecture->rooms()) : nullptr;
}

std::optional<QString> LectureSession::roomType() const
{
    const GroupLecture* lecture = groupLecture();
    const CourseLecture* courseLecture = lecture ? lecture->courseLecture() : nullptr;
    if (!courseLecture)
        return std::nullopt;
    return courseLecture->lectureType;
}

Professor* LectureSession::professor() const
{
    const GroupLecture* lecture = groupLecture();
    return lecture ? firstOf(lecture->professors()) : nullptr;
}

std::vector<StudentGroup*> LectureSession::studentGroups() const
{
    const GroupLecture* lecture = groupLecture();
    // Without the test for the group, the list could hold a null pointer instead of being empty.
    if (!lecture || !lecture->getGroup())
        return {};
    return {lecture->getGroup()};
}

bool LectureSession::isFixed() const
{
    const GroupLecture* lecture = groupLecture();
    if (!lecture)
        return false;
    // One fixed session is enough. Locked ones do not count here, unlike in the adapter's version.
    for (const kt::Session* session : lecture->sessions()) {
        if (session->getStatus() == SessionStatus::fixed)
            return true;
    }
    return false;
}

QString LectureSession::toString() const
{
    const GroupLecture* lecture = groupLecture();
    return QStringLiteral("LectureSession(%1, %2min)")
        .arg(lecture ? lecture->getName() : QString())
        .arg(durationMinutes());
}

// ---- V1SessionAdapter ----

namespace {

QString groupLectureIdOf(const kt::Session& session)
{
    // A session without a lecture gives an empty id instead of failing.
    const KTObject* lecture = session.getLecture();
    return lecture ? QString::number(lecture->id) : QString();
}

// The model session's length in slots when above 0, else 1 (also for no session).
int slotLengthOf(const kt::Session* session)
{
    return session && session->getLength() > 0 ? session->getLength() : 1;
}

std::optional<TimeSlot> preferredSlotOf(const kt::Session& session)
{
    const TimeCollection* collection = session.getTimeCollection();
    // The place must be checked before getInterval is called with it; a session without a valid
    // place has no preferred slot.
    if (!collection || !hasSlot(*collection, session.getDay(), session.getHour()))
        return std::nullopt;
    const KTInterval& slot = collection->getInterval(session.getDay(), session.getHour());
    return TimeSlot(session.getDay(), slot.getStartMinutes(), slot.getDurationMinutes());
}

}  // namespace

V1SessionAdapter::V1SessionAdapter(const School& school, const kt::Session& modelSession)
    : V1SessionAdapter(school, modelSession, preferredSlotOf(modelSession))
{
}

// Two ids are kept: the base class holds the group lecture's id for the fallbacks, and m_sessionId
// names the model session and serves as the adapter's id().
V1SessionAdapter::V1SessionAdapter(
    const School& school, const kt::Session& modelSession, std::optional<TimeSlot> preferredSlot)
    : LectureSession(school, groupLectureIdOf(modelSession))
    , m_sessionId(QString::number(modelSession.id))
    , m_preferredSlot(std::move(preferredSlot))
{
}

kt::Session* V1SessionAdapter::modelSession() const
{
    // The school may still find a session that is marked deleted. It is treated as gone, so that
    // callers take the same fallback in both cases.
    kt::Session* session = school().findSessionById(m_sessionId);
    return session && !session->isDeleted() ? session : nullptr;
}

GroupLecture* V1SessionAdapter::groupLecture() const
{
    if (const kt::Session* session = modelSession()) {
        // When the session has no lecture, or one that is not a group lecture, the base class
        // looks it up by the stored id.
        if (auto* lecture = dynamic_cast<GroupLecture*>(session->getLecture()))
            return lecture;
    }
    return LectureSession::groupLecture();
}

Professor* V1SessionAdapter::professor() const
{
    const kt::Session* session = modelSession();
    if (!session)
        return LectureSession::professor();
    // While the model session exists its own resources decide: an empty professor list means no
    // professor, and the lecture's professors are not consulted.
    return firstOf(session->getResources()->professors());
}

std::vector<StudentGroup*> V1SessionAdapter::studentGroups() const
{
    const kt::Session* session = modelSession();
    if (!session)
        return LectureSession::studentGroups();
    return session->getResources()->groups();
}

Room* V1SessionAdapter::assignedRoom() const
{
    const kt::Session* session = modelSession();
    if (!session)
        return nullptr;
    if (Room* room = session->assignedRoom())
        return room;
    // The room the document names for the session itself (an imported lesson's fixed room): the
    // check and the exact engine book it, and a search that went by the lecture's rooms alone
    // put two such lessons into one room at once.
    if (session->roomID) {
        bool isNumber = false;
        const qint64 roomId = session->roomID->toLongLong(&isNumber);
        // The text "12" leads to room 12. Text that is no number, a negative number or an id
        // without a room falls through to the session's resources.
        if (isNumber && roomId >= 0) {
            if (Room* room = school().findRoomById(roomId))
                return room;
        }
    }
    return firstOf(session->getResources()->rooms());
}

bool V1SessionAdapter::isFixed() const
{
    // A session that is gone counts as not fixed; the other sessions of its lecture are not asked,
    // as the base class would do.
    const kt::Session* session = modelSession();
    return session && (session->getStatus() == SessionStatus::fixed || session->getStatus() == SessionStatus::locked);
}

int V1SessionAdapter::slotLength() const
{
    return slotLengthOf(modelSession());
}

int V1SessionAdapter::durationMinutes() const
{
    const kt::Session* session = modelSession();
    if (!session)
        return 60;
    // Used only for the estimate from the shortest slot; a placed session's minutes come from
    // getDuration as they are.
    const int length = slotLength();
    if (const TimeCollection* collection = session->getTimeCollection()) {
        // A placed session covers real slots, whose lengths may differ from each other.
        if (hasSlot(*collection, session->getDay(), session->getHour())) {
            const int placed = session->getDuration(session->getDay(), session->getHour());
            if (placed > 0)
                return placed;
        }
        // Also reached when a placed session reports no positive duration. With a shortest slot of
        // 45 minutes and a length of 2 the answer is 90.
        if (const std::optional<int> shortest = shortestSlot(*collection))
            return *shortest * length;
    }
    // Reached without a collection, or when it has no usable slot. A result of 0 or less becomes
    // 60, the same value as for a session that is gone.
    const int own = session->getDuration(-1, -1);
    return own > 0 ? own : 60;
}

QString V1SessionAdapter::toString() const
{
    return QStringLiteral("V1SessionAdapter(%1, %2min)").arg(m_sessionId).arg(durationMinutes());
}

// ---- MeetingSession ----

MeetingSession::MeetingSession(const School& school, qint64 meetingId, QString id)
    : m_school(&school)
    , m_meetingId(meetingId)
    , m_id(std::move(id))
{
}

Meeting* MeetingSession::meeting() const
{
    return m_school->findMeetingById(m_meetingId);
}

std::vector<Professor*> MeetingSession::participants() const
{
    // A meeting that has left the school yields an empty list here, and likewise an empty name and
    // 0 minutes in the methods below.
    const Meeting* found = meeting();
    return found ? found->participants() : std::vector<Professor*>{};
}

QString MeetingSession::name() const
{
    const Meeting* found = meeting();
    return found ? found->getName() : QString();
}

int MeetingSession::durationMinutes() const
{
    const Meeting* found = meeting();
    // The minutes come from the meeting itself and are not multiplied by slotLength(), which is
    // read from the model session.
    return found ? static_cast<int>(found->duration) : 0;
}

// Here m_id is the key, not m_meetingId: the length belongs to the model session, and the meeting
// need not be found for it.
int MeetingSession::slotLength() const
{
    // A double meeting holds its teachers in its second slot too.
    const kt::Session* session = m_school->findSessionById(m_id);
    return slotLengthOf(session && !session->isDeleted() ? session : nullptr);
}

QString MeetingSession::toString() const
{
    return QStringLiteral("MeetingSession(%1, %2min)").arg(name()).arg(durationMinutes());
}

// ---- DiverSessionClass ----

std::optional<DiverSessionClass> DiverSessionClass::of(const Session& session)
{
    // Meetings drop out here, since only lecture kinds lead to a course lecture.
    const auto* lectureSession = dynamic_cast<const LectureSession*>(&session);
    if (!lectureSession)
        return std::nullopt;
    const std::vector<StudentGroup*> groups = session.studentGroups();
    // Only the first group decides the class; further groups of the session have no influence.
    if (groups.empty() || !groups.front())
        return std::nullopt;
    const StudentGroup& group = *groups.front();
    const GroupLecture* lecture = lectureSession->groupLecture();
    const CourseLecture* courseLecture = lecture ? lecture->courseLecture() : nullptr;
    if (!courseLecture || courseLecture->id < 0)
        return std::nullopt;
    const DiverRole role = courseLecture->diverRole;
    const std::optional<qint64> topic = courseLecture->diverTopicId;

    // For the diversification group itself, only a main lecture with a topic gets a class.
    if (group.isDiversification()) {
        if (role == DiverRole::main && topic)
            return DiverSessionClass{group.id, topic, true};
        return std::nullopt;
    }
    const Course* course = group.getCourse();
    if (!course)
        return std::nullopt;
    // An ordinary group is placed through its course: if group 7 is among the feeders of
    // diversification group 20, the class carries 20. The first matching candidate wins, and
    // without one there is no class.
    for (const StudentGroup* candidate : course->studentGroups()) {
        if (!candidate->isDiversification())
            continue;
        const auto& feeders = candidate->feederGroupIds;
        if (std::find(feeders.begin(), feeders.end(), group.id) == feeders.end())
            continue;
        // The topic is kept for substitute lectures only. An empty topic on a class that is not
        // main therefore marks a lesson that clashes with the main lectures.
        return DiverSessionClass{candidate->id, role == DiverRole::substitute ? topic : std::nullopt, false};
    }
    return std::nullopt;
}

bool DiverSessionClass::conflicts(const std::optional<DiverSessionClass>& a, const std::optional<DiverSessionClass>& b)
{
    // Classes of different diversification groups, or a missing class, never conflict.
    if (!a || !b || a->diverGroupId != b->diverGroupId)
        return false;
    // A main lecture conflicts with a feeder group's lesson that has no topic, whichever of the
    // two comes first.
    if ((a->isMain && !b->isMain && !b->topicId) || (b->isMain && !a->isMain && !a->topicId))
        return true;
    // Topics 3 and 4 conflict, while 3 and 3 do not, even between a main lecture and a substitute.
    // Two lessons without a topic do not conflict either.
    return a->topicId && b->topicId && *a->topicId != *b->topicId;
}

double DiverSessionClass::couplingWeight(
    const std::optional<DiverSessionClass>& a, const std::optional<DiverSessionClass>& b)
{
    if (!a || !b || a->diverGroupId != b->diverGroupId)
        return 0.0;
    if (conflicts(a, b))
        return 100.0;
    // Cannot overlap with the conflict above, which needs different topics or a missing one.
    if (a->topicId && b->topicId && *a->topicId == *b->topicId)
        return 90.0;
    // For classes built by of(), this is left for two lessons of feeder groups where at least one
    // has no topic.
    return 0.0;
}

}  // namespace kt::solver
