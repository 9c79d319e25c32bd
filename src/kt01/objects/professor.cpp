/*
 * Keeps a teacher's links to lectures, meetings, stand-bys and tutored groups as id texts and
 * resolves them through the school on demand. The resolved lectures are cached, so code that
 * changes the lecture ids has to drop that cache. Session queries first rebuild the session ids
 * from lectures and meetings, then add the sessions of lectures that name the teacher from their
 * own side. A new lecture passes the clash and room checks before its id is listed. The summary,
 * release and JSON code work from the same lists.
 */
#include "kt01/objects/professor.h"

#include <algorithm>
#include <functional>
#include <map>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/busier.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/resource_wishes.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/multi_session_sorter.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// The objects the ids name through a numeric lookup, in list order; ids it does not find are
// left out.
template <typename T, typename Find>
std::vector<T*> resolveIds(const QStringList& ids, Find find)
{
    return id_lists::resolve<T>(ids, [&](const QString& text) { return find(idFromText(text)); });
}

// The ids of the objects, sorted by name in plain code order; ids that `find` does not resolve
// are dropped.
template <typename T, typename Find>
QStringList idsSortedByName(const QStringList& ids, Find find)
{
    std::vector<T*> found = id_lists::resolve<T>(ids, find);
    // The sort is stable, so objects of equal name keep their list order. The comparison is
    // case-sensitive: "Zoe" comes before "adam".
    std::stable_sort(found.begin(), found.end(), [](const T* a, const T* b) { return a->getName() < b->getName(); });
    QStringList sorted;
    // The texts are written anew from the objects, so a meeting listed as "07" comes back as "7".
    for (const T* object : found)
        sorted.append(idText(object->id));
    return sorted;
}

// Appends each session's id text once, keeping the first position; `seen` holds the ids
// already in the list, so a teacher of many lectures is not searched once per id.
void appendSessionIds(QStringList& ids, QSet<QString>& seen, const std::vector<Session*>& sessions)
{
    for (const Session* session : sessions) {
        QString id = idText(session->id);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(std::move(id));
        }
    }
}

void append(std::vector<Session*>& sessions, const std::vector<Session*>& more)
{
    sessions.insert(sessions.end(), more.begin(), more.end());
}

// The minutes of a session at its own place.
qint64 ownDuration(const Session& session)
{
    return session.getDuration(session.day, session.hour);
}

QSet<QString> idSet(const std::vector<Session*>& sessions)
{
    QSet<QString> ids;
    for (const Session* session : sessions)
        ids.insert(idText(*session));
    return ids;
}

// The own rooms of a lecture a multi-session records; none for anything else.
std::vector<Room*> roomsOfLecture(const KTObject* lecture)
{
    // The order of the casts matters for an object that is both a group lecture and a sub-lecture
    // link: its group lecture rooms win. A null pointer fails both casts and gives the empty list.
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture))
        return groupLecture->getRooms();
    if (const auto* subLecture = dynamic_cast<const SubLectureLink*>(lecture))
        return subLecture->getRooms();
    return {};
}

// The text form of an object as the summary shows it; a room instance has its own.
QString textOf(const KTObject* object)
{
    if (!object)
        return {};
    if (const auto* room = dynamic_cast<const RoomInstance*>(object))
        return room->toString();
    return object->toString();
}

QString roomNames(const std::vector<Room*>& rooms)
{
    QStringList names;
    for (const Room* room : rooms)
        names.append(room->name());
    return names.join(QLatin1Char(' '));
}

// "n(h:mm)", the figure the summary's last column shows.
QString countAndTime(qint64 count, qint64 minutes)
{
    return QStringLiteral("%1(%2)").arg(count).arg(SummarizableMixin::formatMinutes(static_cast<int>(minutes)));
}

QVariantList summaryRow(
    const QString& course, const QString& group, const QString& lecture, const QString& room, const QString& sessions)
{
    return {course, group, lecture, room, sessions};
}

template <typename T>
std::vector<T> readRecordList(const Json& json, std::string_view key)
{
    return model_json::readRecords<T>(json, key, [](const Json& element) { return T::fromJson(element); });
}

}  // namespace

Professor::Professor(QString name)
    : KTObject(std::move(name))
{
}

Professor::~Professor() = default;

QString Professor::logPrefix() const
{
    return QStringLiteral("Professor %1: ").arg(id);
}

void Professor::warnNoSchool(const QString& what) const
{
    LoggingSystem::logWarning(logPrefix() + QStringLiteral("Cannot access %1 - school reference is null").arg(what));
}

ProfessorProfile* Professor::getProfile() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("profile"));
        return nullptr;
    }
    bool ok = false;
    // `ok` stays false both without a profile id and for a text that is not a number, so neither
    // case reaches the school's lookup.
    const qint64 profileId = m_profileID ? m_profileID->toLongLong(&ok) : 0;
    return ok ? m_school->findProfessorProfileById(profileId) : nullptr;
}

TimeCollection* Professor::getTimeCollection() const
{
    return m_school ? m_school->getTimeCollection() : nullptr;
}

// ---- Setters ----

void Professor::setSeminar(const std::optional<QString>& seminar)
{
    m_seminar = seminar;
    notifyListeners();
}

