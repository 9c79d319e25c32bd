// Reads a TimeTabler CSV export: basic-data lines that list teachers ("TC"), subjects ("SB") and
// rooms ("RM") mixed with the lesson rows of the timetable grid ("Mon,3,1,C,..."), split at tabs
// or commas. Static operations without state; lines it cannot use are skipped.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/indexed_ordered_map.h"

namespace kt {

// One placed lesson of the grid.
struct TimetablerLesson {
    QString day;  // the first word of the day field, as written
    qint64 period = 0;  // from 1; 0 when not a number
    qint64 length = 1;  // consecutive periods; 1 when not a number
    QString className;
    QString altClassName;
    QString teacher;
    QString subject;
    QString groupSuffix;
    QString room;
    QString year;
    QString groupTag;

    // 0 for Monday ... 6 for Sunday; -1 for a day word that is not one of them.
    int dayIndex() const;
    // Rows of one teaching unit share the key.
    QString unitKey() const;
};

struct TimetablerData {
    IndexedOrderedMap<QString, QString> teachers;  // code to display name
    QSet<QString> subjects;
    QSet<QString> rooms;
    QList<TimetablerLesson> lessons;  // in file order
    // A lesson row's day field held a week letter ("Mon A"): a two-week timetable.
    bool twoWeek = false;

    bool hasGrid() const { return !lessons.isEmpty(); }
};

class TimetablerCsvParser {
public:
    // True when some line is a basic-data line or a lesson row.
    static bool looksLikeTimetabler(const QString& text);
    // The data of the text; never fails on content.
    static TimetablerData parse(const QString& text);

    // The field, or the empty text when the line is shorter.
    static QString fieldAt(const QStringList& fields, qsizetype index);

private:
    // The non-empty lines of the text, trimmed, each split into trimmed fields.
    static QList<QStringList> fieldLines(const QString& text);
    // A lesson row: at least 12 fields, a three-letter day word first and "C" in field 3.
    static bool _isLessonRow(const QStringList& fields);
    // The fields of a line: at tabs when it has a tab and no comma, else at commas. No quoting.
    static QStringList _split(const QString& line);
};

}  // namespace kt
