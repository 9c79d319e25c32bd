/*
 * Tests rooms and their categories: reading and writing records, the "any room" placeholder, usage
 * lists, wish grids and the way a room finds its sessions. A room refers to its category, users,
 * meetings and sessions by text ids, and needs its school to turn users and meetings into objects.
 * Without one the lookups return empty lists, with warnings for a real room. The last test follows
 * the whole path, from a room assigned to a lecture, course lecture or group to the sessions held
 * in it.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/room_category.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::ConsoleCapture;
using kt::test::SchoolTest;

TEST(Room, TheOldAnyRoomIdIsReadAsMinusTenWithTwoWarnings)
{
    ConsoleCapture console;
    // Reading replaces the old id -1 by the present placeholder id, and the change is reported
    // twice with different wording. A record that already has -10 passes without a word.
    const std::unique_ptr<RoomInstance> room = Room::fromJson(Json::parse(R"({"id": -1, "name": "Lab"})"));
    EXPECT_EQ(room->id, Room::kAnyRoomId);
    EXPECT_TRUE(room->isSentinel());
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: Migrating room ID from -1 to -10 (ANY constant fix)",
            "WARNING: Room \"Lab\": Migrated ANY constant from -1 to -10"}));

    console.clear();
    EXPECT_EQ(Room::fromJson(Json::parse(R"({"id": -10})"))->id, -10);
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST(Room, AnEmptyRecordGivesTheDefaults)
{
    const std::unique_ptr<RoomInstance> room = Room::fromJson(Json::object());
    EXPECT_EQ(room->className(), "RoomInstance");
    EXPECT_EQ(room->id, 0);
    EXPECT_EQ(room->name(), "");
    EXPECT_EQ(room->numStudents, 0);
    // Both ids are optional and must be unset, which is not the same as being empty text.
    EXPECT_FALSE(room->categoryID || room->groupID);
    EXPECT_EQ(room->roomType, "classroom");
    EXPECT_TRUE(room->active);
    EXPECT_TRUE(room->sessionIDs.isEmpty() && room->meetingIDs.isEmpty() && room->userIDs.isEmpty());
    EXPECT_TRUE(room->comments.empty());
    EXPECT_FALSE(room->isImported());
    // The wish grid exists even when the record has none, so callers may use it directly; it
    // merely has no rows yet.
    ASSERT_NE(room->getWisher(), nullptr);
    EXPECT_TRUE(room->getWisher()->getWishes().empty());
}

TEST(Room, SurvivesAWriteAndAReadWithItsWishGrid)
{
    // The grid has rows of different length, three cells and one. Reading must keep that shape,
    // since no school is there to say what the right one would be.
    const Json json = Json::parse(R"({
        "id": 5, "name": "Lab", "numStudents": 24, "categoryID": "2", "groupID": "8", "roomType": "lab",
        "active": false, "description": "first floor", "sessionIDs": ["1", "3"], "meetingIDs": ["4"],
        "userIDs": ["6"], "comments": [{"day": 0, "hour": 1, "comment": "closed"}],
        "wisher": {"wishes": [[0, 2, 1], [2]]}, "imported": true, "additional": "x",
        "importParameters": {"source": "fet"}})");
    const std::unique_ptr<RoomInstance> room = Room::fromJson(json);
    EXPECT_EQ(room->getWisher()->getWishes(), (Wisher::Matrix{{0, 2, 1}, {2}}));
    // Here the imported flag and the additional text have to survive the round trip along with
    // everything else.
    EXPECT_EQ(room->toJson(), json);
    EXPECT_EQ(*Room::fromJson(room->toJson()), *room);
}

TEST(Room, AWishGridEditedInTheSchoolIsSaved)
{
    School school;
    Room* lab = school.addRoom(RoomInstance::withName(QStringLiteral("Lab")));
    lab->getWisher()->setWish(2, 3, WishValue::impossible);

    const std::unique_ptr<RoomInstance> read = Room::fromJson(lab->toJson());
    EXPECT_EQ(read->getWisher()->getWish(2, 3), WishValue::impossible);
    // The room got its grid from the school's five days when it was added. The copy that is read
    // has no school, so the five rows must come from the saved record.
    EXPECT_EQ(read->getWisher()->getWishes().size(), 5u);
}

TEST(Room, ReadingRefusesValuesOfTheWrongKind)
{
    // Strictness reaches into the lists: a number among the ids and a comment that is no object
    // are refused, just like a null list, a list in place of a map or a fraction.
    const char* const wrong[] = {R"({"sessionIDs": [3]})", R"({"comments": null})", R"({"comments": [3]})",
        R"({"importParameters": []})", R"({"numStudents": 2.5})", R"({"wisher": "grid"})"};
    for (const char* text : wrong)
        EXPECT_THROW(Room::fromJson(Json::parse(text)), TypeError) << text;
}

TEST(Room, PlaceholdersAreEqualAndRoomsCompareByTheirRecord)
{
    const auto first = Room::any();
    const auto second = Room::any();
    // Two separate placeholder objects must be interchangeable in comparisons and hashed
    // containers.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(qHash(*first), qHash(*second));
    EXPECT_EQ(first->name(), "Any Room");

    RoomInstance lab(QStringLiteral("Lab")), copy(QStringLiteral("Lab"));
    lab.id = copy.id = 3;
    EXPECT_EQ(lab, copy);
    // The id and name still match, but equality looks at the rest of the record too.
    copy.numStudents = 20;
    EXPECT_FALSE(lab == copy);
    EXPECT_EQ(copy.toString(), "RoomInstance(id: 3, name: Lab, students: 20)");
}

TEST(Room, UsageListsChangeOnceAndClearTheCaches)
{
    RoomInstance lab(QStringLiteral("Lab"));
    GroupSimpleLecture lecture(QStringLiteral("Maths"));
    lecture.id = 9;
    int notifications = 0;
    lab.addListener([&] { ++notifications; });

    lab.use(lecture);
    // The second call finds the id already listed, so it adds nothing and sends no notice.
    lab.use(lecture);
    EXPECT_EQ(lab.userIDs, QStringList({"9"}));
    EXPECT_EQ(notifications, 1);
    lab.liberate(lecture);
    EXPECT_TRUE(lab.userIDs.isEmpty());

    lab.sessionIDs = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("7")};
    // Returns how many ids were removed: "1" and "7" go, which makes 2. Both entries of "3" stay,
    // as the call filters and does not remove duplicates.
    EXPECT_EQ(lab.retainSessionIDs({QStringLiteral("3")}), 2);
    EXPECT_EQ(lab.sessionIDs, QStringList({"3", "3"}));
    lab.free();
    EXPECT_TRUE(lab.sessionIDs.isEmpty());
}

TEST(Room, WithoutSchoolOnlyARealRoomWarns)
{
    RoomInstance lab(QStringLiteral("Lab"));
    lab.id = 5;
    lab.userIDs = {QStringLiteral("1")};
    ConsoleCapture console;
    EXPECT_TRUE(lab.getUsers().empty());
    EXPECT_TRUE(lab.getMeetings().empty());
    // Prints its own warning and then asks for users and meetings, which warn again. With the two
    // calls above that makes 1 + 1 + 3 = 5 lines in this order.
    EXPECT_TRUE(lab.getSessions().empty());
    EXPECT_EQ(console.lines(),
        QStringList({"WARNING: Room 5: Cannot access users - school reference is null",
            "WARNING: Room 5: Cannot access meetings - school reference is null",
            "WARNING: Room 5: Cannot access sessions - school reference is null",
            "WARNING: Room 5: Cannot access users - school reference is null",
            "WARNING: Room 5: Cannot access meetings - school reference is null"}));

    console.clear();
    // The placeholder stands for no particular room, so a missing school is normal for it and
    // stays silent.
    const auto any = Room::any();
    EXPECT_TRUE(any->getSessions().empty());
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_EQ(any->getTimeCollection(), nullptr);
}

TEST(Room, ResetControllerReshapesAGridThatNoLongerFits)
{
    School school;
    Room* lab = school.addRoom(RoomInstance::withName(QStringLiteral("Lab")));
    lab->getWisher()->setWish(0, 0, WishValue::possible);
    // The grid still has the school's shape, so the reset must leave the wish alone.
    lab->resetController();
    EXPECT_EQ(lab->getWisher()->getWish(0, 0), WishValue::possible);

    // A grid of one row and two cells. Setting it ties it to the school's time collection but does
    // not resize it; the reset below does that.
    lab->setWisher(Wisher::fromJson<SimpleWisher>(Json::parse(R"({"wishes": [[1, 1]]})")));
    EXPECT_EQ(lab->getWisher()->getTimeCollection(), school.getTimeCollection());
    lab->resetController();
    EXPECT_EQ(lab->getWisher()->getWishes().size(), 5u);
    // The reshape keeps the wishes of the cells both shapes have; new cells are good.
    EXPECT_EQ(lab->getWisher()->getWish(0, 0), 1);
    EXPECT_EQ(lab->getWisher()->getWish(0, 2), 0);
    EXPECT_EQ(lab->getWisher()->getWish(1, 0), 0);
}

TEST(RoomCategory, RecordsItsRoomsOnceAndReadsStrictly)
{
    RoomCategory labs(QStringLiteral("Labs"));
    labs.id = 2;
    RoomInstance lab(QStringLiteral("Lab"));
    lab.id = 5;
    lab.setCategory(&labs);
    // The link is written on both sides, as the room's category id and in the category's list, and
    // repeating it must not add a second entry.
    lab.setCategory(&labs);
    EXPECT_EQ(lab.categoryID, "2");
    EXPECT_EQ(labs.roomIDs, QStringList({"5"}));
    lab.setCategory(nullptr);
    EXPECT_FALSE(lab.categoryID.has_value());

    labs.equipmentSpecs = {QStringLiteral("sinks")};
    labs.maxCapacity = 30;
    const Json json = labs.toJson();
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "name", "equipmentSpecs", "minCapacity", "maxCapacity", "roomIDs", "imported",
            "additional", "importParameters"}));
    EXPECT_EQ(RoomCategory::fromJson(json)->toJson(), json);
    // Ids are text here as well, so a number in the list is an error and is not converted.
    EXPECT_THROW(RoomCategory::fromJson(Json::parse(R"({"roomIDs": [4]})")), TypeError);
}

TEST_F(SchoolTest, ARoomFindsTheSessionsOfTheLecturesThatUseIt)
{
    Room* lab = addRoom(QStringLiteral("Lab"));
    Room* gym = addRoom(QStringLiteral("Gym"));
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 2);
    CourseLecture* sport = addLecture(*course, QStringLiteral("Sport"), 1);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    // Assigned to the group's lecture, whereas the gym below is assigned to the course lecture and
    // reaches the group by inheritance.
    groupLectureOf(*group, maths->id)->assignRoom(*lab);
    sport->assignRoom(*gym);

    EXPECT_EQ(lab->getSessions(), groupLectureOf(*group, maths->id)->sessions());
    // Inherited from the course lecture.
    EXPECT_EQ(gym->getSessions(), groupLectureOf(*group, sport->id)->sessions());
    // The group's room reaches the lectures without rooms of their own, not Lunch and Break.
    CourseLecture* art = addLecture(*course, QStringLiteral("Art"), 2);
    Room* home = addRoom(QStringLiteral("Home"));
    EXPECT_TRUE(group->setRoom(*home));
    // Maths has the lab and Sport inherits the gym, so Art is the one lecture left for the group's
    // room. Art was added after the group, which still has its own lecture for it.
    EXPECT_EQ(home->getSessions(), groupLectureOf(*group, art->id)->sessions());
}
