// What sessions and lecture relations ask of the school objects they belong to. The lecture,
// meeting and school classes implement these roles beside their KTObject base; a session finds a
// role by casting its parent (dynamic_cast), so it never depends on those classes themselves.
// Every implementer must also be a KTObject: ids and names are read through that base. The roles
// derive from each other virtually, so a group multi-lecture that is a group lecture and a
// multi-lecture link holds one of each and every cast to a role finds it.
// Teachers, student groups, rooms and courses are passed through as non-owning pointers.
#pragma once

#include <vector>

#include <QString>

namespace kt {

class Course;
class KTObject;
class Professor;
class Room;
class Session;
class StudentGroup;

// Any lecture, group or course lecture of every kind.
class LectureLink {
public:
    virtual ~LectureLink() = default;
    // The lecture's teachers, in order.
    virtual std::vector<Professor*> getProfessors() const = 0;
    // The course the lecture belongs to, or none.
    virtual Course* getCourse() const = 0;
};

// A course lecture (simple, multi or sub): its sessions are attended by the whole course.
class CourseLectureLink : public virtual LectureLink {
public:
    // Every student group of the lecture's course, in the course's order; empty without course.
    virtual std::vector<StudentGroup*> getCourseGroups() const = 0;
};

// A group lecture (simple, multi or sub): the lecture of one student group, which lists its
// sessions by id and counts how many of them are absorbed into multi-sessions.
class GroupLectureLink : public virtual LectureLink {
public:
    // The lecture's own student group, or none.
    virtual StudentGroup* getGroup() const = 0;
    // A group sub-lecture: the student group of its group multi-lecture; none for other kinds.
    virtual StudentGroup* getMultiLectureGroup() const { return nullptr; }
    // Puts the new session's id where the old session's id stands in the lecture's session ids;
    // false (and nothing changes) when the old id is not listed.
    virtual bool replaceSession(const Session& oldSession, const Session& newSession) = 0;
    virtual int getNumSynchronisations() const = 0;
    virtual void setNumSynchronisations(int count) = 0;
};

class MultiLectureLink;
class SchoolLink;

// A group sub-lecture: one of the parallel lectures of a group multi-lecture.
class SubLectureLink : public virtual GroupLectureLink {
public:
    // The group multi-lecture the sub-lecture belongs to, or none.
    virtual MultiLectureLink* getGroupMultiLecture() const = 0;
    // The sub-lecture's own rooms, in order (the first is the preferred one).
    virtual std::vector<Room*> getRooms() const = 0;
    virtual bool hasRoom(const Room& room) const = 0;
    // The course sub-lecture it performs, or none.
    virtual KTObject* getCourseSubLecture() const = 0;
};

// A group multi-lecture: several sub-lectures taught to one group at the same time.
class MultiLectureLink : public virtual GroupLectureLink {
public:
    virtual std::vector<SubLectureLink*> getSubLectures() const = 0;
    // Whether one of the sub-lectures is taught by the teacher.
    virtual bool hasProfessor(const KTObject& professor) const = 0;
    // The first sub-lecture whose own teachers include the teacher, or none. A teacher teaches
    // at most one sub-lecture of a multi-lecture.
    virtual SubLectureLink* getSubLecture(const KTObject& professor) const = 0;
    // The sub-lecture that holds the room: the first whose own rooms include it, else the first
    // one a session of the multi-lecture maps the room to; none otherwise.
    virtual SubLectureLink* getSubLectureByRoom(const Room& room) const = 0;
    virtual SchoolLink* getSchool() const = 0;
};

// A meeting: its sessions are attended by its participants.
class MeetingLink {
public:
    virtual ~MeetingLink() = default;
    // The school's teachers whose ids the meeting lists, in order.
    virtual std::vector<Professor*> participants() const = 0;
};

// The school: look-ups by id over the document's lists.
class SchoolLink {
public:
    virtual ~SchoolLink() = default;
    // The first session whose id (as decimal text) equals the text, or none.
    virtual Session* findSessionById(const QString& id) const = 0;
    // The group lecture (any kind) whose id as text equals the text, or none.
    virtual KTObject* findGroupLectureById(const QString& id) const = 0;
    // The lecture (group or course) with that id text, or none.
    virtual KTObject* findLectureById(const QString& id) const = 0;
    virtual Professor* findProfessorById(qint64 id) const = 0;
    // The school's rooms in stored order.
    virtual std::vector<Room*> getRooms() const = 0;
};

}  // namespace kt
