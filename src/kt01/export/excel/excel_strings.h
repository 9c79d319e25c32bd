// The labels of the spreadsheet export (day names, column and poster titles), filled once by the
// export dialog from the message catalogue and read by the sheet builders and the export service.
// A plain value; the defaults are the English texts.
#pragma once

#include <QString>
#include <QStringList>

namespace kt {

class S;

struct ExcelStrings {
    // Monday first.
    QStringList dayNames{QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    // The top left cell of each item sheet.
    QString timeColumnHeader = QStringLiteral("Time");
    // The second line of a multi-session cell on the student poster.
    QString multiSessionLabel = QStringLiteral("Shared lesson");
    // The names of the first and second sheet.
    QString studentPosterTitle = QStringLiteral("Students");
    QString teacherPosterTitle = QStringLiteral("Teachers");
    // The top left cells of the student and the teacher poster.
    QString studentGroupsLabel = QStringLiteral("Student Groups");
    QString professorsLabel = QStringLiteral("Professors");

    // The labels in the catalogue's language.
    static ExcelStrings fromCatalogue(const S& strings);

    // The name of the day at that index; "Day " and the index + 1 outside the names ("Day 8" for
    // 7, "Day 0" for -1).
    QString dayName(int day) const;
};

}  // namespace kt
