/*
 * Holds the steps an import shares: reading the input file under a size cap, building the JSON
 * records of a school, and turning the finished school into bytes to write. Data runs from
 * readInputFile through the record builders into schoolRecord, then through serializedDocument or
 * preparedDocument to compact text. The writing functions take those bytes, one of them checking
 * first that they open. The JSON builders keep no shared state; larger pieces are passed by value
 * and moved into their parent to avoid copies.
 */
#include "kt01/import_export/xml_import.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/objects/model_json.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/kt_color.h"
#include "kt01/utils/timestamp.h"

namespace kt {

// The count goes on rising after the list is full, which is how listed knows that rows were left
// out. With a kListed of 3, adding 2, 5, 7 and 9 lists as "2, 5, 7, ...", while 2, 5 and 7 alone
// list without the dots. With no rows the text is empty.
void NamedRows::add(qint64 number)
{
    if (m_count++ < kListed)
        m_first.append(QString::number(number));
}

QString NamedRows::listed() const
{
    return m_count > kListed ? m_first.join(QStringLiteral(", ")) + QStringLiteral(", ...")
                             : m_first.join(QStringLiteral(", "));
}

namespace xml_import {

// The limit itself is accepted: with a limit of 500, a count of 500 passes and 501 raises.
void refuseAbove(const QString& input, qint64 count, qint64 limit, const QString& what)
{
    if (count > limit) {
        throw FormatException(
            QStringLiteral("%1 would make %2 %3; at most %4 are imported.").arg(input).arg(count).arg(what).arg(limit));
    }
}

namespace {

// Refuses anything but a regular file: a folder is named as one, since it exists; a pipe or a
// device would hold the reading for ever.
void refuseIrregular(const QString& path, mode_t mode)
{
    if (S_ISDIR(mode))
        throw FileSystemException(appStrings()->importIsFolder(path), path, EISDIR);
    if (!S_ISREG(mode))
        throw FileSystemException(appStrings()->importNotRegularFile(path), path);
}

}  // namespace

// stat follows symbolic links, so a link is judged by what it points to. The result holds only for
// this moment, which is why readInputFile repeats the test on the file it has opened.
void checkInputFile(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw PathNotFoundException(QStringLiteral("File not found: ") + path, path);
    refuseIrregular(path, status.st_mode);
}

QByteArray readInputFile(const QString& path)
{
    checkInputFile(path);
    // Opened without waiting and checked again once open, so that a file replaced by a pipe
    // meanwhile is refused rather than read for ever.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved at once, since the calls that build the message may overwrite errno.
        const int error = errno;
        // The path passed the check above, so these codes mean it vanished in between; it is
        // reported just as if it had been missing from the start. Other failures, such as denied
        // permission, keep their system code.
        if (error == ENOENT || error == ENOTDIR)
            throw PathNotFoundException(QStringLiteral("File not found: ") + path, path);
        throw FileSystemException(
            QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)),
            path, error);
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it when it goes out of scope, which
    // covers every throw further down. Only a failed open has to close it by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw FileSystemException(
            QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString(), path);
    }
    struct stat status { };
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that will be read.
    if (::fstat(descriptor, &status) != 0)
        throw FileSystemException(appStrings()->importNotRegularFile(path), path);
    refuseIrregular(path, status.st_mode);
    // Refuses an oversized file before any of it is loaded, and can name its actual size.
    if (status.st_size > kMaxInputBytes) {
        throw FormatException(QStringLiteral("The file is too large to import (%1 bytes; at most %2).")
                                  .arg(qint64(status.st_size))
                                  .arg(kMaxInputBytes));
    }
    // Read one byte more than allowed, so a file that grew since the check is still refused.
    QByteArray bytes = file.read(kMaxInputBytes + 1);
    if (bytes.size() > kMaxInputBytes)
        throw FormatException(
            QStringLiteral("The file is too large to import (at most %1 bytes).").arg(kMaxInputBytes));
    // A failed read can return too few bytes or none, which looks like a short file; only the
    // error state tells them apart. A file that is truly empty passes and gives an empty array.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException(
            QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString(), path);
    return bytes;
}

// Only the last suffix is dropped, so "plan.v2.xml" gives "plan.v2".
QString baseName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// The source member is left out when the text is empty, rather than written as an empty string.
// The modification time is taken at the call, so two calls with equal input can differ.
Json documentEnvelope(Json school, const QString& source)
{
    Json metadata = Json::object();
    // An integer, as the document reader expects: a text version makes it drop the metadata.
    metadata["version"] = 1;
    if (!source.isEmpty())
        metadata["source"] = source;
    metadata["lastModified"] = Timestamp::now().toIso();
    Json document = Json::object();
    document["metadata"] = std::move(metadata);
    document["school"] = std::move(school);
    return document;
}

