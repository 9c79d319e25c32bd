#include "kt01/import_export/imported_document_check.h"

#include <QHash>
#include <QSet>
#include <QString>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/json.h"

// Until the school reader (School::fromJson with the document envelope reader) exists, the
// document is read here piece by piece: every object whose class has a reader is read by it,
// and the courses with their student groups and lectures are checked against the keys and kinds
// their readers take. The references between the objects are resolved as the school reader
// resolves them. Once the school reader exists, checkImportedDocumentOpens becomes a call of it.

namespace kt {

namespace {

enum class Kind { integer, text, optionalText, boolean, list, object };

struct KeyRule {
    const char* key;
    Kind kind;
};

void checkKey(const Json& record, const KeyRule& rule, const QString& what)
{
    const QString key = QString::fromLatin1(rule.key);
    const QString where = what + QStringLiteral(" \"") + key + QStringLiteral("\"");
    switch (rule.kind) {
    case Kind::integer:
        json::readInt(record, rule.key, 0);
        return;
    case Kind::text:
        json::readString(record, rule.key);
        return;
    case Kind::optionalText:
        json::readOptionalString(record, rule.key);
        return;
    case Kind::boolean:
        json::readBool(record, rule.key, false);
        return;
    case Kind::list:
        if (const Json* value = json::member(record, rule.key))
            json::asList(*value, where);
        return;
    case Kind::object:
        if (const Json* value = json::member(record, rule.key))
            json::asObject(*value, where);
        return;
    }
}

template <std::size_t N>
void checkRecord(const Json& record, const KeyRule (&rules)[N], const QString& what)
{
    json::asObject(record, what);
    for (const KeyRule& rule : rules)
        checkKey(record, rule, what);
}

constexpr KeyRule kCourseKeys[] = {{"id", Kind::integer}, {"name", Kind::text}, {"cycle", Kind::optionalText},
    {"color", Kind::text}, {"courseLectures", Kind::list}, {"studentGroups", Kind::list},
    {"timeCollectionID", Kind::optionalText}, {"courseCode", Kind::text}, {"active", Kind::boolean}};
constexpr KeyRule kCourseLectureKeys[] = {{"id", Kind::integer}, {"name", Kind::text}, {"type", Kind::optionalText},
    {"optional", Kind::boolean}, {"color", Kind::text}, {"distribution", Kind::list},
    {"sessionsPerWeek", Kind::integer}, {"groupLectureIDs", Kind::list}, {"roomIDs", Kind::list},
    {"sessionIDs", Kind::list}, {"wisher", Kind::object}};
constexpr KeyRule kStudentGroupKeys[] = {{"id", Kind::integer}, {"name", Kind::text}, {"groupLectures", Kind::list},
    {"professorIDs", Kind::list}, {"tutorProfessorID", Kind::optionalText}, {"roomIDs", Kind::list},
    {"color", Kind::text}, {"timeCollectionID", Kind::optionalText}, {"wisher", Kind::object}};
constexpr KeyRule kGroupLectureKeys[] = {{"id", Kind::integer}, {"name", Kind::text}, {"type", Kind::optionalText},
    {"courseLectureID", Kind::optionalText}, {"studentGroupID", Kind::optionalText}, {"doOptional", Kind::boolean},
    {"professorIDs", Kind::list}, {"roomIDs", Kind::list}, {"sessionIDs", Kind::list}};

// The ids of every kind of object read so far, as the texts references use.
struct Ids {
    QSet<QString> timeCollections;
    QSet<QString> professors;
    QSet<QString> rooms;
    QSet<QString> sessions;
    QSet<QString> groupLectures;
    QSet<QString> courseLectures;
    QSet<QString> studentGroups;
    QSet<QString> courses;
};

void registerId(QSet<QString>& kindIds, const QString& id, const QString& what)
{
    if (kindIds.contains(id))
        throw FormatException(QStringLiteral("Two objects of the kind %1 share the id %2.").arg(what, id));
    kindIds.insert(id);
}

void requireKnown(const QSet<QString>& known, const QString& id, const QString& what)
{
    if (!known.contains(id))
        throw FormatException(QStringLiteral("%1 names %2, which the document does not hold.").arg(what, id));
}

void requireAllKnown(const QSet<QString>& known, const Json& record, std::string_view key, const QString& what)
{
    for (const QString& id : model_json::readTextList(record, key))
        requireKnown(known, id, what);
}

template <typename Read>
void readEach(const Json& school, std::string_view key, Read read)
{
    const Json* list = json::member(school, key);
    if (!list)
        return;
    for (const Json& element : json::asList(*list, QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()))))
        read(element);
}

void readResources(const Json& school, Ids& ids)
{
    readEach(school, "timeCollections", [&](const Json& element) {
        const std::unique_ptr<TimeCollection> collection = TimeCollection::fromJson(element);
        registerId(ids.timeCollections, QString::number(collection->id), QStringLiteral("time collection"));
    });
    readEach(school, "professors", [&](const Json& element) {
        const std::unique_ptr<Professor> professor = Professor::fromJson(element);
        registerId(ids.professors, QString::number(professor->id), QStringLiteral("teacher"));
    });
    readEach(school, "rooms", [&](const Json& element) {
        const std::unique_ptr<RoomInstance> room = Room::fromJson(element);
        registerId(ids.rooms, QString::number(room->id), QStringLiteral("room"));
    });
    readEach(school, "roomCategories", [](const Json& element) { RoomCategory::fromJson(element); });
    readEach(school, "meetings", [](const Json& element) { Meeting::fromJson(element); });
}

