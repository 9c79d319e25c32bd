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

#include "kt01/objects/comment.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/owned_lists.h"

namespace kt {

class CourseLecture;
class School;
class StudentGroup;

class Course : public KTObject {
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

    // ---- Lectures and groups ----
    std::vector<CourseLecture*> courseLectures() const;
    std::vector<StudentGroup*> studentGroups() const;
    CourseLecture* getLecture(qint64 lectureId) const;
    bool hasLecture(qint64 lectureId) const { return getLecture(lectureId) != nullptr; }
    // Course lectures with an id of 0 or more (Lunch and Break not counted).
    int getNumLectures() const;

    // Adds the group with its group lectures and their sessions. Returns the stored group, the
    // existing group of the same name (the given one is dropped), or nullptr without a school.
    StudentGroup* addGroup(std::unique_ptr<StudentGroup> group);
    // Adds the lecture with a group lecture for every group it belongs in. Returns the stored
    // lecture, the existing one of the same name (Lunch and Break excepted), or nullptr without
    // a school.
    CourseLecture* addLecture(std::unique_ptr<CourseLecture> lecture);
    // Deletes a lecture (never Lunch or Break) with its group lectures, whose sessions leave the
    // school. The lecture is retired.
    void deleteLecture(CourseLecture& lecture);
    // Deletes the group with its group lectures, whose sessions leave the school; the group is
    // released and retired and leaves the other groups' feeder lists.
    void deleteGroup(StudentGroup& group);
    // deleteGroup for a group of this course; false for another.
    bool removeStudentGroup(StudentGroup& group);
    // Whether a course lecture is taught in a group: the special lectures always; in a
    // diversification group only main lectures; in a normal group all others.
    static bool lectureBelongsInGroup(const CourseLecture& lecture, const StudentGroup& group);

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

    School* m_school = nullptr;
    std::optional<QString> m_cycle;
    QString m_color = QStringLiteral("#0000FF");
    std::vector<std::unique_ptr<CourseLecture>> m_courseLectures;
    std::vector<std::unique_ptr<StudentGroup>> m_studentGroups;
    Retirement m_retired;
};

}  // namespace kt
