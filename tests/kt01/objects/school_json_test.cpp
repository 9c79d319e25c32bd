// The school document: writing, reading back, the defaults and the repairs of the reader.
#include <set>
#include <string>

#include <QFile>

#include "kt01/objects/document_validator.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/time/time_collection.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

// These tests drive the school's writer, toJson, and its reader, School::fromJson, against each
// other. The first group fills a school, writes it, reads it back and compares both the objects
// and the written text. Later tests feed the reader small hand-made documents to pin its defaults,
// its repairs and its refusals; the reference cases patch one consistent document and flatten the
// school that was read into a short string. Ids are handed out by the shared IDGenerator instance,
// which outlives a single school, so several tests look at its counters as well as at the school.
const char* const kCounterKeys[] = {"nextSessionId", "nextLectureId", "nextProfessorId", "nextCourseId", "nextRoomId",
    "nextStudentGroupId", "nextMeetingId", "nextTimeCollectionId", "nextRoomCategoryId", "nextStandById",
    "nextProfileId", "nextGroupLectureId", "nextSubLectureId"};

// KT_TEST_FIXTURES is joined to the slash by literal concatenation, so the build has to define it
// as a quoted string, without a trailing slash.
QString fixturePath(const char* name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/") + QString::fromLatin1(name);
}