void Professor::setProfileID(const std::optional<QString>& profileID)
{
    m_profileID = profileID;
    notifyListeners();
}

void Professor::setSchool(School* school)
{
    // Listeners are told twice: first when the pointer has changed but the grid is not yet bound,
    // then again after the binding. A listener must therefore cope with a grid that does not match
    // the new school yet.
    m_school = school;
    notifyListeners();
    resource_wishes::bindToSchool(m_wisher.get(), school);
    notifyListeners();
}

void Professor::setWisher(std::unique_ptr<Wisher> wisher)
{
    // The previous grid is destroyed here, so a pointer obtained from getWisher() must not be kept
    // across this call. Binding comes before the notification so that listeners find the new grid
    // already bound.
    m_wisher = std::move(wisher);
    resource_wishes::bindNewGrid(m_wisher.get(), m_school);
    notifyListeners();
}

// ---- Resolution ----

std::vector<GroupLecture*> Professor::lectures() const
{
    // Callers get a copy of the cached vector, so they may loop over it while the teacher's
    // lectures are being added or removed.
    if (m_lectureCache)
        return *m_lectureCache;
    if (!m_school) {
        warnNoSchool(QStringLiteral("lectures"));
        m_lectureCache.emplace();
        return *m_lectureCache;
    }
    std::vector<GroupLecture*> found;
    QStringList kept;
    // A link counts only when both sides agree: the id must resolve to a group lecture, and that
    // lecture must name this teacher. With the ids 4, 9 and 12, where lecture 9 no longer names
    // the teacher, the list is cut to 4 and 12. Afterwards entry n of the result belongs to entry
    // n of m_lectureIDs, which insertionIndexFor relies on.
    for (const QString& lectureId : std::as_const(m_lectureIDs)) {
        auto* lecture = dynamic_cast<GroupLecture*>(m_school->findLectureById(lectureId));
        if (lecture && lecture->hasProfessor(this)) {
            kept.append(lectureId);
            found.push_back(lecture);
        }
    }
    // Ids are only ever dropped in the loop, never added or reordered, so comparing the sizes is
    // enough to notice a change.
    if (kept.size() != m_lectureIDs.size()) {
        m_lectureIDs = kept;
        LoggingSystem::logInfo(logPrefix() + QStringLiteral("Self-healed _lectureIDs resolving stale JSON state."));
    }
    m_lectureCache = found;
    return found;
}

std::vector<Meeting*> Professor::meetings() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("meetings"));
        return {};
    }
    // Nothing is cached or pruned here, unlike in lectures(): an id that does not resolve stays in
    // meetingIDs and is merely missing from the result.
    return resolveIds<Meeting>(meetingIDs, [&](qint64 id) { return m_school->findMeetingById(id); });
}

std::vector<StandBy*> Professor::getStandBys() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("stand-bys"));
        return {};
    }
    return resolveIds<StandBy>(standByIDs, [&](qint64 id) { return m_school->findStandByById(id); });
}

std::vector<StudentGroup*> Professor::getTutors() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("tutors"));
        return {};
    }
    return resolveIds<StudentGroup>(tutorGroupIDs, [&](qint64 id) { return m_school->findStudentGroupById(id); });
}

StudentGroup* Professor::getTutor() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("tutor"));
        return nullptr;
    }
    // Only the first listed group is looked up; when it is not found, the later entries are not
    // tried.
    return tutorGroupIDs.isEmpty() ? nullptr : m_school->findStudentGroupById(idFromText(tutorGroupIDs.first()));
}

std::vector<GroupLecture*> Professor::groupLectures() const
{
    if (!m_school)
        return {};
    // The search goes through the school's lectures and asks each for its teachers, without using
    // m_lectureIDs. It can therefore find a lecture that names the teacher but is missing from the
    // teacher's own list.
    std::vector<GroupLecture*> held;
    const QString ownId = idText(id);
    const bool complete = LoggingSystem::guarded(QStringLiteral("Error getting group lectures: "), [&] {
        for (GroupLecture* lecture : m_school->getGroupLectures()) {
            if (lecture->hasProfessor(ownId))
                held.push_back(lecture);
        }
    });
    // A failure half-way gives an empty result rather than a partial list that would look
    // complete.
    return complete ? held : std::vector<GroupLecture*>{};
}

QHash<QString, std::vector<GroupLecture*>> Professor::groupLecturesByTeacher(const School& school)
{
    // One pass over the school's lectures serves every teacher at once, where calling
    // groupLectures() per teacher would repeat the whole scan each time.
    QHash<QString, std::vector<GroupLecture*>> byTeacher;
    for (GroupLecture* lecture : school.getGroupLectures()) {
        for (const QString& teacherId : lecture->professorIDs()) {
            // A teacher listed twice holds the lecture once, as in groupLectures.
            std::vector<GroupLecture*>& held = byTeacher[teacherId];
            // Looking at the last entry is enough, because all teachers of one lecture are handled
            // before the next lecture begins.
            if (held.empty() || held.back() != lecture)
                held.push_back(lecture);
        }
    }
    return byTeacher;
}

