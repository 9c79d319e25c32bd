// A room of the school: where sessions are held, with its capacity, category, wish grid and the
// id lists of what is held in it. Room is abstract; every room is a RoomInstance. The School
// owns its rooms (std::unique_ptr); lectures, meetings and sessions refer to a room by id, and
// the room reaches its school through a non-owning pointer.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/interfaces/wishable.h"
#include "kt01/objects/comment.h"
#include "kt01/objects/kt_object.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/wisher.h"

namespace kt {

class GroupLecture;
class Meeting;
class RoomInstance;
class School;
class Session;
class StandBy;

// A room's wish grid; a Wisher with no behaviour of its own.
class SimpleWisher : public Wisher { };

class Room : public KTObject, public Wishable {
public:
    // The id of the "Any Room" placeholder, which stands for any room of the school.
    static constexpr qint64 kAnyRoomId = -10;
    // The placeholder's id in documents of older versions, read as kAnyRoomId.
    static constexpr qint64 kLegacyAnyRoomId = -1;
    static QString anyRoomName() { return QStringLiteral("Any Room"); }

    ~Room() override;
    QString className() const override = 0;

    // A new "Any Room" placeholder; each call makes a new object, all of them equal.
    static std::unique_ptr<RoomInstance> any();
    // Always a RoomInstance; see the document form in room.cpp. Raises TypeError for values of
    // the wrong kind.
    static std::unique_ptr<RoomInstance> fromJson(const Json& json);
    // -1 becomes -10 with a warning; every other id is kept.
    static qint64 migrateAnyValue(qint64 id);

    // ---- Record ----
    qint64 numStudents = 0;
    std::optional<QString> categoryID;  // decimal id text of the RoomCategory
    std::optional<QString> groupID;  // decimal id text of the StudentGroup
    QString roomType = QStringLiteral("classroom");
    bool active = true;
    QString description;
    QStringList sessionIDs;  // sessions recorded as held in the room
    QStringList meetingIDs;  // meetings held in the room
    QStringList userIDs;  // objects using the room: group lectures and sub-lectures as a rule
    std::vector<Comment> comments;

    qint64 getId() const { return id; }
    QString shortName() const { return name(); }
    qint64 capacity() const { return numStudents; }
    QString getDescription() const override { return description; }
    bool isSentinel() const { return id < 0; }
    bool isBorder() const { return false; }
    bool isBorderLunch() const { return false; }
    // Rooms have no stand-by duties.
    std::vector<StandBy*> getStandBys() const { return {}; }

    School* getSchool() const { return m_school; }
    // Stores the school, binds the wish grid to its time collection; notifies before and after.
    void setSchool(School* school);

    Wisher* getWisher() const override { return m_wisher.get(); }
    // Stores the grid and binds it to the school's collection unless the school is loading.
    void setWisher(std::unique_ptr<Wisher> wisher) override;
    // Reshapes the grid (Wisher::timeChanged) when its day count or the slot count of some day
    // differs from the room's time collection.
    void resetController();
    // The school's time collection; null without a school or school collection.
    TimeCollection* getTimeCollection() const override;

    // ---- Usage lists ----
    // Appends the user's id text unless present; clears the caches and notifies only then.
    void use(const KTObject& user);
    // Removes the first occurrence of the user's id text; clears the caches and notifies.
    void liberate(const KTObject& user);
    // Removes the first occurrence of the session's id text; clears the caches and notifies.
    void deleteSession(const KTObject& session);
    // Keeps only the session ids in the set; clears the caches when one went. Returns the count.
    int retainSessionIDs(const QSet<QString>& validIDs);
    // Empties sessionIDs and clears the caches, without notification.
    void free();

    // ---- What uses the room ----
    // The objects named by userIDs: a group lecture of that id, else School::findObjectById.
    // Warns without a school (not for sentinels).
    std::vector<KTObject*> getUsers() const;
    // The meetings named by meetingIDs; warns without a school.
    std::vector<Meeting*> getMeetings() const;
    // The sessions held in the room: its own ids, those of its users and of the school's group
    // lectures that use it, and those of its meetings, each once by id. Cached.
    std::vector<Session*> getSessions() const;
    // The id as decimal text, the form other objects list rooms by. Kept while the id stays: a
    // room's sessions are found by asking every group lecture whether it lists the room, and
    // making the text anew for each of them was most of that time at 6,000 sessions.
    const QString& idString() const;
    // The lectures held in the room: those of its sessions (a multi-lecture session gives the
    // sub-lecture it holds here), of its users and the school's group lectures that use it;
    // each once by id.
    std::vector<KTObject*> getLectures() const;
    // getLectures followed by getMeetings; cached with the sessions.
    std::vector<KTObject*> getAssignments() const;
    int getNumAssignments() const { return static_cast<int>(getAssignments().size()); }
    // Minutes of use. A lecture session counts while its lecture is a regular one; without one
    // (or for Lunch and Break) only while placed. Every other session always counts.
    qint64 getNumSessions() const;
    // The slots the sessions occupy, a session counting at least one.
    qint64 getNumSessionSlots() const;
    // The fixed or solver-placed sessions colliding with the interval in the week (0 even, 1
    // odd, 2 every week): a multi-session of the other week only is left out.
    std::vector<Session*> getUsageForInterval(const KTInterval& interval, int week) const;
    // The distinct time collections of the sessions, in order of first appearance.
    std::vector<TimeCollection*> getTimeCollections() const;
    // Detaches the room from its sessions, meetings and users before it is deleted.
    void releaseResources() override;

    // ---- Document form ----
    // "id", "name", "numStudents", "categoryID", "groupID", "roomType", "active", "description",
    // "sessionIDs", "meetingIDs", "userIDs", "comments", "wisher", "imported", "additional",
    // "importParameters". "wisher" is null for a room without a grid.
    Json toJson() const override;

protected:
    explicit Room(QString name);
    void clearCaches() const;
    // Whether a session reports this room among its assigned rooms.
    bool sessionUsesRoom(const Session& session) const;
    // Whether a group lecture uses this room, directly or through its course lecture or group.
    bool groupLectureUsesRoom(const GroupLecture& lecture) const;
    // The warning for a missing school, not written for sentinels.
    void warnNoSchool(const QString& what) const;

private:
    void readRecord(const Json& json);
    KTObject* findUser(const QString& userId) const;
    std::vector<Session*> collectSessions() const;
    void appendLecturesOfSessions(std::vector<KTObject*>& lectures) const;
    void appendLecturesOfUsers(std::vector<KTObject*>& lectures) const;
    void appendLecturesOfSchool(std::vector<KTObject*>& lectures) const;

    School* m_school = nullptr;
    std::unique_ptr<Wisher> m_wisher = std::make_unique<SimpleWisher>();
    mutable std::optional<std::vector<Session*>> m_sessionCache;
    mutable qint64 m_idStringOf = 0;
    mutable QString m_idString;
    mutable std::optional<std::vector<KTObject*>> m_assignmentCache;
};

}  // namespace kt