// A file that can't be opened fails the test but doesn't stop it, as the ASSERT macros need a
// function returning void. The caller then goes on with empty bytes.
QByteArray readFixture(const char* name)
{
    QFile file(fixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Indents by two spaces and ends with a line break, the exact layout of the golden file. Comparing
// this text is stricter than comparing Json values: it also catches a changed key order, or a
// number that turned from 1 into 1.0.
QByteArray documentText(const Json& school)
{
    return QByteArray::fromStdString(school.dump(2)) + '\n';
}

// Adds a filled school to the base fixture. Tests that need courses build them on their own, as
// fillSchool makes none.
class SchoolJsonTest : public SchoolTest {
protected:
    // A school with one object of every kind the document holds outside the courses.
    void fillSchool()
    {
        school->setName(QStringLiteral("Golden School"));
        // The last digit is a single microsecond, so a writer or reader that rounds to
        // milliseconds changes the text and fails the round trip.
        school->createdDate = *Timestamp::parseIso(QStringLiteral("2026-01-02T03:04:05.000006"));
        school->timeLabels = {QStringLiteral("1st"), QStringLiteral("2nd")};
        school->addSeminar(QStringLiteral("Sciences"));
        school->addCycle(QStringLiteral("Upper"));
        // Differs from the default of 0.8, so a reader that dropped the key would be noticed.
        school->satisfactionLevel = 0.75;
        school->setComments(QStringLiteral("Comment"));
        school->addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Part time")));
        school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Mornings")));
        auto category = std::make_unique<RoomCategory>(QStringLiteral("Labs"));
        // Set before the move below, after which category no longer points to anything.
        category->equipmentSpecs = {QStringLiteral("sink")};
        school->addRoomCategory(std::move(category));
        Professor* professor = addProfessor(QStringLiteral("Ada"));
        // Names the seminar added to the school above; the link is the name itself, not an id.
        professor->setSeminar(QStringLiteral("Sciences"));
        Room* room = addRoom(QStringLiteral("Lab 1"));
        auto meeting = std::make_unique<Meeting>(QStringLiteral("Staff"));
        // References between objects are kept as the id in decimal text, here and in the lists
        // below.
        meeting->professorIDs = {QString::number(professor->id)};
        // The unique pointer is empty after the move, so the returned pointer is the one to use
        // for the stored meeting.
        Meeting* storedMeeting = school->addMeeting(std::move(meeting));
        auto session = std::make_unique<MeetingSession>();
        session->setLocation(1, 2);
        session->status = SessionStatus::locked;
        session->roomID = QString::number(room->id);
        Session* storedSession = school->addSession(std::move(session));
        // Both ends of the links are set by hand, with ids taken from the stored objects. The
        // meeting has to list its session: the reader refuses a meeting session that no meeting
        // lists and whose record names none.
        professor->meetingIDs = {QString::number(storedMeeting->id)};
        storedMeeting->sessionIDs = {QString::number(storedSession->id)};
        school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Yard")));
        // The relation names lectures 1 and 2 although this method adds no course. The reader
        // keeps it all the same, as the round trip below expects one relation.
        auto relation = LectureRelation::create(RelationKind::neverSameDay);
        relation->lecture1ID = QStringLiteral("1");
        relation->lecture2ID = QStringLiteral("2");
        school->addLectureRelation(std::move(relation));
    }
};

// Compares the whole key list at once, so a missing key, an extra one and a moved one each fail. A
// new key of the document has to be entered here at its place.
TEST_F(SchoolJsonTest, WritingGivesEveryKeyInTheDocumentOrder)
{
    const Json json = school->toJson();
    std::vector<std::string> keys;
    // Walks the keys as they are stored. With a Json type that sorted its keys, "afternoon" would
    // come before "id" and the comparison would fail.
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    std::vector<std::string> expected{"id", "name", "createdDate", "lastModified", "isUseRooms", "backupFrequency",
        "maxSolutionCount", "satisfactionLevel", "difficultyDistribution", "ludicDistribution", "workingDays",
        "sessionsPerDay", "morningAfternoonBoundary", "timeLabels", "logable", "extended", "morning", "afternoon",
        "lunchPause", "cycles", "seminars", "generateBreakSessions", "generateLunchSessions", "timeCollections",
        "professorProfiles", "lectureProfiles", "professors", "rooms", "roomCategories", "meetings", "courses",
        "standBys", "lectureRelations", "logoPath", "comments"};
    // The id counters stand between the comments and the sessions, and the sessions close the
    // document.
    expected.insert(expected.end(), std::begin(kCounterKeys), std::end(kCounterKeys));
    expected.push_back("sessions");
    EXPECT_EQ(keys, expected);
}

TEST_F(SchoolJsonTest, AWrittenSchoolReadsBackToEqualObjectsAndTheSameText)
{
    fillSchool();
    const Json written = school->toJson();
    const std::unique_ptr<School> read = School::fromJson(written);
    // The text covers the stored values; the checks after it cover what the text can't show, such
    // as pointers between the objects.
    EXPECT_EQ(documentText(read->toJson()), documentText(written));
    EXPECT_EQ(read->name(), QStringLiteral("Golden School"));
    EXPECT_EQ(read->createdDate, school->createdDate);
    // Reading takes the time over from the document and doesn't stamp the school as modified
    // again.
    EXPECT_EQ(read->lastModified(), school->lastModified());
    ASSERT_EQ(read->sessions().size(), 1u);
    // The concrete class is rebuilt from the "type" of the record, checked on the next line.
    EXPECT_EQ(read->sessions().front()->className(), QStringLiteral("MeetingSession"));
    EXPECT_EQ(written["sessions"][0]["type"], "MeetingSession");
    ASSERT_EQ(read->meetings().size(), 1u);
    // The meeting's session knows its meeting; the teacher its meeting.
    EXPECT_EQ(read->sessions().front()->getParentLecture(), read->meetings().front());
    EXPECT_EQ(read->professors().front()->meetingIDs, QStringList{QString::number(read->meetings().front()->id)});
    ASSERT_EQ(read->lectureRelations().size(), 1u);
    EXPECT_EQ(read->lectureRelations().front()->getRelationType(), QStringLiteral("NeverSameDay"));
    // The relation must point to the newly read school, not to the one it was written from.
    EXPECT_EQ(read->lectureRelations().front()->getSchool(), read.get());
    EXPECT_EQ(read->getTimeCollection()->getDays(), 5);
    // The school and its time monitor each keep a list of the collections, and the reader has to
    // fill both in the same order.
    EXPECT_EQ(read->getTimeMonitor().collections(), read->timeCollections());
    ASSERT_EQ(read->professorProfiles().size(), 1u);
    EXPECT_EQ(read->professorProfiles().front()->name(), QStringLiteral("Part time"));
    ASSERT_EQ(read->lectureProfiles().size(), 1u);
}

// Covers the nested part of the document: a course holds course lectures and student groups, a
// group holds group lectures, and these refer to sessions kept in the school's own list. The
// reader has to restore each of the links between them.
TEST_F(SchoolJsonTest, CoursesReadBackWithTheirGroupsLecturesAndSessions)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Course* course = addCourse(QStringLiteral("Year 1"));
    // The weekly load of 3 gives each group's lecture three sessions, which are counted after
    // reading.
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 3);
    addGroup(*course, QStringLiteral("1A"));
    addGroup(*course, QStringLiteral("1B"));
    for (StudentGroup* group : course->studentGroups()) {
        for (GroupLecture* lecture : group->getLectures()) {
            // A group has one lecture for each course lecture, lunch and break included, so the
            // maths ones are picked by the id of their course lecture. Only these get the teacher.
            if (lecture->getCourseLectureID() == QString::number(maths->id))
                lecture->addProfessorID(QString::number(teacher->id));
        }
    }
    // Written only now, so that the teacher's assignment is part of the document.
    const Json written = school->toJson();

    const std::unique_ptr<School> read = School::fromJson(written);
    EXPECT_EQ(documentText(read->toJson()), documentText(written));
    ASSERT_EQ(read->courses().size(), 1u);
    const Course* readCourse = read->courses().front();
    EXPECT_EQ(readCourse->getSchool(), read.get());
    EXPECT_EQ(namesOf(readCourse->studentGroups()), (QStringList{QStringLiteral("1A"), QStringLiteral("1B")}));
    // Beside the lunch and break lectures every course has.
    EXPECT_EQ(namesOf(readCourse->courseLectures()), namesOf(course->courseLectures()));
    for (const CourseLecture* lecture : readCourse->courseLectures())
        EXPECT_EQ(lecture->getCourse(), readCourse);
    std::vector<const GroupLecture*> mathsLectures;
    // Collects from the school as a whole, which shows that the groups' lectures are reachable
    // from there and not just through their group.
    for (const GroupLecture* lecture : read->getGroupLectures()) {
        EXPECT_EQ(lecture->getCourse(), readCourse);
        if (lecture->getCourseLectureID() == QString::number(maths->id))
            mathsLectures.push_back(lecture);
    }
    // Two groups with one maths lecture each make two. The check also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(mathsLectures.size(), 2u);
    for (const GroupLecture* lecture : mathsLectures) {
        EXPECT_EQ(lecture->professorIDs(), QStringList{QString::number(teacher->id)});
        ASSERT_EQ(lecture->sessions().size(), 3u);
        for (const Session* session : lecture->sessions())
            EXPECT_EQ(session->getParentLecture(), lecture);
    }
    for (const StudentGroup* group : readCourse->studentGroups())
        EXPECT_EQ(group->getCourse(), readCourse);
}

