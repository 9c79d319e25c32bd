/*
 * Turns the message catalogue's texts into a plain value and that value into JSON for the web
 * viewer. The catalogue is read once, in fromCatalogue, and toJson then works from the stored
 * strings alone, so it needs no catalogue. Texts that contain a value the viewer supplies keep a
 * literal "{1}" through both steps.
 */
#include "kt01/export/web/viewer_labels.h"

#include "generated/messages.h"

namespace kt {

ViewerLabels ViewerLabels::fromCatalogue(const S& strings)
{
    // The viewer fills the catalogue's numbered places itself, in the reader's browser.
    const QString first = QStringLiteral("{1}");
    // Starts from the English defaults, and the assignments below replace all of them, so a field
    // added to the struct stays English until it gets a line here.
    ViewerLabels labels;
    labels.language = strings.localeName();
    labels.timetables = strings.webViewerTimetables();
    labels.search = strings.webViewerSearch();
    // The order must stay Monday first, because toJson writes the list as a bare array and a day
    // is known by its position alone.
    labels.dayNames = {strings.monday(), strings.tuesday(), strings.wednesday(), strings.thursday(), strings.friday(),
        strings.saturday(), strings.sunday()};
    labels.time = strings.excelTimeColumnHeader();
    labels.studentGroups = strings.studentGroups();
    labels.professors = strings.professors();
    labels.rooms = strings.rooms();
    labels.meetings = strings.meetings();
    labels.standBys = strings.standByConfigEntityNamePlural();
    labels.other = strings.webViewerOther();
    labels.studentGroup = strings.studentGroup();
    labels.professor = strings.professor();
    labels.room = strings.room();
    labels.meeting = strings.meeting();
    labels.standBy = strings.standByConfigEntityName();
    labels.schoolLogo = strings.schoolLevelPanelsSchoolLogo();
    labels.sessionNotes = strings.webViewerSessionNotes();
    labels.noSessions = strings.webViewerNoSessions();
    labels.chooseTimetable = strings.webViewerChoose();
    labels.noTimetables = strings.webViewerEmpty();
    // Passing "{1}" as the argument puts the marker itself where the value would go, so the
    // finished sentence still has a place to fill.
    labels.exported = strings.webViewerExported(first);
    labels.seeNote = strings.webViewerSeeNote(first);
    labels.outsideGrid = strings.webViewerOutsideGrid(first);
    labels.loadFailed = strings.webViewerLoadFailed(first);
    return labels;
}

Json ViewerLabels::toJson() const
{
    Json days = Json::array();
    for (const QString& day : dayNames)
        days.push_back(toUtf8(day));
    // The keys are what a reader of the manifest looks up, so renaming one changes the format. The
    // plural fields go under "typeTitles" and the singular ones under "typeNames" with the same
    // inner keys, except "other", which has a title but no singular name.
    return Json{{"language", toUtf8(language)}, {"timetables", toUtf8(timetables)}, {"search", toUtf8(search)},
        {"dayNames", days}, {"time", toUtf8(time)},
        {"typeTitles",
            Json{{"studentGroup", toUtf8(studentGroups)}, {"professor", toUtf8(professors)}, {"room", toUtf8(rooms)},
                {"meeting", toUtf8(meetings)}, {"standBy", toUtf8(standBys)}, {"other", toUtf8(other)}}},
        {"typeNames",
            Json{{"studentGroup", toUtf8(studentGroup)}, {"professor", toUtf8(professor)}, {"room", toUtf8(room)},
                {"meeting", toUtf8(meeting)}, {"standBy", toUtf8(standBy)}}},
        {"schoolLogo", toUtf8(schoolLogo)}, {"sessionNotes", toUtf8(sessionNotes)}, {"noSessions", toUtf8(noSessions)},
        {"chooseTimetable", toUtf8(chooseTimetable)}, {"noTimetables", toUtf8(noTimetables)},
        {"exported", toUtf8(exported)}, {"seeNote", toUtf8(seeNote)}, {"outsideGrid", toUtf8(outsideGrid)},
        {"loadFailed", toUtf8(loadFailed)}};
}

}  // namespace kt
