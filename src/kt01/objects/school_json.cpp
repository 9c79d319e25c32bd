// The school's document form: the writer and the reader with the repairs that turn a document
// with inconsistent references into a consistent model.
#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_read_cancellation.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/id_generator.h"
#include "kt01/utils/logging_system.h"

namespace kt {

using model_json::idText;

namespace {

Json timestampJson(const Timestamp& time)
{
    return toUtf8(time.toIso());
}

// A date-time key: the current time when absent, FormatException for a text that is no date.
Timestamp readTimestamp(const Json& json, std::string_view key)
{
    const std::optional<QString> text = json::readOptionalString(json, key);
    if (!text)
        return Timestamp::now();
    const std::optional<Timestamp> time = Timestamp::parseIso(*text);
    if (!time)
        throw FormatException(QStringLiteral("Invalid date format: %1").arg(*text));
    return *time;
}

// The school as the children of multi-sessions see it while they find their lectures: one index
// of the group lectures answers each child, where the school walks every group per question.
// Like the school, it answers the first group lecture of an id and only the id's own text.
class IndexedGroupLectures final : public SchoolLink {
public:
    // Built once from the school's present lectures and keyed by their ids. It holds plain
    // pointers, so no group lecture may be added, removed or renumbered while it is in use.
    explicit IndexedGroupLectures(const School& school)
        : m_school(school)
    {
        for (GroupLecture* lecture : school.getGroupLectures()) {
            // Without this test a later lecture of the same id would replace the first, as
            // inserting into a QHash overwrites.
            if (!m_lectures.contains(lecture->id))
                m_lectures.insert(lecture->id, lecture);
        }
    }