std::vector<Session*> TeacherLectureIndex::sessionsOf(const Professor& teacher)
{
    const School* school = teacher.getSchool();
    if (!school)
        return teacher.getSessions();
    // The index is built at the first question and rebuilt only when a teacher of another school
    // is asked about. Changes to the teachers of a lecture are not noticed in between, so an index
    // should serve a single pass over an unchanged school.
    if (m_school != school) {
        m_byTeacher = Professor::groupLecturesByTeacher(*school);
        m_school = school;
    }
    const auto held = m_byTeacher.constFind(idText(teacher.id));
    // A teacher missing from the index holds no lectures, so an empty list is passed. Calling
    // getSessions() without an argument would scan the school's lectures again, which the index is
    // there to avoid.
    return teacher.getSessions(held != m_byTeacher.cend() ? *held : std::vector<GroupLecture*>{});
}

std::vector<KTObject*> Professor::getAssignments() const
{
    // Lectures are collected from both sides of the link, so one that is listed here and also
    // found by groupLectures() appears twice. A caller that needs distinct objects has to remove
    // the repeats.
    std::vector<KTObject*> assignments;
    for (GroupLecture* lecture : lectures())
        assignments.push_back(lecture);
    for (Meeting* meeting : meetings())
        assignments.push_back(meeting);
    for (GroupLecture* lecture : groupLectures())
        assignments.push_back(lecture);
    return assignments;
}

// ---- Tutor links ----

void Professor::setTutor(const StudentGroup& group)
{
    LoggingSystem::guarded(QStringLiteral("Error setting tutor: "), [&] {
        // A group that is already listed ends the call without an event.
        if (!id_lists::appendOnce(tutorGroupIDs, idText(group.id)))
            return;
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
    });
}

void Professor::deleteTutor(const StudentGroup& group)
{
    LoggingSystem::guarded(QStringLiteral("Error deleting tutor: "), [&] {
        tutorGroupIDs.removeAll(idText(group.id));
        // The event goes out even when the group was not listed, whereas setTutor stays silent if
        // nothing was added.
        processKTObjectEvent(KTObjectEvent{KTObjectEventType::change, this});
    });
}

// ---- Lectures ----

qsizetype Professor::insertionIndexFor(const QString& lectureName) const
{
    // The length is read before lectures() may prune the list, so the index returned can lie
    // beyond the new end; addLecture then appends. With "Algebra" and "Chemistry" listed,
    // "Biology" gets index 1, in front of "Chemistry", and "Physics" gets 2, the end.
    const qsizetype lengthBefore = m_lectureIDs.size();
    const std::vector<GroupLecture*> current = lectures();
    const auto after = std::find_if(
        current.begin(), current.end(), [&](const GroupLecture* lecture) { return lecture->getName() > lectureName; });
    return after == current.end() ? lengthBefore : static_cast<qsizetype>(after - current.begin());
}

bool Professor::addLecture(GroupLecture& lecture)
{
    try {
        // Only the teacher's side of the link is written in this method. The lecture has to name
        // the teacher by the time lectures() next resolves the list, or the new id is pruned
        // again. Validation also comes before the duplicate test, so adding a listed lecture once
        // more can log a validation warning.
        if (!validateLecture(lecture))
            return false;
        numSessionsCache = -1;
        const QString lectureId = idText(lecture.id);
        if (m_lectureIDs.contains(lectureId))
            return false;
        const qsizetype position = insertionIndexFor(lecture.getName());
        if (position < m_lectureIDs.size())
            m_lectureIDs.insert(position, lectureId);
        else
            m_lectureIDs.append(lectureId);
        // insertionIndexFor has just filled the cache without the new id, so it must be dropped
        // before listeners ask for the lectures.
        clearLectureCache();
        notifyListeners();
        return true;
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error adding lecture: ") + errorText(error));
        return false;
    }
}

bool Professor::validateLecture(const GroupLecture& lecture) const
{
    // The class name picks the check: names containing "GroupSimple" take the simple one, those
    // containing "GroupSub" the sub-lecture one. Lectures of other kinds are accepted without a
    // look at their sessions or rooms.
    const QString kind = lecture.className();
    const bool simple = kind.contains(QLatin1String("GroupSimple"));
    if (!simple && !kind.contains(QLatin1String("GroupSub")))
        return true;
    // The checks catch their own failures and refuse: a check that could not run never accepts.
    if (simple ? _checkGroupSimpleLecture(lecture) : _checkGroupSubLecture(lecture))
        return true;
    LoggingSystem::logWarning(logPrefix()
        + QStringLiteral("Cannot add %1 %2 - validation failed")
              .arg(simple ? QStringLiteral("lecture") : QStringLiteral("sub-lecture"), QString::number(lecture.id)));
    return false;
}

bool Professor::busyAtFixedSession(const Session& session, const QSet<QString>& ownSessions) const
{
    // Only a fixed session can make the teacher unavailable here; one with any other status is no
    // reason to refuse the lecture.
    if (session.status != SessionStatus::fixed)
        return false;
    // A session without an interval has no time to clash with. The ids of the lecture's own
    // sessions are handed to Busier along with the interval, so that it can tell them from the
    // teacher's other commitments.
    const std::optional<KTInterval> interval = session.getInterval();
    if (!interval || Busier::getBusy(*interval, *this, ownSessions) == Busier::kFree)
        return false;
    LoggingSystem::logWarning(
        logPrefix() + QStringLiteral("Busy during session at %1, %2").arg(session.day).arg(session.hour));
    return true;
}

