// Small stand-ins for the school objects that sessions and relations talk to through their
// link interfaces: group, sub- and multi-lectures, course lectures, meetings and the school.
// Teachers and student groups are real model objects standing alone, without a school.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "kt01/interfaces/roomable.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt::test {

// A model object of the kind with the given id, linked to nothing: sessions pass teachers and
// student groups on by pointer, so a lone object is all they need.
template <typename T>
std::unique_ptr<T> makeWithId(qint64 objectId)
{
    // The object is default-constructed and its id set afterwards, so T needs a default
    // constructor and an id field that can be written from here.
    auto object = std::make_unique<T>();
    object->id = objectId;
    return object;
}

inline std::unique_ptr<Professor> makeProfessor(qint64 professorId)
{
    return makeWithId<Professor>(professorId);
}
inline std::unique_ptr<StudentGroup> makeGroup(qint64 groupId)
{
    return makeWithId<StudentGroup>(groupId);
}

inline std::unique_ptr<Room> makeRoom(qint64 roomId, const QString& name = {})
{
    // An empty name is replaced by one made from the id, so makeRoom(12) gives "Room 12" and rooms
    // in one test stay distinguishable.
    auto room = std::make_unique<RoomInstance>(name.isEmpty() ? QStringLiteral("Room %1").arg(roomId) : name);
    room->id = roomId;
    return room;
}

// A time collection of `days` days with 8 slots of `slotMinutes` from 08:00.
inline std::unique_ptr<TimeCollection> makeCollection(int days = 5, int slotMinutes = 60, qint64 collectionId = 1)
{
    // The grid is built through the same JSON reading that documents use. The map names neither
    // the start time nor the number of slots, so both come from what TimeCollection does when
    // those keys are absent.
    Json json = Json::object();
    json["id"] = collectionId;
    json["slotDuration"] = slotMinutes;
    json["days"] = days;
    return TimeCollection::fromJson(json);
}

// The group-lecture part shared by the simple, sub- and multi-lecture fakes.
template <typename Link>
class FakeGroupLectureOf : public KTObject, public Link, public Roomable {
public:
    explicit FakeGroupLectureOf(qint64 lectureId, const QString& lectureName = QStringLiteral("Lecture"))
        : KTObject(lectureName)
    {
        id = lectureId;
    }

    // Ids are kept as text in the form idText gives, which is what replaceSession searches for; a
    // test that fills the list by hand has to use the same form.
    QStringList sessionIDs;
    int numSynchronisations = 0;
    // The pointers here and in the fields below are borrowed: the fake deletes none of them, so
    // the test keeps the objects alive for as long as the lecture is used.
    StudentGroup* group = nullptr;
    std::vector<Professor*> teachers;
    Course* course = nullptr;
    std::vector<Room*> ownRooms;

    std::vector<Professor*> getProfessors() const override { return teachers; }
    Course* getCourse() const override { return course; }
    StudentGroup* getGroup() const override { return group; }
    // Swaps the first matching id in place, so the order of the list survives: with "5", "6",
    // replacing 5 by 9 gives "9", "6". An unknown old session returns false and leaves the list
    // untouched.
    bool replaceSession(const Session& oldSession, const Session& newSession) override
    {
        const qsizetype at = sessionIDs.indexOf(idText(oldSession));
        if (at < 0)
            return false;
        sessionIDs[at] = idText(newSession);
        return true;
    }
    int getNumSynchronisations() const override { return numSynchronisations; }
    void setNumSynchronisations(int count) override { numSynchronisations = count; }

    // Reports the lecture's rooms in list order with the last field false, meaning not inherited.
    // A session that takes these over as its parent's rooms returns them with that field true,
    // which lets tests tell the two apart.
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override
    {
        std::vector<RoomAssignment> assignments;
        for (Room* room : ownRooms)
            assignments.push_back(RoomAssignment{room, RoomAssignmentSource::groupLecture, false});
        return assignments;
    }
    // Duplicates are not filtered, so assigning a room twice lists it twice.
    void assignRoom(Room& room) override { ownRooms.push_back(&room); }
    // Matches by pointer and erases every equal entry, so a room assigned twice is gone after one
    // call, and a room that is not listed changes nothing.
    void removeRoom(Room& room) override { std::erase(ownRooms, &room); }
};

using FakeGroupLecture = FakeGroupLectureOf<GroupLectureLink>;

// Adds the links of a sub-lecture as plain fields that the getters hand back. Nothing keeps the
// two sides in step: setting multiLecture here does not add this object to the subLectures of that
// multi-lecture, so a test sets both.
class FakeSubLecture : public FakeGroupLectureOf<SubLectureLink> {
public:
    using FakeGroupLectureOf::FakeGroupLectureOf;
    KTObject* courseSubLecture = nullptr;
    StudentGroup* multiLectureGroup = nullptr;
    MultiLectureLink* multiLecture = nullptr;