    KTObject* findGroupLectureById(const QString& id) const override
    {
        bool numeric = false;
        const qint64 number = id.toLongLong(&numeric);
        // "007" parses as 7 but is refused, as it is not the text the id 7 is written with. An id
        // without a lecture gives null, the default value of a pointer in the hash.
        return numeric && idText(number) == id ? m_lectures.value(number) : nullptr;
    }
    Session* findSessionById(const QString& id) const override { return m_school.findSessionById(id); }
    KTObject* findLectureById(const QString& id) const override { return m_school.findLectureById(id); }
    Professor* findProfessorById(qint64 id) const override { return m_school.findProfessorById(id); }
    std::vector<Room*> getRooms() const override { return m_school.getRooms(); }

private:
    const School& m_school;
    QHash<qint64, GroupLecture*> m_lectures;
};

QStringList readTextList(const Json& json, std::string_view key)
{
    QStringList texts;
    const Json* list = json::member(json, key);
    if (!list)
        return texts;
    const QString what = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (const Json& element : json::asList(*list, what))
        texts.append(json::asString(element, what));
    return texts;
}

// The elements of a list key, each required to be an object; none when the key is absent.
std::vector<const Json*> objectsOf(const Json& json, std::string_view key)
{
    // The pointers lead into the caller's tree and copy nothing, so they hold only while that tree
    // lives and its lists are not resized.
    std::vector<const Json*> elements;
    const Json* list = json::member(json, key);
    if (!list)
        return elements;
    const QString what = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (const Json& element : json::asList(*list, what))
        elements.push_back(&json::asObject(element, what));
    return elements;
}

// The list of a key in a tree handed over to the reader, whose records the reader releases
// once read; none when the tree was not handed over or has no such list.
Json* releasableList(Json* handedOver, std::string_view key)
{
    if (!handedOver)
        return nullptr;
    const auto list = handedOver->find(key);
    return list != handedOver->end() && list->is_array() ? &*list : nullptr;
}

// Releases a record's value of `key`, or the whole record without a key.
void release(Json* list, std::size_t index, std::string_view key = {})
{
    if (!list)
        return;
    // The record is set to null in place and not erased. The list keeps its length, so the indexes
    // of the reading loops and the pointers collected by objectsOf stay valid.
    Json& record = (*list)[index];
    if (key.empty()) {
        record = nullptr;
    } else if (const auto part = record.find(key); part != record.end()) {
        *part = nullptr;
    }
}

// An id text read as a number; anything unparsable reads as 0.
qint64 idNumber(const QString& text)
{
    return text.toLongLong();
}

template <typename T>
qint64 largestId(const std::vector<T*>& objects)
{
    // Starts at 0, so an empty list gives 0, which raiseCounterAbove takes as nothing to raise.
    qint64 largest = 0;
    for (const T* object : objects)
        largest = std::max(largest, object->id);
    return largest;
}

// Raises a counter above the largest id of its kind: objects made later never reuse an id of
// the document, whose counters may be missing (imported files) or too low.
void raiseCounterAbove(IdKind kind, qint64 largest)
{
    if (largest > 0)
        IDGenerator::instance().registerId(kind, largest);
}

}  // namespace

// ---- Writing ----

Json School::_sessionToJson(const Session& session)
{
    Json json = session.toJson();
    // Set after toJson, so the class name replaces whatever the session may have written under
    // this key.
    json["type"] = session.className();
    return json;
}

Json School::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["createdDate"] = timestampJson(createdDate);
    json["lastModified"] = timestampJson(lastModified());
    json["isUseRooms"] = isUseRooms;
    json["backupFrequency"] = backupFrequency;
    json["maxSolutionCount"] = maxSolutionCount;
    json["satisfactionLevel"] = satisfactionLevel;
    json["difficultyDistribution"] = difficultyDistribution;
    json["ludicDistribution"] = ludicDistribution;
    json["workingDays"] = workingDays;
    json["sessionsPerDay"] = sessionsPerDay;
    json["morningAfternoonBoundary"] = morningAfternoonBoundary;
    json["timeLabels"] = json::textArray(timeLabels);
    json["logable"] = logable;
    json["extended"] = extended;
    json["morning"] = morning;
    json["afternoon"] = afternoon;
    json["lunchPause"] = lunchPause;
    json["cycles"] = json::textArray(cycles);
    json["seminars"] = json::textArray(seminars);
    json["generateBreakSessions"] = generateBreakSessions;
    json["generateLunchSessions"] = generateLunchSessions;
    json["timeCollections"] = model_json::writeRecords(timeCollections());
    json["professorProfiles"] = model_json::writeRecords(professorProfiles());
    json["lectureProfiles"] = model_json::writeRecords(lectureProfiles());
    json["professors"] = model_json::writeRecords(professors());
    json["rooms"] = model_json::writeRecords(rooms());
    json["roomCategories"] = model_json::writeRecords(roomCategories());
    json["meetings"] = model_json::writeRecords(meetings());
    json["courses"] = model_json::writeRecords(courses());
    json["standBys"] = model_json::writeRecords(standBys());
    json["lectureRelations"] = model_json::writeRecords(lectureRelations());
    json["logoPath"] = json::optionalText(m_logoPath);
    json["comments"] = json::optionalText(m_comments);
    // Merges the id counters into the top level of the document, where read() hands the same
    // object to loadFromJson. A key of the same name set above would be overwritten.
    json.update(IDGenerator::instance().toJson());
    Json sessionList = Json::array();
    // Sessions do not go through writeRecords like the lists above, because each record also needs
    // its class name from _sessionToJson.
    for (const auto& session : m_sessions)
        sessionList.push_back(_sessionToJson(*session));
    json["sessions"] = std::move(sessionList);
    return json;
}

// ---- Reading: the single steps ----

std::unique_ptr<Session> School::sessionFromJson(const Json& json)
{
    std::unique_ptr<Session> session = Session::createFromJson(json);
    // A fixed session needs a place to be fixed at. With day 2 and hour -1 it becomes free, while
    // day 0 and hour 0 are a valid place and stay fixed.
    if (session->status == SessionStatus::fixed && (session->day < 0 || session->hour < 0))
        session->status = SessionStatus::free;
    return session;
}