bool Professor::recordsOtherLecture(const KTObject* recorded, qint64 lectureId) const
{
    // A multi-session that records no lecture does not conflict. Lectures are compared by id, not
    // by pointer.
    if (!recorded || recorded->id == lectureId)
        return false;
    LoggingSystem::logWarning(
        logPrefix() + QStringLiteral("Already assigned to different lecture %1 in multi-session").arg(recorded->id));
    return true;
}

bool Professor::sessionsAdmitTeacher(const std::vector<Session*>& sessions, qint64 lectureId,
    const std::function<bool(const Session&, const KTObject* recorded)>& multiSessionFits) const
{
    // Every session is tested for a clash at a fixed time, while the recorded lecture and the
    // rooms matter only for multi-sessions. The first failure refuses the whole lecture, and a
    // lecture without sessions is admitted. The callback runs only after recordsOtherLecture has
    // passed, so the `recorded` it receives is either null or has the id `lectureId`.
    const QSet<QString> own = idSet(sessions);
    for (const Session* session : sessions) {
        if (busyAtFixedSession(*session, own))
            return false;
        if (!dynamic_cast<const MultiSession*>(session))
            continue;
        const KTObject* recorded = session->getLecture();
        if (recordsOtherLecture(recorded, lectureId) || !multiSessionFits(*session, recorded))
            return false;
    }
    return true;
}

bool Professor::roomsMatchInMultiSession(const std::vector<Room*>& own, const std::vector<Room*>& session) const
{
    if (sameRooms(own, session))
        return true;
    LoggingSystem::logWarning(logPrefix() + QStringLiteral("Room mismatch in multi-session"));
    return false;
}

bool Professor::_checkGroupSimpleLecture(const GroupLecture& lecture) const
{
    try {
        // The lecture's rooms must match those of the lecture recorded in the multi-session. When
        // none is recorded, the second list is empty, so only a lecture without rooms passes.
        return sessionsAdmitTeacher(lecture.getSessions(), lecture.id, [&](const Session&, const KTObject* recorded) {
            return roomsMatchInMultiSession(lecture.getRooms(), roomsOfLecture(recorded));
        });
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            logPrefix() + QStringLiteral("Validation error for lecture %1: %2").arg(lecture.id).arg(errorText(error)));
        return false;
    }
}

bool Professor::_checkGroupSubLecture(const GroupLecture& subLecture) const
{
    try {
        // The path leads from the sub-lecture to its multi-lecture and on to that one's group
        // lecture. If any link in it is missing, the lecture is refused, since there would be no
        // sessions to check.
        const auto* sub = dynamic_cast<const SubLectureLink*>(&subLecture);
        const MultiLectureLink* multi = sub ? sub->getGroupMultiLecture() : nullptr;
        const auto* multiLecture = dynamic_cast<const GroupLecture*>(multi);
        if (!multiLecture)
            return false;
        // A teacher may hold only one part of a multi-lecture: having this same sub-lecture
        // already is accepted, having a sibling is not.
        const SubLectureLink* taught = multi->getSubLecture(*this);
        if (const KTObject* taughtObject = modelObject(taught); taughtObject && taughtObject->id != subLecture.id) {
            LoggingSystem::logWarning(logPrefix()
                + QStringLiteral("Already assigned to different sub-lecture %1 in multi-lecture %2")
                      .arg(taughtObject->id)
                      .arg(multiLecture->id));
            return false;
        }
        // The sessions and the id compared with the recorded lecture are those of the
        // multi-lecture, not of the sub-lecture being added.
        return sessionsAdmitTeacher(
            multiLecture->getSessions(), multiLecture->id, [&](const Session& session, const KTObject* recorded) {
                // Both the class name and the cast must fit; a derived session reporting another
                // name is handled as a plain multi-session.
                const auto* multiLectureSession = session.className() == QLatin1String("MultiLectureSession")
                    ? dynamic_cast<const MultiLectureSession*>(&session)
                    : nullptr;
                // A multi-lecture session may map the teacher to a sub-lecture of its own. No
                // mapping is fine, and so is a mapping to this sub-lecture; one to another
                // sub-lecture refuses.
                const SubLectureLink* mapped =
                    multiLectureSession ? multiLectureSession->getSubLectureForProfessor(*this) : nullptr;
                if (const KTObject* mappedObject = modelObject(mapped);
                    mappedObject && mappedObject->id != subLecture.id) {
                    LoggingSystem::logWarning(logPrefix() + QStringLiteral("Different sub-lecture in multi-session"));
                    return false;
                }
                // A multi-lecture session knows the sub-lecture's rooms in it (its mapping, else the
                // sub-lecture's own); a plain multi-session only the rooms of its lecture.
                return roomsMatchInMultiSession(sub->getRooms(),
                    multiLectureSession ? multiLectureSession->getRooms(*sub) : roomsOfLecture(recorded));
            });
    } catch (const std::exception& error) {
        LoggingSystem::logError(logPrefix() + QStringLiteral("Validation error for sub-lecture: ") + errorText(error));
        return false;
    }
}

