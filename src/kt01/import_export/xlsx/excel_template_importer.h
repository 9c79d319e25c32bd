// Turns the validated records of a filled-in import template into a complete school in the
// document format: one time collection, teachers, rooms, courses with their student groups,
// course lectures, group lectures and unplaced sessions, all as JSON. One importer per
// conversion; it creates no model objects.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/xlsx/excel_template_data.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/json.h"

namespace kt {

struct ExcelTemplateImportResult {
    Json school;
    int teachers = 0;
    int rooms = 0;
    int courses = 0;
    int groups = 0;
    int lectures = 0;
    int optional = 0;
    int sessions = 0;
    // The parser's notes first, then one text per warning code.
    QStringList warnings;

    QList<ImportCount> counts() const;
    // "imported 2 teachers, 1 rooms, 1 courses, 2 groups, 3 lectures (1 optional, 7 sessions)"
    QString summary() const;
};

class ExcelTemplateImporter : public XmlImporterBase {
public:
    // Hours one lesson row may ask for in a week.
    static constexpr int kMaxHoursPerRow = 200;

    // Raises FormatException, before anything is built, for a row above kMaxHoursPerRow and for
    // more sessions or group lectures than a document holds.
    ExcelTemplateImportResult build(const ExcelTemplateData& data, const QString& schoolName);

private:
    // What the rows of one course, group and subject ask for.
    struct Requirement {
        QStringList teacherIds;
        QStringList roomIds;
        qint64 hours = 0;
    };
    struct Group {
        QString name;
        QList<std::pair<QString, Requirement>> subjects;
    };
    struct Course {
        QString name;
        QList<Group> groups;
    };

    void collectTeachers(const QList<TplTeacher>& teachers);
    void collectRooms(const QList<TplRoom>& rooms);
    Course& course(const QString& name);
    void collectLesson(const TplLecture& lecture);
    void checkGroupLectureCount() const;
    Json courseJson(const Course& course, qint64 timeCollectionId, ExcelTemplateImportResult& result);
    static const Requirement* requirementOf(const Group& group, const QString& subject);
    static QStringList subjectsOf(const Course& course);
    Json groupLecture(const Requirement* requirement, const QString& subject, qint64 courseLectureId, qint64 groupId);

    Json m_professors = Json::array();
    Json m_rooms = Json::array();
    Json m_sessions = Json::array();
    QHash<QString, QString> m_teacherIds;
    QHash<QString, QString> m_roomIds;
    QList<Course> m_courses;
    QHash<QString, qsizetype> m_courseIndexes;
    qint64 m_sessionCount = 0;
};

}  // namespace kt