std::unique_ptr<LectureRelation> School::_lectureRelationFromJson(const Json& json)
{
    return LectureRelation::createFromJson(json);
}

// Fills the plain values and name lists only; the values beside the keys are the defaults for
// absent ones. lastModified is deliberately not among them: read() keeps it aside and restores it
// last, since ending the loading counts as a change.
void School::readSettings(const Json& json)
{
    id = json::readId(json, "id");
    storeName(json::readString(json, "name"));
    createdDate = readTimestamp(json, "createdDate");
    isUseRooms = json::readBool(json, "isUseRooms", true);
    backupFrequency = json::readInt(json, "backupFrequency", 60);
    maxSolutionCount = json::readInt(json, "maxSolutionCount", 10);
    satisfactionLevel = json::readDouble(json, "satisfactionLevel", 0.8);
    difficultyDistribution = json::readString(json, "difficultyDistribution", QStringLiteral("balanced"));
    ludicDistribution = json::readString(json, "ludicDistribution", QStringLiteral("even"));
    workingDays = json::readInt(json, "workingDays", 5);
    sessionsPerDay = json::readInt(json, "sessionsPerDay", 8);
    morningAfternoonBoundary = json::readString(json, "morningAfternoonBoundary", QStringLiteral("13:00"));
    timeLabels = readTextList(json, "timeLabels");
    logable = json::readBool(json, "logable", true);
    extended = json::readBool(json, "extended", false);
    morning = json::readInt(json, "morning", 0);
    afternoon = json::readInt(json, "afternoon", 7);
    lunchPause = json::readInt(json, "lunchPause", 45);
    cycles = readTextList(json, "cycles");
    seminars = readTextList(json, "seminars");
    generateBreakSessions = json::readBool(json, "generateBreakSessions", true);
    generateLunchSessions = json::readBool(json, "generateLunchSessions", true);
    m_logoPath = json::readOptionalString(json, "logoPath");
    m_comments = json::readOptionalString(json, "comments");
}

void School::readTimeCollections(const Json& json)
{
    for (const Json* element : objectsOf(json, "timeCollections")) {
        std::unique_ptr<TimeCollection> collection = TimeCollection::fromJson(*element);
        collection->setSchool(this);
        watchTimeCollection(*collection);
        m_timeCollections.push_back(std::move(collection));
    }
    // Whatever the monitor already holds is taken out first, so that it ends up with the school's
    // own list, in the same order.
    for (TimeCollection* held : m_timeMonitor->collections())
        m_timeMonitor->removeCollection(held);
    for (const auto& collection : m_timeCollections)
        m_timeMonitor->addCollection(collection.get());
}

// Each record gives one object, appended in document order. read() relies on this when it later
// pairs m_courses[i] and m_professors[i] with the record of the same index, so skipping a bad
// record here would shift every later pair.
void School::readObjectLists(const Json& json, Json* handedOver)
{
    for (const Json* element : objectsOf(json, "roomCategories"))
        m_roomCategories.push_back(RoomCategory::fromJson(*element));
    for (const Json* element : objectsOf(json, "professorProfiles"))
        m_professorProfiles.push_back(ProfessorProfile::fromJson(*element));
    for (const Json* element : objectsOf(json, "lectureProfiles"))
        m_lectureProfiles.push_back(LectureProfile::fromJson(*element));
    for (const Json* element : objectsOf(json, "professors"))
        m_professors.push_back(Professor::fromJson(*element));
    const std::vector<const Json*> rooms = objectsOf(json, "rooms");
    Json* roomList = releasableList(handedOver, "rooms");
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        // Asked once per record, so that a cancelled read need not wait for the end of a long
        // list.
        SchoolReadCancellation::check();
        m_rooms.push_back(Room::fromJson(*rooms[i]));
        // No later step reads the room records, so the whole record can go and the tree shrinks
        // while the model grows. Professor records above are kept, as read() needs them for their
        // child references.
        release(roomList, i);
    }
    // A course's lectures are read again when its children are linked; its groups are not.
    const std::vector<const Json*> courses = objectsOf(json, "courses");
    Json* courseList = releasableList(handedOver, "courses");
    for (std::size_t i = 0; i < courses.size(); ++i) {
        SchoolReadCancellation::check();
        m_courses.push_back(Course::fromJson(*courses[i]));
        release(courseList, i, "studentGroups");
    }
}

