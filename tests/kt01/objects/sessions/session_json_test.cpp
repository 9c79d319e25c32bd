/*
 * Checks how sessions are read from and written to JSON. Small maps show which session class and
 * status the reader chooses and which values it rejects; the round trips then read a golden text,
 * write it again and compare the dumped strings. Since the comparison is on text, key order
 * matters as much as the values. Links to other sessions are read as ids first and turned into
 * pointers by a separate resolving step that needs a school.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/session_fakes.h"

namespace kt::test {
namespace {

// A session's golden text: the model-object keys, then the rest.
std::string withBase(int id, const char* name, const std::string& rest)
{
    // The name is pasted in without escaping, so it must not contain quotes or backslashes. The
    // rest is passed without the closing brace, which is added here, and must hold at least one
    // key because a comma comes before it.
    return R"({"id":)" + std::to_string(id) + R"(,"sort":0,"name":")" + name
        + R"(","valid":true,"deleted":false,"alias":null,"importParameters":{},)" + rest + "}";
}

// What the school's writer does: the session's map plus "type", kept in place when present.
Json writeLikeTheSchool(const Session& session)
{
    Json json = session.toJson();
    // Kinds whose map lacks the key get it appended at the end, which is why the golden texts of
    // simple, meeting and stand-by sessions end with it. The multi kinds write it themselves
    // before their extra keys, so here only the value is set again.
    json["type"] = session.className();
    return json;
}

// One input map with the class and status expected from it; the first field only labels a failure.
struct KindCase {
    const char* what;
    const char* json;
    const char* expectedClass;
    SessionStatus expectedStatus;
};

TEST(SessionFromJson, KindAndStatusFollowTheMap)
{
    // A known type wins over the ids, as the meeting type with a lectureID shows, except that a
    // stand-by type gives way to a lecture or meeting id. Without a known type, the keys decide:
    // the mappings key counts even when null, a lecture goes before a meeting, and nothing at all
    // gives a stand-by session. A null lectureID counts as absent. A missing status reads as
    // fixed, whereas a number outside the range, such as 7 or -1, reads as free.
    const KindCase cases[] = {
        {"no type, null mappings", R"({"subLectureRoomMappings": null, "lectureID": "4", "status": 4})",
            "MultiLectureSession", SessionStatus::free},
        {"stand-by type with a lecture", R"({"type": "StandBySession", "lectureID": 4, "status": 3})",
            "SimpleLectureSession", SessionStatus::locked},
        {"stand-by type with a meeting", R"({"type": "StandBySession", "meetingID": "2", "status": 1})",
            "MeetingSession", SessionStatus::busy},
        {"stand-by type with a null lecture", R"({"type": "StandBySession", "lectureID": null, "status": 5})",
            "StandBySession", SessionStatus::unscheduled},
        {"simple type", R"({"type": "SimpleLectureSession", "status": 2})", "SimpleLectureSession",
            SessionStatus::autolocated},
        {"meeting type", R"({"type": "MeetingSession", "lectureID": "4", "status": 4})", "MeetingSession",
            SessionStatus::free},
        {"multi type", R"({"type": "MultiSession", "subLectureRoomMappings": {}, "status": 4})", "MultiSession",
            SessionStatus::free},
        {"multi-lecture type", R"({"type": "MultiLectureSession", "status": 4})", "MultiLectureSession",
            SessionStatus::free},
        {"no type, lecture", R"({"lectureID": "4", "meetingID": "2", "status": 4})", "SimpleLectureSession",
            SessionStatus::free},
        {"unknown type, meeting", R"({"type": "Foo", "meetingID": 2, "status": 4})", "MeetingSession",
            SessionStatus::free},
        {"no type, nothing", R"({"status": 4})", "StandBySession", SessionStatus::free},
        {"missing status", R"({"type": "SimpleLectureSession"})", "SimpleLectureSession", SessionStatus::fixed},
        {"status 7", R"({"type": "SimpleLectureSession", "status": 7})", "SimpleLectureSession", SessionStatus::free},
        {"status -1", R"({"type": "SimpleLectureSession", "status": -1})", "SimpleLectureSession", SessionStatus::free},
    };
    for (const KindCase& c : cases) {
        const std::unique_ptr<Session> session = Session::createFromJson(Json::parse(c.json));
        EXPECT_EQ(session->className(), QLatin1String(c.expectedClass)) << c.what;
        EXPECT_EQ(session->status, c.expectedStatus) << c.what;
    }
}

TEST(SessionFromJson, WrongKindsOfValuesAreErrors)
{
    // Text is not converted where a number is expected, even if it holds digits, and 1.5 is not
    // rounded to a day.
    EXPECT_THROW(Session::createFromJson(Json::parse(R"({"status": "2"})")), TypeError);
    EXPECT_THROW(Session::createFromJson(Json::parse(R"({"day": 1.5})")), TypeError);
    EXPECT_THROW(Session::createFromJson(Json::parse(R"({"type": 3})")), TypeError);
    EXPECT_THROW(Session::createFromJson(Json::parse(R"({"roomID": [1]})")), TypeError);
    // The value is a whole number, so its type is right, but 9999999999 is above 2147483647, the
    // largest 32-bit int; it is reported as out of range instead of being cut down.
    EXPECT_THROW(Session::createFromJson(Json::parse(R"({"day": 9999999999})")), RangeError);
    EXPECT_THROW(
        Session::createFromJson(Json::parse(R"({"type": "MultiSession", "childSessionIDs": "7"})")), TypeError);
    EXPECT_THROW(
        Session::createFromJson(Json::parse(R"({"type": "MultiLectureSession", "roomPriorities": {"1": "2"}})")),
        TypeError);
}

TEST(SessionJson, SimpleLectureSessionRoundTrip)
{
    // The room id is given as a number and the lecture id as text, to show that both end up as
    // text.
    const Json input = Json::parse(
        R"({"id": 5, "name": "S", "day": 1, "hour": 2, "length": 2, "status": 0, "roomID": 12,
            "lectureID": "40", "meetingID": "9", "type": "SimpleLectureSession"})");
    const std::unique_ptr<Session> session = Session::createFromJson(input);
    EXPECT_EQ(session->roomID, QStringLiteral("12"));
    // The meeting id is read into the session, yet the golden text below has no such key, so it is
    // lost on writing.
    EXPECT_EQ(session->meetingID, QStringLiteral("9"));

    const std::string golden = withBase(5, "S",
        R"("day":1,"hour":2,"length":2,"status":0,"roomID":"12","lectureID":"40","type":"SimpleLectureSession")");
    const Json written = writeLikeTheSchool(*session);
    EXPECT_EQ(written.dump(), golden);
    // Reading the written form once more must give the same text, which shows that the first pass
    // already reached a stable form.
    EXPECT_EQ(writeLikeTheSchool(*Session::createFromJson(written)).dump(), golden);
}

TEST(SessionJson, MeetingAndStandBySessionsRoundTrip)
{
    MeetingSession meeting;
    meeting.id = 3;
    meeting.meetingID = QStringLiteral("2");  // read from documents, never written
    meeting.setLocation(4, 0);
    meeting.setStatus(SessionStatus::fixed);
    // Left untouched to pin the defaults: day and hour -1, length 1 and status 4, which is free.
    StandBySession standBy;
    standBy.id = 4;
    // Pointers to the base class let both kinds run through the same loop; the sessions themselves
    // live in the locals above.
    const std::pair<const Session*, std::string> cases[] = {
        {&meeting,
            withBase(3, "",
                R"("day":4,"hour":0,"length":1,"status":0,"roomID":null,"lectureID":null,"type":"MeetingSession")")},
        {&standBy,
            withBase(4, "",
                R"("day":-1,"hour":-1,"length":1,"status":4,"roomID":null,"lectureID":null,"type":"StandBySession")")},
    };
    for (const auto& [session, golden] : cases) {
        EXPECT_EQ(writeLikeTheSchool(*session).dump(), golden);
        const std::unique_ptr<Session> read = Session::createFromJson(Json::parse(golden));
        // The class has to survive the trip as well, since two kinds could otherwise write the
        // same keys.
        EXPECT_EQ(read->className(), session->className());
        EXPECT_EQ(writeLikeTheSchool(*read).dump(), golden);
    }
}

TEST(SessionJson, MultiSessionRoundTripWithResolvedChildren)
{
    // The children are declared before the multi-session that will point to them, so they are
    // destroyed after it.
    SimpleLectureSession a;
    a.id = 7;
    SimpleLectureSession b;
    b.id = 8;
    FakeSchool school;
    school.sessions = {&a, &b};

    // Session 8 is in both lists, while 7 is only in the first.
    const std::string golden = withBase(9, "M",
        R"("day":-1,"hour":-1,"length":1,"status":4,"roomID":null,"lectureID":null,"type":"MultiSession",)"
        R"("weekPattern":1,"evenOdd":true,"childSessionIDs":["7","8"],"childSession2IDs":["8"])");
    const std::unique_ptr<Session> read = Session::createFromJson(Json::parse(golden));
    auto* multi = dynamic_cast<MultiSession*>(read.get());
    ASSERT_NE(multi, nullptr);
    // Compared without the writer's help, so this also shows that toJson of this kind puts the
    // type in its place before weekPattern by itself.
    EXPECT_EQ(multi->toJson().dump(), golden);  // still pending: the ids are kept
    // Looks the ids up in the school and links both ways: the multi-session gets its children in
    // the order of the ids, and each child learns its multi-session. The school must already hold
    // the children at this point.
    multi->resolveChildSessions(school);
    EXPECT_EQ(multi->childSessions(), (std::vector<Session*>{&a, &b}));
    EXPECT_EQ(a.getMultiSession(), multi);
    // After resolving, the ids are the same as before, now with the children linked, so the text
    // does not change.
    EXPECT_EQ(writeLikeTheSchool(*multi).dump(), golden);
}

TEST(SessionJson, MultiSessionWithoutSecondListOmitsItsKey)
{
    MultiSession multi;
    multi.id = 9;
    // The first list is written even when empty, the second is left out altogether; weekPattern 2
    // and evenOdd false are the defaults of a new object.
    const std::string golden = withBase(9, "",
        R"("day":-1,"hour":-1,"length":1,"status":4,"roomID":null,"lectureID":null,"type":"MultiSession",)"
        R"("weekPattern":2,"evenOdd":false,"childSessionIDs":[])");
    EXPECT_EQ(writeLikeTheSchool(multi).dump(), golden);

    const std::unique_ptr<Session> read = Session::createFromJson(Json::parse(golden));
    auto* readMulti = dynamic_cast<MultiSession*>(read.get());
    ASSERT_NE(readMulti, nullptr);
    // An absent key stays distinguishable from an empty list: the optional has no value.
    EXPECT_FALSE(readMulti->pendingChildSessionIDs().has_value());
    EXPECT_EQ(readMulti->getWeekPattern(), 2);
}

TEST(SessionJson, MultiLectureSessionRoundTripKeepsTheKeyOrder)
{
    // The keys of this kind follow those of the multi-session, and the inner maps keep their order
    // too. Sub-lecture 32 has an empty room list, which must be written as such and not dropped.
    const std::string golden = withBase(11, "ML",
        R"("day":2,"hour":3,"length":2,"status":2,"roomID":null,"lectureID":"30","type":"MultiLectureSession",)"
        R"("weekPattern":2,"evenOdd":false,"childSessionIDs":[],)"
        R"("subLectureRoomMappings":{"31":["12","13"],"32":[]},)"
        R"("subLectureProfessorMappings":{"31":"5"},)"
        R"("roomPriorities":{"12":2,"13":0},)"
        R"("allowRoomSharing":true,"requireSameBuilding":false,"dataEnvironmentRef":"env")");
    const std::unique_ptr<Session> read = Session::createFromJson(Json::parse(golden));
    auto* session = dynamic_cast<MultiLectureSession*>(read.get());
    ASSERT_NE(session, nullptr);
    // The length from the document shows up both through the getter and in the duration field.
    EXPECT_EQ(session->getLength(), 2);
    EXPECT_EQ(session->duration, 2);
    // Priorities are looked up by the room's id, so a fresh room with id 12 is enough; its stored
    // number 2 reads as course.
    const auto room12 = makeRoom(12);
    EXPECT_EQ(session->getRoomPriority(*room12), RoomPriority::course);
    EXPECT_EQ(writeLikeTheSchool(*session).dump(), golden);

    // Changing a value must not move its key, so the first and last keys are checked again after
    // the new length is written.
    session->setLength(3);
    const Json written = session->toJson();
    EXPECT_EQ(written["length"], 3);
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ(std::prev(written.end()).key(), "dataEnvironmentRef");
}

TEST(SessionJson, NumbersInMappingsAreReadAsText)
{
    // Room 12 and professor 5 are given as numbers, next to room "13" as text, and all come out as
    // text.
    const std::unique_ptr<Session> read = Session::createFromJson(Json::parse(
        R"({"type": "MultiLectureSession", "subLectureRoomMappings": {"31": [12, "13"]},
            "subLectureProfessorMappings": {"31": 5}, "roomPriorities": {"12": 9}})"));
    // A cast to a reference throws std::bad_cast if the reader chose another class, so no null
    // check is needed.
    const auto& session = dynamic_cast<const MultiLectureSession&>(*read);
    EXPECT_EQ(*session.subLectureRoomMappings().find(QStringLiteral("31")), (QStringList{"12", "13"}));
    EXPECT_EQ(session.subLectureProfessorMappings().value(QStringLiteral("31")), QStringLiteral("5"));
    // The priority 9 matches no known level and is read as session.
    EXPECT_EQ(*session.roomPriorities().find(QStringLiteral("12")), RoomPriority::session);
}

}  // namespace
}  // namespace kt::test
