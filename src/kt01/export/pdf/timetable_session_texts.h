// The texts of an individual timetable page: the item's title and subtitle, and what a session's
// cell says as seen from the item (subject, student group, teachers, rooms, leaving out whatever
// merely repeats the item itself). Multi-sessions are described by the subjects of their children;
// one whose text is too long for a cell shows a short name and is spelled out below the grid.
// Stateless; every read of the model that fails contributes nothing, so no operation raises.
#pragma once

#include <QString>
#include <QStringList>

namespace kt {

class KTObject;
class MultiSession;
class Session;

class TimetableSessionTexts {
public:
    // A multi-session whose text is longer than this (in UTF-16 code units) is listed under
    // "MultiSession Details:" and shows its short name in its cell.
    static constexpr int kMaxCellTextLength = 50;

    // The item's description (a teacher's name, "Course: group", a room's description), else its
    // name, else its text form; empty without an item.
    static QString itemTitle(const KTObject* item);
    // "Professor Schedule", "Room Schedule", "Student Group Schedule", "Meeting Schedule",
    // "Stand-By Schedule", or "Schedule".
    static QString itemSubtitle(const KTObject& item);

    // The cell text of a session in the item's timetable: one line each for the subject, the
    // student group, the teachers, a sub-lecture's room and the assigned rooms, each only when
    // it is not empty, not the item's title and not already a line; the session's name or
    // "Session" when no line is left. A plain multi-session gives multiSessionDescription.
    static QString sessionDescription(const Session& session, const KTObject* item);
    // The distinct subjects of the even-week children, at most four lines, none equal to the
    // title; "MultiSession" without any.
    static QString multiSessionDescription(const MultiSession& session, const QString& itemTitle);
    // The lecture's name, else the session's name, else "MultiSession".
    static QString sessionShortName(const Session& session);
    // "Lecture: X, Room: Y, Pattern: Odd weeks" with the parts that exist; "Session" without any.
    static QString fullSessionDescription(const Session& session);

    // The text of a session in a school report row: the subject, the student group, the teachers,
    // the first of the lecture's rooms and the assigned rooms, each only when it is not empty, not
    // the row's label and not already a line; without any, the session's description, else its
    // name, unless empty or the label. A plain multi-session gives multiSessionDescription.
    static QString reportCellText(const Session& session, const QString& itemLabel);
    // The texts of the sessions that share one cell, each once: one text as it stands, several
    // one line each (their own lines joined with ", "), so all stay readable in the cell.
    static QString joinCellTexts(QStringList texts);

    // A plain multi-session (not a specialisation) whose text without an item is too long for
    // its cell.
    static bool isExtensiveMultiSession(const Session& session);
    // What the session's cell shows: the short name and " *" for an extensive multi-session,
    // else the description for the item.
    static QString cellText(const Session& session, const KTObject* item);
};

}  // namespace kt