// The reader can be given a document to keep or one to use up. Both ways must yield the same
// school, but the second empties the large records as it goes, so that the tree and the objects
// needn't be held in full at the same time.
TEST_F(SchoolJsonTest, ATreeHandedOverReadsAlikeAndLosesTheRecordsOnceRead)
{
    fillSchool();
    Course* course = addCourse(QStringLiteral("Year 1"));
    addLecture(*course, QStringLiteral("Maths"), 2);
    addGroup(*course, QStringLiteral("1A"));
    addGroup(*course, QStringLiteral("1B"));
    const Json written = school->toJson();
    // The sizes are checked first, since the loops over the records below would prove nothing on
    // empty lists.
    ASSERT_EQ(written["courses"][0]["studentGroups"].size(), 2u);
    // One meeting session and two maths sessions for each of two groups make five; lunch and break
    // may add more, hence "at least".
    ASSERT_GE(written["sessions"].size(), 5u);
    // Read from a const tree, which must stay whole: written serves as the yardstick for all
    // comparisons below.
    const std::unique_ptr<School> fromKept = School::fromJson(written);

    Json handedOver = written;
    // The moved tree is inspected afterwards on purpose. The move is only a permission, and the
    // reader works on this very object, setting used records to null in place.
    const std::unique_ptr<School> fromHandedOver = School::fromJson(std::move(handedOver));

    EXPECT_EQ(documentText(fromHandedOver->toJson()), documentText(fromKept->toJson()));
    EXPECT_EQ(documentText(fromHandedOver->toJson()), documentText(written));
    // Every session, room and teacher record is gone, and each course's groups; what the later
    // steps read again (the course lectures) and the small lists stay.
    for (const char* list : {"sessions", "rooms", "professors"}) {
        // Records become null but aren't erased, so the length of each list stays as it was.
        ASSERT_EQ(handedOver[list].size(), written[list].size()) << list;
        for (const Json& record : handedOver[list])
            EXPECT_TRUE(record.is_null()) << list;
    }
    // Here the whole list is replaced by null, not each group in it.
    EXPECT_TRUE(handedOver["courses"][0]["studentGroups"].is_null());
    EXPECT_EQ(handedOver["courses"][0]["courseLectures"], written["courses"][0]["courseLectures"]);
    EXPECT_EQ(handedOver["meetings"], written["meetings"]);
}

// Pins the file format itself. The round trips above would still pass if writer and reader changed
// together; this one fails as soon as a key, a number's form, the indentation or the final line
// break differs from the stored file.
TEST_F(SchoolJsonTest, TheGoldenDocumentReadsAndWritesByteIdentically)
{
    const QByteArray golden = readFixture("school_golden.json");
    const std::unique_ptr<School> read = School::fromJson(DocumentValidator::parseDocument(golden, 0));
    EXPECT_EQ(documentText(read->toJson()), golden);
}

// An empty object is a valid document. It must read to the same school that the constructor gives
// for an empty name, so the reader's defaults and the constructor's have to be changed together.
TEST_F(SchoolJsonTest, AnEmptyObjectReadsToEveryDefault)
{
    // Taken before anything is read or built, to show at the end that neither the empty document
    // nor the default school uses up an id.
    const Json counters = IDGenerator::instance().toJson();
    const std::unique_ptr<School> read = School::fromJson(Json::object());
    const std::unique_ptr<School> defaults = std::make_unique<School>(QString(), true);
    Json expected = defaults->toJson();
    Json actual = read->toJson();
    // Times default to the moment of reading.
    for (Json* json : {&expected, &actual}) {
        json->erase("createdDate");
        json->erase("lastModified");
    }
    EXPECT_EQ(actual, expected);
    // The reader doesn't invent a week: without collections in the document the school has none.
    EXPECT_TRUE(read->timeCollections().empty());
    EXPECT_EQ(IDGenerator::instance().toJson(), counters);
    // These values are spelled out because the comparison above would also hold if the reader and
    // the constructor both moved to another default.
    EXPECT_EQ(actual["satisfactionLevel"], 0.8);
    EXPECT_EQ(actual["difficultyDistribution"], "balanced");
    EXPECT_EQ(actual["afternoon"], 7);
    // The key is written with null rather than left out, which the key order test relies on.
    EXPECT_EQ(actual["logoPath"], nullptr);
}