bool sameRooms(const std::vector<Room*>& first, const std::vector<Room*>& second)
{
    // Rooms are compared by id and their order does not matter, so rooms 3 and 5 match rooms 5 and
    // 3. A null entry counts as id 0.
    if (first.size() != second.size())
        return false;
    const auto keyOf = [](const Room* room) { return room ? room->id : 0; };
    return std::all_of(first.begin(), first.end(), [&](const Room* room) {
        return std::any_of(
            second.begin(), second.end(), [&](const Room* other) { return keyOf(other) == keyOf(room); });
    });
}

qint64 Professor::getBusy(const KTInterval& interval) const
{
    try {
        return Busier::getBusy(interval, *this);
    } catch (const std::exception& error) {
        LoggingSystem::logError(logPrefix() + QStringLiteral("Busier integration failed: ") + errorText(error));
        // A failed check counts as free here. The lecture validation calls Busier directly instead
        // of this method, so that a failure there reaches its own handler and refuses the lecture.
        return Busier::kFree;
    }
}

void Professor::deleteLecture(GroupLecture& lecture)
{
    numSessionsCache = -1;
    // The id leaves the teacher's list before the lecture is told, so a call back into the teacher
    // would find nothing left to remove. The hasProfessor test skips a lecture that has already
    // let go of the teacher.
    m_lectureIDs.removeAll(idText(lecture.id));
    clearLectureCache();
    if (lecture.hasProfessor(this))
        lecture.deleteProfessor(*this);
    refreshSessions();
    notifyListeners();
}

void Professor::removeLectureDirectly(const GroupLecture& lecture)
{
    // Only the teacher's side is undone. If the lecture still names the teacher, groupLectures()
    // goes on finding it and its sessions stay in getSessions().
    forgetLecture(lecture);
    refreshSessions();
    notifyListeners();
}

void Professor::forgetLecture(const GroupLecture& lecture)
{
    // Neither the session ids nor the listeners are updated here, so the caller has to see to both
    // when they matter; removeLectureDirectly does so.
    numSessionsCache = -1;
    clearLectureCache();
    m_lectureIDs.removeAll(idText(lecture.id));
}

// ---- Sessions ----

void Professor::resetController()
{
    // Without a school grid or a grid of the teacher's own there is nothing to fit, and the call
    // does nothing.
    if (const TimeCollection* collection = getTimeCollection(); collection && m_wisher)
        resource_wishes::reshapeIfMisfit(*m_wisher, *collection);
}

void Professor::refreshSessions() const
{
    // The list is derived data, rebuilt from nothing even though the method is const: lecture
    // sessions come first, then meeting sessions, each id once. Anything else written into
    // sessionIDs is lost at this point.
    sessionIDs.clear();
    QSet<QString> seen;
    for (const GroupLecture* lecture : lectures())
        appendSessionIds(sessionIDs, seen, lecture->getSessions());
    for (const Meeting* meeting : meetings())
        appendSessionIds(sessionIDs, seen, meeting->getSessions());
    // The load may have changed with the sessions, so each rebuild, including the one inside
    // getSessions(), makes the next getNumSessions() count afresh.
    numSessionsCache = -1;
}

std::vector<Session*> Professor::getSessions() const
{
    return getSessions(groupLectures());
}

std::vector<Session*> Professor::getSessions(const std::vector<GroupLecture*>& heldLectures) const
{
    // The ids must be rebuilt before they are resolved, or sessions of removed lectures would come
    // back through the old list.
    refreshSessions();
    if (!m_school)
        warnNoSchool(QStringLiteral("sessions"));
    std::vector<Session*> found;
    if (m_school)
        found = id_lists::resolve<Session>(
            sessionIDs, [this](const QString& sessionId) { return m_school->findSessionById(sessionId); });
    // The same session may arrive by its id, through a held lecture and through a meeting;
    // uniqueById removes the repeats at the end. Reading lectures and meetings directly also
    // brings in sessions that the school's id lookup does not find. The held lectures are taken as
    // given, without a test that they name this teacher.
    for (const GroupLecture* lecture : heldLectures)
        append(found, lecture->getSessions());
    for (const Meeting* meeting : meetings())
        append(found, meeting->getSessions());
    return id_lists::uniqueById(found);
}

std::vector<TimeCollection*> Professor::getTimeCollections() const
{
    try {
        return timeCollectionsOf(getSessions());
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting time collections: ") + errorText(error));
        return {};
    }
}

