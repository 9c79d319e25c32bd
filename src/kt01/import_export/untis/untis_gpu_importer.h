// Builds a school from the records of an Untis GPU export: one time collection as large as the
// timetable, teachers and rooms, a course per year (classes "5a" and "5b" share course "5"), a
// course lecture per subject of a course with a group lecture per class, fixed sessions where
// the timetable places a lesson and free ones for the weekly periods it does not place. One
// importer per conversion; it builds JSON and creates no model objects.
#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/import_export/untis/untis_gpu_parser.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

class UntisGpuImporter : public ImporterBase {
public:
    // The console summary of the counts; it has long called the courses classes.
    static inline const QString kSummary = QStringLiteral("imported {teachers} teachers, {rooms} rooms, {courses} "
                                                          "classes, {lectures} lectures ({placed} placed, {unplaced} "
                                                          "unplaced), {students} students read");

    UntisGpuImporter() = default;
    // An importer that stops between records once the token is cancelled.
    using ImporterBase::ImporterBase;
    // The school named `schoolName`. Raises FormatException, before anything is built, for a
    // day or period of the timetable beyond a week, weekly periods beyond what a lesson may ask
    // and a school larger than a document holds; the message names the file and the value.
    // Raises CancelledException once the importer's token is cancelled.
    ImporterResult build(const UntisGpuData& data, const QString& schoolName);

private:
    // Of several entries for one valid day and period only the first stays; entries without a
    // valid day or period all stay.
    static QList<const UntisLessonTime*> _dedupePlacements(const QList<const UntisLessonTime*>& placements);

    // What the lessons ask for one class and subject.
    struct Req {
        IndexedOrderedSet<QString> teachers;
        IndexedOrderedSet<QString> rooms;
        qint64 hours = 0;
    };
    using ClassSubject = QPair<QString, QString>;
    struct Course {
        Json json;
        QStringList classCodes;
        QHash<QString, qsizetype> groupIndex;  // class code to its index in "studentGroups"
        QHash<QString, QSet<QString>> takers;  // subject to the classes that take it
    };

    void checkTimetable(const UntisGpuData& data) const;
    // The class codes of every file, each once, sorted by character codes.
    static QStringList sortedClassCodes(const UntisGpuData& data);
    // Refuses more classes or rooms than a document lists, and teachers whose wish grids alone
    // pass the cap, before any record is made.
    void checkRecordCounts(const UntisGpuData& data, qsizetype classCount) const;
    void sizeGrid(const UntisGpuData& data);
    QString _registerTeacher(const QString& shortName, const QString& name, const QString& email);
    QString _registerRoom(const QString& shortName, const QString& name, std::optional<qint64> capacity);
    void _ensureClassGroup(const QString& code);
    static QString _courseKeyFor(const QString& code);
    void collectRequirements(const UntisGpuData& data);
    void collectPlacements(const UntisGpuData& data);
    void recordTakers();
    void checkDocumentSize(const UntisGpuData& data) const;
    qint64 _weeklyOf(const QString& classCode, const QString& subject) const;
    void buildLectures(Course& course);
    void groupLecture(Course& course, const QString& classCode, const QString& subject, const QString& name,
        qint64 courseLectureId, Json& courseLecture);
    QStringList _teacherIdsFor(const ClassSubject& key, const QList<const UntisLessonTime*>& placements);
    QStringList _roomIdsFor(const ClassSubject& key);
    QString session(const UntisLessonTime* placement, qint64 groupLectureId, const QStringList& roomIds);

    qint64 m_days = 5;
    qint64 m_periods = 8;
    QString m_timeCollectionId;
    QHash<QString, const UntisClass*> m_classByShort;
    QHash<QString, QString> m_subjectNames;
    QHash<QString, QString> m_teacherIdByShort;
    QHash<QString, QString> m_roomIdByShort;
    Json m_professors = Json::array();
    Json m_rooms = Json::array();
    Json m_sessions = Json::array();
    IndexedOrderedMap<QString, Course> m_courseByKey;
    QHash<QString, QString> m_courseKeyByClass;
    IndexedOrderedMap<ClassSubject, Req> m_requirements;
    QHash<ClassSubject, QList<const UntisLessonTime*>> m_placements;
    QHash<ClassSubject, QList<const UntisLessonTime*>> m_dedupedPlacements;
    int m_groups = 0;
    int m_placed = 0;
    int m_unplaced = 0;
    int m_lectures = 0;
};

}  // namespace kt
