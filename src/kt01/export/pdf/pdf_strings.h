// The words printed on the PDF pages (day names, headings, titles, the page number line), filled
// once by the export dialog from the message catalogue and carried in the export's settings, so
// that the pages are painted in the interface language on a worker thread without reading the
// catalogue there. A plain value; the defaults are the English texts.
#pragma once

#include <QString>
#include <QStringList>

namespace kt {

class S;

struct PdfStrings {
    // Monday first, short forms for the grid's columns.
    QStringList dayNames{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
        QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    // A day past the named ones; %1 is its number counted from 1.
    QString dayNumber = QStringLiteral("Day %1");
    QString time = QStringLiteral("Time");
    QString noTimeCollection = QStringLiteral("No time collection available");
    QString multiSessionDetails = QStringLiteral("MultiSession Details:");
    QString contentsHeading = QStringLiteral("Table of Contents");
    // %1 is the page's number, %2 the document's page count.
    QString pageOf = QStringLiteral("Page %1 of %2");
    QString footerProduct = QStringLiteral("by Kestrune Timetable");
    QString professorSubtitle = QStringLiteral("Professor Schedule");
    QString roomSubtitle = QStringLiteral("Room Schedule");
    QString studentGroupSubtitle = QStringLiteral("Student Group Schedule");
    QString meetingSubtitle = QStringLiteral("Meeting Schedule");
    QString standBySubtitle = QStringLiteral("Stand-By Schedule");
    QString otherSubtitle = QStringLiteral("Schedule");
    QString professorReportTitle = QStringLiteral("Professor Schedule Report");
    QString studentGroupReportTitle = QStringLiteral("Student Group Schedule Report");
    QString everyWeek = QStringLiteral("Pattern: Every week");
    QString evenWeeks = QStringLiteral("Pattern: Even weeks");
    QString oddWeeks = QStringLiteral("Pattern: Odd weeks");
    // The title of a school that has no name yet, as the school tree shows it.
    QString untitledSchool = QStringLiteral("New Timetable");
    // The export's warning about a name no installed font can show whole; %1 is the name.
    QString missingGlyphs =
        QStringLiteral("No installed font can show every character of \u201C%1\u201D: those characters print as "
                       "empty boxes.");

    // The words in the catalogue's language. Reads the catalogue: call it where the catalogue may
    // be read (the user interface's thread).
    static PdfStrings fromCatalogue(const S& strings);

    // The name of the day at that index; the numbered form outside the names ("Day 8" for 7,
    // "Day 0" for -1).
    QString dayName(int day) const;
    // "Page 5 of 469".
    QString pageText(int page, int pageCount) const;

    bool operator==(const PdfStrings&) const = default;
};

}  // namespace kt