// The first lecture of an id keeps it and later ones get new ids. With ids 4, 7, 4 the counter is
// first raised above 7, and the third lecture takes the next number, at least 8. If anything
// changed, the lists of the course lectures are rebuilt from the group lectures' side, since an id
// shared by two lectures cannot tell which one was meant. Returns the number of lectures
// renumbered.
int School::repairGroupLectureIds()
{
    const std::vector<GroupLecture*> lectures = getGroupLectures();
    IDGenerator& ids = IDGenerator::instance();
    // Has to come before the first next(): a counter that is too low could hand out an id that a
    // lecture further down the list already has.
    raiseCounterAbove(IdKind::groupLecture, largestId(lectures));
    QSet<qint64> seen;
    int reassigned = 0;
    for (GroupLecture* lecture : lectures) {
        if (seen.contains(lecture->id)) {
            lecture->id = ids.next(IdKind::groupLecture);
            ++reassigned;
        }
        seen.insert(lecture->id);
    }
    if (reassigned == 0)
        return 0;
    // Course lectures list their group lectures by id: rebuild the lists of the lectures named.
    QList<QString> keys;
    QHash<QString, QStringList> byCourseLecture;
    for (const GroupLecture* lecture : lectures) {
        // A group lecture that names no course lecture cannot be put in any list and is left out.
        const std::optional<QString>& key = lecture->getCourseLectureID();
        if (!key)
            continue;
        if (!byCourseLecture.contains(*key))
            keys.append(*key);
        byCourseLecture[*key].append(idText(lecture->id));
    }
    for (CourseLecture* courseLecture : courseLectures()) {
        const auto it = byCourseLecture.constFind(idText(courseLecture->id));
        // Course lectures that no group lecture names keep the list they were read with.
        if (it == byCourseLecture.constEnd())
            continue;
        // The old list may still hold the shared id for lectures that were renumbered, so it is
        // emptied and not just added to.
        courseLecture->clearGroupLectureIDs();
        for (const QString& groupLectureId : *it)
            courseLecture->addGroupLectureID(groupLectureId);
    }
    LoggingSystem::logInfo(QStringLiteral("School: %1 duplicate group lecture ids renumbered").arg(reassigned));
    return reassigned;
}

void School::readSessionsAndDuties(const Json& json, Json* handedOver)
{
    const std::vector<const Json*> sessions = objectsOf(json, "sessions");
    Json* sessionList = releasableList(handedOver, "sessions");
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        SchoolReadCancellation::check();
        m_sessions.push_back(sessionFromJson(*sessions[i]));
        // The session now holds all that is needed from its record, and no later step of read()
        // goes back to the session list.
        release(sessionList, i);
        // With two sessions of one id, look-ups find the first.
        Session* read = m_sessions.back().get();
        if (!m_sessionIndex.contains(read->id))
            m_sessionIndex.insert(read->id, read);
    }
    for (const Json* element : objectsOf(json, "meetings"))
        m_meetings.push_back(Meeting::fromJson(*element));
    for (const Json* element : objectsOf(json, "standBys"))
        m_standBys.push_back(StandBy::fromJson(*element));
}

