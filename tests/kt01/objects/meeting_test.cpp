/*
 * Checks how a Meeting reads and writes JSON, edits its ID lists, and turns those lists into
 * teachers, rooms and sessions. Meetings built on the stack have no school, so their IDs stay
 * plain text; the fixture test adds one to a school, where the same IDs lead to objects. Listener
 * counts tell edits that notify from those that stay silent. A stand-by gets a shorter round trip
 * at the end.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/stand_by.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

TEST(Meeting, ReadsIdListsOfAnyKindAndWritesTexts)
{
    // List entries may be numbers or strings and are held as text: [3, "4"] becomes "3" and "4",
    // the requirement 12 becomes "12".
    const std::unique_ptr<Meeting> meeting = Meeting::fromJson(Json::parse(R"({
        "id": 4, "name": "Staff", "professorIDs": [3, "4"], "roomIDs": [7], "sessionIDs": ["9"],
        "roomRequirements": ["Lab", 12], "importParameters": {"k": 1}})"));
    EXPECT_EQ(meeting->professorIDs, QStringList({"3", "4"}));
    EXPECT_EQ(meeting->roomRequirements, QStringList({"Lab", "12"}));

    const Json json = meeting->toJson();
    // The meeting's own id stays a number while listed IDs are written as text. Members absent
    // from the input appear with defaults, such as false for imported and null for wisher.
    EXPECT_EQ(json,
        Json::parse(R"({"id": 4, "name": "Staff", "imported": false, "additional": "", "importParameters": {"k": "1"},
        "roomRequirements": ["Lab", "12"], "roomIDs": ["7"], "professorIDs": ["3", "4"], "sessionIDs": ["9"], "wisher": null})"));
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "name", "imported", "additional", "importParameters", "roomRequirements",
            "roomIDs", "professorIDs", "sessionIDs", "wisher"}));
}

TEST(Meeting, ReadingRefusesScalarsOfTheWrongKind)
{
    // A bare "3" for professorIDs is refused too, not read as a list of one.
    for (const char* text : {R"({"id": "4"})", R"({"name": 1})", R"({"wisher": 3})", R"({"professorIDs": "3"})"})
        EXPECT_THROW(Meeting::fromJson(Json::parse(text)), TypeError) << text;
    // A malformed parameter map is ignored.
    EXPECT_NO_THROW(Meeting::fromJson(Json::parse(R"({"importParameters": 3})")));
}

TEST(Meeting, KeepsItsWishGridThroughAWriteAndARead)
{
    const auto meeting = Meeting::fromJson(Json::parse(R"({"wisher": {"wishes": [[2, 0]]}})"));
    ASSERT_NE(meeting->getWisher(), nullptr);
    EXPECT_EQ(Meeting::fromJson(meeting->toJson())->getWisher()->getWishes(), (Wisher::Matrix{{2, 0}}));
}

TEST(Meeting, ListsATeacherOnce)
{
    Meeting meeting(QStringLiteral("Staff"));
    Professor ann(QStringLiteral("Ann"));
    ann.id = 3;
    int notifications = 0;
    meeting.addListener([&] { ++notifications; });

    EXPECT_TRUE(meeting.addProfessor(ann));
    EXPECT_FALSE(meeting.addProfessor(ann));
    EXPECT_EQ(meeting.professorIDs, QStringList({"3"}));
    meeting.removeProfessor(ann);
    meeting.removeProfessor(ann);
    EXPECT_TRUE(meeting.professorIDs.isEmpty());
    // Four calls but two changes: the repeated add and the repeated removal leave the list as it
    // was and notify nobody.
    EXPECT_EQ(notifications, 2);
}

TEST(Meeting, DeleteRoomDropsRequirementsByNameAndIdWithoutNotifying)
{
    Meeting meeting(QStringLiteral("Staff"));
    RoomInstance lab(QStringLiteral("Lab"));
    lab.id = 7;
    // The same room is required once by name and once by its ID, "7"; deleteRoom must drop both
    // entries and keep "Gym".
    meeting.roomRequirements = {QStringLiteral("Lab"), QStringLiteral("Gym"), QStringLiteral("7")};
    meeting.assignRoom(lab);
    meeting.assignRoom(lab);
    EXPECT_EQ(meeting.roomIDs, QStringList({"7"}));
    int notifications = 0;
    // Attached after the assignments, so the count covers deleteRoom alone.
    meeting.addListener([&] { ++notifications; });

    meeting.deleteRoom(lab);
    EXPECT_EQ(meeting.roomRequirements, QStringList({"Gym"}));
    EXPECT_TRUE(meeting.roomIDs.isEmpty());
    EXPECT_EQ(notifications, 0);
}

TEST(Meeting, WithoutSchoolItHasNothingToResolve)
{
    Meeting meeting(QStringLiteral("Staff"));
    meeting.professorIDs = {QStringLiteral("1")};
    meeting.roomIDs = {QStringLiteral("1")};
    meeting.sessionIDs = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_TRUE(meeting.participants().empty());
    EXPECT_TRUE(meeting.getAssignedRooms().empty());
    EXPECT_TRUE(meeting.getSessions().empty());
    EXPECT_NO_THROW(meeting.free());
    EXPECT_EQ(meeting.getColor(), "#FF9800");
    // Retaining nothing drops both IDs, and the result is the number dropped.
    EXPECT_EQ(meeting.retainSessionIDs({}), 2);
    EXPECT_TRUE(meeting.sessionIDs.isEmpty());
}

TEST_F(SchoolTest, AMeetingResolvesItsTeachersRoomsAndSessionsThroughTheSchool)
{
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Meeting* meeting = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    // Bob enters both the school and the meeting before Ann, yet Ann is expected first below, so
    // the result doesn't follow the order of adding.
    meeting->addProfessor(*bob);
    meeting->addProfessor(*ann);
    meeting->assignRoom(*lab);
    Session* session = school->addSession(std::make_unique<MeetingSession>());
    session->setLocation(1, 2);
    session->setStatus(SessionStatus::fixed);
    // "404" matches no session of the school and is left out of getSessions.
    meeting->sessionIDs = {QString::number(session->id), QStringLiteral("404")};

    EXPECT_EQ(meeting->participants(), (std::vector<Professor*>{ann, bob}));  // the school's order
    EXPECT_EQ(meeting->getProfessors(), meeting->participants());
    ASSERT_EQ(meeting->getEnhancedRoomAssignments().size(), 1u);
    EXPECT_EQ(meeting->getEnhancedRoomAssignments()[0], (RoomAssignment{lab, RoomAssignmentSource::none, false}));
    EXPECT_EQ(meeting->getSessions(), (std::vector<Session*>{session}));
    EXPECT_EQ(meeting->getTimeCollection(), school->getTimeCollection());
    // Its sessions are attended by its participants.
    session->setLecture(meeting);
    EXPECT_EQ(session->professors(), (std::vector<Professor*>{ann, bob}));

    // A fixed status doesn't protect the session: free() takes it off the grid, back to day -1.
    meeting->free();
    EXPECT_EQ(session->day, -1);
    EXPECT_EQ(session->getStatus(), SessionStatus::free);
}

TEST(StandBy, HasNoSessionsAndSurvivesAWriteAndARead)
{
    StandBy duty(QStringLiteral("Duty"));
    duty.id = 3;
    duty.setImportParameter(QStringLiteral("source"), QStringLiteral("aSc"));
    EXPECT_TRUE(duty.getSessions().empty());
    const Json json = duty.toJson();
    EXPECT_EQ(json,
        Json::parse(
            R"({"id": 3, "name": "Duty", "imported": false, "additional": "", "importParameters": {"source": "aSc"}})"));
    // Comparing the second write with the first shows that reading loses none of the five members.
    EXPECT_EQ(StandBy::fromJson(json)->toJson(), json);
}