qint64 Professor::getNumSessions() const
{
    // The value -1 means "not counted yet". The result is a sum of minutes, not a number of
    // sessions: two lecture sessions of 45, a meeting of 60 and a tutored group whose course has a
    // tutorTime of 45 give 195.
    if (numSessionsCache != -1)
        return numSessionsCache;
    qint64 total = 0;
    try {
        std::vector<Session*> lectureSessions;
        for (const GroupLecture* lecture : lectures()) {
            if (lecture->className() == QLatin1String("GroupSimpleLecture"))
                append(lectureSessions, lecture->getSessions());
        }
        // The sessions of all simple lectures are pooled first, so one shared by two lectures
        // counts once.
        for (const Session* session : id_lists::uniqueById(lectureSessions)) {
            // A session without a regular lecture (none, or Lunch and Break) is load only while
            // it is placed.
            const KTObject* lecture = dynamic_cast<const LectureSession*>(session) ? session->getLecture() : nullptr;
            // A session of another type than LectureSession passes as regular and counts whether
            // or not it is placed. A lecture with a negative id does not make its session regular.
            const bool regular = !dynamic_cast<const LectureSession*>(session) || (lecture && lecture->id >= 0);
            if (regular || isPlacedStatus(session->status))
                total += ownDuration(*session);
        }
        // Meeting sessions count in full, placed or not.
        for (const Meeting* meeting : meetings()) {
            for (const Session* session : meeting->getSessions())
                total += ownDuration(*session);
        }
        for (const StudentGroup* group : getTutors()) {
            if (const Course* course = group->getCourse())
                total += course->tutorTime;
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error calculating number of sessions: ") + errorText(error));
    }
    numSessionsCache = total;
    return total;
}

qint64 Professor::getNumSessionSlots() const
{
    return occupiedSlots(getSessions());
}

qint64 Professor::getInSchoolMinutes() const
{
    // Day -> earliest start and latest end of the placed sessions on it.
    std::map<int, std::pair<qint64, qint64>> days;
    for (const Session* session : getSessions()) {
        if (!isPlacedStatus(session->status) || session->day < 0 || session->hour < 0)
            continue;
        // Each day counts from its first start to its last end, gaps included. Sessions from
        // minute 480 to 525 and from 600 to 690 on one day give a span of 480 to 690, so 210
        // minutes rather than the 135 taught.
        const qint64 start = session->getStartMinutes(session->day, session->hour);
        const qint64 end = start + ownDuration(*session);
        const auto [entry, added] = days.try_emplace(session->day, start, end);
        if (!added) {
            entry->second.first = std::min(entry->second.first, start);
            entry->second.second = std::max(entry->second.second, end);
        }
    }
    qint64 minutes = 0;
    for (const auto& [day, span] : days)
        minutes += span.second - span.first;
    return minutes;
}

std::vector<Session*> Professor::getUsageForInterval(const KTInterval& interval, int /*week*/) const
{
    try {
        return placedColliding(getSessions(), interval);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting usage for interval: ") + errorText(error));
    }
    return {};
}

std::vector<Session*> Professor::placedColliding(const std::vector<Session*>& sessions, const KTInterval& interval)
{
    std::vector<Session*> used;
    for (Session* session : sessions) {
        // The status is tested first, so only placed sessions are asked whether they collide.
        if (isPlacedStatus(session->status) && session->collidesWith(interval))
            used.push_back(session);
    }
    return used;
}

void Professor::free()
{
    // Only the derived id list is emptied; the sessions themselves keep their places, and the next
    // refreshSessions() fills the list again.
    sessionIDs.clear();
    numSessionsCache = -1;
}

int Professor::retainSessionIDs(const QSet<QString>& validIDs)
{
    // The remaining ids keep their order. The cached load is dropped only when an id was really
    // removed.
    const auto removed = sessionIDs.removeIf([&](const QString& sessionId) { return !validIDs.contains(sessionId); });
    if (removed > 0)
        numSessionsCache = -1;
    return static_cast<int>(removed);
}

// ---- Summary ----

QStringList Professor::summaryHeaders() const
{
    const auto strings = appStrings();
    // The order has to match the cells that summaryRow puts together: course, group, lecture,
    // room, sessions.
    return {
        strings->course(), strings->multiEntityPanelsGroup(), strings->lecture(), strings->room(), strings->sessions()};
}

void Professor::appendTutorRows(QList<QVariantList>& rows) const
{
    for (const StudentGroup* group : getTutors()) {
        const Course* course = group->getCourse();
        if (!course)
            continue;
        // A tutorTime of zero shows as an empty cell rather than as "0".
        rows.append(summaryRow(course->name(), group->toString(), QStringLiteral("Tutor"), roomNames(group->getRooms()),
            course->tutorTime != 0 ? QString::number(course->tutorTime) : QString()));
    }
}

void Professor::appendLectureRows(QList<QVariantList>& rows) const
{
    for (const GroupLecture* lecture : lectures()) {
        // Sub-lectures and multi-lectures get no row here; teaching in multi-sessions is reported
        // by appendMultiSessionRows.
        if (lecture->className() != QLatin1String("GroupSimpleLecture") || !lecture->isDoOptional())
            continue;
        const StudentGroup* group = lecture->getGroup();
        const Course* course = group ? group->getCourse() : nullptr;
        // The lecture's weekly load in slots, at the average slot length of its grid.
        const qint64 count = lecture->getSessionsPerWeek();
        const TimeCollection* collection = lecture->getTimeCollection();
        const qint64 slotMinutes = collection ? collection->getAverageSlotDuration() : 0;
        // Four sessions a week on a grid with an average slot of 45 minutes give 4 and 180
        // minutes, shown as "4(3:00)". Without a grid the slot length is 0, and so is the time.
        rows.append(summaryRow(course ? course->name() : QString(), group ? group->name() : QString(),
            lecture->toString(), roomNames(lecture->getRooms()), countAndTime(count, count * slotMinutes)));
    }
}

void Professor::appendMultiSessionRows(QList<QVariantList>& rows) const
{
    // A failure here costs only the remaining multi-session rows: it is logged as a warning, and
    // refresh() goes on with the meetings.
    try {
        std::vector<Session*> multiSessions;
        for (Session* session : getSessions()) {
            if (dynamic_cast<MultiSession*>(session))
                multiSessions.push_back(session);
        }
        if (multiSessions.empty())
            return;
        for (const MultiSessionSummaryRow& entry : MultiSessionSorter(multiSessions, *this).getSessionsSorted()) {
            // The course shown is that of the first group, even when the row joins groups of
            // several courses.
            const Course* course = entry.groups.empty() ? nullptr : entry.groups.front()->getCourse();
            QStringList groups;
            for (const StudentGroup* group : entry.groups)
                groups.append(group->toString());
            // Unlike in the lecture rows, the figure in front is minutes in total, and the time in
            // brackets is the part already placed.
            rows.append(summaryRow(course ? course->name() : QString(), groups.join(QStringLiteral(", ")),
                textOf(entry.courseSubLecture), textOf(entry.room),
                countAndTime(entry.totalMinutes, entry.placedMinutes)));
        }
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("Error processing multi-sessions in refresh: ") + errorText(error));
    }
}

