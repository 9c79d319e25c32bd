// What the converters of other programs' files share: the importer's ids and warnings, the
// counts of an import, the document they write (metadata and school), its name, the reading of
// the input and the atomic write that only happens once the document opens.
// Converters build the school as JSON directly and create no model objects.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_base.h"
#include "kt01/import_export/importer_result.h"
#include "kt01/objects/document_validator.h"
#include "kt01/utils/cancellation_token.h"
#include "kt01/utils/json.h"

namespace kt {

// The rows (or lines) of a file an importer took with a default, for the one warning that names
// them: how many there were and the first numbers of them, however many there are.
class NamedRows {
public:
    static constexpr int kListed = 20;

    void add(qint64 number);
    bool isEmpty() const { return m_count == 0; }
    QString count() const { return QString::number(m_count); }
    // "3, 7, 9", or the first kListed numbers and then "...".
    QString listed() const;

private:
    qint64 m_count = 0;
    QStringList m_first;
};

namespace xml_import {

// Largest foreign file read: ten times the largest real timetable seen, far below memory limits.
inline constexpr qint64 kMaxInputBytes = 64LL * 1024 * 1024;

// What the tabular importers let a foreign file ask for, each refused with a clear error before
// anything is built: the sessions a document holds, the days of a week, the 45-minute periods
// of a day from 08:00 that end by midnight, and one lesson's weekly periods or length.
inline constexpr qint64 kMaxImportedSessions = DocumentValidator::kMaxListEntries;
inline constexpr qint64 kMaxImportedDays = 7;
inline constexpr qint64 kMaxImportedPeriods = 21;
inline constexpr qint64 kMaxLessonPeriods = 200;
// Group lectures of a document, and the cells of the teachers' and rooms' wish grids together.
inline constexpr qint64 kMaxImportedGroupLectures = DocumentValidator::kMaxListEntries;
inline constexpr qint64 kMaxImportedWishCells = 5'000'000;
// Records of one kind (classes, sections, rooms): as many as one list of a document holds.
inline constexpr qint64 kMaxImportedRecords = DocumentValidator::kMaxListEntries;

// What the XML importers let a foreign time frame ask for: a month of days and a day of
// quarter-hour slots, far above any real week.
inline constexpr int kMaxFrameDays = 31;
inline constexpr int kMaxFrameSlotsPerDay = 96;

// Raises FormatException "<input> would make <count> <what>; at most <limit> are imported." when
// count passes limit; `input` names what is imported ("The roster").
void refuseAbove(const QString& input, qint64 count, qint64 limit, const QString& what);

// The one check of every input before it is read: raises PathNotFoundException "File not found:
// <path>" when nothing is there, FileSystemException (importIsFolder, EISDIR) for a folder, and
// FileSystemException (importNotRegularFile) for anything else but a regular file or a link to
// one: a pipe, a device or a socket would hold the reading for ever or never end.
void checkInputFile(const QString& path);

// The whole file, after checkInputFile. Raises as it does, FormatException for a file above
// kMaxInputBytes, FileSystemException when it cannot be read.
QByteArray readInputFile(const QString& path);

// The input file's name without folder and extension (the last suffix only).
QString baseName(const QString& path);

// The document envelope: "metadata" ("version" = 1, then "source" when not empty, then
// "lastModified" = local time now) and "school".
Json documentEnvelope(Json school, const QString& source);

// Compact JSON, UTF-8, only the characters JSON requires escaped.
QByteArray serialize(const Json& document);

// serialize(documentEnvelope(school, source)), without copying the school.
QByteArray serializedDocument(const Json& school, const QString& source);

// An empty object with room for `members` members. An object grows by copying its members,
// values and all (their keys are const, so they cannot move): a school made member by member
// copies every course it was given when its ninth member comes.
Json objectWithRoom(std::size_t members);

// A JSON list of the texts, in their order.
Json textList(const QStringList& texts);

// A wisher record: the grid under "wishes", the key the school reader reads.
Json wisherJson(Json grid);
// A wisher record without a wish: `days` rows of `periods` zeros.
Json freeWisher(qint64 days, qint64 periods);

// The school record of an imported document (id 0), with every key in the order the importers
// write it: no meetings, no room categories, lunch and break sessions generated.
Json schoolRecord(const QString& name, qint64 workingDays, Json timeCollection, Json courses, Json rooms,
    Json professors, Json sessions);

// A course of an imported school with its key order, its lectures and student groups still to
// come (set in place, they keep that order).
Json courseRecord(qint64 id, const QString& name, const QString& code, const QString& timeCollectionId);

// A student group of an imported course before its lectures, in the importers' green and without
// a room; `tutorId`, where not empty, is its tutor and its one teacher.
Json studentGroupRecord(qint64 id, const QString& name, const QString& tutorId, const QString& timeCollectionId);

// A simple course lecture coloured after its name, of `sessionsPerWeek` one-period sessions, with
// no room and no wish; its group lectures are added to "groupLectureIDs".
Json simpleCourseLectureJson(qint64 id, const QString& name, bool optional, qint64 sessionsPerWeek);

// One student group's share of a course lecture; `performed` is false where the group does not
// take an optional lecture.
struct GroupLectureRecord {
    qint64 id = 0;
    QString name;
    qint64 courseLectureId = 0;
    qint64 studentGroupId = 0;
    bool performed = true;
    QStringList professorIds;
    QStringList roomIds;
    QStringList sessionIds;
};
Json groupLectureJson(const GroupLectureRecord& record);

// A simple lecture session of a group lecture: day and hour -1 where it is not placed, "roomID"
// only where a room is given.
struct LectureSessionRecord {
    qint64 id = 0;
    qint64 day = -1;
    qint64 hour = -1;
    qint64 length = 1;
    int status = 0;
    QString roomId;
    qint64 groupLectureId = 0;
};
Json lectureSessionJson(const LectureSessionRecord& record);

// Writes the document atomically to the output path, replacing a file there. On failure
// nothing is left at the path (an existing file stays as it was) and the file system's message
// is raised.
void writeDocument(const QByteArray& document, const QString& outputPath);

// Checks that the document opens with the school reader, then writes it as writeDocument does;
// the reader's message is raised when it does not open.
void writeCheckedDocument(const QByteArray& document, const QString& outputPath);

// The one time collection of an imported school: every one of `days` days has the same slots,
// given as (start minute, duration) pairs, and every slot is a lesson slot.
Json uniformTimeCollection(qint64 id, const QString& name, int days, const std::vector<std::pair<int, int>>& slots);
// The same with `periods` back-to-back slots of `minutes` each, the first at minute `start` of the day.
Json periodTimeCollection(qint64 id, const QString& name, qint64 days, qint64 periods, int start, int minutes);

// What the finishing step of a conversion takes from an importer's result: the document of its
// school, its warnings and counts, and the console line up to the output path, "<service>: " and
// the result's summary of the pattern, then " -> ".
PreparedImport preparedDocument(
    const ImporterResult& result, const QString& source, const QString& service, const QString& summaryPattern);

}  // namespace xml_import
}  // namespace kt
