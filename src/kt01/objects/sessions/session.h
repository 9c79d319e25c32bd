// One placeable block of the weekly timetable: a share of a lecture, a meeting or a stand-by
// duty on one day, from one slot of its time collection over a number of consecutive slots.
// The School owns every session (std::unique_ptr in its session list); lectures, meetings,
// rooms and multi-sessions refer to sessions by id or by non-owning pointer, and a session
// refers to its parent (group lecture, group multi-lecture or meeting), its multi-session and
// its room the same way.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "kt01/interfaces/roomable.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/sessions/resources.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/time/kt_interval.h"

namespace kt {

class Course;
class MultiSession;
class Professor;
class Room;
class StudentGroup;

class Session : public KTObject, public Roomable {
public:
    Session() = default;
    ~Session() override = default;

    // "SimpleLectureSession", "MultiSession", ...: the "type" of the session's document record.
    QString className() const override = 0;

    // Plain fields: assigning them directly does not notify (the solvers do so); the setters
    // below notify.
    int day = -1;  // day index in the time collection; -1 = not placed
    int hour = -1;  // index of the first slot on that day; -1 = not placed
    int duration = 1;  // length in slots (document key "length")
    SessionStatus status = SessionStatus::free;
    std::optional<QString> roomID;  // decimal id text of the assigned room
    std::optional<QString> lectureID;  // decimal id text of the lecture
    std::optional<QString> meetingID;  // decimal id text of the meeting; read, never written

    // Marks the cached resources stale, then notifies the listeners. Every notifying operation
    // of a session goes through it.
    void notifyListeners() override;

    // ---- Placement and status ----
    void setStatus(SessionStatus newStatus);
    // Stores both (no check, no status change); -1, -1 takes the session off the grid.
    void setLocation(int newDay, int newHour);
    virtual void setLength(int slotCount);
    // The length in slots the session covers on the grid.
    virtual int getLength() const { return duration; }
    SessionStatus getStatus() const { return status; }
    int getDay() const { return day; }
    int getHour() const { return hour; }
    bool isScheduled() const { return day >= 0 && hour >= 0; }
    // Minutes covered by `duration` slots from (day, slot) of the time collection, slots past the
    // day's end not counted; duration x 60 without collection, for a position the collection does
    // not have, or when the sum is not above 0.
    int getDuration(int atDay, int slot) const;
    // The slot's start minute; 0 for a position the collection does not have.
    int getStartMinutes(int atDay, int slot) const;
    // The time the session occupies at its own place over getLength() slots; none when unplaced,
    // without time collection or when the place does not exist.
    std::optional<KTInterval> getInterval() const;
    // Whether the session has an interval and it collides with the given one.
    bool collidesWith(const KTInterval& interval) const;

    // ---- Rooms ----
    // The room object chosen for the session, or none.
    virtual Room* assignedRoom() const { return m_assignedRoom; }
    Room* getRoom() const { return assignedRoom(); }
    // Stores the room; a room also sets roomID from its id. Notifies.
    virtual void setAssignedRoom(Room* room);
    // roomID := the id as decimal text; no notification.
    void setRoomId(qint64 roomId) { roomID = QString::number(roomId); }
    void assignRoom(Room& room) override { setAssignedRoom(&room); }
    // Clears the current room when it has the argument's id (roomID stays as it was).
    void removeRoom(Room& room) override;
    // When roomID is the room's id: roomID and the assigned room become none; notifies.
    void deleteRoom(Room& room);
    // The session's own room (source session), else its parent's assignments marked inherited.
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;
    // The rooms of getEnhancedRoomAssignments, in its order.
    std::vector<Room*> getAssignedRooms() const;
    virtual std::vector<Room*> rooms() const { return getAssignedRooms(); }

    // ---- Resources ----
    virtual std::vector<Professor*> getProfessors() const { return {}; }
    virtual std::vector<Professor*> professors() const { return {}; }
    // The rooms the session reports for removal; empty except for multi-lecture sessions.
    virtual std::vector<Room*> getRooms() const { return {}; }
    virtual std::vector<StudentGroup*> getGroups() const { return {}; }
    // The cached set, rebuilt first when stale. The set is shared: it stays valid for a caller
    // that keeps it after the session rebuilds its cache.
    std::shared_ptr<SessionResources> getResources() const;
    // A fresh set. The depth and the visited ids guard the walk over nested multi-sessions.
    std::shared_ptr<SessionResources> generateResources(int depth = 0, QSet<QString> visited = {}) const
    {
        return buildResources(depth, std::move(visited));
    }
    bool areResourcesStale() const { return m_resourcesStale; }

    // ---- Parent and lecture ----
    // Records the object the session belongs to; a present parent gives its time collection.
    // Notifies.
    virtual void setParentLecture(KTObject* parent);
    KTObject* getParentLecture() const { return m_parent; }
    // Links the session to its lecture (a meeting for meeting sessions). Notifies.
    virtual void setLecture(KTObject* lecture);
    // The session's lecture: the parent when it is a lecture, else none.
    virtual KTObject* getLecture() const;
    // The course of the parent's lecture, or none.
    Course* course() const;

    // The multi-session that has absorbed this session as a child, or none.
    MultiSession* getMultiSession() const { return m_multiSession; }
    void setMultiSession(MultiSession* multiSession) { m_multiSession = multiSession; }

    // ---- Document form ----
    // The KTObject keys, then "day", "hour", "length", "status", "roomID", "lectureID".
    Json toJson() const override;
    // The KTObject keys, then the session keys with their defaults; a missing "status" reads as
    // fixed, an index outside 0..5 as free; ids are read as text whatever their JSON kind.
    // Neither notifies nor resolves references.
    virtual void fromJson(const Json& json);
    // A new session of the kind the map names ("type", else the keys present), filled by its
    // fromJson. Errors in the map's contents pass to the caller.
    static std::unique_ptr<Session> createFromJson(const Json& json);

protected:
    // The set of the base kinds: the assigned rooms.
    virtual std::shared_ptr<SessionResources> buildResources(int depth, QSet<QString> visited) const;
    // The parent without notification; a present parent gives its time collection.
    void storeParent(KTObject* parent);
    // Minutes of `length` slots from (day, slot), past-the-end slots not counted.
    int sumSlotMinutes(int atDay, int slot, int length) const;

private:
    KTObject* m_parent = nullptr;
    MultiSession* m_multiSession = nullptr;
    Room* m_assignedRoom = nullptr;
    mutable std::shared_ptr<SessionResources> m_resources;
    mutable bool m_resourcesStale = true;
};

// Id texts of references, as the document stores them.
QString idText(const KTObject& object);
// The time collections of the sessions, each once by id, in order of first appearance.
std::vector<TimeCollection*> timeCollectionsOf(const std::vector<Session*>& sessions);
// The slots the sessions cover, a session of length 0 or less counting one.
qint64 occupiedSlots(const std::vector<Session*>& sessions);
// The model object behind a role interface (every implementer is a KTObject), or none.
template <typename Link>
const KTObject* modelObject(const Link* link)
{
    return dynamic_cast<const KTObject*>(link);
}

}  // namespace kt
