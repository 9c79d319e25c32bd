// One course lecture taught to one student group, with the group's own teachers, rooms and
// session ids. Owned by its StudentGroup (std::unique_ptr); its sessions live in the School's
// session list and are named here by id. GroupSimpleLecture is the simple kind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QStringList>

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/interfaces/professable.h"
#include "kt01/interfaces/roomable.h"
#include "kt01/objects/lecture.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/kt_color.h"

namespace kt {

class CourseLecture;
class LectureProfile;
class Room;
class Session;
class StudentGroup;
class TimeCollection;

class GroupLecture : public Lecture,
                     public virtual GroupLectureLink,
                     public Roomable,
                     public Professable,
                     public PanelSchedulable {
public:
    static constexpr int kMaxStudents = 500;

    ~GroupLecture() override;

    // ---- Record ----
    std::optional<QString> lectureProfileID;
    bool checking = false;
    std::optional<QString> colorOverride;
    bool active = true;
    QString notes;

    const std::optional<QString>& getCourseLectureID() const { return m_courseLectureID; }
    int getNumStudents() const { return m_numStudents; }
    bool isDoOptional() const { return m_doOptional; }
    int getNumSynchronisations() const override { return m_numSynchronisations; }
    QStringList sessionIDs() const { return m_sessionIDs; }
    QStringList professorIDs() const { return m_professorIDs; }
    QStringList roomIDs() const { return m_roomIDs; }

    // Each stores and notifies; the student count is kept within 0..500.
    void setCourseLectureID(const std::optional<QString>& courseLectureId);
    void setNumStudents(int count);
    void setNumSynchronisations(int count) override { m_numSynchronisations = count; }
    void setChecking(bool value);
    void setColorOverride(const std::optional<QString>& color);
    void setActive(bool value);
    void setNotes(const QString& text);
    // Stores the id without notification.
    void setLectureProfileID(const std::optional<QString>& profileId) { lectureProfileID = profileId; }
    // The profile's id becomes lectureProfileID (none for none); notifies.
    void setLectureProfile(const LectureProfile* profile);
    // The performed switch of a lecture of an optional course lecture. Switching on generates the
    // sessions; switching off removes them from the school and empties the session, teacher and
    // room ids (only logged while the lecture is detached). Notifies on a change.
    virtual void setDoOptional(bool performed);
    // Whether the group takes the lecture: the performed switch; a multi-lecture through any of
    // its sub-lectures. The tree, the views, the checks and the copy all ask this one question.
    virtual bool performs() const { return m_doOptional; }
    // Makes the lecture performed or not (setDoOptional; a multi-lecture through every one of its
    // sub-lectures) and notifies.
    virtual void setPerforms(bool performed) { setDoOptional(performed); }
    // True without a course lecture or for a compulsory one; else whether it is performed.
    bool shouldShowAllPanels() const;

    // ---- Links ----
    StudentGroup* getGroup() const override { return m_group; }
    KTObject* getParentKTObject() const override;
    // Stores the group and takes its time collection; the sessions' resources go stale.
    void setStudentGroup(StudentGroup* group);
    Course* getCourse() const override;
    School* getSchool() const override;
    // The course lecture whose id text is courseLectureID, found in the group's course first,
    // then in the school; warns when a link is missing.
    CourseLecture* courseLecture() const;
    CourseLecture* getCourseLecture() const { return courseLecture(); }
    // The id of courseLecture(), read from courseLectureID alone and without a warning (none
    // without a group in a course): asked of every group lecture of a school.
    std::optional<qint64> taughtLectureId() const;
    // Whether courseLecture() is the given lecture or one of its id, by taughtLectureId().
    bool teaches(const CourseLecture& lecture) const;
    // The school's lecture profile whose id is lectureProfileID; none without the id or a school.
    LectureProfile* getLectureProfile() const;
    // The group's collection, else the object's own.
    TimeCollection* getTimeCollection() const override;
    // The course lecture's weekly load; 1 without one.
    int getSessionsPerWeek() const;
    // False for the group lectures of Lunch and Break (negative course lecture ids).
    bool isLective() const;

    // ---- Teachers ----
    // The teachers of professorIDs found in the school.
    virtual std::vector<Professor*> professors() const;
    std::vector<Professor*> getProfessors() const override { return professors(); }
    // Lists the teacher, asks it to record the lecture and marks the sessions' resources stale.
    bool addProfessorID(const QString& professorId);
    // Lists the teacher and asks it to record the lecture; sessions are not touched.
    void addProfessor(Professor& professor);
    // Asks the teacher to forget the lecture, unlists it and marks the resources stale.
    virtual bool removeProfessorID(const QString& professorId);
    bool removeProfessor(const Professor& professor);
    // Called by a teacher's release: a simple or multi-lecture keeps the id (later lookups skip
    // it once the school no longer knows the teacher).
    virtual void deleteProfessor(const Professor&) { }
    virtual bool hasProfessor(const QString& professorId) const;
    bool hasProfessor(qint64 professorId) const;
    bool hasProfessor(const KTObject* professor) const;

    // ---- Rooms ----
    // The rooms of roomIDs found in the school.
    virtual std::vector<Room*> rooms() const;
    std::vector<Room*> getRooms() const { return rooms(); }
    bool addRoomID(const QString& roomId);
    // Only a lecture without rooms takes the room.
    void assignRoom(Room& room) override;
    void removeRoom(Room& room) override;
    virtual bool hasRoom(const Room& room) const;
    // Whether the lecture names the room itself (a multi-lecture through its sub-lectures).
    virtual bool usesRoomDirectly(const Room& room) const { return hasRoom(room); }
    // Own rooms; else the course lecture's, inherited; else (not for Lunch and Break) the
    // group's, inherited.
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;
    virtual std::vector<Room*> getAssignedRooms() const;

    // ---- Sessions (they live in the school's list) ----
    // The sessions of sessionIDs found in the school; one without a lecture gets this lecture.
    std::vector<Session*> sessions() const;
    std::vector<Session*> getSessions() const override { return sessions(); }
    // Append or remove an id text; false without a change. Notify on a change.
    bool addSessionID(const QString& sessionId);
    bool addSession(const Session& session);
    bool removeSessionID(const QString& sessionId);
    bool removeSession(const Session& session);
    // Puts the new session's id where the old one's stands; false when the old one is absent.
    bool replaceSession(const Session& oldSession, const Session& newSession) override;
    // Keeps the ids of the set; returns how many went. No notification.
    int retainSessionIDs(const QSet<QString>& validIDs);
    // Drops the room ids the predicate names; returns how many went. No notification.
    int dropRoomIDsIf(const std::function<bool(const QString& roomId)>& drop);
    // Every session is taken off the grid and freed; then the lecture notifies.
    void freeAllSessions();
    void free() { freeAllSessions(); }
    // Releases this lecture's child from every multi-session among its sessions.
    void desyncAllSessions();
    void deSynchSessions() { desyncAllSessions(); }
    // The session of sessionIDs[index]; none outside the list or without a school.
    Session* getSessionInOrder(int index) const;
    // Adds that many new free, unplaced lecture sessions to the school and to this lecture.
    void createAdditionalSessions(int count);
    // Removes the session of the last id from the school, after taking its rooms off it.
    void deleteLastSession();
    // Takes each session's own room off it; notifies.
    void freeAllRoomAssignments();
    // The group lectures synchronised with this one through multi-sessions, each once, never
    // this one; `visited` guards against cycles.
    std::vector<GroupLecture*> getSynchLectures() const;
    std::vector<GroupLecture*> getSynchLectures(QSet<const GroupLecture*>& visited) const;
    // The sessions a synchronisation search looks at: the lecture's own (a sub-lecture: its
    // multi-lecture's).
    virtual std::vector<Session*> synchronisedSessions() const { return sessions(); }

    // ---- Texts ----
    QString getName() const override;
    QString getDescription() const override;
    // Colour override, else the course lecture's colour, else "#FF0000".
    QString getColor() const;
    // The course lecture's colour; grey "#9E9E9E" with a warning without one.
    KTColor color() const;
    // The base of the descriptions: "Course-Group" (or "Course") of the course lecture.
    QString descriptionBase() const;
    // "Course-Group: Lecture", with "Unknown Course", "Unknown Group" and "Unnamed Lecture"
    // standing in for what is missing.
    QString getFormattedTitle() const;
    // The course lecture's wish grid; without one an empty grid for the lecture's collection.
    Wisher* getWisher() const;

    // ---- Document form ----
    // The common keys in document order; the kinds add "type".
    Json toJson() const override;

protected:
    explicit GroupLecture(QString name);
    // The reader's steps: "courseLectureID", "lectureProfileID" and "numStudents"; the three id
    // lists (every element a text, or any kind taken as text); the flags, notes, counter and
    // the record tail.
    void readCommonFields(const Json& json);
    void readIdLists(const Json& json, bool anyKind);
    void readTailFields(const Json& json);
    // Stores the performed flag without the session work.
    void storeDoOptional(bool performed) { m_doOptional = performed; }

    // A group sub-lecture keeps its own teachers and rooms in these lists.
    QStringList m_professorIDs;
    QStringList m_roomIDs;
    // Marks the cached resources of every resolved session stale (each session notifies).
    void touchSessions() const;
    // The school with a warning naming the missing link; none when a link is missing.
    School* reachSchool(const QString& what) const;

private:
    StudentGroup* m_group = nullptr;
    std::optional<QString> m_courseLectureID;
    int m_numStudents = 0;
    bool m_doOptional = true;
    QStringList m_sessionIDs;
    int m_numSynchronisations = 0;
    // The grid handed out by getWisher when there is no course lecture's.
    mutable std::unique_ptr<Wisher> m_fallbackWisher;
};

class GroupSimpleLecture : public GroupLecture {
public:
    explicit GroupSimpleLecture(QString name = {})
        : GroupLecture(std::move(name))
    {
    }
    QString className() const override { return QStringLiteral("GroupSimpleLecture"); }

    // The common keys, then "type": "simple".
    Json toJson() const override;
    // References stay unresolved until the second reading pass; TypeError for a wrong kind.
    static std::unique_ptr<GroupSimpleLecture> fromJson(const Json& json);
};

}  // namespace kt
