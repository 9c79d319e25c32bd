// Turns one placed session into what a web timetable cell shows: its texts (lecture, student
// groups, teachers, rooms, as LessonTexts gives them for every export), its colours and its place
// in its time collection. Stateless; every read of the session is guarded, so a session with
// missing parts still gives its cell.
#pragma once

#include <QString>

#include "kt01/export/export_json_models.h"

namespace kt {

class KTObject;
class LessonTexts;
class Session;

class SessionExtractor {
public:
    // A cell shows at most this many characters of a session's text; a longer text is spelled
    // out in a multi-session detail.
    static constexpr qsizetype kMaxCellTextLength = 50;
    // The background of a session without a usable lecture colour.
    static constexpr const char* kDefaultBackground = "#E3F2FD";

    // Texts as seen from the item whose timetable it is (the item itself left out of its list:
    // a teacher's timetable names her co-teachers only), colours, day and slot, and (when the
    // place exists in its collection) the collection id, the slot's start and length and the
    // session's minutes there. The duration is 1; the timetable replaces it by the rows the
    // session spans.
    SessionData extractSession(const Session& session, const KTObject* item = nullptr) const;
    // The same from the session's texts and colours, worked out by the caller (an export's index).
    SessionData extractSession(
        const Session& session, const LessonTexts& texts, const ColorData& colors, const KTObject* item) const;
    // The lines of the item's cell (subject, groups, teachers, rooms; LessonTexts), one per line:
    // what a multi-session detail spells out.
    QString extractSessionText(const Session& session, const KTObject* item = nullptr) const;
    static QString extractSessionText(const LessonTexts& texts, const KTObject* item);
    // The session's text in the item's cell is longer than a cell shows.
    bool needsMultiSessionDetail(const Session& session, const KTObject* item = nullptr) const;
    // The lecture's colour when it is a CSS colour the viewer takes, the default otherwise, and
    // the black or white text that contrasts with it.
    ColorData extractColors(const Session& session) const;

    // The trimmed colour in upper case when it is "#" and 3, 6 or 8 hex digits; an "rgb(" or
    // "rgba(" text as it is; the default background otherwise.
    static QString ensureValidCSSColor(const QString& color);
};

}  // namespace kt
