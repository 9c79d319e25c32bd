/*
 * Works out which sessions, lectures and meetings a room holds by resolving its id lists through
 * the school and by asking the school's group lectures. getSessions is the base: usage, minutes,
 * slots and part of the lectures come from its result, and getAssignments joins lectures and
 * meetings. The session and assignment results are cached, so a change to the id lists shows only
 * after clearCaches has run. A room made by fromJson or any has no school yet and needs setSchool
 * before its ids can be resolved. releaseResources removes the room from the objects that refer to
 * it before it empties the lists.
 */
#include "kt01/objects/room.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/resource_wishes.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

// A wish grid read with the teacher's tolerance: only an object under a present, non-null key.
template <typename W>
std::unique_ptr<W> readWisher(const Json& json)
{
    const Json* wisher = json::member(json, "wisher");
    if (!wisher)
        return nullptr;
    return Wisher::fromJson<W>(json::asObject(*wisher, QStringLiteral("wisher")));
}

std::vector<Comment> readComments(const Json& json)
{
    std::vector<Comment> comments;
    // A missing key means no comments and is no error.
    if (!json.is_object() || !json.contains("comments"))
        return comments;
    // A present key must hold a list of objects; null is refused like any other wrong kind.
    for (const Json& element : json::asList(json.at("comments"), QStringLiteral("comments")))
        comments.push_back(Comment::fromJson(json::asObject(element, QStringLiteral("comments"))));
    return comments;
}

}  // namespace

Room::Room(QString name)
    : KTObject(std::move(name))
{
}

Room::~Room() = default;

std::unique_ptr<RoomInstance> Room::any()
{
    auto room = RoomInstance::withName(anyRoomName());
    // The negative id makes the placeholder a sentinel, so it can be asked for its users or
    // sessions without a school and logs no warning.
    room->id = kAnyRoomId;
    return room;
}

// Maps -1 to -10 and leaves every other id alone: 7 stays 7, and -10 stays -10, so a second pass
// changes nothing.
qint64 Room::migrateAnyValue(qint64 id)
{
    if (id != kLegacyAnyRoomId)
        return id;
    LoggingSystem::logWarning(QStringLiteral("Migrating room ID from -1 to -10 (ANY constant fix)"));
    return kAnyRoomId;
}

std::unique_ptr<RoomInstance> Room::fromJson(const Json& json)
{
    const QString name = json::readString(json, "name");
    auto room = RoomInstance::withName(name);
    // The stored id is kept beside the migrated one because comparing the two is how the code
    // below knows that a migration took place. The second warning adds the room's name, which
    // migrateAnyValue does not have.
    const qint64 storedId = json::readId(json, "id");
    room->id = migrateAnyValue(storedId);
    if (room->id != storedId) {
        LoggingSystem::logWarning(QStringLiteral("Room \"%1\": Migrated ANY constant from %2 to %3")
                                      .arg(name, QString::number(storedId), QString::number(room->id)));
    }
    room->readRecord(json);
    return room;
}

void Room::readRecord(const Json& json)
{
    // The range is symmetric, so a negative student count is accepted and kept as read.
    numStudents = json::readBoundedInt(json, "numStudents", -json::kMaxId, json::kMaxId, 0);
    categoryID = json::readOptionalString(json, "categoryID");
    groupID = json::readOptionalString(json, "groupID");
    roomType = json::readString(json, "roomType", QStringLiteral("classroom"));
    active = json::readBool(json, "active", true);
    description = json::readString(json, "description");
    sessionIDs = model_json::readTextList(json, "sessionIDs");
    meetingIDs = model_json::readTextList(json, "meetingIDs");
    userIDs = model_json::readTextList(json, "userIDs");
    comments = readComments(json);
    // Older documents carry no "wisher": the room keeps its empty grid.
    if (std::unique_ptr<SimpleWisher> wisher = readWisher<SimpleWisher>(json))
        m_wisher = std::move(wisher);
    model_json::readRecordTail(*this, json, model_json::ImportParameters::strict);
}

Json Room::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["numStudents"] = numStudents;
    json["categoryID"] = json::optionalText(categoryID);
    json["groupID"] = json::optionalText(groupID);
    json["roomType"] = roomType;
    json["active"] = active;
    json["description"] = description;
    json["sessionIDs"] = json::textArray(sessionIDs);
    json["meetingIDs"] = json::textArray(meetingIDs);
    json["userIDs"] = json::textArray(userIDs);
    json["comments"] = model_json::writeRecords(comments);
    // A room without a grid writes null, which readRecord treats like a missing key. Read back,
    // such a room therefore has the empty default grid and not a null one.
    json["wisher"] = m_wisher ? m_wisher->toJson() : Json(nullptr);
    model_json::writeRecordTail(json, *this);
    return json;
}

// ---- School and wishes ----