// Three kinds of refusal are told apart: a value of the wrong type, a text of the right type that
// can't be parsed, and a list that is no list at all.
TEST_F(SchoolJsonTest, ValuesOfTheWrongKindAreRefused)
{
    // Numbers in text form aren't converted, so "5" is refused for the working days. Lists are
    // checked down to their elements: one number among the time labels is enough.
    const std::vector<Json> documents{Json{{"workingDays", "5"}}, Json{{"name", 3}},
        Json{{"timeLabels", Json::array({"a", 1})}}, Json{{"rooms", Json::array({1})}},
        Json{{"satisfactionLevel", "high"}}};
    for (const Json& document : documents)
        EXPECT_THROW(School::fromJson(document), TypeError) << document.dump();
    EXPECT_THROW(School::fromJson(Json{{"createdDate", "yesterday"}}), FormatException);
    EXPECT_THROW(School::fromJson(Json{{"rooms", Json::object()}}), DocumentValidationException);
    // Any number is a satisfaction level.
    EXPECT_EQ(School::fromJson(Json{{"satisfactionLevel", 1}})->satisfactionLevel, 1.0);
}

// A negative day or hour means that a session has no place. A fixed session needs one, so the
// reader sets it free instead of refusing the document.
TEST_F(SchoolJsonTest, AFixedSessionWithoutAPlaceIsReadAsFree)
{
    const Json placed{{"type", "StandBySession"}, {"id", 1}, {"day", 0}, {"hour", 2}, {"status", 0}};
    EXPECT_EQ(School::sessionFromJson(placed)->status, SessionStatus::fixed);
    // One missing coordinate is enough: day -1 with hour 2 and day 0 with hour -1 both give a free
    // session, while day 0 with hour 2 stays fixed.
    for (const auto& [day, hour] : {std::pair{-1, 2}, std::pair{0, -1}}) {
        Json unplaced = placed;
        unplaced["day"] = day;
        unplaced["hour"] = hour;
        EXPECT_EQ(School::sessionFromJson(unplaced)->status, SessionStatus::free) << unplaced.dump();
    }
    // The repair is limited to the fixed status. Status 3 without a day isn't turned into free.
    Json locked = placed;
    locked["day"] = -1;
    locked["status"] = 3;
    EXPECT_NE(School::sessionFromJson(locked)->status, SessionStatus::free);
}

// The first record is kept, the second has no kind, the third an unknown one, and the fourth is
// kept although it names no lectures. Only the kind decides, and the kept relations stay in
// document order.
TEST_F(SchoolJsonTest, RelationsOfMissingOrUnknownKindAreDropped)
{
    const Json document{{"lectureRelations",
        Json::array({Json{{"id", 1}, {"relationType", "AlwaysBefore"}, {"lecture1ID", "1"}, {"lecture2ID", "2"}},
            Json{{"id", 2}, {"lecture1ID", "1"}}, Json{{"id", 3}, {"relationType", "Sometimes"}},
            Json{{"id", 4}, {"relationType", "NeverAfter"}}})}};
    const std::unique_ptr<School> read = School::fromJson(document);
    // Stops the test when the count is wrong, as the next lines index into the list.
    ASSERT_EQ(read->lectureRelations().size(), 2u);
    EXPECT_EQ(read->lectureRelations()[0]->id, 1);
    EXPECT_EQ(read->lectureRelations()[1]->getRelationType(), QStringLiteral("NeverAfter"));
}

// Session 7 is the only one in the document. The meeting's list 7, 8, 9 and the room's list 10, 7
// must both shrink to 7, wherever the unknown id stands.
TEST_F(SchoolJsonTest, DanglingSessionIdsAreRemovedAndCounted)
{
    const Json document{{"sessions", Json::array({Json{{"type", "MeetingSession"}, {"id", 7}}})},
        {"professors", Json::array({Json{{"id", 1}, {"name", "Ada"}}})},
        {"meetings", Json::array({Json{{"id", 2}, {"name", "Staff"}, {"sessionIDs", Json::array({"7", "8", "9"})}}})},
        {"rooms", Json::array({Json{{"id", 3}, {"name", "Lab"}, {"sessionIDs", Json::array({"10", "7"})}}})}};
    const std::unique_ptr<School> read = School::fromJson(document);
    EXPECT_EQ(read->meetings().front()->sessionIDs, QStringList{QStringLiteral("7")});
    EXPECT_EQ(read->rooms().front()->sessionIDs, QStringList{QStringLiteral("7")});
    // Reading has already reconciled: nothing is left to remove.
    EXPECT_EQ(read->reconcileSessionReferences(), 0);
    read->meetings().front()->sessionIDs.append(QStringLiteral("11"));
    read->rooms().front()->sessionIDs.append(QStringLiteral("12"));
    read->rooms().front()->sessionIDs.append(QStringLiteral("13"));
    // One unknown id in the meeting, 11, and two in the room, 12 and 13, make three: the count
    // runs over the ids, not over the objects repaired.
    EXPECT_EQ(read->reconcileSessionReferences(), 3);
}

