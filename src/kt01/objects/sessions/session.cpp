/*
 * Implements what sessions share: their place in the time grid, rooms, cached resources, parent
 * and JSON form. The parent supplies the time collection, from which durations and intervals are
 * computed on demand, and also the rooms when the session has none of its own. Setters end in
 * notifyListeners, which marks the resource set stale so that the next getResources rebuilds it.
 * Code that writes the fields directly has to notify by itself.
 */
#include "kt01/objects/sessions/session.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/id_lists.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/session_json.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/time_collection.h"

namespace kt {

QString idText(const KTObject& object)
{
    return QString::number(object.id);
}

// Sessions without a time collection are skipped, and a collection shared by several sessions is
// listed once.
std::vector<TimeCollection*> timeCollectionsOf(const std::vector<Session*>& sessions)
{
    std::vector<TimeCollection*> collections;
    for (const Session* session : sessions) {
        if (TimeCollection* collection = session->getTimeCollection())
            collections.push_back(collection);
    }
    return id_lists::uniqueById(collections);
}

// A session takes at least one slot, so lengths 0 and 2 count as 3.
qint64 occupiedSlots(const std::vector<Session*>& sessions)
{
    qint64 count = 0;
    for (const Session* session : sessions)
        count += std::max(session->getLength(), 1);
    return count;
}

void Session::notifyListeners()
{
    // Set before the listeners run, so that one asking for the resources during the notification
    // gets a rebuilt set.
    m_resourcesStale = true;
    KTObject::notifyListeners();
}

// ---- Placement and status ----

void Session::setStatus(SessionStatus newStatus)
{
    status = newStatus;
    notifyListeners();
}

void Session::setLocation(int newDay, int newHour)
{
    day = newDay;
    hour = newHour;
    notifyListeners();
}

void Session::setLength(int slotCount)
{
    duration = slotCount;
    notifyListeners();
}

// Needs a time collection and a slot that is not negative. Slots past the end of the day are left
// out: on a day of 6 slots, starting at slot 5 with length 2 adds up slot 5 alone.
int Session::sumSlotMinutes(int atDay, int slot, int length) const
{
    const TimeCollection* collection = getTimeCollection();
    const int slotCount = collection->getNumSlots(atDay);
    int minutes = 0;
    for (int i = 0; i < length && slot + i < slotCount; ++i)
        minutes += collection->getInterval(atDay, slot + i).getDurationMinutes();
    return minutes;
}

int Session::getDuration(int atDay, int slot) const
{
    // Without a usable place a slot counts as 60 minutes, so length 3 gives 180.
    const int fallback = duration * 60;
    const TimeCollection* collection = getTimeCollection();
    // A day the collection does not have has no slots, so it falls back too.
    if (!collection || atDay < 0 || slot < 0 || slot >= collection->getNumSlots(atDay))
        return fallback;
    const int minutes = sumSlotMinutes(atDay, slot, duration);
    return minutes > 0 ? minutes : fallback;
}

int Session::getStartMinutes(int atDay, int slot) const
{
    const TimeCollection* collection = getTimeCollection();
    if (!collection || atDay < 0 || slot < 0 || slot >= collection->getNumSlots(atDay))
        return 0;
    return collection->getInterval(atDay, slot).getStartMinutes();
}

std::optional<KTInterval> Session::getInterval() const
{
    const TimeCollection* collection = getTimeCollection();
    // A place the collection no longer has (fewer days or slots since) has no interval.
    if (day < 0 || hour < 0 || !collection || hour >= collection->getNumSlots(day))
        return std::nullopt;
    const KTInterval& first = collection->getInterval(day, hour);
    const int length = getLength();
    // A length of 0 or 1 takes the first slot's minutes. Longer sessions add up slot minutes
    // without the breaks between them: 8:00-8:45 and 8:50-9:35 give 90 minutes from 8:00.
    const int minutes = length <= 1 ? first.getDurationMinutes() : sumSlotMinutes(day, hour, length);
    return KTInterval(day, first.getStartMinutes(), minutes);
}

// A session without an interval, such as an unplaced one, collides with nothing.
bool Session::collidesWith(const KTInterval& interval) const
{
    const std::optional<KTInterval> own = getInterval();
    return own && own->isCollidingWith(interval);
}

// ---- Rooms ----

void Session::setAssignedRoom(Room* room)
{
    m_assignedRoom = room;
    // Passing null clears the pointer but leaves roomID as it was; deleteRoom is the method that
    // resets both.
    if (room)
        setRoomId(room->id);
    notifyListeners();
}

// Compares ids rather than objects, and does nothing, not even notify, when another room or none
// is assigned.
void Session::removeRoom(Room& room)
{
    const Room* current = assignedRoom();
    if (!current || current->id != room.id)
        return;
    setAssignedRoom(nullptr);
}

// Goes by the stored roomID, so a session that stores no id or another one is left untouched.
void Session::deleteRoom(Room& room)
{
    if (roomID != idText(room))
        return;
    roomID.reset();
    m_assignedRoom = nullptr;
    // A kind with a room field of its own must not keep pointing at a room deleted here.
    removeRoom(room);
    notifyListeners();
}

// A room of the session's own hides all rooms of the parent. Otherwise the parent's assignments
// are passed on with their source kept and the last field set to true, marking them as inherited.
std::vector<RoomAssignment> Session::getEnhancedRoomAssignments() const
{
    if (Room* own = assignedRoom())
        return {RoomAssignment{own, RoomAssignmentSource::session, false}};
    const auto* roomable = dynamic_cast<const Roomable*>(m_parent);
    if (!roomable)
        return {};
    std::vector<RoomAssignment> inherited;
    for (const RoomAssignment& assignment : roomable->getEnhancedRoomAssignments())
        inherited.push_back(RoomAssignment{assignment.room, assignment.source, true});
    return inherited;
}

std::vector<Room*> Session::getAssignedRooms() const
{
    std::vector<Room*> result;
    for (const RoomAssignment& assignment : getEnhancedRoomAssignments())
        result.push_back(assignment.room);
    return result;
}

// ---- Resources ----

std::shared_ptr<SessionResources> Session::getResources() const
{
    if (m_resourcesStale || !m_resources) {
        m_resources = generateResources();
        // Cleared only after the build succeeded, so if generateResources throws, the next call
        // tries again. Callers still holding the previous set keep it alive through their shared
        // pointer.
        m_resourcesStale = false;
    }
    return m_resources;
}

// The base set holds rooms only, and addRoom drops repeats. The depth and visited arguments matter
// to overrides that walk nested sessions, as MultiSession does.
std::shared_ptr<SessionResources> Session::buildResources(int /*depth*/, QSet<QString> /*visited*/) const
{
    auto resources = std::make_shared<SessionResources>();
    for (Room* room : getAssignedRooms())
        resources->addRoom(room);
    return resources;
}

// ---- Parent and lecture ----

void Session::storeParent(KTObject* parent)
{
    m_parent = parent;
    if (parent)
        storeTimeCollection(parent->getTimeCollection());
}

void Session::setParentLecture(KTObject* parent)
{
    storeParent(parent);
    notifyListeners();
}

void Session::setLecture(KTObject* lecture)
{
    storeParent(lecture);
    notifyListeners();
}

// A parent that is not a lecture, such as a meeting, gives null here and in course().
KTObject* Session::getLecture() const
{
    return dynamic_cast<LectureLink*>(m_parent) ? m_parent : nullptr;
}

Course* Session::course() const
{
    const auto* lecture = dynamic_cast<const LectureLink*>(m_parent);
    return lecture ? lecture->getCourse() : nullptr;
}

// ---- Document form ----

Json Session::toJson() const
{
    Json json = KTObject::toJson();
    json["day"] = day;
    json["hour"] = hour;
    json["length"] = duration;
    json["status"] = sessionStatusIndex(status);
    json["roomID"] = json::optionalText(roomID);
    json["lectureID"] = json::optionalText(lectureID);
    return json;
}

// Rooms and lectures arrive as id texts only; the pointers to the objects are not set from them
// here. The status is stored as an index, with fixed as the default passed for reading it.
void Session::fromJson(const Json& json)
{
    populateFromJson(json);
    day = session_json::readDay(json);
    hour = session_json::readSlot(json);
    duration = session_json::readLength(json);
    status = sessionStatusFromIndex(json::readInt(json, "status", sessionStatusIndex(SessionStatus::fixed)));
    roomID = session_json::readIdText(json, "roomID");
    lectureID = session_json::readIdText(json, "lectureID");
    meetingID = session_json::readIdText(json, "meetingID");
}

}  // namespace kt
