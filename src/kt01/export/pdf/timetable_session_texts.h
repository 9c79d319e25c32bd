// The texts of an individual timetable page and a school report row: the item's title and
// subtitle, and what a session's cell says as seen from the item (subject, student groups,
// teachers, rooms, as LessonTexts gives them for every export, leaving out whatever merely repeats
// the item itself). A multi-session whose text is too long for a cell is cut there and spelled
// out below the grid.
// Stateless; every read of the model that fails contributes nothing, so no operation raises.
#pragma once

#include <QString>
#include <QStringList>

#include "kt01/export/pdf/pdf_strings.h"

namespace kt {

class KTObject;
class LessonTexts;
class Session;

class TimetableSessionTexts {
public:
    // A multi-session whose text is longer than this (in UTF-16 code units) is spelled out below
    // the grid, and its cell's lines are cut to this length.
    static constexpr int kMaxCellTextLength = 50;

    // The item's description (a teacher's name, "Course: group", a room's description), else its
    // name, else its text form; empty without an item.
    static QString itemTitle(const KTObject* item);
    // "Professor Schedule", "Room Schedule", "Student Group Schedule", "Meeting Schedule",
    // "Stand-By Schedule", or "Schedule", in the words of the labels.
    static QString itemSubtitle(const KTObject& item, const PdfStrings& labels = PdfStrings());

    // The cell text of a session in the item's timetable: one line each for the subject, the
    // student groups, the teachers and the rooms (LessonTexts for the item), each only when it is
    // not empty, not the item's title and not already a line; the session's name or "Session"
    // when no line is left.
    static QString sessionDescription(const Session& session, const KTObject* item);
    static QString sessionDescription(const Session& session, const LessonTexts& texts, const KTObject* item);
    // The lines of a session as seen from the item (without it, every line), joined with " · ",
    // and for a plain multi-session its week pattern (in the words of the labels): what the
    // details block below the item's grid spells out, which never repeats the page's own item.
    static QString fullSessionDescription(const Session& session, const KTObject* item = nullptr);
    static QString fullSessionDescription(const Session& session, const LessonTexts& texts, const KTObject* item,
        const PdfStrings& labels = PdfStrings());

    // The text of a session in a school report row: the lines of sessionDescription for the
    // row's item, none equal to the row's label; without any, the session's description, else
    // its name, unless empty or the label.
    static QString reportCellText(const Session& session, const KTObject* item, const QString& itemLabel);
    static QString reportCellText(
        const Session& session, const LessonTexts& texts, const KTObject* item, const QString& itemLabel);
    // The texts of the sessions that share one cell, each once: one text as it stands, several
    // one line each (their own lines joined with ", "), so all stay readable in the cell.
    static QString joinCellTexts(QStringList texts);

    // A plain multi-session (not a specialisation) whose text without an item is too long for
    // its cell.
    static bool isExtensiveMultiSession(const Session& session);
    static bool isExtensiveMultiSession(const Session& session, const LessonTexts& texts);
    // What the session's cell shows: the description for the item; for an extensive
    // multi-session each line cut to the cell's length with "…" and the first marked " *", the
    // details block holding the rest.
    static QString cellText(const Session& session, const KTObject* item);
    // The forms that take the texts use those worked out by the caller (an export's index, so that
    // each session's texts are worked out once); the others work them out.
    static QString cellText(const Session& session, const LessonTexts& texts, const KTObject* item);
};

}  // namespace kt