// The counters stored in a document may lag behind its ids. Here the next teacher id is given as 2
// while a teacher has 40, so the counter must end at 41; otherwise a later teacher could get an id
// already in use.
TEST_F(SchoolJsonTest, ReadingRaisesEveryCounterAboveTheDocumentsIds)
{
    const Json document{{"nextProfessorId", 2}, {"nextSessionId", 1},
        {"professors", Json::array({Json{{"id", 40}, {"name", "Ada"}}})},
        {"rooms", Json::array({Json{{"id", 50}, {"name", "Lab"}}})},
        {"standBys", Json::array({Json{{"id", 60}, {"name", "Yard"}}})},
        {"sessions", Json::array({Json{{"type", "StandBySession"}, {"id", 70}}})},
        {"lectureProfiles", Json::array({Json{{"id", 80}, {"name", "Mornings"}}})}};
    // The school is dropped at once; the counters stay raised because they belong to the shared
    // generator.
    School::fromJson(document);
    IDGenerator& ids = IDGenerator::instance();
    // Exact values hold only if no earlier use has pushed these counters further, as reading
    // raises a counter but doesn't set it back.
    EXPECT_EQ(ids.peek(IdKind::professor), 41);
    EXPECT_EQ(ids.peek(IdKind::room), 51);
    EXPECT_EQ(ids.peek(IdKind::standBy), 61);
    EXPECT_EQ(ids.peek(IdKind::session), 71);
    EXPECT_EQ(ids.peek(IdKind::profile), 81);
    // Counters are never lowered by a document with smaller ids.
    School::fromJson(Json{{"professors", Json::array({Json{{"id", 3}, {"name", "Bo"}}})}});
    EXPECT_EQ(ids.peek(IdKind::professor), 41);
}

// One course on the week 1 whose lecture 2 is taught to the groups 10 and 11 by the group
// lectures 20 and 21, each with one session, and the meeting 30 with its own session; `patch`
// (JSON patch operations) turns it into a case.
Json consistentDocument(const char* patch = "[]")
{
    // Lunch and break generation is off, so the strings built below hold only the objects named
    // here. Session 42 has no "meetingID": just the meeting's list ties it to its meeting. In a
    // patch, an "add" at a list index inserts before that element, "/-" appends, and an "add" on
    // an existing key replaces its value.
    return Json::parse(R"({
        "generateLunchSessions": false, "generateBreakSessions": false,
        "timeCollections": [{"id": 1, "name": "Week", "days": 1,
            "intervals": [[{"day": 0, "startMinutes": 480, "durationMinutes": 60}]], "slotTypes": [[0]]}],
        "courses": [{"id": 1, "name": "Year 1", "timeCollectionID": "1",
            "courseLectures": [{"type": "simple", "id": 2, "name": "Maths", "groupLectureIDs": ["20", "21"]}],
            "studentGroups": [
                {"id": 10, "name": "1A",
                    "groupLectures": [{"type": "simple", "id": 20, "courseLectureID": "2", "sessionIDs": ["40"]}]},
                {"id": 11, "name": "1B",
                    "groupLectures": [{"type": "simple", "id": 21, "courseLectureID": "2", "sessionIDs": ["41"]}]}]}],
        "meetings": [{"id": 30, "name": "Staff", "sessionIDs": ["42"]}],
        "sessions": [
            {"type": "SimpleLectureSession", "id": 40, "lectureID": "20"},
            {"type": "SimpleLectureSession", "id": 41, "lectureID": "21"},
            {"type": "MeetingSession", "id": 42}]})")
        .patch(Json::parse(patch));
}