    std::vector<Room*> getRooms() const override { return ownRooms; }
    // Compares ids rather than pointers, unlike removeRoom, so a second Room object with the same
    // id counts as present.
    bool hasRoom(const Room& room) const override
    {
        return std::any_of(ownRooms.begin(), ownRooms.end(), [&](const Room* r) { return r->id == room.id; });
    }
    KTObject* getCourseSubLecture() const override { return courseSubLecture; }
    StudentGroup* getMultiLectureGroup() const override { return multiLectureGroup; }
    MultiLectureLink* getGroupMultiLecture() const override { return multiLecture; }
};

// Finds its sub-lectures by teacher or by room with linear searches over a list the test fills.
// The list must hold no null pointers, since entries are used unchecked.
class FakeMultiLecture : public FakeGroupLectureOf<MultiLectureLink> {
public:
    using FakeGroupLectureOf::FakeGroupLectureOf;
    // Reports the class name GroupMultiLecture instead of that of the fake, for code that tells
    // objects apart by className.
    QString className() const override { return QStringLiteral("GroupMultiLecture"); }
    std::vector<SubLectureLink*> subLectures;
    SchoolLink* school = nullptr;

    std::vector<SubLectureLink*> getSubLectures() const override { return subLectures; }
    // Goes through getSubLecture, so the two can't disagree: a teacher belongs to the
    // multi-lecture exactly when one of its sub-lectures lists that teacher.
    bool hasProfessor(const KTObject& professor) const override { return getSubLecture(professor) != nullptr; }
    // The first sub-lecture listing the teacher wins, so the order of subLectures decides when a
    // teacher appears in two of them. Null means that none does.
    SubLectureLink* getSubLecture(const KTObject& professor) const override
    {
        for (SubLectureLink* sub : subLectures) {
            for (const Professor* teacher : sub->getProfessors()) {
                if (sameObject(teacher, &professor))
                    return sub;
            }
        }
        return nullptr;
    }
    // Relies on hasRoom of each sub-lecture, hence on room ids; again the first match in list
    // order is returned, or null.
    SubLectureLink* getSubLectureByRoom(const Room& room) const override
    {
        for (SubLectureLink* sub : subLectures) {
            if (sub->hasRoom(room))
                return sub;
        }
        return nullptr;
    }
    SchoolLink* getSchool() const override { return school; }
};

// Has no teachers and no course of its own; only the groups can be set by a test.
class FakeCourseLecture : public KTObject, public CourseLectureLink {
public:
    explicit FakeCourseLecture(qint64 lectureId) { id = lectureId; }
    std::vector<StudentGroup*> courseGroups;
    std::vector<Professor*> getProfessors() const override { return {}; }
    Course* getCourse() const override { return nullptr; }
    std::vector<StudentGroup*> getCourseGroups() const override { return courseGroups; }
};

// Derives from KTObject and MeetingLink but from no lecture link, which is what lets tests check
// that a meeting can be a session's parent without counting as its lecture.
class FakeMeeting : public KTObject, public MeetingLink {
public:
    explicit FakeMeeting(qint64 meetingId) { id = meetingId; }
    std::vector<Professor*> members;
    std::vector<Professor*> participants() const override { return members; }
};

// Answers lookups from lists that the test fills with borrowed pointers. An object that was never
// added is not found, even if other fakes link to it.
class FakeSchool : public SchoolLink {
public:
    std::vector<Session*> sessions;
    std::vector<KTObject*> groupLectures;
    std::vector<KTObject*> lectures;
    std::vector<Professor*> professors;
    std::vector<Room*> rooms;

    Session* findSessionById(const QString& id) const override { return byId(sessions, id); }
    KTObject* findGroupLectureById(const QString& id) const override { return byId(groupLectures, id); }
    KTObject* findLectureById(const QString& id) const override { return byId(lectures, id); }
    // The number is turned into text so that the one search below serves both kinds of key: 7 is
    // looked up as "7".
    Professor* findProfessorById(qint64 id) const override { return byId(professors, QString::number(id)); }
    std::vector<Room*> getRooms() const override { return rooms; }

private:
    // Returns the first object whose id text equals the key, or null when there is none or the
    // list is empty. Entries are dereferenced unchecked, so the lists must not contain null.
    template <typename T>
    static T* byId(const std::vector<T*>& list, const QString& id)
    {
        for (T* object : list) {
            if (idText(*object) == id)
                return object;
        }
        return nullptr;
    }
};

}  // namespace kt::test
