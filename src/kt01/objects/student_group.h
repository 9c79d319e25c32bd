// One class of students of a course. Owned by its Course (std::unique_ptr); the group owns its
// group lectures (std::unique_ptr) and names its teachers, rooms and tutor by id. Group lectures
// it drops are handed to the school's retired list (or kept by the group while it has no
// school), so no pointer to them dangles while the document is open.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QStringList>

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/interfaces/roomable.h"
#include "kt01/interfaces/summarizable_mixin.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/diversification_kinds.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/owned_lists.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/wisher.h"

namespace kt {

class Course;
class CourseLecture;
class GroupLecture;
class Professor;
class Room;
class School;

class StudentGroup : public KTObject,
                     public Roomable,
                     public PanelSchedulable,
                     public Wishable,
                     public SummarizableMixin {
public:
    explicit StudentGroup(QString name = {});
    ~StudentGroup() override;
    QString className() const override { return QStringLiteral("StudentGroup"); }

    // ---- Record ----
    GroupKind kind = GroupKind::normal;
    std::vector<qint64> feederGroupIds;  // groups that feed a diversification group
    bool complete = true;
    bool autoFillWeekGaps = false;
    QString color = QStringLiteral("#00FF00");
    std::optional<QString> timeCollectionID;  // stored, not used by getTimeCollection

    QStringList professorIDs() const { return m_professorIDs; }
    QStringList roomIDs() const { return m_roomIDs; }
    const std::optional<QString>& tutorProfessorID() const { return m_tutorProfessorID; }
    bool isDiversification() const { return kind == GroupKind::diversification; }

    // ---- Links ----
    Course* getCourse() const { return m_course; }
    KTObject* getParentKTObject() const override;
    // The group's own school, else its course's.
    School* getSchool() const;
    // Stores the school; no notification.
    void setSchool(School* school) { m_school = school; }
    // Joins the course: takes its time collection, and gets group lectures for the course's
    // Lunch and Break lectures (with their sessions when the group has a school). Notifies.
    void setCourse(Course* course);
    // The course's collection; none without a course.
    TimeCollection* getTimeCollection() const override;
    // "Course: group", "No Course: group" without a course or when the course has no name.
    QString getDescription() const override;
    Wisher* getWisher() const override { return m_wisher.get(); }
    void setWisher(std::unique_ptr<Wisher> wisher) override;

    // ---- Group lectures ----
    // Non-owning copies, in order of addition.
    std::vector<GroupLecture*> getLectures() const;
    // The first group lecture with that id.
    GroupLecture* getLecture(qint64 lectureId) const;
    // Refuses (with a warning, nothing stored) a second lecture with the same non-zero id or the
    // same course lecture id; otherwise takes it over and links it to the group. Returns the
    // stored lecture, or nullptr when refused.
    GroupLecture* addLecture(std::unique_ptr<GroupLecture> lecture);
    // Takes the lecture out of the group and retires it; notifies.
    void deleteLecture(GroupLecture& lecture);

    // ---- Teachers, tutor and rooms ----
    std::vector<Professor*> getProfessors() const;  // only through the group's own school
    Professor* getProfessor() const;
    bool hasProfessor(const Professor* professor) const;
    bool addProfessor(const Professor& professor);
    void deleteProfessor(const Professor& professor);
    Professor* getTutor() const;
    // Moves the tutor link (both sides) to the teacher, or drops it for nullptr. Notifies.
    void setTutor(Professor* professor);
    std::vector<Room*> getRooms() const;
    std::vector<Room*> getAssignedRooms() const { return getRooms(); }
    // A group holds at most one room set this way; never the "Any Room" placeholder.
    bool setRoom(Room& room);
    void assignRoom(Room& room) override { setRoom(room); }
    void removeRoom(Room& room) override;
    void deleteRoom(const Room& room);
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;

    // ---- Sessions ----
    // The sessions of the active group lectures, each once by id; cached.
    std::vector<Session*> getSessions() const override;
    void invalidateSessionCache() { m_sessionCache.reset(); }
    void refreshSessions();
    // Frees every session of every group lecture; notifies.
    void free();
    // The slots the sessions take: a Lunch or Break session only while fixed or locked, a
    // meeting or stand-by session only while placed, every other session always.
    qint64 getNumSessions() const;
    // getNumSessions without the Lunch and Break sessions: the slots the group's teaching takes.
    qint64 getNumClassSessions() const;
    // The sessions of the performed group lectures (active or not) whose time collides with the
    // interval; no status test.
    std::vector<Session*> getUsage(const KTInterval& interval) const;
    // The sessions of the lectures the group performs, each lecture's in its order: what
    // getUsage looks through, for callers that ask about many intervals at once.
    std::vector<Session*> attendedSessions() const;
    // The sessions among `sessions` whose time collides with the interval.
    static std::vector<Session*> colliding(const std::vector<Session*>& sessions, const KTInterval& interval);
    // The slots of the course's time collection; 0 without one.
    qint64 getNumSlotsAvailable() const;

    // ---- Summary ----
    QStringList summaryHeaders() const override;
    // One row: tutor (else first teacher) name, first room name ("—" for none), slots used and
    // slots available.
    QList<QVariantList> getSummaryContent() override;

    // ---- Life cycle ----
    void setLoading(bool loading);
    // Before deletion: frees the sessions, retires the group lectures, drops the teachers (as
    // tutor) and leaves the rooms.
    void releaseResources() override;
    // Keeps a removed object alive: the school's retired list, or the group's own without one.
    void retire(std::unique_ptr<KTObject> object);
    // A change of the time grid: the wish grid follows it; notifies.
    void timeChanged();

    // ---- Document form ----
    // The record in document order; "kind" and "feederGroupIds" only for a diversification
    // group; each group lecture in its kind's form.
    Json toJson() const override;
    // The group with its group lectures, course and school not linked (the course does that).
    // TypeError for a value of the wrong kind.
    static std::unique_ptr<StudentGroup> fromJson(const Json& json);

private:
    qint64 countSessionSlots(bool classesOnly) const;
    void addSpecialGroupLectures(Course& course);
    // Gives a special group lecture its id in the school, its place in the course lecture's
    // list and its sessions.
    void registerSpecialLecture(GroupLecture& lecture, CourseLecture& special);
    std::optional<qsizetype> indexOf(const GroupLecture& lecture) const;

    Course* m_course = nullptr;
    School* m_school = nullptr;
    std::vector<std::unique_ptr<GroupLecture>> m_lectures;
    QStringList m_professorIDs;
    QStringList m_roomIDs;
    std::optional<QString> m_tutorProfessorID;
    std::unique_ptr<Wisher> m_wisher = std::make_unique<Wisher>();
    mutable std::optional<std::vector<Session*>> m_sessionCache;
    Retirement m_retired;
};

}  // namespace kt