void Room::setSchool(School* school)
{
    m_school = school;
    // Listeners called here already see the new school, but the grid is not bound to its
    // collection yet. The second call, after the binding, is the one that shows them the final
    // state.
    notifyListeners();
    resource_wishes::bindToSchool(m_wisher.get(), school);
    notifyListeners();
}

void Room::setWisher(std::unique_ptr<Wisher> wisher)
{
    // The previous grid is destroyed here, so a pointer obtained earlier from getWisher must not
    // be used after this call.
    m_wisher = std::move(wisher);
    resource_wishes::bindNewGrid(m_wisher.get(), m_school);
    notifyListeners();
}

TimeCollection* Room::getTimeCollection() const
{
    return m_school ? m_school->getTimeCollection() : nullptr;
}

// Does nothing without a school, a collection or a grid. The collection is fetched anew on each
// call, so the grid is compared with the school's present one.
void Room::resetController()
{
    if (const TimeCollection* collection = getTimeCollection(); collection && m_wisher)
        resource_wishes::reshapeIfMisfit(*m_wisher, *collection);
}

// ---- Usage lists ----

void Room::clearCaches() const
{
    m_sessionCache.reset();
    m_assignmentCache.reset();
}

void Room::use(const KTObject& user)
{
    LoggingSystem::guarded(QStringLiteral("Error using room: "), [&] {
        // An id that is already listed changes nothing, so the caches stay and listeners are not
        // called.
        if (!id_lists::appendOnce(userIDs, idText(user.id)))
            return;
        clearCaches();
        notifyListeners();
    });
}

// Unlike use, this clears the caches and notifies even when the user was not listed.
void Room::liberate(const KTObject& user)
{
    LoggingSystem::guarded(QStringLiteral("Error liberating room: "), [&] {
        userIDs.removeOne(idText(user.id));
        clearCaches();
        notifyListeners();
    });
}

void Room::deleteSession(const KTObject& session)
{
    LoggingSystem::guarded(QStringLiteral("Error deleting session from room: "), [&] {
        sessionIDs.removeOne(idText(session.id));
        clearCaches();
        notifyListeners();
    });
}

// Works on the recorded ids only and sends no notification. With the list 3, 4, 5 and the valid
// set 3, 5 it removes 4, clears the caches and returns 1; a second call returns 0 and keeps the
// caches.
int Room::retainSessionIDs(const QSet<QString>& validIDs)
{
    const auto removed = sessionIDs.removeIf([&](const QString& sessionId) { return !validIDs.contains(sessionId); });
    if (removed > 0)
        clearCaches();
    return static_cast<int>(removed);
}

// Only the recorded session ids go. Users and meetings stay listed, so getSessions may still find
// sessions through them.
void Room::free()
{
    LoggingSystem::guarded(QStringLiteral("Room: Error freeing sessions: "), [&] {
        sessionIDs.clear();
        clearCaches();
    });
}

void Room::warnNoSchool(const QString& what) const
{
    if (!isSentinel())
        LoggingSystem::logWarning(
            QStringLiteral("Room %1: Cannot access %2 - school reference is null").arg(id).arg(what));
}

// Needs a school: m_school is used unchecked here, and getUsers tests it before resolving.
KTObject* Room::findUser(const QString& userId) const
{
    // Users are group lectures as a rule. Ids are unique per kind only, so a group lecture's id
    // is asked of the group lectures first; the general lookup would give a teacher or course
    // that happens to carry the same number.
    if (auto* lecture = dynamic_cast<GroupLecture*>(m_school->findLectureById(userId)))
        return lecture;
    return m_school->findObjectById(userId);
}

std::vector<KTObject*> Room::getUsers() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("users"));
        return {};
    }
    return id_lists::resolve<KTObject>(userIDs, [this](const QString& userId) { return findUser(userId); });
}

std::vector<Meeting*> Room::getMeetings() const
{
    if (!m_school) {
        warnNoSchool(QStringLiteral("meetings"));
        return {};
    }
    return id_lists::resolve<Meeting>(
        meetingIDs, [this](const QString& meetingId) { return m_school->findMeetingById(idFromText(meetingId)); });
}

// ---- Sessions ----

bool Room::sessionUsesRoom(const Session& session) const
{
    const std::vector<Room*> assigned = session.getAssignedRooms();
    // Rooms are compared by id and not by address, so two separate placeholder objects, both with
    // id -10, count as the same room.
    return std::any_of(assigned.begin(), assigned.end(), [&](const Room* room) { return room->id == id; });
}

const QString& Room::idString() const
{
    // The empty test is needed for a room with id 0: m_idStringOf also starts at 0, so the id
    // comparison alone would return the empty text. The returned reference is to the member, whose
    // text changes when the id does.
    if (m_idString.isEmpty() || m_idStringOf != id) {
        m_idString = idText(id);
        m_idStringOf = id;
    }
    return m_idString;
}