void Professor::appendMeetingRows(QList<QVariantList>& rows) const
{
    for (const Meeting* meeting : meetings()) {
        qint64 minutes = 0;
        // The time of the last session that is fixed or placed by the solver.
        qint64 placedMinutes = 0;
        for (const Session* session : meeting->getSessions()) {
            minutes += ownDuration(*session);
            if (session->status == SessionStatus::fixed || session->status == SessionStatus::autolocated) {
                const std::optional<KTInterval> interval = session->getInterval();
                placedMinutes = interval ? interval->getDurationMinutes() : 0;
            }
        }
        // Two sessions of 60 minutes, of which the last is fixed with a 60-minute interval, show
        // as "120(1:00)"; with neither placed the cell reads "120".
        rows.append(summaryRow(QStringLiteral("Meeting"), {}, meeting->name(), {},
            placedMinutes > 0 ? countAndTime(minutes, placedMinutes) : QString::number(minutes)));
    }
}

void Professor::appendStandByRows(QList<QVariantList>& rows) const
{
    // No time is worked out for a stand-by, so its last cell always holds the zero figure.
    for (const StandBy* standBy : getStandBys())
        rows.append(summaryRow(QStringLiteral("StandBy"), {}, standBy->name(), {}, countAndTime(0, 0)));
}

void Professor::refresh()
{
    try {
        // The rows are gathered in a local list and stored only once all parts are done, so a
        // failure leaves the previous summary in place.
        QList<QVariantList> rows;
        appendTutorRows(rows);
        appendLectureRows(rows);
        appendMultiSessionRows(rows);
        appendMeetingRows(rows);
        appendStandByRows(rows);
        m_summaryContent = std::move(rows);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error refreshing professor summary: ") + errorText(error));
    }
}

QList<QVariantList> Professor::getSummaryContent()
{
    refresh();
    // The content is still unset if no refresh has ever succeeded; the caller then gets an empty
    // list.
    return m_summaryContent.value_or(QList<QVariantList>{});
}

// ---- Release ----

void Professor::releaseResources()
{
    // A failure leaves the release partial; the teacher is retired all the same.
    LoggingSystem::guarded(QStringLiteral("Error freeing professor resources: "), [&] {
        // The resolutions below need the school and the id lists, which the base release keeps.
        const std::vector<GroupLecture*> taught = lectures();
        // All three kinds of links are resolved up front, because the calls below start taking
        // those links apart.
        const std::vector<Meeting*> joined = meetings();
        const std::vector<StudentGroup*> tutored = getTutors();
        KTObject::releaseResources();
        numSessionsCache = -1;
        // Each lecture is told to drop the teacher before the ids are cleared, so no lecture goes
        // on naming a retired teacher. The loop runs over its own vector and is not disturbed if
        // these calls change m_lectureIDs.
        for (GroupLecture* lecture : taught)
            lecture->deleteProfessor(*this);
        m_lectureIDs.clear();
        clearLectureCache();
        for (Meeting* meeting : joined)
            meeting->removeProfessor(*this);
        meetingIDs.clear();
        for (StudentGroup* group : tutored)
            group->deleteProfessor(*this);
        tutorGroupIDs.clear();
    });
}

// ---- Document form ----

Json Professor::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["email"] = email;
    json["phoneNumber"] = phoneNumber;
    json["office"] = office;
    json["department"] = department;
    json["employmentStatus"] = employmentStatus;
    json["seminar"] = json::optionalText(m_seminar);
    json["profileID"] = json::optionalText(m_profileID);
    json["compactSessions"] = compactSessions;
    json["balancedDays"] = balancedDays;
    json["maxTeachingHours"] = maxTeachingHours;
    json["preferredTeachingHours"] = preferredTeachingHours;
    json["active"] = active;
    json["notes"] = notes;
    json["lectureHours"] = lectureHours;
    // The ids are written as they stand, without resolving them first, so a stale one can reach
    // the document and is pruned only when lectures() resolves it after reading. The session ids
    // are left out, since refreshSessions() derives them again.
    json["lectureIDs"] = json::textArray(m_lectureIDs);
    json["meetingIDs"] = json::textArray(meetingIDs);
    json["standByIDs"] = json::textArray(standByIDs);
    json["tutorGroupIDs"] = json::textArray(tutorGroupIDs);
    json["assignedLectureIDs"] = json::textArray(m_assignedLectureIDs);
    json["timePreferences"] = model_json::writeRecords(timePreferences);
    json["comments"] = model_json::writeRecords(comments);
    json["wisherID"] = json::optionalText(wisherID);
    json["wisher"] = m_wisher ? m_wisher->toJson() : Json(nullptr);
    model_json::writeRecordTail(json, *this);
    return json;
}

