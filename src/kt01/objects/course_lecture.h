// A subject of a course: its weekly load and how it splits into sessions, its type, role, colour,
// rooms and wishes, and the ids of the group lectures that teach it to each student group.
// Owned by its Course (std::unique_ptr); group lectures name it by id, it names them by id.
// CourseSimpleLecture is the simple kind; the Lunch (-10) and Break (-11) lectures of every
// course are simple lectures with those fixed ids.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "kt01/interfaces/roomable.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/diversification_kinds.h"
#include "kt01/objects/lecture.h"
#include "kt01/objects/owned_lists.h"
#include "kt01/objects/sessions/session_distributor.h"
#include "kt01/objects/sessions/session_links.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/kt_color.h"

namespace kt {

class CourseSubLecture;
class GroupLecture;
class LectureRelation;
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

    // ---- Weekly load and distribution ----
    // Every change below frees and resynchronises the group lectures: their sessions leave the
    // multi-sessions, are taken off the grid, freed, lose their rooms and are cut or extended
    // to the new split.
    // Raises ArgumentError for a negative count or one above the week's slots. Nothing happens
    // when the count and the split already agree; otherwise a split that no longer sums to the
    // count becomes one-slot sessions. Notifies.
    void setSessionsPerWeek(int sessions);
    // Nothing happens for an equal split; no sum check. Notifies.
    void setSessionDistributor(const SessionDistributor& distributor);
    // Takes the lengths as the split (ArgumentError for an empty list); no sum check. Notifies.
    void updateDistribution(const std::vector<int>& lengths);
    // Raises ValidationException for an empty split or one that does not sum to the count.
    void validateDistribution() const;
    // The two checks above for values not yet stored, so that an edit can refuse before it
    // changes anything: setSessionsPerWeek's ArgumentError for the collection, and
    // validateDistribution's ValidationException for the split.
    static void checkSessionsPerWeek(int sessions, const TimeCollection* collection);
    static void checkDistribution(const std::vector<int>& lengths, int sessions);
    // Brings every group lecture's sessions in line with the current split.
    void synchronizeDistributionToGroups(const std::vector<int>& oldLengths);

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

    // ---- Names ----
    // The name of the lecture and of each of its group lectures.
    void setName(const QString& name);
    // Takes the name as given, without notification (Lunch and Break in the user's language).
    void storeNameQuietly(const QString& name) { storeName(name); }
    // The alias of the lecture and of each group lecture whose alias differs.
    void setAlias(const std::optional<QString>& alias);

    // ---- Colour and wishes ----
    QString getColor() const { return m_color.hex(); }
    const KTColor& color() const { return m_color; }
    // Stores the colour; notifies, then so do the group lectures and their sessions.
    void setColor(const KTColor& color);
    Wisher* getWisher() const override { return m_wisher.get(); }
    // Binds a present grid to the course's collection unless the school is loading; notifies.
    void setWisher(std::unique_ptr<Wisher> wisher) override;

    // ---- Group lectures ----
    QStringList groupLectureIDs() const { return m_groupLectureIDs; }
    // The group lectures of groupLectureIDs; a list that has lost entries is rebuilt from the
    // school's group lectures of this lecture.
    std::vector<GroupLecture*> groupLectures();
    // True when the list changed; both log one information line with the count and notify on a
    // change. Each costs constant time, so a course of many groups reads in linear time.
    bool addGroupLectureID(const QString& groupLectureId);
    bool removeGroupLectureID(const QString& groupLectureId);
    void clearGroupLectureIDs();
    // Drops, in one pass, the ids whose text is not exactly that of an id in `existing`;
    // returns how many went. Notifies on a change.
    int retainGroupLectureIDs(const QSet<qint64>& existing);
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

    // ---- Relations (their ids; the relations live in the school) ----
    // Adds the relation's id text once; notifies when added.
    void addRelation(const KTObject& relation);
    // Removes the first occurrence of the relation's id text; notifies.
    void deleteRelation(const KTObject& relation);
    // The relations relationIDs names, found through the school; ids it does not know are left
    // out. Empty, with a warning, while the lecture has no course or the course no school.
    std::vector<LectureRelation*> getRelations() const;

    // Empties the group-lecture, room and relation ids, then the base release.
    void releaseResources() override;

