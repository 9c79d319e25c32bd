// Builds a school from the groups of an Additio roster: one course per grade ("4" of "4B"), one
// student group per section, one course lecture per subject of a grade with a group lecture per
// section, a teacher per distinct name and one free session a week for every lecture a section
// takes. Only the sizes of the sections reach the document. One importer per conversion; it
// builds JSON and creates no model objects.
#pragma once

#include <optional>
#include <utility>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/additio/additio_csv_parser.h"
#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

class AdditioImporter : public ImporterBase {
public:
    // The console summary of the counts.
    static inline const QString kSummary = QStringLiteral(
        "imported {grades} grades, {sections} sections, {lectures} lectures ({optional} optional), {teachers} "
        "teachers, {students} students");

    AdditioImporter() = default;
    // An importer that stops between records once the token is cancelled.
    using ImporterBase::ImporterBase;
    // The school named `schoolName` ("Imported (Additio)" when empty). Called once per importer.
    // Raises FormatException when the roster would make more sessions or lectures of sections
    // than a document holds, CancelledException once the importer's token is cancelled.
    ImporterResult buildAll(const QList<AdditioGroup>& groups, const QString& schoolName);

private:
    // The group name without its subject at the end ("4B - Maths", "Maths" gives "4B").
    static QString _stripSubject(const QString& name, const QString& subject);
    // A class name as (grade, section): "4B" gives ("4", "B"), "1 ESO A" ("1 ESO", "A"); a name
    // that does not split gives (name, "").
    static std::pair<QString, QString> _splitGradeSection(const QString& text);

    struct Section {
        QString name;
        int students = 0;
        std::optional<QString> teacher;
        QHash<QString, std::optional<QString>> subjectTeachers;  // by lower-cased subject
        QSet<QString> subjectKeys;
    };
    struct Grade {
        QString name;
        IndexedOrderedMap<QString, Section> sections;  // by lower-cased section name
        IndexedOrderedMap<QString, QString> subjects;  // lower-cased subject to its first spelling
    };

    void gather(const AdditioGroup& group);
    void checkDocumentSize() const;
    Json course(const Grade& grade);
    Json courseLecture(const Grade& grade, const QString& subjectKey, const QString& subject, Json& groups);
    QString _professorFor(const QString& name);
    QStringList _makeSessions(qint64 groupLectureId);

    QString m_tcId;
    int m_perWeek = 0;
    bool m_sectionWithoutHeader = false;
    IndexedOrderedMap<QString, Grade> m_grades;  // by lower-cased grade name
    QHash<QString, QString> m_teacherIds;  // lower-cased name to id text
    Json m_professors = Json::array();
    Json m_sessions = Json::array();
    int m_sections = 0;
    int m_lectures = 0;
    int m_optional = 0;
    qint64 m_students = 0;
};

}  // namespace kt
