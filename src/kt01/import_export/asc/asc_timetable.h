// The records of an aSc TimeTables XML export as the file states them: periods, subjects,
// teachers, classrooms, classes, groups, lessons, cards and the number of days. Plain values
// made by AscXmlParser and read by AscImporter; ids are the file's own strings and nothing is
// resolved between the records.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace kt {

struct AscPeriod {
    int period = 0;
    QString name;
    std::optional<int> start;  // minutes after midnight
    std::optional<int> end;
};

struct AscSubject {
    QString id;
    QString name;
    QString shortName;
};

struct AscTeacher {
    QString id;
    QString name;
    QString email;
    QString color;
};

struct AscClassroom {
    QString id;
    QString name;
    std::optional<int> capacity;
};

struct AscClass {
    QString id;
    QString name;
    QString teacherId;  // the class teacher
};

struct AscGroup {
    QString id;
    QString classId;
    QString name;
};

struct AscLesson {
    QString id;
    QString subjectId;
    QStringList classIds;
    QStringList groupIds;
    QStringList teacherIds;
    int periodsPerCard = 1;
    double periodsPerWeek = 1.0;
};

struct AscCard {
    QString lessonId;
    int period = 0;
    QString days;  // one "0" or "1" per day of the week
    QStringList classroomIds;

    // The position of the first "1" in days, from 0; -1 when there is none.
    int dayIndex() const { return static_cast<int>(days.indexOf(u'1')); }
};

struct AscTimetable {
    std::vector<AscPeriod> periods;  // by period number, ascending
    std::vector<AscSubject> subjects;
    std::vector<AscTeacher> teachers;
    std::vector<AscClassroom> classrooms;
    std::vector<AscClass> classes;
    std::vector<AscGroup> groups;
    std::vector<AscLesson> lessons;
    std::vector<AscCard> cards;
    int dayCount = 5;
};

}  // namespace kt
