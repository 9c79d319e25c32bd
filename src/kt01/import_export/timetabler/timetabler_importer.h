// Builds a school from a TimeTabler export: one time collection large enough for every lesson
// row, teachers and rooms sorted by code, a course per year with a student group per class
// label, a course lecture per subject of a year and fixed sessions where the rows place them.
// A two-week timetable is folded onto one week. One importer per conversion; it builds JSON
// and creates no model objects.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/import_export/timetabler/timetabler_csv_parser.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

class TimetablerImporter : public ImporterBase {
public:
    // The console summary of the counts.
    static inline const QString kSummary = QStringLiteral("imported {teachers} teachers, {rooms} rooms, {years} "
                                                          "years, {groups} groups, {lectures} lectures ({optional} "
                                                          "optional, {placed} placed)");

    TimetablerImporter() = default;
    // Takes one lesson row, in file order, as the parser reads it: only what the school needs of
    // it is kept (its unit, its slot, the size of the grid). Raises FormatException for a row
    // longer than a lesson may be, a row past the last period a day holds, and once the rows
    // make more lectures of groups than a document holds.
    void addLesson(const TimetablerLesson& lesson);
    // The school named `schoolName` from the rows added and then those of data.lessons. Raises
    // as addLesson does, and for a school above the size of a document, before it is built.
    ImporterResult build(const TimetablerData& data, const QString& schoolName);

private:
    // The row's year, else the leading digits of its class, else "Imported".
    static QString _yearOf(const TimetablerLesson& lesson);
    // The row's class (or its other class field) with its group tag and suffix: "9B set2".
    static QString _groupLabel(const TimetablerLesson& lesson);

    struct Slot {
        qint64 day = -1;
        qint64 hour = -1;
        qint64 length = 1;
    };
    struct Unit {
        QString year;
        QString label;
        QString subject;
        IndexedOrderedSet<QString> teachers;
        IndexedOrderedSet<QString> rooms;
        IndexedOrderedMap<int, Slot> placements;  // by slotKey; the first row of a slot wins
    };
    struct Year {
        QList<const Unit*> units;
        IndexedOrderedSet<QString> labels;  // in order of first appearance
        IndexedOrderedSet<QString> subjects;
    };

    void sizeGrid(const TimetablerLesson& lesson);
    void collectUnit(const TimetablerLesson& lesson);
    void collectYears();
    Json professors(const TimetablerData& data);
    Json rooms(const TimetablerData& data);
    void checkDocumentSize(const TimetablerData& data) const;
    Json course(const QString& yearName, const Year& year);
    Json courseLecture(
        const QString& subject, const Year& year, Json& groups, QHash<QString, QList<const Unit*>>& unitsOf);

    qint64 m_days = 5;
    qint64 m_periods = 8;
    QString m_timeCollectionId;
    QHash<QString, QString> m_teacherIdByCode;
    QHash<QString, QString> m_roomIdByCode;
    IndexedOrderedMap<QString, Unit> m_units;  // by unit key
    qint64 m_lessonRows = 0;
    NamedRows m_rowsWithoutPeriod;  // lines whose period is 0, below 0 or no number
    IndexedOrderedMap<QString, Year> m_years;
    Json m_sessions = Json::array();
    int m_placedCount = 0;
    int m_groups = 0;
    int m_lectures = 0;
    int m_optional = 0;
};

}  // namespace kt