// The number only reserves capacity. A wrong one costs memory or a reallocation but does not
// change the result; the builders below pass it to avoid regrowing while members are added.
Json objectWithRoom(std::size_t members)
{
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(members);
    return object;
}

// Starts from an explicit array so that no texts give an empty list rather than null.
Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

Json wisherJson(Json grid)
{
    Json wisher = Json::object();
    wisher["wishes"] = std::move(grid);
    return wisher;
}

// Builds one row per day with a 0 for each period: 5 days of 8 periods give 5 lists of 8 zeros.
// Neither number may be negative, because the conversion to size_t would turn it into a huge
// length.
Json freeWisher(qint64 days, qint64 periods)
{
    return wisherJson(Json(std::vector<std::vector<int>>(
        static_cast<std::size_t>(days), std::vector<int>(static_cast<std::size_t>(periods), 0))));
}

namespace {

// An indent of -1 puts everything on one line, and false keeps non-ASCII characters as UTF-8
// rather than escapes. Bytes that are not valid UTF-8 become the replacement character; the
// default handler would throw on them.
std::string compactText(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

QByteArray serialize(const Json& document)
{
    const std::string text = compactText(document);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray serializedDocument(const Json& school, const QString& source)
{
    // The envelope's text around the school's own: the envelope would hold a copy of the
    // school, as large as the school's JSON and as slow to make.
    const Json envelope = documentEnvelope(Json(), source);
    // The top level of the document is spelled out here by hand, so a member added beside metadata
    // and school in documentEnvelope must be added here too. Metadata added there is picked up
    // without a change.
    const std::string head = R"({"metadata":)" + compactText(envelope["metadata"]) + R"(,"school":)";
    const std::string body = compactText(school);
    QByteArray document;
    // The exact final size: head, school and the closing brace.
    document.reserve(static_cast<qsizetype>(head.size() + body.size() + 1));
    document.append(head.data(), static_cast<qsizetype>(head.size()));
    document.append(body.data(), static_cast<qsizetype>(body.size()));
    document.append('}');
    return document;
}

// Makes a school with exactly one time collection, wrapped in a list. Room categories and meetings
// are written as empty lists so that the members are present. The JSON arguments are consumed;
// pass them with std::move to avoid copying whole lists.
Json schoolRecord(const QString& name, qint64 workingDays, Json timeCollection, Json courses, Json rooms,
    Json professors, Json sessions)
{
    Json school = objectWithRoom(12);
    school["id"] = 0;
    school["name"] = name;
    school["workingDays"] = workingDays;
    school["generateLunchSessions"] = true;
    school["generateBreakSessions"] = true;
    school["timeCollections"] = Json::array({std::move(timeCollection)});
    school["courses"] = std::move(courses);
    school["rooms"] = std::move(rooms);
    school["professors"] = std::move(professors);
    school["roomCategories"] = Json::array();
    school["meetings"] = Json::array();
    school["sessions"] = std::move(sessions);
    return school;
}

// Lectures and student groups start as empty lists, and the record is returned by value, so a
// caller can append to them before placing the course in a school.
Json courseRecord(qint64 id, const QString& name, const QString& code, const QString& timeCollectionId)
{
    Json course = objectWithRoom(6);
    course["id"] = id;
    course["name"] = name;
    course["courseCode"] = code;
    course["timeCollectionID"] = timeCollectionId;
    course["courseLectures"] = Json::array();
    course["studentGroups"] = Json::array();
    return course;
}

// A tutor appears twice, as the tutor and as the first entry of the professor list. An empty
// tutorId gives a null tutor and an empty list, so no empty id enters the document.
Json studentGroupRecord(qint64 id, const QString& name, const QString& tutorId, const QString& timeCollectionId)
{
    Json group = objectWithRoom(9);
    group["id"] = id;
    group["name"] = name;
    group["groupLectures"] = Json::array();
    group["professorIDs"] = tutorId.isEmpty() ? Json::array() : Json::array({tutorId});
    group["tutorProfessorID"] = tutorId.isEmpty() ? Json(nullptr) : Json(tutorId);
    group["roomIDs"] = Json::array();
    group["color"] = "#00FF00";
    group["timeCollectionID"] = timeCollectionId;
    return group;
}

// The distribution holds a 1 for each weekly session, so 3 sessions give [1, 1, 1] and its sum
// equals sessionsPerWeek; 0 gives an empty list. A negative count must not be passed, as it would
// become a huge vector length. The wishes are an empty grid here, not the zero-filled one of
// freeWisher.
Json simpleCourseLectureJson(qint64 id, const QString& name, bool optional, qint64 sessionsPerWeek)
{
    Json lecture = objectWithRoom(10);
    lecture["id"] = id;
    lecture["name"] = name;
    lecture["type"] = "simple";
    lecture["optional"] = optional;
    lecture["color"] = KTColor::forName(name).hex();
    lecture["distribution"] = Json(std::vector<int>(static_cast<std::size_t>(sessionsPerWeek), 1));
    lecture["sessionsPerWeek"] = sessionsPerWeek;
    lecture["groupLectureIDs"] = Json::array();
    lecture["roomIDs"] = Json::array();
    lecture["wisher"] = wisherJson(Json::array());
    return lecture;
}

// The ids that point to the course lecture and the student group go through idText, while the
// record's own id is stored as it is. Keep that difference when adding references.
Json groupLectureJson(const GroupLectureRecord& record)
{
    Json json = objectWithRoom(9);
    json["id"] = record.id;
    json["name"] = record.name;
    json["type"] = "simple";
    json["courseLectureID"] = model_json::idText(record.courseLectureId);
    json["studentGroupID"] = model_json::idText(record.studentGroupId);
    json["doOptional"] = record.performed;
    json["professorIDs"] = textList(record.professorIds);
    json["roomIDs"] = textList(record.roomIds);
    json["sessionIDs"] = textList(record.sessionIds);
    return json;
}

Json lectureSessionJson(const LectureSessionRecord& record)
{
    Json json = objectWithRoom(8);
    json["id"] = record.id;
    json["type"] = "SimpleLectureSession";
    json["day"] = record.day;
    json["hour"] = record.hour;
    json["length"] = record.length;
    json["status"] = record.status;
    // A session without a room has no roomID member at all, rather than an empty text or null.
    if (!record.roomId.isEmpty())
        json["roomID"] = record.roomId;
    json["lectureID"] = model_json::idText(record.groupLectureId);
    return json;
}

void writeDocument(const QByteArray& document, const QString& outputPath)
{
    writeFileAtomically(outputPath, document, QStringLiteral("Cannot write ") + outputPath + QStringLiteral(": "));
}

// The check comes before the write, so if it throws, whatever is at the output path has not been
// touched.
void writeCheckedDocument(const QByteArray& document, const QString& outputPath)
{
    checkImportedDocumentOpens(document);
    writeDocument(document, outputPath);
}

// Repeats the same slots on each day. Intervals and slotTypes are both indexed by day and then
// slot, and slotsPerDay gives the length of each row, so the three must keep matching shapes. For
// 2 days with slots (480, 45) and (525, 45), slotsPerDay is [2, 2] and slotTypes is [[0, 0], [0,
// 0]]. The number of days must not be negative, since it also sizes a vector.
Json uniformTimeCollection(qint64 id, const QString& name, int days, const std::vector<std::pair<int, int>>& slots)
{
    const int slotCount = static_cast<int>(slots.size());
    Json intervals = Json::array();
    Json slotTypes = Json::array();
    for (int day = 0; day < days; ++day) {
        Json dayIntervals = Json::array();
        for (const auto& [start, duration] : slots) {
            Json interval = Json::object();
            interval["day"] = day;
            interval["startMinutes"] = start;
            interval["durationMinutes"] = duration;
            dayIntervals.push_back(std::move(interval));
        }
        intervals.push_back(std::move(dayIntervals));
        slotTypes.push_back(Json(std::vector<int>(static_cast<std::size_t>(slotCount), 0)));
    }
    Json collection = Json::object();
    collection["id"] = id;
    collection["name"] = name;
    collection["days"] = days;
    collection["slotsPerDay"] = Json(std::vector<int>(static_cast<std::size_t>(days), slotCount));
    collection["intervals"] = std::move(intervals);
    collection["slotTypes"] = std::move(slotTypes);
    return collection;
}

Json periodTimeCollection(qint64 id, const QString& name, qint64 days, qint64 periods, int start, int minutes)
{
    std::vector<std::pair<int, int>> slots;
    // Periods follow one another without gaps: a start of 480 with 45 minutes gives starts of 480,
    // 525 and 570.
    for (qint64 slot = 0; slot < periods; ++slot)
        slots.emplace_back(start + minutes * static_cast<int>(slot), minutes);
    return uniformTimeCollection(id, name, static_cast<int>(days), slots);
}

// Only prepares: the document is serialized in memory, neither checked nor written. Warnings and
// counts are copied from the result, which stays unchanged. With a service "Plan" and a summary "3
// courses", the lead reads "Plan: 3 courses -> ".
PreparedImport preparedDocument(
    const ImporterResult& result, const QString& source, const QString& service, const QString& summaryPattern)
{
    return PreparedImport{.document = serializedDocument(result.school, source),
        .warnings = result.warnings,
        .counts = result.counts,
        .summaryLead = service + QStringLiteral(": ") + result.summary(summaryPattern) + QStringLiteral(" -> ")};
}

}  // namespace xml_import
}  // namespace kt
