// A cohort of the school (a year or grade): its course lectures, including its own Lunch (-10)
// and Break (-11) lectures, and its student groups, with one group lecture per pair of lecture
// and group. Owned by the School (std::unique_ptr); the course owns its lectures and groups
// (std::unique_ptr) and hands those it removes to the school's retired list.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QStringList>

#include "kt01/interfaces/summarizable_mixin.h"
#include "kt01/objects/comment.h"
#include "kt01/objects/diversification_kinds.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/owned_lists.h"

namespace kt {

class CourseLecture;
class School;
class Session;
class StudentGroup;

class Course : public KTObject, public SummarizableMixin {
public:
    explicit Course(QString name = {});
    ~Course() override;
    QString className() const override { return QStringLiteral("Course"); }

    // ---- Record ----
    qint64 tutorTime = 0;
    std::vector<Comment> comments;
    std::optional<QString> schoolID;  // the school's id text, set by setSchool
    bool schoolTime = true;  // the course uses the school's default collection
    std::optional<QString> timeCollectionID;
    QString department;  // not stored in documents
    QString description;
    QString courseCode;
    bool active = true;

    const std::optional<QString>& cycle() const { return m_cycle; }
    QString shortName() const { return courseCode; }
    QString getColor() const { return m_color; }

    // ---- School ----
    School* getSchool() const { return m_school; }
    KTObject* getParentKTObject() const override;
    // Stores the school, takes its default collection when the course has none, creates the
    // Lunch and Break lectures; notifies.
    void setSchool(School* school);
    // The collection timeCollectionID names in the school; none without id (a warning without
    // a school).
    TimeCollection* getTimeCollection() const override;
    // Names the collection for the course and its lectures and creates missing Lunch and Break
    // lectures; notifies.
    void setTimeCollection(TimeCollection* collection);
    // Back to the school's default collection; the sessions are freed when that changes the
    // collection. Notifies.
    void setSchoolTime();
    // The grid changed: Lunch and Break take the new week's counts (while loading they only take
    // the collection again). Notifies.
    void timeChanged();
    // Frees every session of every group lecture where it stands.
    void unFixSessions();
    // Renames the Break and Lunch lectures and their group lectures (the user's language).
    void setLocalizedBreakLunchNames(const QString& breakName, const QString& lunchName);

    // ---- Lectures and groups ----
    std::vector<CourseLecture*> courseLectures() const;
    std::vector<StudentGroup*> studentGroups() const;
    CourseLecture* getLecture(qint64 lectureId) const;
    bool hasLecture(qint64 lectureId) const { return getLecture(lectureId) != nullptr; }
    // Course lectures with an id of 0 or more (Lunch and Break not counted).
    int getNumLectures() const;
    // The weekly sessions of all lectures, Lunch and Break included.
    int getNumSessions() const;
    // The sessions of all groups, each once by id; empty on any failure.
    std::vector<Session*> getSessions() const;

    // Adds the group with its group lectures and their sessions. Returns the stored group, the
    // existing group of the same name (the given one is dropped), or nullptr without a school.
    StudentGroup* addGroup(std::unique_ptr<StudentGroup> group);
    // Adds the lecture with a group lecture for every group it belongs in. Returns the stored
    // lecture, the existing one of the same name (Lunch and Break excepted), or nullptr without
    // a school.
    CourseLecture* addLecture(std::unique_ptr<CourseLecture> lecture);
    // Deletes a lecture (never Lunch or Break) with its group lectures, whose sessions leave the
    // school. The lecture is retired. False when nothing was deleted.
    bool deleteLecture(CourseLecture& lecture);
    // Deletes the group with its group lectures, whose sessions leave the school; the group is
    // released and retired and leaves the other groups' feeder lists. False when the group is
    // not one of the course's.
    bool deleteGroup(StudentGroup& group);
    // deleteGroup for a group of this course; false for another.
    bool removeStudentGroup(StudentGroup& group);
    // Whether a course lecture is taught in a group: the special lectures always; in a
    // diversification group only main lectures; in a normal group all others.
    static bool lectureBelongsInGroup(const CourseLecture& lecture, const StudentGroup& group);

