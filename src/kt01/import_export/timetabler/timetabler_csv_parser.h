// Reads a TimeTabler CSV export: basic-data lines that list teachers ("TC"), subjects ("SB") and
// rooms ("RM") mixed with the lesson rows of the timetable grid ("Mon,3,1,C,..."), split at tabs
// or commas. Static operations without state; lines it cannot use are skipped.
#pragma once

#include <functional>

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
    qint64 line = 0;  // of the file, from 1; 0 for a lesson not read from one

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

// Lines are read as they come: a line is split only as far as its record needs, and the texts of
// the records are stored once however many rows repeat them.
class TimetablerCsvParser {
public:
    // True when some line is a basic-data line or a lesson row.
    static bool looksLikeTimetabler(const QString& text);
    // The data of the text, every lesson row in `lessons`; never fails on content.
    static TimetablerData parse(const QString& text);
    // The same, every lesson row handed to onLesson as it is read instead of kept (a file may
    // hold millions of rows that repeat a few lessons); `data` takes everything else.
    using LessonSink = std::function<void(const TimetablerLesson&)>;
    static void parse(const QString& text, const LessonSink& onLesson, TimetablerData& data);

    // The field, or the empty text when the line is shorter.
    static QString fieldAt(const QStringList& fields, qsizetype index);
};

}  // namespace kt
