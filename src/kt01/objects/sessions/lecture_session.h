// The sessions of lectures: LectureSession is the abstract kind that knows its lecture;
// SimpleLectureSession is the session of one group lecture, with a room reference of its own.
// Owned by the School like every session; the lecture and the room are non-owning pointers.
#pragma once

#include "kt01/objects/sessions/session.h"

namespace kt {

class LectureSession : public Session {
public:
    // A lecture (any LectureLink): lectureID, the lecture reference, the parent and the time
    // collection follow it, with notification. Anything else is refused with a warning.
    void setLecture(KTObject* lecture) override;
    // The lecture reference, else the parent when it is a lecture.
    KTObject* getLecture() const override;
    // The lecture's name, " - " and the session's name; the session's name without lecture.
    QString getDescription() const override;
    // Clears lectureID, then the KTObject release; errors are logged, never raised.
    void releaseResources() override;

protected:
    // The base set, with the lecture, its student group (or its multi-lecture's) and its teachers
    // for a group lecture, or every group of the course for a course lecture.
    std::shared_ptr<SessionResources> buildResources(int depth, QSet<QString> visited) const override;

private:
    KTObject* m_lecture = nullptr;
};

class SimpleLectureSession : public LectureSession {
public:
    QString className() const override { return QStringLiteral("SimpleLectureSession"); }

    // Its own room field: writing it only records the reference (roomID stays, no notification).
    Room* assignedRoom() const override { return m_ownRoom; }
    void setAssignedRoom(Room* room) override { m_ownRoom = room; }
    void assignRoom(Room& room) override { m_ownRoom = &room; }
    // Clears the own room silently when it has the argument's id.
    void removeRoom(Room& room) override;

    // The lecture's teachers; empty without lecture or when reading them fails.
    std::vector<Professor*> professors() const override;
    std::vector<Professor*> getProfessors() const override { return professors(); }
    // The lecture's student group, or empty.
    std::vector<StudentGroup*> getGroups() const override;

private:
    Room* m_ownRoom = nullptr;
};

}  // namespace kt
