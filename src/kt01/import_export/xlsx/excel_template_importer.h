// Turns the validated records of a filled-in import template into a complete school in the
// document format: one time collection, teachers, rooms, courses with their student groups,
// course lectures, group lectures and unplaced sessions, all as JSON. One importer per
// conversion; it creates no model objects.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/import_export/xlsx/cell_text_keys.h"
#include "kt01/import_export/xlsx/excel_template_data.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/json.h"

namespace kt {

class ExcelTemplateImporter : public ImporterBase {
public:
    ExcelTemplateImporter() = default;
    // An importer that stops between records once the token is cancelled.
    explicit ExcelTemplateImporter(CancellationToken cancellation)
        : ImporterBase(std::move(cancellation))
    {
    }

    // Hours one lesson row may ask for in a week.
    static constexpr int kMaxHoursPerRow = 200;
    // The console summary of the counts.
    static inline const QString kSummary = QStringLiteral("imported {teachers} teachers, {rooms} rooms, {courses} "
                                                          "courses, {groups} groups, {lectures} lectures ({optional} "
                                                          "optional, {sessions} sessions)");

    // The school named `schoolName`; its warnings are the parser's notes first, then one text per
    // warning code. Raises FormatException, before anything is built, for a row above
    // kMaxHoursPerRow and for more sessions or group lectures than a document holds.
    ImporterResult build(const ExcelTemplateData& data, const QString& schoolName);

private:
    // Records are found by the keys of their names (CellTextKeys), so that a row costs the same
    // however many rows came before it and however long the texts it repeats.
    // What the rows of one course, group and subject ask for.
    struct Requirement {
        QString subject;
        IndexedOrderedSet<QString> teacherIds;
        IndexedOrderedSet<QString> roomIds;
        qint64 hours = 0;
    };
    struct Group {
        QString name;
        IndexedOrderedMap<int, Requirement> subjects;  // by the subject's exact key
    };
    struct Course {
        QString name;
        QList<Group> groups;
        QHash<int, qsizetype> groupIndexes;  // by the group name's exact key
    };

    void collectTeachers(const QList<TplTeacher>& teachers);
    void collectRooms(const QList<TplRoom>& rooms);
    Course& course(const QString& name);
    void collectLesson(const TplLecture& lecture);
    void checkGroupLectureCount() const;
    Json courseJson(const Course& course, qint64 timeCollectionId);
    // The subjects of the course's groups, group by group, each once: (exact key, name).
    static QList<std::pair<int, QString>> subjectsOf(const Course& course);
    Json groupLecture(const Requirement* requirement, const QString& subject, qint64 courseLectureId, qint64 groupId);

    Json m_professors = Json::array();
    Json m_rooms = Json::array();
    Json m_sessions = Json::array();
    CellTextKeys m_exact{CellTextKeys::Match::exact};
    CellTextKeys m_caseBlind{CellTextKeys::Match::ignoringCase};
    QHash<int, QString> m_teacherIds;  // by case-blind key
    QHash<int, QString> m_roomIds;  // by case-blind key
    QList<Course> m_courses;
    QHash<int, qsizetype> m_courseIndexes;  // by case-blind key
    qint64 m_sessionCount = 0;
    qint64 m_groups = 0;
    int m_lectures = 0;
    int m_optional = 0;
};

}  // namespace kt
