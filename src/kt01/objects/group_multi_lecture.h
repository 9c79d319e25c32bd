// A multi course lecture taught to one student group: the group multi-lecture owns the sessions,
// which place every option at once, and one group sub-lecture per option with the option's own
// teachers, rooms and performed flag. The group owns the multi-lecture (std::unique_ptr), the
// multi-lecture owns its sub-lectures (std::unique_ptr); sessions live in the School's list.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/owned_lists.h"
#include "kt01/objects/school.h"

namespace kt {

class CourseMultiLecture;
class CourseSubLecture;
class GroupMultiLecture;

// One option of a group multi-lecture. Its sessions are its parent's; its teachers and rooms are
// its own lists; one room serves one sub-lecture of a multi-lecture, one teacher one sub-lecture.
class GroupSubLecture : public GroupLecture, public SubLectureLink {
public:
    explicit GroupSubLecture(QString name = {});
    ~GroupSubLecture() override;
    QString className() const override { return QStringLiteral("GroupSubLecture"); }

    std::optional<QString> courseSubLectureID;

    // ---- Parent ----
    MultiLectureLink* getGroupMultiLecture() const override;
    GroupMultiLecture* getLecture() const { return m_parent; }
    void setGroupMultiLecture(GroupMultiLecture* parent);
    StudentGroup* getMultiLectureGroup() const override;
    Course* getCourse() const override;
    School* getSchool() const override;
    KTObject* getParentKTObject() const override;
    // The resolved course sub-lecture: the stored link, else the parent's course multi-lecture's
    // sub-lecture with this id.
    CourseSubLecture* getCourseSubLecture() const override;
    void setCourseSubLecture(CourseSubLecture* subLecture);
    // Takes the name as given, without notification (a renamed course sub-lecture).
    void storeOwnName(const QString& name) { storeName(name); }

    // ---- Sessions: the parent's ----
    std::vector<Session*> getSessions() const override;
    std::vector<Session*> synchronisedSessions() const override { return getSessions(); }
    int getNumSessions() const;

    // ---- Teachers ----
    std::vector<Professor*> professors() const override;
    bool hasProfessor(const QString& professorId) const override;
    // False for a sub-lecture that is not performed and for a teacher who teaches another
    // sub-lecture of the same multi-lecture (logged); true when assigned.
    bool setProfessor(Professor& professor);
    // setProfessor, raising ArgumentError with a readable reason when it cannot.
    void addProfessorOrRaise(Professor& professor);
    // Removes the teacher (both sides), or every teacher for nullptr; the parent is told.
    void deleteProfessor(const Professor& professor) override;
    void deleteAllProfessors();
    bool removeProfessorID(const QString& professorId) override;

    // ---- Rooms ----
    std::vector<Room*> rooms() const override;
    // Own rooms without the "Any Room" placeholder; else the rooms the parent's sessions give
    // this sub-lecture.
    std::vector<Room*> getRooms() const override;
    Room* getRoom() const;
    std::vector<Room*> getAssignedRooms() const override { return getRooms(); }
    bool hasRoom(const Room& room) const override;
    // Own rooms only, source groupLecture; a sub-lecture inherits nothing.
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;
    // The room rule: raises ArgumentError for the placeholder on a sub-lecture with rooms and
    // for a room another sub-lecture of the parent uses. Otherwise the room replaces a
    // placeholder, is recorded by the room and by every session of the parent; true, or false
    // when that could not be completed.
    bool setRoom(Room& room);
    void assignRoom(Room& room) override { setRoom(room); }
    void deleteRoom(Room& room);
    void removeRoom(Room& room) override { deleteRoom(room); }

    // ---- Performed flag ----
    // Switching off dissolves the parent's synchronisations and drops the teachers, the own
    // rooms and the rooms the sessions gave it at session priority.
    void setDoOptional(bool performed) override;

    QString getDescription() const override;
    void releaseResources() override;

    // {"type": "sub", "id", "name", "professorIDs", "roomIDs", "doOptional", "courseLectureID",
    // "groupMultiLectureID", "courseSubLectureID"}
    Json toJson() const override;
    static std::unique_ptr<GroupSubLecture> fromJson(const Json& json);

    using GroupLecture::hasProfessor;

private:
    GroupMultiLecture* m_parent = nullptr;
    mutable CourseSubLecture* m_courseSubLecture = nullptr;
};

class GroupMultiLecture : public GroupLecture, public MultiLectureLink {
public:
    explicit GroupMultiLecture(QString name = {});
    ~GroupMultiLecture() override;
    QString className() const override { return QStringLiteral("GroupMultiLecture"); }

    School* getSchool() const override { return GroupLecture::getSchool(); }

    // ---- Sub-lectures ----
    std::vector<GroupSubLecture*> subLectures() const;
    std::vector<SubLectureLink*> getSubLectures() const override;
    // Records the course lecture and makes a sub-lecture for each of its sub-lectures.
    void setCourseLecture(CourseMultiLecture& lecture);
    // A sub-lecture with id 0 draws a sub-lecture id when a school is reachable. False for one
    // whose id is already in the list. Sorted by name unless loading.
    bool addSubLecture(std::unique_ptr<GroupSubLecture> subLecture);
    // The sub-lecture of the course sub-lecture takes its name.
    void updateSubLecture(const CourseSubLecture& subLecture);
    // The last sub-lecture of the course sub-lecture leaves.
    void deleteSubLecture(const CourseSubLecture& subLecture);
    GroupSubLecture* getSubLecture(const KTObject& professor) const override;
    GroupSubLecture* getSubLectureByRoom(const Room& room) const override;

    // ---- Teachers and rooms through the sub-lectures and sessions ----
    std::vector<Professor*> professors() const override;
    using GroupLecture::hasProfessor;
    bool hasProfessor(const KTObject& professor) const override;
    bool hasProfessor(const QString& professorId) const override;
    std::vector<Room*> rooms() const override;
    bool hasRoom(const Room& room) const override;
    bool usesRoomDirectly(const Room& room) const override { return hasRoom(room); }

    // ---- Performed flag ----
    // Performed while one sub-lecture is.
    bool isDoOptional() const;
    bool performs() const override { return isDoOptional(); }
    // Stores the own flag only.
    void setDoOptional(bool performed) override { storeDoOptional(performed); }
    // The own flag and every sub-lecture's; then notifies.
    void setPerforms(bool performed) override;
    void professorDeleted() { notifyListeners(); }
    // Frees the sub-lecture's rooms on the sessions where they were chosen per session.
    void freeSubLecture(GroupSubLecture& subLecture);

    void setLoading(bool loading);
    void releaseResources() override;
    void processKTObjectEvent(const KTObjectEvent& event) override;

    // The group lecture keys, "type": "multi", "subLectureIDs" (written only), "subLectures".
    Json toJson() const override;
    static std::unique_ptr<GroupMultiLecture> fromJson(const Json& json);

private:
    void sortSubLectures();

    std::vector<std::unique_ptr<GroupSubLecture>> m_subLectures;
    Retirement m_retired;
};

}  // namespace kt
