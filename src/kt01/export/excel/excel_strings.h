// The labels of the spreadsheet export (day names, column and poster titles) and its paper, filled
// once by the export dialog from the message catalogue and the system's region, and read by the
// sheet builders and the export service. A plain value; the defaults are the English texts on A4.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "kt01/import_export/xlsx/xlsx_writer.h"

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

    // The paper every sheet asks to be printed on.
    XlsxPaper paper = XlsxPaper::a4;

    // The labels in the catalogue's language, on the paper of the system's region.
    static ExcelStrings fromCatalogue(const S& strings);
    // Letter in the United States, Canada and Mexico, A4 everywhere else.
    static XlsxPaper paperOf(const QLocale& region);

    // The name of the day at that index; "Day " and the index + 1 outside the names ("Day 8" for
    // 7, "Day 0" for -1).
    QString dayName(int day) const;
};

}  // namespace kt