// Who lists what: each group lecture and meeting with its session ids, each course lecture
// with its group lectures; then the lecture each session is linked to.
std::string listings(const School& school)
{
    // The parts come in a fixed order, so one string comparison covers all links in both
    // directions. In "20:40 2:20,21 40^20" lecture 20 lists session 40, course lecture 2 lists the
    // group lectures 20 and 21, and session 40 points to lecture 20.
    QStringList parts;
    for (const GroupLecture* lecture : school.getGroupLectures())
        parts.append(QStringLiteral("%1:%2").arg(lecture->id).arg(lecture->sessionIDs().join(QLatin1Char(','))));
    for (const Meeting* meeting : school.meetings())
        parts.append(QStringLiteral("%1:%2").arg(meeting->id).arg(meeting->sessionIDs.join(QLatin1Char(','))));
    for (const CourseLecture* lecture : school.courseLectures())
        parts.append(QStringLiteral("%1:%2").arg(lecture->id).arg(lecture->groupLectureIDs().join(QLatin1Char(','))));
    for (const Session* session : school.sessions()) {
        // Taken as the common base type, since the parent is a group lecture for a lecture session
        // and a meeting for a meeting session. A session without a parent is shown with "-".
        const KTObject* parent = session->getParentLecture();
        parts.append(
            QStringLiteral("%1^%2").arg(session->id).arg(parent ? QString::number(parent->id) : QStringLiteral("-")));
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The reader mends a reference when the document itself leaves just one answer. When two list a
// session, the session's record or its type decides; when nobody lists it, the record alone does.
TEST_F(SchoolJsonTest, ReadingRepairsReferencesWithOnePlainAnswer)
{
    // Checked first without a patch, so that a failing case below can be put down to its patch.
    const std::string consistent = "20:40 21:41 30:42 2:20,21 40^20 41^21 42^30";
    EXPECT_EQ(listings(*School::fromJson(consistentDocument())), consistent);
    // Most cases must end in the consistent string. The one with "020" doesn't: the text isn't
    // read as the number 20, so the entry is dropped from course lecture 2, while group lecture 20
    // itself and its session stay.
    const struct {
        const char* label;
        const char* patch;
        std::string expected;
    } cases[] = {
        {"a course lecture names a group lecture that does not exist",
            R"([{"op": "add", "path": "/courses/0/courseLectures/0/groupLectureIDs/-", "value": "99"}])", consistent},
        {"a course lecture names its group lecture by a text that is not the id",
            R"([{"op": "replace", "path": "/courses/0/courseLectures/0/groupLectureIDs/0", "value": "020"}])",
            "20:40 21:41 30:42 2:21 40^20 41^21 42^30"},
        {"two lectures list a session, its record names one",
            R"([{"op": "add", "path": "/courses/0/studentGroups/1/groupLectures/0/sessionIDs/0", "value": "40"}])",
            consistent},
        {"a lecture and a meeting list a lecture session",
            R"([{"op": "add", "path": "/meetings/0/sessionIDs/-", "value": "40"}])", consistent},
        {"a lecture and a meeting list a meeting session",
            R"([{"op": "add", "path": "/courses/0/studentGroups/0/groupLectures/0/sessionIDs/-", "value": "42"}])",
            consistent},
        {"nobody lists a session whose record names its lecture",
            R"([{"op": "replace", "path": "/courses/0/studentGroups/0/groupLectures/0/sessionIDs", "value": []}])",
            consistent},
        {"nobody lists a meeting session whose record names its meeting",
            R"([{"op": "replace", "path": "/meetings/0/sessionIDs", "value": []},
                {"op": "add", "path": "/sessions/2/meetingID", "value": "30"}])",
            consistent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listings(*School::fromJson(consistentDocument(c.patch))), c.expected) << c.label;
}

// The time collection of the course and of each group, and the rooms of each group lecture.
std::string collectionsAndRooms(const School& school)
{
    // A group shows two values: the collection it works with and, after the slash, the id it names
    // itself. "group 10:1/-" uses collection 1 without naming one. A missing collection shows as
    // 0.
    QStringList parts;
    for (const Course* course : school.courses()) {
        const TimeCollection* collection = course->getTimeCollection();
        parts.append(QStringLiteral("course %1:%2").arg(course->id).arg(collection ? collection->id : 0));
        for (const StudentGroup* group : course->studentGroups()) {
            parts.append(QStringLiteral("group %1:%2/%3")
                             .arg(group->id)
                             .arg(group->getTimeCollection() ? group->getTimeCollection()->id : 0)
                             .arg(group->timeCollectionID.value_or(QStringLiteral("-"))));
        }
    }
    for (const GroupLecture* lecture : school.getGroupLectures())
        parts.append(QStringLiteral("%1:%2").arg(lecture->id).arg(lecture->roomIDs().join(QLatin1Char(','))));
    return parts.join(QLatin1Char(' ')).toStdString();
}

// An unknown collection id falls back to the course's or the school's collection, and unknown room
// ids are dropped, whereas an unknown course lecture refuses the document, as the next test shows.
TEST_F(SchoolJsonTest, ReadingGivesTheCoursesCollectionAndDropsRoomsForIdsThatNameNothing)
{
    // Adds the room 50 and lets lecture 20 list it together with -10. No room has the id -10, yet
    // it must survive reading.
    const char* const rooms = R"([{"op": "add", "path": "/rooms", "value": [{"id": 50, "name": "Lab"}]},
        {"op": "add", "path": "/courses/0/studentGroups/0/groupLectures/0/roomIDs", "value": ["50", "-10"]}])";
    const std::string consistent = "course 1:1 group 10:1/- group 11:1/- 20:50,-10 21:";
    EXPECT_EQ(collectionsAndRooms(*School::fromJson(consistentDocument(rooms))), consistent);
    // For the group that names 98 the id isn't cleared but replaced by the collection in use,
    // giving "1/1" instead of "1/-". Of the rooms 77, 50, x, -10 and -1 only 50 and -10 stay, so a
    // negative id isn't kept just for being negative.
    const struct {
        const char* label;
        const char* patch;
        std::string expected;
    } cases[] = {
        {"a course names a time collection the school does not hold",
            R"([{"op": "replace", "path": "/courses/0/timeCollectionID", "value": "99"}])", consistent},
        {"a student group names a time collection the school does not hold",
            R"([{"op": "add", "path": "/courses/0/studentGroups/1/timeCollectionID", "value": "98"}])",
            "course 1:1 group 10:1/- group 11:1/1 20:50,-10 21:"},
        {"a group lecture names rooms the school does not hold",
            R"([{"op": "replace", "path": "/courses/0/studentGroups/0/groupLectures/0/roomIDs",
                 "value": ["77", "50", "x", "-10", "-1"]}])",
            consistent},
    };
    for (const auto& c : cases) {
        // The order of the patches matters: the last case replaces the room list that the first
        // patch has to add.
        const Json document = consistentDocument(rooms).patch(Json::parse(c.patch));
        EXPECT_EQ(collectionsAndRooms(*School::fromJson(document)), c.expected) << c.label;
    }
}

