// A subject of a course: its weekly load and how it splits into sessions, its type, role, colour,
// rooms and wishes, and the ids of the group lectures that teach it to each student group.
// Owned by its Course (std::unique_ptr); group lectures name it by id, it names them by id.
// CourseSimpleLecture is the simple kind; the Lunch (-10) and Break (-11) lectures of every
// course are simple lectures with those fixed ids.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QStringList>

#include "kt01/interfaces/roomable.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/diversification_kinds.h"
#include "kt01/objects/lecture.h"
#include "kt01/objects/sessions/session_distributor.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/kt_color.h"

namespace kt {

class GroupLecture;
class Room;
class StudentGroup;
class TimeCollection;

class CourseLecture : public Lecture, public CourseLectureLink, public Roomable, public Wishable {
public:
    // The special lectures every course has; negative ids mark them.
    static constexpr qint64 kLunchId = -10;
    static constexpr qint64 kBreakId = -11;

    ~CourseLecture() override;

    // ---- Record ----
    std::optional<QString> timeCollectionID;
    QStringList relationIDs;
    DiverRole diverRole = DiverRole::common;
    std::optional<qint64> diverTopicId;  // always none for role common
    QString lectureType = QStringLiteral("theory");
    bool optional = false;
    std::optional<QString> seminar;
    bool active = true;

    int sessionsPerWeek() const { return m_sessionsPerWeek; }
    // The session lengths in slots; they sum to sessionsPerWeek.
    const std::vector<int>& getDistribution() const { return m_distribution.distribution(); }
    const SessionDistributor& distribution() const { return m_distribution; }
    // Sets the weekly load with its default split (one-slot sessions). Only for a lecture that
    // has no group lectures yet, such as a new Lunch or Break lecture.
    void initialiseWeeklyLoad(int sessions);

    // ---- Course and time ----
    Course* getCourse() const override { return m_course; }
    // Stores the course, takes its time collection and binds the wish grid to it; notifies.
    void setCourse(Course* course);
    School* getSchool() const override;
    // Course lectures have no teachers of their own.
    std::vector<Professor*> getProfessors() const override { return {}; }
    // Every student group of the course; empty without a course.
    std::vector<StudentGroup*> getCourseGroups() const override;
    // timeCollectionID becomes the collection's id text (none for none); notifies.
    void setTimeCollection(TimeCollection* collection);
    // The course's collection, else the one timeCollectionID names in the school.
    TimeCollection* getTimeCollection() const override;
    // Course name (or "?") + ": " + name.
    QString getDescription() const override;
    // False for the special lectures (negative ids).
    bool isLective() const { return id >= 0; }
    bool isDiverMain() const { return diverRole == DiverRole::main; }
    bool isDiverSubstitute() const { return diverRole == DiverRole::substitute; }

    // ---- Colour and wishes ----
    QString getColor() const { return m_color.hex(); }
    const KTColor& color() const { return m_color; }
    // Stores the colour; notifies.
    void setColor(const KTColor& color);
    Wisher* getWisher() const override { return m_wisher.get(); }
    // Binds a present grid to the course's collection unless the school is loading; notifies.
    void setWisher(std::unique_ptr<Wisher> wisher) override;

    // ---- Group lectures ----
    QStringList groupLectureIDs() const { return m_groupLectureIDs; }
    // The group lectures of groupLectureIDs; a list that has lost entries is rebuilt from the
    // school's group lectures of this lecture.
    std::vector<GroupLecture*> groupLectures();
    // True when the list changed; both log their information lines and notify on a change.
    bool addGroupLectureID(const QString& groupLectureId);
    bool removeGroupLectureID(const QString& groupLectureId);
    void clearGroupLectureIDs();
    // A new group lecture of this lecture's kind with id 0, already added to the group and
    // registered here under "0"; the course replaces that entry once the school gave an id.
    virtual GroupLecture* getNewGroupLecture(StudentGroup& group) = 0;

    // ---- Rooms ----
    QStringList roomIDs() const { return m_roomIDs; }
    // The rooms of roomIDs found in the school (-10 gives the "Any Room" placeholder).
    std::vector<Room*> rooms() const;
    std::vector<Room*> getRooms() const { return rooms(); }
    std::vector<Room*> getAssignedRooms() const { return rooms(); }
    bool addRoomID(const QString& roomId);
    bool removeRoomID(const QString& roomId);
    // Only a lecture without rooms takes the room.
    void assignRoom(Room& room) override;
    void removeRoom(Room& room) override;
    // One assignment per room, source courseLecture, not inherited.
    std::vector<RoomAssignment> getEnhancedRoomAssignments() const override;

    // Empties the group-lecture, room and relation ids, then the base release.
    void releaseResources() override;

protected:
    explicit CourseLecture(QString name);
    // "CourseLecture 5 (Maths)", the head of the registry's log lines.
    QString registryPrefix() const;
    // The "0" entry of a group lecture being made, appended without a presence test.
    void appendInitialGroupLectureID(const QString& groupLectureId);

private:
    std::vector<GroupLecture*> resolveGroupLectures() const;
    // Warns (unless the course is loading) and answers whether the course's school is reachable.
    bool canReachSchool(const QString& what, bool warnWithoutCourse) const;

    Course* m_course = nullptr;
    int m_sessionsPerWeek = 1;
    SessionDistributor m_distribution{std::vector<int>{1}};
    QStringList m_groupLectureIDs;
    QStringList m_roomIDs;
    KTColor m_color = KTColor::randomTimetableColor();
    std::unique_ptr<Wisher> m_wisher = std::make_unique<Wisher>();
};

class CourseSimpleLecture : public CourseLecture {
public:
    explicit CourseSimpleLecture(QString name = {})
        : CourseLecture(std::move(name))
    {
    }
    QString className() const override { return QStringLiteral("CourseSimpleLecture"); }

    GroupLecture* getNewGroupLecture(StudentGroup& group) override;
};

}  // namespace kt
