// The records of a filled-in import template as the parser reads them from the workbook's tabs,
// and the validator's verdict on them. Plain values, owned by the conversion that reads them.
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"

namespace kt {

// All texts are trimmed cell texts.
struct TplTeacher {
    QString name;
    QString code;
    QString email;

    bool operator==(const TplTeacher&) const = default;
};

struct TplRoom {
    QString name;
    std::optional<int> capacity;

    bool operator==(const TplRoom&) const = default;
};

struct TplLecture {
    QString course;
    QString group;
    QString subject;
    QString teacher;
    QString room;
    qint64 hoursPerWeek = 1;

    bool operator==(const TplLecture&) const = default;
};

// Every list in row order.
struct ExcelTemplateData {
    QList<TplTeacher> teachers;
    QList<TplRoom> rooms;
    QStringList courses;
    QList<TplLecture> lectures;
    QStringList notes;

    bool operator==(const ExcelTemplateData&) const = default;
};

// The names lessons use that their own tabs do not define, each list sorted case-insensitively.
struct ExcelTemplateValidation {
    QStringList teachers;
    QStringList rooms;
    QStringList courses;

    bool isValid() const { return teachers.isEmpty() && rooms.isEmpty() && courses.isEmpty(); }
    bool operator==(const ExcelTemplateValidation&) const = default;
};

// Raised by the template converter when validation fails: one fault per non-empty list
// (teachers, rooms, courses), in the words of the moment's language; its message is its name.
class ExcelTemplateValidationException : public ImportFaultsException {
public:
    explicit ExcelTemplateValidationException(ExcelTemplateValidation validation);
    const ExcelTemplateValidation& validation() const { return m_validation; }

private:
    ExcelTemplateValidation m_validation;
};

}  // namespace kt