bool Room::groupLectureUsesRoom(const GroupLecture& lecture) const
{
    if (lecture.usesRoomDirectly(*this))
        return true;
    // A lecture with rooms of its own does not fall back on the other lists. If it lists only 5
    // and does not use room 7 directly, the answer for room 7 is no, even when its course lecture
    // or group lists 7. With an empty list, either of those two naming the room is enough.
    if (!lecture.roomIDs().isEmpty())
        return false;
    const QString& roomId = idString();
    if (const CourseLecture* courseLecture = lecture.courseLecture();
        courseLecture && courseLecture->roomIDs().contains(roomId))
        return true;
    // The group's own list is asked, not its rooms: resolving them walks every room of the school,
    // and a room asks this of every group lecture, so each room's sessions cost rooms x lectures.
    const StudentGroup* group = lecture.getGroup();
    return group && group->roomIDs().contains(roomId);
}

// Gathers from four sources and may return a session several times, for instance when a lecture is
// both a user and one of the school's group lectures; getSessions removes the repeats. Sessions of
// lectures must report this room as assigned, while recorded ids and the sessions of meetings are
// taken without that check.
std::vector<Session*> Room::collectSessions() const
{
    std::vector<Session*> found;
    const auto appendUsing = [&](const std::vector<Session*>& sessions) {
        for (Session* session : sessions) {
            if (sessionUsesRoom(*session))
                found.push_back(session);
        }
    };
    // This step assigns to the list instead of appending, so it has to come before the others.
    if (m_school)
        found = id_lists::resolve<Session>(
            sessionIDs, [this](const QString& sessionId) { return m_school->findSessionById(sessionId); });
    else
        warnNoSchool(QStringLiteral("sessions"));
    for (KTObject* user : getUsers()) {
        if (const auto* lecture = dynamic_cast<const GroupLecture*>(user))
            appendUsing(lecture->getSessions());
    }
    if (m_school) {
        for (const GroupLecture* lecture : m_school->getGroupLectures()) {
            if (groupLectureUsesRoom(*lecture))
                appendUsing(lecture->getSessions());
        }
    }
    // An error among the meetings is caught here so that the sessions already found are kept. An
    // error in the earlier steps goes up to getSessions, which then gives an empty list.
    try {
        for (const Meeting* meeting : getMeetings()) {
            const std::vector<Session*> sessions = meeting->getSessions();
            found.insert(found.end(), sessions.begin(), sessions.end());
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(
            QStringLiteral("Room.getSessions: error getting meeting sessions: ") + errorText(error));
    }
    return found;
}

std::vector<Session*> Room::getSessions() const
{
    if (m_sessionCache)
        return *m_sessionCache;
    try {
        m_sessionCache = id_lists::uniqueById(collectSessions());
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting room sessions: ") + errorText(error));
        // The empty list is cached as well, so a failed search is not repeated until clearCaches
        // runs.
        m_sessionCache.emplace();
    }
    return *m_sessionCache;
}

namespace {

// Skips null and compares addresses, so callers can pass a lookup result unchecked. Different
// objects that share an id are left for uniqueById in getLectures.
void appendOnce(std::vector<KTObject*>& objects, KTObject* object)
{
    if (object && std::find(objects.begin(), objects.end(), object) == objects.end())
        objects.push_back(object);
}

KTObject* asModelObject(const SubLectureLink* subLecture)
{
    return const_cast<KTObject*>(modelObject(subLecture));
}

}  // namespace

void Room::appendLecturesOfSessions(std::vector<KTObject*>& lectures) const
{
    try {
        for (const Session* session : getSessions()) {
            // Sessions of other kinds add nothing here; meetings join the result in
            // getAssignments.
            if (const auto* multi = dynamic_cast<const MultiLectureSession*>(session))
                appendOnce(lectures, asModelObject(multi->getSubLecture(*this)));
            else if (dynamic_cast<const SimpleLectureSession*>(session))
                appendOnce(lectures, session->getLecture());
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error extracting lectures from sessions: ") + errorText(error));
    }
}

void Room::appendLecturesOfUsers(std::vector<KTObject*>& lectures) const
{
    try {
        for (KTObject* user : getUsers()) {
            // A user can itself be a session, in which case its lecture is added, provided that it
            // is a group lecture that has this room.
            if (const auto* session = dynamic_cast<const Session*>(user)) {
                auto* lecture = dynamic_cast<GroupLecture*>(session->getLecture());
                if (lecture && lecture->hasRoom(*this))
                    appendOnce(lectures, lecture);
            } else if (auto* lecture = dynamic_cast<GroupLecture*>(user); lecture && lecture->usesRoomDirectly(*this)) {
                appendOnce(lectures, lecture);
            }
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error extracting lectures from users: ") + errorText(error));
    }
}

// Has no error handling of its own, so an exception here makes getLectures return an empty list.
// The two helpers before it log their errors and keep what they had found.
void Room::appendLecturesOfSchool(std::vector<KTObject*>& lectures) const
{
    if (!m_school)
        return;
    for (GroupLecture* lecture : m_school->getGroupLectures()) {
        if (const auto* multi = dynamic_cast<const MultiLectureLink*>(lecture)) {
            // A sub-lecture held in this room stands in for the whole multi-lecture, and the
            // continue keeps the parent from being listed too. Without such a sub-lecture the
            // parent is tested like any other lecture.
            if (KTObject* subLecture = asModelObject(multi->getSubLectureByRoom(*this))) {
                lectures.push_back(subLecture);
                continue;
            }
        }
        if (groupLectureUsesRoom(*lecture))
            lectures.push_back(lecture);
    }
}

std::vector<KTObject*> Room::getLectures() const
{
    try {
        std::vector<KTObject*> lectures;
        appendLecturesOfSessions(lectures);
        appendLecturesOfUsers(lectures);
        appendLecturesOfSchool(lectures);
        return id_lists::uniqueById(lectures);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting room lectures: ") + errorText(error));
        return {};
    }
}

std::vector<KTObject*> Room::getAssignments() const
{
    if (m_assignmentCache)
        return *m_assignmentCache;
    try {
        std::vector<KTObject*> assignments = getLectures();
        // Meetings are added after the removal of repeated ids, since ids are unique per kind
        // only: lecture 7 and meeting 7 both stay.
        for (Meeting* meeting : getMeetings())
            assignments.push_back(meeting);
        m_assignmentCache = std::move(assignments);
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting room assignments: ") + errorText(error));
        m_assignmentCache.emplace();
    }
    return *m_assignmentCache;
}

qint64 Room::getNumSessions() const
{
    qint64 minutes = 0;
    try {
        for (const Session* session : getSessions()) {
            // An error in getDuration ends the count and returns the minutes summed so far,
            // whereas an error in the inner block skips just that one session.
            const qint64 duration = session->getDuration(session->day, session->hour);
            if (!dynamic_cast<const SimpleLectureSession*>(session)) {
                minutes += duration;
                continue;
            }
            try {
                const KTObject* lecture = session->getLecture();
                // An unplaced 45-minute session whose lecture has id -3 adds 0, and once placed it
                // adds 45. With a lecture id of 0 or more it adds 45 either way.
                if ((lecture && lecture->id >= 0) || isPlacedStatus(session->status))
                    minutes += duration;
            } catch (const std::exception& error) {
                LoggingSystem::logError(QStringLiteral("Error counting lecture session: ") + errorText(error));
            }
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error calculating number of sessions: ") + errorText(error));
    }
    return minutes;
}

qint64 Room::getNumSessionSlots() const
{
    return occupiedSlots(getSessions());
}

std::vector<Session*> Room::getUsageForInterval(const KTInterval& interval, int week) const
{
    std::vector<Session*> used;
    try {
        for (Session* session : getSessions()) {
            if (session->status != SessionStatus::fixed && session->status != SessionStatus::autolocated)
                continue;
            if (!session->collidesWith(interval))
                continue;
            const auto* multi = dynamic_cast<const MultiSession*>(session);
            // For week 0, an even/odd session with pattern 0 or 2 is kept and one with pattern 1
            // is left out. Asking for week 2 filters nothing by pattern, so sessions of both weeks
            // are returned.
            if (multi && week != MultiSession::kEveryWeek && multi->isEvenOdd() && multi->getWeekPattern() != week
                && multi->getWeekPattern() != MultiSession::kEveryWeek)
                continue;
            used.push_back(session);
        }
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting usage for interval: ") + errorText(error));
    }
    return used;
}

std::vector<TimeCollection*> Room::getTimeCollections() const
{
    try {
        return timeCollectionsOf(getSessions());
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error getting time collections: ") + errorText(error));
        return {};
    }
}

void Room::releaseResources()
{
    // Stale results must go first, so that the search below finds the sessions the room has now.
    clearCaches();
    try {
        // Sessions come first because the search for them also reads meetingIDs and userIDs, which
        // are emptied further down. The loop runs over a returned copy, so deleteRoom may change
        // the room's lists meanwhile.
        for (Session* session : getSessions())
            session->deleteRoom(*this);
        sessionIDs.clear();
        for (Meeting* meeting : getMeetings())
            meeting->deleteRoom(*this);
        meetingIDs.clear();
        for (KTObject* user : getUsers()) {
            if (auto* holder = dynamic_cast<Roomable*>(user))
                holder->removeRoom(*this);
        }
        userIDs.clear();
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Error freeing room resources: ") + errorText(error));
    }
}

}  // namespace kt