// Where a repair would mean choosing between equal candidates or making something up, the reader
// refuses. The message must name the objects by id, and by name where they have one, so that the
// user can find them in the document.
TEST_F(SchoolJsonTest, InconsistenciesWithoutOnePlainAnswerRefuseTheDocumentNamingTheObject)
{
    // Compare with the repairs above: two lectures listing session 40 is mended as long as its
    // record names one of them, and refused here once "lectureID" is gone. The text "+20" counts
    // as naming nothing, since an id text has to match exactly.
    const struct {
        const char* label;
        const char* patch;
        const char* refusal;
    } cases[] = {
        {"two teachers with one id",
            R"([{"op": "add", "path": "/professors", "value": [{"id": 5, "name": "Ada"}, {"id": 5, "name": "Bo"}]}])",
            R"(Two teachers have the id 5: "Ada" and "Bo".)"},
        {"two student groups with one id",
            R"([{"op": "replace", "path": "/courses/0/studentGroups/1/id", "value": 10}])",
            R"(Two student groups have the id 10: "1A" and "1B".)"},
        {"two sessions with one id",
            R"([{"op": "add", "path": "/sessions/-", "value": {"type": "StandBySession", "id": 40}}])",
            "Two sessions have the id 40."},
        {"two lectures list a session, its record names neither",
            R"([{"op": "add", "path": "/courses/0/studentGroups/1/groupLectures/0/sessionIDs/-", "value": "40"},
                {"op": "remove", "path": "/sessions/0/lectureID"}])",
            "Session 40 is listed by lecture 20 and by lecture 21, and its record names neither."},
        {"nobody lists a session, its record names no lecture",
            R"([{"op": "add", "path": "/sessions/-", "value": {"type": "SimpleLectureSession", "id": 43}}])",
            "Session 43 is listed by no lecture, and its record names none."},
        {"nobody lists a meeting session", R"([{"op": "replace", "path": "/meetings/0/sessionIDs", "value": []}])",
            "Session 42 is listed by no meeting, and its record names none."},
        {"nobody lists a session, its record names the lecture by a text that is not the id",
            R"([{"op": "replace", "path": "/courses/0/studentGroups/0/groupLectures/0/sessionIDs", "value": []},
                {"op": "replace", "path": "/sessions/0/lectureID", "value": "+20"}])",
            "Session 40 is listed by no lecture, and its record names none."},
        {"two multi-sessions share a child",
            R"([{"op": "add", "path": "/sessions/-", "value": {"type": "MultiSession", "id": 50, "childSessionIDs": ["40"]}},
                {"op": "add", "path": "/sessions/-", "value": {"type": "MultiSession", "id": 51, "childSessionIDs": ["40"]}}])",
            "Session 40 is a child of two multi-sessions, 50 and 51."},
        {"a group lecture names a course lecture the school does not hold",
            R"([{"op": "replace", "path": "/courses/0/studentGroups/0/groupLectures/0/courseLectureID", "value": "99"}])",
            R"(Lecture 20 of the student group 10 "1A" names course lecture 99, which the school does not hold.)"},
        {"student groups in a school without a time collection", R"([{"op": "remove", "path": "/timeCollections"}])",
            R"(The student group 10 "1A" has no time collection: the school holds none.)"},
        {"a week whose first day is no list",
            R"([{"op": "add", "path": "/timeCollections", "value": [{"id": 1, "intervals": ["Monday"]}]}])",
            "TimeCollection 1: Failed to load intervals: type 'String' is not a subtype of type 'List' of 'intervals "
            "day'"},
    };
    // The message has to be read, so a try block stands in for EXPECT_THROW. A document that is
    // read after all is recorded as a failure and the next case still runs.
    for (const auto& c : cases) {
        try {
            School::fromJson(consistentDocument(c.patch));
            ADD_FAILURE() << c.label << ": read";
        } catch (const FormatException& error) {
            // Compares the full text, so rewording a message in the reader means changing it here
            // too.
            EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal)) << c.label;
        }
    }
}

