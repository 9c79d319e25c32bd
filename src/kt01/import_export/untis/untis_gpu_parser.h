// Reads the delimited text files of an Untis GPU export folder (GPU001.TXT timetable, GPU002
// lessons, GPU003 classes, GPU004 teachers, GPU005 rooms, GPU006 subjects, GPU010 students) into
// plain records. It does not interpret them; malformed rows are skipped. Static operations
// without state.
#pragma once

#include <limits>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/utils/cancellation_token.h"

namespace kt {

struct UntisClass {
    QString shortName;  // never empty
    QString longName;

    QString displayName() const { return longName.isEmpty() ? shortName : longName; }
};

struct UntisTeacher {
    QString shortName;  // never empty
    QString longName;  // the surname
    QString firstName;
    QString email;

    // First name and surname, else the short name.
    QString name() const;
};

struct UntisRoom {
    QString shortName;  // never empty
    QString longName;
    std::optional<qint64> capacity;

    QString displayName() const { return longName.isEmpty() ? shortName : longName; }
};

struct UntisSubject {
    QString shortName;  // never empty
    QString longName;

    QString displayName() const { return longName.isEmpty() ? shortName : longName; }
};

// One lesson of GPU002: what a class is taught, by whom and how often a week.
struct UntisLesson {
    qint64 number = 0;  // always above 0
    qint64 weeklyPeriods = 0;
    QStringList classes;
    QString teacher;
    QString subject;
    QStringList rooms;
};

// One placed period of a lesson (GPU001).
struct UntisLessonTime {
    qint64 lessonNumber = 0;  // always above 0
    QString className;
    QString teacher;
    QString subject;
    QString room;
    qint64 day = 0;  // from 1; 0 when missing
    qint64 period = 0;  // from 1; 0 when missing

    qint64 dayIndex() const { return day > 0 ? day - 1 : -1; }
    qint64 periodIndex() const { return period > 0 ? period - 1 : -1; }
};

struct UntisStudent {
    QString key;  // never empty
};

struct UntisGpuData {
    QList<UntisClass> classes;
    QList<UntisTeacher> teachers;
    QList<UntisRoom> rooms;
    QList<UntisSubject> subjects;
    QList<UntisLesson> lessons;
    QList<UntisLessonTime> lessonTimes;
    QList<UntisStudent> students;
};

// The decoded texts of the seven files the import reads; an absent file has no text.
struct UntisGpuTexts {
    std::optional<QString> timetable;  // GPU001
    std::optional<QString> lessons;  // GPU002
    std::optional<QString> classes;  // GPU003
    std::optional<QString> teachers;  // GPU004
    std::optional<QString> rooms;  // GPU005
    std::optional<QString> subjects;  // GPU006
    std::optional<QString> students;  // GPU010
};

class UntisGpuParser {
public:
    // The records of the texts; rows that do not fit are skipped. Raises FormatException,
    // naming the file, when a text's last line ends inside a quoted field (a cut-off file), and
    // CancelledException once the token is cancelled.
    static UntisGpuData parse(const UntisGpuTexts& texts, const CancellationToken& cancellation = {});

    // ";" when the semicolons outside double quotes are at least as many as the commas and
    // there is one, else ",".
    static QChar detectSeparator(const QString& text);
    // The untrimmed fields of a line, at most `maxFields` of them (the rest of the line is not
    // read); double quotes group, doubled ones inside read as one.
    static QStringList splitLine(
        QStringView line, QChar separator, qsizetype maxFields = std::numeric_limits<qsizetype>::max());

private:
    // Calls visit(fields) for every line of a file that is not blank, as splitLine splits it;
    // nothing for an absent text. No line is kept once visited. Raises CancelledException
    // before a line once the token is cancelled.
    template <typename Visit>
    static void _forEachRow(
        const std::optional<QString>& text, qsizetype fields, const CancellationToken& cancellation, Visit visit);
};

}  // namespace kt
