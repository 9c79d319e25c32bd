// The words the web viewer shows around the timetables (the search field, the kinds of item, the
// day names, the grid's corner, the status lines), filled once by the export dialog from the
// message catalogue and written into the bundle's manifest, so that the viewer speaks the
// interface language of the program that wrote it rather than the reader's browser language.
// A plain value; the defaults are the English texts, which the viewer also falls back to.
#pragma once

#include <QString>
#include <QStringList>

#include "kt01/utils/json.h"

namespace kt {

class S;

struct ViewerLabels {
    // The catalogue's language code: the page's language and the export date's format.
    QString language = QStringLiteral("en");
    QString timetables = QStringLiteral("Timetables");
    QString search = QStringLiteral("Find a timetable");
    // Monday first.
    QStringList dayNames{QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    QString time = QStringLiteral("Time");
    // The list's headings, one per kind of item, and the kind named under a timetable's title.
    QString studentGroups = QStringLiteral("Student Groups");
    QString professors = QStringLiteral("Professors");
    QString rooms = QStringLiteral("Rooms");
    QString meetings = QStringLiteral("Meetings");
    QString standBys = QStringLiteral("Stand-Bys");
    QString other = QStringLiteral("Other");
    QString studentGroup = QStringLiteral("Student Group");
    QString professor = QStringLiteral("Professor");
    QString room = QStringLiteral("Room");
    QString meeting = QStringLiteral("Meeting");
    QString standBy = QStringLiteral("Stand-By");
    QString schoolLogo = QStringLiteral("School Logo");
    QString sessionNotes = QStringLiteral("Full session texts");
    QString noSessions = QStringLiteral("No sessions placed");
    QString chooseTimetable = QStringLiteral("Choose a timetable.");
    QString noTimetables = QStringLiteral("This export holds no timetables.");
    // The viewer fills in "{1}": the export's date, a note's number, a count, a reason.
    QString exported = QStringLiteral("Exported {1}");
    QString seeNote = QStringLiteral("See note {1}");
    QString outsideGrid = QStringLiteral("{1} session(s) outside the grid");
    QString loadFailed = QStringLiteral("This timetable could not be loaded ({1}).");

    // The words in the catalogue's language. Reads the catalogue: call it where the catalogue may
    // be read (the user interface's thread).
    static ViewerLabels fromCatalogue(const S& strings);

    // The manifest's "labels" object.
    Json toJson() const;

    bool operator==(const ViewerLabels&) const = default;
};

}  // namespace kt