    // ---- Document form ----
    // The common keys in document order (the diversification keys only for a typed role), then
    // the kind's "type" and, for a multi lecture, its sub-lectures.
    Json toJson() const override;
    // Reads the common keys; TypeError for a value of the wrong kind. A distribution that does
    // not sum to the weekly load or cannot be read, and a colour that does not parse, fall back
    // to the defaults with a logged line.
    void restoreBaseFieldsFromJson(const Json& json);

protected:
    explicit CourseLecture(QString name);
    // "CourseLecture 5 (Maths)", the head of the registry's log lines.
    QString registryPrefix() const;
    // The "0" entry of a group lecture being made, appended without a presence test.
    void appendInitialGroupLectureID(const QString& groupLectureId);
    // The keys every kind writes, without "type".
    Json baseJson() const;
    // The keys every kind writes, then the kind's "type".
    Json kindJson(const char* type) const;

private:
    // One-slot sessions when the split is empty or does not sum to the weekly load.
    void updateDistributionIfNeeded();
    // The default split of the weekly load: one-slot sessions (none for a load of 0).
    SessionDistributor defaultDistribution() const;
    void readDistribution(const Json& json);
    void readColor(const Json& json);
    std::vector<GroupLecture*> resolveGroupLectures() const;
    // Replaces the group-lecture ids, and their index with them.
    void setGroupLectureIDs(QStringList ids);
    // Warns (unless the course is loading) and answers whether the course's school is reachable.
    bool canReachSchool(const QString& what, bool warnWithoutCourse) const;

    Course* m_course = nullptr;
    int m_sessionsPerWeek = 1;
    SessionDistributor m_distribution{std::vector<int>{1}};
    // How often the id stands in m_groupLectureIDs: counted in the list while it is short, and
    // in m_groupLectureCounts once it grew long (most lectures list a few groups, and a table for
    // each would cost a school of many lectures more than its lectures).
    qsizetype occurrences(const QString& groupLectureId) const;
    // Starts keeping the counts once the list grew past kUncountedGroupLectureIDs.
    void countGroupLectureIDsWhenLong();

    static constexpr qsizetype kUncountedGroupLectureIDs = 16;

    QStringList m_groupLectureIDs;
    // How often each id stands in m_groupLectureIDs, while m_groupLectureCountsKept.
    QHash<QString, int> m_groupLectureCounts;
    bool m_groupLectureCountsKept = false;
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
    Json toJson() const override;
    static std::unique_ptr<CourseSimpleLecture> fromJson(const Json& json);
};

// One of the alternative subjects of a multi lecture; it belongs to no course of its own.
class CourseSubLecture : public CourseLecture {
public:
    explicit CourseSubLecture(QString name = {})
        : CourseLecture(std::move(name))
    {
    }
    QString className() const override { return QStringLiteral("CourseSubLecture"); }

    // Group lectures are made for the multi lecture, never for a sub-lecture alone.
    GroupLecture* getNewGroupLecture(StudentGroup&) override { return nullptr; }
    Json toJson() const override;
    static std::unique_ptr<CourseSubLecture> fromJson(const Json& json);
};

// Several alternative subjects taught at the same time (the languages a group may choose); each
// group gets one group multi-lecture with a group sub-lecture per sub-lecture. Owns its
// sub-lectures (std::unique_ptr).
class CourseMultiLecture : public CourseLecture {
public:
    explicit CourseMultiLecture(QString name = {});
    ~CourseMultiLecture() override;
    QString className() const override { return QStringLiteral("CourseMultiLecture"); }

    std::vector<CourseSubLecture*> subLectures() const;
    CourseSubLecture* getSubLecture(qint64 subLectureId) const;
    // Gives a sub-lecture with id 0 the school's next lecture id (it keeps 0, with a warning,
    // while the course has no school), appends it and gives every group's multi-lecture of this
    // lecture a group sub-lecture for it. Notifies. Returns the stored sub-lecture.
    CourseSubLecture* addSubLecture(std::unique_ptr<CourseSubLecture> subLecture);
    // Removes the sub-lecture here and in every group's multi-lecture; notifies.
    void deleteSubLecture(CourseSubLecture& subLecture);
    // Passes a renamed sub-lecture on to the groups' multi-lectures; notifies.
    void updateSubLecture(CourseSubLecture& subLecture);

    // A group multi-lecture with a group sub-lecture per sub-lecture.
    GroupLecture* getNewGroupLecture(StudentGroup& group) override;
    // The common keys, "type": "multi", "subLectureIDs" (written only) and "subLectures".
    Json toJson() const override;
    static std::unique_ptr<CourseMultiLecture> fromJson(const Json& json);

private:
    std::vector<std::unique_ptr<CourseSubLecture>> m_subLectures;
    Retirement m_retired;
};

}  // namespace kt
