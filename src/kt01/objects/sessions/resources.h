// The teachers, student groups and rooms a session uses, each list in order of addition and
// without the same object twice (membership is by object identity, not by id). A set is built
// afresh by Session::generateResources and cached by its session; it lists non-owning pointers.
#pragma once

#include <algorithm>
#include <vector>

#include "kt01/objects/kt_object.h"

namespace kt {

class Professor;
class Room;
class StudentGroup;

class Resources : public KTObject {
public:
    Resources() = default;
    QString className() const override { return QStringLiteral("Resources"); }

    // 0 even weeks, 1 odd weeks, 2 every week; 0 for sessions that are not multi-sessions.
    int weekPattern = 0;

    // Copies: changing them does not change the set.
    std::vector<Professor*> professors() const { return m_professors; }
    std::vector<StudentGroup*> groups() const { return m_groups; }
    std::vector<Room*> rooms() const { return m_rooms; }
    std::vector<Professor*> getProfessors() const { return m_professors; }
    std::vector<StudentGroup*> getGroups() const { return m_groups; }
    std::vector<Room*> getRooms() const { return m_rooms; }

    // Each ignores none and an object already listed.
    void addProfessor(Professor* professor) { addOnce(m_professors, professor); }
    void addGroup(StudentGroup* group) { addOnce(m_groups, group); }
    void addRoom(Room* room) { addOnce(m_rooms, room); }

    bool hasProfessor(const Professor* professor) const { return contains(m_professors, professor); }
    bool hasGroup(const StudentGroup* group) const { return contains(m_groups, group); }
    bool hasRoom(const Room* room) const { return contains(m_rooms, room); }

    // Remove every occurrence of the object.
    void deleteProfessor(const Professor* professor) { std::erase(m_professors, professor); }
    void deleteRoom(const Room* room) { std::erase(m_rooms, room); }

private:
    template <typename T>
    static bool contains(const std::vector<T*>& list, const T* object)
    {
        return std::find(list.begin(), list.end(), object) != list.end();
    }
    template <typename T>
    static void addOnce(std::vector<T*>& list, T* object)
    {
        if (object && !contains(list, object))
            list.push_back(object);
    }

    std::vector<Professor*> m_professors;
    std::vector<StudentGroup*> m_groups;
    std::vector<Room*> m_rooms;
};

// The resource set of one session, with the lecture the session belongs to (none for meetings,
// stand-by duties and sessions without a lecture).
class SessionResources : public Resources {
public:
    QString className() const override { return QStringLiteral("SessionResources"); }

    KTObject* getLecture() const { return m_lecture; }
    // No notification.
    void setLecture(KTObject* lecture) { m_lecture = lecture; }

private:
    KTObject* m_lecture = nullptr;
};

}  // namespace kt