void School::readLectureRelations(const Json& json)
{
    int dropped = 0;
    for (const Json* element : objectsOf(json, "lectureRelations")) {
        std::unique_ptr<LectureRelation> relation = _lectureRelationFromJson(*element);
        // An unknown kind costs only this one relation: it is counted for the log, and the rest of
        // the document is still read.
        if (!relation) {
            ++dropped;
            continue;
        }
        relation->setSchool(this);
        m_lectureRelations.push_back(std::move(relation));
    }
    if (dropped > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 lecture relations of unknown kind dropped").arg(dropped));
}

// Time collections and lecture relations are missing here because they get their school as they
// are read. read() calls this before the second pass over courses and professors.
void School::linkOwners()
{
    for (const auto& professor : m_professors)
        professor->setSchool(this);
    for (const auto& course : m_courses)
        course->setSchool(this);
    for (const auto& room : m_rooms)
        room->setSchool(this);
    for (const auto& meeting : m_meetings)
        meeting->setSchool(this);
    for (const auto& profile : m_professorProfiles)
        profile->setSchool(this);
}

// Puts the new session in the same slot, so the order of the list stays. The replacement must
// carry the old id, because the index entry is repointed but its key is not changed.
void School::replaceSession(std::size_t index, std::unique_ptr<Session> replacement)
{
    Session* fresh = replacement.get();
    std::unique_ptr<Session> old = std::exchange(m_sessions[index], std::move(replacement));
    const auto indexed = m_sessionIndex.find(old->id);
    // With two sessions of one id the index holds the first. Replacing the second must leave that
    // entry alone, so it is changed only if it points to the session being replaced.
    if (indexed != m_sessionIndex.end() && indexed.value() == old.get())
        indexed.value() = fresh;
    retire(std::move(old));
}

// Turns simple sessions that belong to a group multi-lecture into multi-lecture sessions. A
// session belongs if such a lecture lists it or if its own lectureID names one; either side is
// enough, as documents may hold only one of the two references. Returns the number converted.
int School::repairMultiLectureSessions()
{
    const auto isSimple = [](const Session& session) {
        return session.className() == QStringLiteral("SimpleLectureSession");
    };
    // The sessions the group multi-lectures list (the index holds the first of each id) and
    // those that name one: each is looked up once, so a long list is read in linear time.
    QSet<QString> multiLectureIds;
    QSet<const Session*> listed;
    for (const GroupLecture* lecture : getGroupLectures()) {
        if (lecture->className() != QStringLiteral("GroupMultiLecture"))
            continue;
        multiLectureIds.insert(idText(lecture->id));
        for (const QString& sessionId : lecture->sessionIDs()) {
            const std::optional<qint64> id = model_json::idNamedBy(sessionId);
            // An entry that names no id, or an id without a session, gives null and is passed
            // over.
            if (const Session* session = id ? m_sessionIndex.value(*id) : nullptr)
                listed.insert(session);
        }
    }
    int converted = 0;
    // Without group multi-lectures the loop ends at once, as no session can then belong to one.
    for (std::size_t i = 0; !multiLectureIds.isEmpty() && i < m_sessions.size(); ++i) {
        const Session& session = *m_sessions[i];
        const bool ofMultiLecture =
            listed.contains(&session) || (session.lectureID && multiLectureIds.contains(*session.lectureID));
        if (!isSimple(session) || !ofMultiLecture)
            continue;
        auto multi = std::make_unique<MultiLectureSession>();
        // The data moves over by way of the document form, so the new session takes on what the
        // old one would have written, its id included, which replaceSession needs.
        multi->fromJson(session.toJson());
        // `session` refers to the object being replaced, so it must not be used after this line.
        replaceSession(i, std::move(multi));
        ++converted;
    }
    if (converted > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 sessions of multi-lectures converted").arg(converted));
    return converted;
}

// Registers each group lecture with the rooms it lists. The entry for any room stands for no
// particular one and is skipped, as is an id that no room has.
void School::bindRoomUsers()
{
    for (GroupLecture* lecture : getGroupLectures()) {
        for (const QString& entry : lecture->roomIDs()) {
            const qint64 roomId = idNumber(entry);
            if (roomId == Room::kAnyRoomId)
                continue;
            if (Room* room = findOwnedById(m_rooms, roomId))
                room->use(*lecture);
        }
    }
}

// Makes each meeting the lecture of its sessions and completes the link back from its professors.
// Entries naming an unknown professor are passed over.
void School::linkMeetings()
{
    for (const auto& meeting : m_meetings) {
        for (Session* session : meeting->getSessions())
            session->setLecture(meeting.get());
        const QString meetingId = idText(meeting->id);
        for (const QString& entry : meeting->professorIDs) {
            Professor* professor = findProfessorById(idNumber(entry));
            // The professor's record may already list the meeting; without this test the id would
            // stand there twice.
            if (professor && !professor->meetingIDs.contains(meetingId)) {
                professor->meetingIDs.append(meetingId);
                professor->notifyListeners();
            }
        }
    }
}

void School::linkSessionParents()
{
    for (GroupLecture* lecture : getGroupLectures()) {
        // The try block sits inside the loop, so a lecture whose sessions cannot be linked is
        // logged and the next one still gets its turn. Sessions linked before the error keep their
        // parent.
        try {
            for (Session* session : lecture->sessions())
                session->setParentLecture(lecture);
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("School: sessions of group lecture %1 not linked: %2")
                                        .arg(idText(lecture->id), QString::fromUtf8(error.what())));
        }
    }
    // Made only now that the group lecture ids are final, and shared by all multi-sessions, so the
    // index is built once and not for each of them.
    const IndexedGroupLectures lookup(*this);
    for (const auto& session : m_sessions) {
        if (auto* multi = dynamic_cast<MultiSession*>(session.get()))
            multi->resolveChildSessions(lookup);
    }
}

// Group lectures are missing here because repairGroupLectureIds has already raised their counter,
// and lecture relations because nextRelationId works from the held list.
void School::raiseCountersAboveDocumentIds()
{
    if (!m_sessions.empty()) {
        qint64 largest = largestId(sessions());
        for (const GroupLecture* lecture : getGroupLectures()) {
            // Ids that are only mentioned count too. With sessions up to 40 and a lecture listing
            // "52", the largest is 52; otherwise a new session could be given 52 and be taken for
            // one of that lecture's.
            for (const QString& entry : lecture->sessionIDs())
                largest = std::max(largest, idNumber(entry));
        }
        raiseCounterAbove(IdKind::session, largest);
    }
    raiseCounterAbove(IdKind::professor, largestId(professors()));
    raiseCounterAbove(IdKind::course, largestId(courses()));
    raiseCounterAbove(IdKind::lecture, largestId(courseLectures()));
    raiseCounterAbove(IdKind::room, largestId(rooms()));
    raiseCounterAbove(IdKind::studentGroup, largestId(studentGroups()));
    raiseCounterAbove(IdKind::meeting, largestId(meetings()));
    raiseCounterAbove(IdKind::timeCollection, largestId(timeCollections()));
    raiseCounterAbove(IdKind::roomCategory, largestId(roomCategories()));
    raiseCounterAbove(IdKind::standBy, largestId(standBys()));
    // Both kinds of profile draw on one counter, so it has to pass the larger of the two: with 5
    // and 9 it goes above 9.
    raiseCounterAbove(IdKind::profile, std::max(largestId(professorProfiles()), largestId(lectureProfiles())));
}

// ---- Reading: the whole document ----

std::unique_ptr<School> School::fromJson(const Json& json)
{
    // Without a tree to release, releasableList gives null and release does nothing, so the
    // caller's document stays whole.
    return read(json, nullptr);
}

std::unique_ptr<School> School::fromJson(Json&& json)
{
    // The same tree is passed twice, once to be read and once to be emptied along the way.
    // Afterwards the caller's document has nulls where records were released and is of no further
    // use.
    return read(json, &json);
}

// Builds the school in an order the steps depend on: settings and counters, then the objects, then
// repairs of ids, owners and references, and only then the links between sessions, lectures and
// meetings. `handedOver` is null or the very tree `json` refers to, so a record may be released
// only after its last reader.
std::unique_ptr<School> School::read(const Json& json, Json* handedOver)
{
    DocumentValidator::validateSchoolJson(json);
    LoggingSystem::logInfo(QStringLiteral("School: reading document"));
    auto school = std::make_unique<School>(QString(), true);
    // The qualified name runs KTObject's own version, and the time monitor gets its flag by the
    // separate call below.
    school->KTObject::setLoading(true);
    school->m_timeMonitor->setLoading(true);
    school->readSettings(json);
    const Timestamp lastModified = readTimestamp(json, "lastModified");
    // Has to precede repairGroupLectureIds, which raises one of these counters and draws new ids
    // from it.
    IDGenerator::instance().loadFromJson(json);
    school->readTimeCollections(json);
    school->readObjectLists(json, handedOver);
    SchoolReadCancellation::check();
    school->repairGroupLectureIds();
    school->readSessionsAndDuties(json, handedOver);
    school->readLectureRelations(json);
    SchoolReadCancellation::check();
    school->refuseSharedIds();
    school->dropMissingCourseTimeCollections();
    school->linkOwners();
    // Lectures and groups know their course, and sub-lectures their course sub-lecture, only
    // after this second pass over the courses.
    if (const Json* courses = json::member(json, "courses")) {
        for (std::size_t i = 0; i < school->m_courses.size(); ++i) {
            SchoolReadCancellation::check();
            // The record at this index may have lost its "studentGroups" by now, but still holds
            // the lectures this pass reads again.
            school->m_courses[i]->restoreChildReferences((*courses)[i]);
        }
    }
    // Comes before linkMeetings and linkSessionParents, so that the links they make go to the
    // converted sessions and not to the replaced ones.
    school->repairMultiLectureSessions();
    if (const Json* professors = json::member(json, "professors")) {
        Json* professorList = releasableList(handedOver, "professors");
        for (std::size_t i = 0; i < school->m_professors.size(); ++i) {
            SchoolReadCancellation::check();
            school->m_professors[i]->restoreChildReferences((*professors)[i], *school);
            // Only here, as the line above was the last to read this professor's record.
            release(professorList, i);
        }
    }
    SchoolReadCancellation::check();
    school->dropMissingGroupLectureIds();
    school->repairCourseReferences();
    SchoolReadCancellation::check();
    // Before any session is linked to the lecture or meeting that lists it.
    school->repairSessionOwners();
    school->bindRoomUsers();
    SchoolReadCancellation::check();
    school->linkMeetings();
    school->linkSessionParents();
    SchoolReadCancellation::check();
    // Comes before the lunch and break sessions are placed, so that ids drawn from the counters
    // from here on lie above those of the document.
    school->raiseCountersAboveDocumentIds();
    if (school->generateBreakSessions || school->generateLunchSessions)
        school->placeMissingLunchBreakSessions();
    SchoolReadCancellation::check();
    // Runs after the last step that may add sessions, so that references are checked against the
    // final list.
    const int removed = school->reconcileSessionReferences();
    if (removed > 0)
        LoggingSystem::logInfo(QStringLiteral("School: %1 dangling session references removed").arg(removed));
    // Loading ends only now, so the repairs and links above all run with the flag still set.
    school->setLoading(false);
    // Clearing the flag counts as a change; the document's own time stays.
    school->restoreLastModified(lastModified);
    LoggingSystem::logInfo(QStringLiteral("School: document read"));
    return school;
}

}  // namespace kt