// The lecture each session belongs to, to be matched with the group lectures' session lists.
QHash<QString, QString> readSessions(const Json& school, Ids& ids)
{
    QHash<QString, QString> lectureOfSession;
    readEach(school, "sessions", [&](const Json& element) {
        const std::unique_ptr<Session> session = Session::createFromJson(element);
        registerId(ids.sessions, QString::number(session->id), QStringLiteral("session"));
        if (session->roomID)
            requireKnown(ids.rooms, *session->roomID, QStringLiteral("A session's room"));
        lectureOfSession.insert(QString::number(session->id), session->lectureID.value_or(QString()));
    });
    return lectureOfSession;
}

void readGroupLecture(const Json& lecture, const QString& groupId, const QSet<QString>& courseLectures, Ids& ids,
    const QHash<QString, QString>& lectureOfSession)
{
    checkRecord(lecture, kGroupLectureKeys, QStringLiteral("Group lecture"));
    const QString id = QString::number(json::readInt(lecture, "id", 0));
    registerId(ids.groupLectures, id, QStringLiteral("group lecture"));
    if (const std::optional<QString> courseLecture = json::readOptionalString(lecture, "courseLectureID"))
        requireKnown(courseLectures, *courseLecture, QStringLiteral("Group lecture ") + id);
    const std::optional<QString> group = json::readOptionalString(lecture, "studentGroupID");
    if (group && *group != groupId)
        throw FormatException(
            QStringLiteral("Group lecture %1 names the student group %2 but sits in %3.").arg(id, *group, groupId));
    requireAllKnown(ids.professors, lecture, "professorIDs", QStringLiteral("Group lecture ") + id);
    requireAllKnown(ids.rooms, lecture, "roomIDs", QStringLiteral("Group lecture ") + id);
    for (const QString& session : model_json::readTextList(lecture, "sessionIDs")) {
        requireKnown(ids.sessions, session, QStringLiteral("Group lecture ") + id);
        if (lectureOfSession.value(session) != id)
            throw FormatException(QStringLiteral("Group lecture %1 lists session %2, which belongs to lecture %3.")
                                      .arg(id, session, lectureOfSession.value(session)));
    }
}

void readStudentGroup(
    const Json& group, const QSet<QString>& courseLectures, Ids& ids, const QHash<QString, QString>& lectureOfSession)
{
    checkRecord(group, kStudentGroupKeys, QStringLiteral("Student group"));
    const QString id = QString::number(json::readInt(group, "id", 0));
    registerId(ids.studentGroups, id, QStringLiteral("student group"));
    const QString what = QStringLiteral("Student group ") + id;
    if (const std::optional<QString> collection = json::readOptionalString(group, "timeCollectionID"))
        requireKnown(ids.timeCollections, *collection, what);
    if (const std::optional<QString> tutor = json::readOptionalString(group, "tutorProfessorID"))
        requireKnown(ids.professors, *tutor, what);
    requireAllKnown(ids.professors, group, "professorIDs", what);
    requireAllKnown(ids.rooms, group, "roomIDs", what);
    if (const Json* wisher = json::member(group, "wisher"))
        Wisher::fromJson(*wisher);
    readEach(group, "groupLectures",
        [&](const Json& lecture) { readGroupLecture(lecture, id, courseLectures, ids, lectureOfSession); });
}

void readCourse(const Json& course, Ids& ids, const QHash<QString, QString>& lectureOfSession)
{
    checkRecord(course, kCourseKeys, QStringLiteral("Course"));
    const QString courseId = QString::number(json::readInt(course, "id", 0));
    registerId(ids.courses, courseId, QStringLiteral("course"));
    if (const std::optional<QString> collection = json::readOptionalString(course, "timeCollectionID"))
        requireKnown(ids.timeCollections, *collection, QStringLiteral("Course ") + courseId);
    QSet<QString> courseLectures;
    QList<QStringList> groupLecturesOfLectures;
    readEach(course, "courseLectures", [&](const Json& lecture) {
        checkRecord(lecture, kCourseLectureKeys, QStringLiteral("Course lecture"));
        const QString id = QString::number(json::readInt(lecture, "id", 0));
        registerId(ids.courseLectures, id, QStringLiteral("course lecture"));
        courseLectures.insert(id);
        readEach(
            lecture, "distribution", [](const Json& count) { json::asInt(count, QStringLiteral("distribution")); });
        requireAllKnown(ids.rooms, lecture, "roomIDs", QStringLiteral("Course lecture ") + id);
        groupLecturesOfLectures.append(model_json::readTextList(lecture, "groupLectureIDs"));
    });
    readEach(course, "studentGroups",
        [&](const Json& group) { readStudentGroup(group, courseLectures, ids, lectureOfSession); });
    for (const QStringList& groupLectures : groupLecturesOfLectures) {
        for (const QString& id : groupLectures)
            requireKnown(ids.groupLectures, id, QStringLiteral("A course lecture of course ") + courseId);
    }
}

}  // namespace

void checkImportedDocumentOpens(const QByteArray& document)
{
    const Json root = json::parse(document);
    json::asObject(root, QStringLiteral("document"));
    // Metadata the reader cannot take is replaced by fresh metadata; it never stops a document.
    const Json* school = json::member(root, "school");
    if (!school)
        throw FormatException(QStringLiteral("The document holds no school."));
    json::asObject(*school, QStringLiteral("school"));
    Ids ids;
    readResources(*school, ids);
    const QHash<QString, QString> lectureOfSession = readSessions(*school, ids);
    readEach(*school, "courses", [&](const Json& course) { readCourse(course, ids, lectureOfSession); });
    for (auto it = lectureOfSession.constBegin(); it != lectureOfSession.constEnd(); ++it) {
        if (!it.value().isEmpty())
            requireKnown(ids.groupLectures, it.value(), QStringLiteral("Session ") + it.key());
    }
}

}  // namespace kt
