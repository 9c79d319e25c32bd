// A meeting of several teachers in a room, with sessions of its own that are placed by hand
// (the solvers leave them alone). Owned by the School (std::unique_ptr); it names its teachers,
// rooms and sessions by id and reaches them through its non-owning school pointer.
#pragma once

#include <memory>
#include <vector>

#include <QSet>
#include <QStringList>

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/interfaces/professable.h"
#include "kt01/interfaces/roomable.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/wisher.h"

namespace kt {

class Professor;
class Room;
class School;
class StandBy;

class Meeting : public KTObject,
                public MeetingLink,
                public Wishable,
                public Professable,
                public PanelSchedulable,
                public Roomable {
public:
    explicit Meeting(QString name = {});
    ~Meeting() override;
    QString className() const override { return QStringLiteral("Meeting"); }

    // ---- Record ----
    QStringList roomRequirements;  // room names or room id texts
    QStringList sessionIDs;
    QStringList professorIDs;
    QStringList roomIDs;
    qint64 duration = 60;  // not stored in documents

    School* getSchool() const { return m_school; }
    // Only the reference; the school calls it when it adds or reads the meeting.
    void setSchool(School* school) { m_school = school; }
    QString getColor() const { return QStringLiteral("#FF9800"); }
    Wisher* getWisher() const override { return m_wisher.get(); }
    // Binds a present grid to the school's master collection unless the school is loading.
    void setWisher(std::unique_ptr<Wisher> wisher) override;
    // The school's master collection; none without a school.
    TimeCollection* getTimeCollection() const override;
    std::vector<TimeCollection*> getTimeCollections() const { return {}; }
    std::vector<StandBy*> getStandBys() const { return {}; }

    // ---- Teachers ----
    // The school's teachers listed here, in the school's order.
    std::vector<Professor*> participants() const override;
    std::vector<Professor*> getProfessors() const override { return participants(); }
    // False for a teacher already listed; otherwise lists it and notifies.
    bool addProfessor(const Professor& professor);
    // Notifies only when the teacher was listed.
    void removeProfessor(const Professor& professor);

    // ---- Rooms ----
    void assignRoom(Room& room) override;
    void removeRoom(Room& room) override;
    // Drops the room from the requirements (by name or id text) and the room ids; no notification.
    void deleteRoom(const Room& room);
    std::vector<Room*> getAssignedRooms() const;
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;

    // ---- Sessions ----
    std::vector<Session*> getSessions() const override;
    // Takes every session off the grid and frees it.
    void free();
    int retainSessionIDs(const QSet<QString>& validIDs);

    // "id", "name", "imported", "additional", "importParameters", "roomRequirements", "roomIDs",
    // "professorIDs", "sessionIDs", "wisher" (null without a grid).
    Json toJson() const override;
    // Id lists accept elements of any kind (numbers become their text). Raises TypeError for a
    // scalar of the wrong kind.
    static std::unique_ptr<Meeting> fromJson(const Json& json);

private:
    School* m_school = nullptr;
    std::unique_ptr<Wisher> m_wisher;
};

}  // namespace kt