void Professor::readIdLists(const Json& json)
{
    m_lectureIDs = model_json::readTextList(json, "lectureIDs");
    // The cache belongs to the list just replaced and must go with it. Each list is stored as soon
    // as it is read, so a TypeError in a later one leaves the earlier ones already replaced.
    clearLectureCache();
    meetingIDs = model_json::readTextList(json, "meetingIDs");
    standByIDs = model_json::readTextList(json, "standByIDs");
    tutorGroupIDs = model_json::readTextList(json, "tutorGroupIDs");
}

std::unique_ptr<Professor> Professor::fromJson(const Json& json)
{
    // Fields are set directly instead of through the setters, so no listener is notified while the
    // record is half read. Missing keys take the defaults given here, for example 40 and 20 hours
    // and an active teacher.
    auto professor = std::make_unique<Professor>(json::readString(json, "name"));
    Professor& p = *professor;
    p.id = json::readId(json, "id");
    p.email = json::readString(json, "email");
    p.phoneNumber = json::readString(json, "phoneNumber");
    p.office = json::readString(json, "office");
    p.department = json::readString(json, "department");
    p.employmentStatus = json::readString(json, "employmentStatus", QStringLiteral("full-time"));
    p.m_seminar = json::readOptionalString(json, "seminar");
    p.m_profileID = json::readOptionalString(json, "profileID");
    p.compactSessions = json::readBool(json, "compactSessions", false);
    p.balancedDays = json::readBool(json, "balancedDays", false);
    p.maxTeachingHours = model_json::readTruncatedInt(json, "maxTeachingHours", 40);
    p.preferredTeachingHours = model_json::readTruncatedInt(json, "preferredTeachingHours", 20);
    p.active = json::readBool(json, "active", true);
    p.notes = json::readString(json, "notes");
    p.lectureHours = model_json::readTruncatedInt(json, "lectureHours", 0);
    // The ids are only stored, as the new teacher has no school to resolve them with;
    // restoreChildReferences sorts them and drops the dead ones later.
    p.readIdLists(json);
    p.m_assignedLectureIDs = model_json::readTextList(json, "assignedLectureIDs");
    p.timePreferences = readRecordList<TimePreference>(json, "timePreferences");
    p.comments = readRecordList<Comment>(json, "comments");
    p.wisherID = json::readOptionalString(json, "wisherID");
    // The grid is stored without being bound, because no school is known yet; setSchool binds it.
    if (const Json* wisher = json::member(json, "wisher"))
        p.m_wisher = Wisher::fromJson(json::asObject(*wisher, QStringLiteral("wisher")));
    model_json::readRecordTail(p, json, model_json::ImportParameters::strict);
    return professor;
}

void Professor::sortLecturesByName(School& school)
{
    if (m_lectureIDs.isEmpty())
        return;
    // The list changes only when the sort succeeds.
    LoggingSystem::guarded(
        logPrefix() + QStringLiteral("Error sorting lectures by name: "),
        [&] {
            // Lectures are looked up in the school passed in, not in m_school, and ids it does not
            // know are dropped. Whether a lecture still names the teacher is not asked here;
            // lectures() tests that when it next resolves.
            m_lectureIDs = idsSortedByName<Lecture>(
                m_lectureIDs, [&](const QString& lectureId) { return school.findLectureById(lectureId); });
        },
        true);
    // The cached lectures are still in the old order, while insertionIndexFor needs them to line
    // up with the ids.
    clearLectureCache();
}

void Professor::sortMeetingsByName(School& school)
{
    LoggingSystem::guarded(
        logPrefix() + QStringLiteral("Error sorting meetings by name: "),
        [&] {
            // Meetings are resolved anew at each call, so there is no cache to drop after the
            // sort.
            meetingIDs = idsSortedByName<Meeting>(
                meetingIDs, [&](const QString& meetingId) { return school.findMeetingById(idFromText(meetingId)); });
        },
        true);
}

void Professor::restoreChildReferences(const Json& json, School& school)
{
    try {
        // The order matters: the lists are read first, then sorted and rid of ids the school does
        // not know, and the session ids are derived last from what remains. The last two steps go
        // through m_school, so setSchool has to come before this call.
        readIdLists(json);
        sortLecturesByName(school);
        sortMeetingsByName(school);
        resetController();
        refreshSessions();
    } catch (const std::exception& error) {
        // The failure is logged and not passed on, so the caller cannot tell from the call that it
        // happened. Steps finished before it keep their effect.
        LoggingSystem::logError(
            logPrefix() + QStringLiteral("Relationship restoration failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

}  // namespace kt