// Takes a school with full groups and strips the lunch and break lectures from its document at all
// three places that mention them: the groups, the course lectures and the sessions. The reader
// then has to make them anew, without logging each one.
TEST_F(SchoolJsonTest, ReadingGivesGroupsTheirMissingLunchAndBreakWithoutALineForEach)
{
    // The week has a break slot and no lunch slot: only a Break session can be placed.
    school->getTimeCollection()->setSlotType(0, 4, 1);
    Course* course = addCourse(QStringLiteral("Year 1"));
    addGroup(*course, QStringLiteral("1A"));
    addGroup(*course, QStringLiteral("1B"));
    // Written as the importers write a school: the groups without Lunch and Break lectures.
    Json written = school->toJson();
    // Holds the ids of the group lectures taken out, which are needed again to find their
    // sessions.
    std::set<std::string> specialLectureIds;
    for (Json& group : written["courses"][0]["studentGroups"]) {
        // The list is rebuilt instead of erased from while it is walked. Moving a record out
        // leaves a hollow entry behind, which goes when the new list takes the old one's place.
        Json kept = Json::array();
        for (Json& lecture : group["groupLectures"]) {
            // Lunch and break are course lectures with negative ids, so the minus sign at the
            // front of the text marks them.
            if (lecture.at("courseLectureID").get<std::string>().starts_with('-'))
                specialLectureIds.insert(std::to_string(lecture.at("id").get<qint64>()));
            else
                kept.push_back(std::move(lecture));
        }
        group["groupLectures"] = std::move(kept);
    }
    // Two groups with a lunch and a break lecture each make four; another number would mean that
    // the document wasn't stripped as intended.
    ASSERT_EQ(specialLectureIds.size(), 4u);
    // Clears the other side of the link, so that no course lecture names a group lecture that has
    // been taken out.
    for (Json& lecture : written["courses"][0]["courseLectures"]) {
        if (lecture.at("id").get<qint64>() < 0)
            lecture["groupLectureIDs"] = Json::array();
    }
    // The sessions of the removed lectures have to go too, as they would otherwise name lectures
    // that the document no longer holds. Each session here belongs to a lecture, so "lectureID"
    // can be asked for without a check.
    Json sessions = Json::array();
    for (Json& session : written["sessions"]) {
        if (!specialLectureIds.contains(session.at("lectureID").get<std::string>()))
            sessions.push_back(std::move(session));
    }
    written["sessions"] = std::move(sessions);
    // Drops what was logged while the school was built, so the last check sees only the lines made
    // by reading.
    console.clear();

    const std::unique_ptr<School> read = School::fromJson(written);
    for (const StudentGroup* group : read->courses().front()->studentGroups()) {
        SCOPED_TRACE(group->name().toStdString());
        const GroupLecture* lunch = groupLectureOf(*group, CourseLecture::kLunchId);
        const GroupLecture* pause = groupLectureOf(*group, CourseLecture::kBreakId);
        ASSERT_NE(lunch, nullptr);
        ASSERT_NE(pause, nullptr);
        // The lecture is made even though the week offers no slot for it; it just has no sessions.
        EXPECT_TRUE(lunch->sessions().empty());
        ASSERT_EQ(pause->sessions().size(), 1u);
        const Session* placed = pause->sessions().front();
        // Day 0, hour 4 is the slot marked as a break at the start. The session is placed there
        // and locked.
        EXPECT_EQ(std::make_pair(placed->day, placed->hour), std::make_pair(0, 4));
        EXPECT_EQ(placed->getStatus(), SessionStatus::locked);
    }
    // A large school read this way made three formatted lines a group and lecture.
    EXPECT_FALSE(console.contains(QStringLiteral("GroupLecture"))) << console.lines().join(u'\n').toStdString();
}

// The list holds 200000 entries, each of the ids 0 to 99999 twice. The second occurrence is
// dropped and the order of the first is kept. Searching the whole result for each entry would take
// about ten billion comparisons, so a reader that slows down with the square of the length shows
// up as a very long run; no time limit is checked.
TEST_F(SchoolJsonTest, AGroupLecturesLongIdListsAreReadOnceEach)
{
    // A list far longer than the school's id lists may be, read by the record reader alone.
    const int ids = 200000;
    Json sessionIds = Json::array();
    for (int i = 0; i < ids; ++i)
        sessionIds.push_back(std::to_string(i % (ids / 2)));
    const auto lecture =
        GroupSimpleLecture::fromJson(Json{{"id", 20}, {"sessionIDs", sessionIds}, {"roomIDs", sessionIds}});
    ASSERT_EQ(lecture->sessionIDs().size(), ids / 2);
    EXPECT_EQ(lecture->sessionIDs().front(), QStringLiteral("0"));
    // The last id kept is 99999, the end of the first round; the second round adds nothing.
    EXPECT_EQ(lecture->sessionIDs().back(), QString::number(ids / 2 - 1));
    EXPECT_EQ(lecture->roomIDs(), lecture->sessionIDs());
}

}  // namespace
}  // namespace kt::test