    // ---- Diversification programme ----
    std::vector<DiversificationTopic> diversificationTopics() const { return m_diversificationTopics; }
    // The groups of kind normal / diversification, in course order.
    std::vector<StudentGroup*> normalGroups() const;
    std::vector<StudentGroup*> diversificationGroups() const;
    // Appends a topic whose id is one above the largest topic id (1 for the first); notifies.
    DiversificationTopic addDiversificationTopic(const QString& name);
    // False when no topic has the id; notifies otherwise.
    bool renameDiversificationTopic(qint64 topicId, const QString& name);
    // Sets the topic's lectures back to common (moving former main lectures back into the
    // normal groups), then removes the topic; false when no topic has the id.
    bool deleteDiversificationTopic(qint64 topicId);
    // The typed lectures of the topic, in course order; only those of the role when given.
    std::vector<CourseLecture*> lecturesOfTopic(qint64 topicId, std::optional<DiverRole> role = std::nullopt) const;
    // Refuses (false) Lunch and Break, and a typed role without a topic of this course. A role
    // that crosses the main boundary moves the lecture's group lectures, with their sessions,
    // between the normal and the diversification groups. Notifies.
    bool setLectureDiverRole(CourseLecture& lecture, DiverRole role, std::optional<qint64> topicId = std::nullopt);

    // ---- Setters ----
    // Stores the cycle; unless loading, processes a change event; notifies.
    void setCycle(const std::optional<QString>& cycle);
    void setColor(const QString& color);

    // ---- Life cycle and events ----
    // The base flag, then every lecture's, every group's and every group lecture's; notifies.
    void setLoading(bool loading);
    // Before removal: the base release, the regular lectures' id lists, the groups' release.
    void releaseResources() override;
    // The base walk, then the lectures or groups are sorted again unless the event deletes.
    void processKTObjectEvent(const KTObjectEvent& event) override;
    // Keeps a removed object alive: the school's retired list, or the course's own without one.
    void retire(std::unique_ptr<KTObject> object);

    // ---- Summary ----
    int getNumNonLectiveSessions() const;
    // Weekly sessions times the collection's average slot minutes; 0 without a collection.
    int getMinutesAssigned() const;
    int getNumNonLectiveMinutesAssigned() const;
    // "Name", "Color", "Sessions", "Optional", "Type"
    QStringList summaryHeaders() const override;
    // One row per lecture except Lunch and Break: name, colour, sessions, optional, type.
    QList<QVariantList> getSummaryContent() override;
    // "Lective sessions", "Lective minutes", "Non-lective sessions", "Non-lective minutes".
    std::optional<QVariantMap> getSummaryData() const override;

    // ---- Document form ----
    // The record in document order; "diversificationTopics" only when there are topics.
    Json toJson() const override;
    // The course with its lectures, groups and topics, not yet linked to each other or to the
    // school; feeder ids of groups outside the course are dropped. TypeError for a value of the
    // wrong kind.
    static std::unique_ptr<Course> fromJson(const Json& json);
    // The second reading pass, once the school is set: links lectures and groups to the course,
    // moves teachers of older documents from course lectures to group lectures, links group
    // sub-lectures to their course sub-lectures and gives sub-lectures read with id 0 ids.
    void restoreChildReferences(const Json& json);

private:
    void createLunchBreak();
    void createSpecialLecture(qint64 lectureId, const QString& name, const QString& colorHex, int weeklySessions);
    // The protocol of a new pair: group lecture made by the course lecture, id from the school,
    // registered under that id, sessions generated.
    void createGroupLecture(CourseLecture& lecture, StudentGroup& group);
    void sortLectures();
    void sortGroups();
    void addLectureToGroups(CourseLecture& lecture);
    void addGroupLectures(StudentGroup& group);
    // Removes the lecture's group lectures from the course's groups; returns their id texts.
    QSet<QString> removeGroupLecturesOf(CourseLecture& lecture);
    void removeStrayGroupLectures(const QStringList& groupLectureIds, const QSet<QString>& removedIds);
    void reportCreated(KTObject& object, const QString& what);
    // After a role change across the main boundary: the lecture leaves the groups it no longer
    // belongs in (its group lectures and their sessions are removed) and enters the others.
    void migrateLectureGroupSide(CourseLecture& lecture);

    School* m_school = nullptr;
    std::optional<QString> m_cycle;
    QString m_color = QStringLiteral("#0000FF");
    std::vector<std::unique_ptr<CourseLecture>> m_courseLectures;
    std::vector<std::unique_ptr<StudentGroup>> m_studentGroups;
    std::vector<DiversificationTopic> m_diversificationTopics;
    Retirement m_retired;
};

}  // namespace kt
