#include "kt01/import_export/fet/fet_importer.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "kt01/export/lesson_texts.h"
#include "kt01/import_export/fet/fet_fixture.h"
#include "kt01/import_export/json_names.h"
#include "kt01/objects/group_classes.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/kt_color.h"

namespace kt {
namespace {

using test::parseFetFixture;

ImporterResult importFixture(const QString& name)
{
    return FetImporter().build(parseFetFixture(name), QStringLiteral("School"));
}

std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Every id of the document's objects, in the order they are written.
void collectIds(const Json& value, std::vector<qint64>& ids)
{
    if (value.is_object()) {
        if (value.contains("id") && value["id"].is_number_integer() && !value.contains("startMinutes"))
            ids.push_back(value["id"].get<qint64>());
        for (const auto& [key, child] : value.items()) {
            if (key != "wisher")
                collectIds(child, ids);
        }
    } else if (value.is_array()) {
        for (const Json& child : value)
            collectIds(child, ids);
    }
}

const Json& groupNamed(const Json& school, const std::string& name)
{
    for (const Json& course : school["courses"]) {
        for (const Json& group : course["studentGroups"]) {
            if (group["name"] == name)
                return group;
        }
    }
    throw std::runtime_error("no group " + name);
}

using test::namesOf;

const Json& lectureOf(const Json& group, const std::string& subject)
{
    for (const Json& lecture : group["groupLectures"]) {
        if (lecture["name"] == subject)
            return lecture;
    }
    throw std::runtime_error("no lecture " + subject);
}

const Json& sessionById(const Json& school, const std::string& id)
{
    for (const Json& session : school["sessions"]) {
        if (std::to_string(session["id"].get<qint64>()) == id)
            return session;
    }
    throw std::runtime_error("no session " + id);
}

TEST(FetImporterTest, IdsFollowTheOrderOfCreationAcrossAllKinds)
{
    const ImporterResult result = importFixture(QStringLiteral("minimal.fet"));
    const Json& school = result.school;
    EXPECT_EQ(school["timeCollections"][0]["id"], 1);
    EXPECT_EQ(school["professors"][0]["id"], 2);
    EXPECT_EQ(school["professors"][1]["id"], 3);
    EXPECT_EQ(school["rooms"][0]["id"], 4);
    const Json& course = school["courses"][0];
    EXPECT_EQ(course["id"], 5);
    EXPECT_EQ(course["studentGroups"][0]["id"], 6);
    EXPECT_EQ(course["courseLectures"][0]["id"], 7);
    EXPECT_EQ(course["studentGroups"][0]["groupLectures"][0]["id"], 8);
    EXPECT_EQ(school["sessions"][0]["id"], 9);
    // Unique over every kind of object: 0 for the school, then 1 to 9.
    std::vector<qint64> ids;
    collectIds(school, ids);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(FetImporterTest, SchoolKeysAndRecordsInTheirOrder)
{
    const ImporterResult result = importFixture(QStringLiteral("minimal.fet"));
    const Json& school = result.school;
    EXPECT_EQ(keysOf(school),
        (std::vector<std::string>{"id", "name", "workingDays", "generateLunchSessions", "generateBreakSessions",
            "timeCollections", "courses", "rooms", "professors", "roomCategories", "meetings", "sessions"}));
    EXPECT_EQ(school["name"], "School");
    EXPECT_EQ(school["workingDays"], 2);
    EXPECT_EQ(
        school["rooms"][0].dump(), R"({"id":4,"name":"R1","numStudents":28,"wisher":{"wishes":[[0,0,0],[0,0,0]]}})");
    const Json& course = school["courses"][0];
    EXPECT_EQ(keysOf(course),
        (std::vector<std::string>{"id", "name", "courseCode", "timeCollectionID", "courseLectures", "studentGroups"}));
    EXPECT_EQ(course["courseLectures"][0].dump(),
        R"({"id":7,"name":"Maths","type":"simple","optional":false,"color":")"
            + KTColor::forName(QStringLiteral("Maths")).hex().toStdString()
            + R"(","distribution":[1],"sessionsPerWeek":1,"groupLectureIDs":["8"],"roomIDs":[],"sessionIDs":[],)"
              R"("wisher":{"wishes":[]}})");
    EXPECT_EQ(course["studentGroups"][0].dump(),
        R"({"id":6,"name":"7A","groupLectures":[{"id":8,"name":"Maths","type":"simple","courseLectureID":"7",)"
        R"("studentGroupID":"6","doOptional":true,"professorIDs":["2"],"roomIDs":["-10"],"sessionIDs":["9"]}],)"
        R"("professorIDs":[],"tutorProfessorID":null,"roomIDs":[],"color":"#00FF00","timeCollectionID":"1",)"
        R"("wisher":{"wishes":[[0,0,0],[0,0,0]]},"importParameters":{"classes":"[\"7A\"]"}})");
    EXPECT_EQ(school["sessions"][0].dump(),
        R"({"id":9,"type":"SimpleLectureSession","day":-1,"hour":-1,"length":1,"status":4,"lectureID":"8"})");
    EXPECT_EQ(result.count(u"teachers"), 2);
    EXPECT_EQ(result.count(u"rooms"), 1);
    EXPECT_EQ(result.count(u"years"), 1);
    EXPECT_EQ(result.count(u"classes"), 1);
    EXPECT_EQ(result.count(u"lectures"), 1);
    EXPECT_EQ(result.count(u"unplaced"), 1);
    EXPECT_TRUE(result.warnings.isEmpty());
}

TEST(FetImporterTest, SlotsFollowTheHourStarts)
{
    const ImporterResult result = importFixture(QStringLiteral("minimal.fet"));
    const Json& collection = result.school["timeCollections"][0];
    EXPECT_EQ(collection["name"], "FET");
    EXPECT_EQ(collection["days"], 2);
    EXPECT_EQ(collection["slotsPerDay"].dump(), "[3,3]");
    // The last hour lasts as long as the others.
    for (int day = 0; day < 2; ++day) {
        EXPECT_EQ(collection["intervals"][day].dump(),
            QStringLiteral(R"([{"day":%1,"startMinutes":480,"durationMinutes":50},{"day":%1,"startMinutes":530,)"
                           R"("durationMinutes":50},{"day":%1,"startMinutes":580,"durationMinutes":50}])")
                .arg(day)
                .toStdString());
    }
    EXPECT_EQ(collection["slotTypes"].dump(), "[[0,0,0],[0,0,0]]");
    EXPECT_FALSE(result.warnings.contains(appStrings()->importFetTimesInvented()));
}

// The slots of one day, as (start, duration) pairs, for hours of these names.
std::vector<std::pair<int, int>> slotTimesOf(std::initializer_list<const char*> names)
{
    FetData data;
    data.days = {QStringLiteral("D")};
    for (const char* name : names)
        data.hours.append(FetHour{QString::fromUtf8(name), fetHourTimes(QString::fromUtf8(name))});
    const Json collection = FetImporter().build(data, QStringLiteral("S")).school["timeCollections"][0];
    std::vector<std::pair<int, int>> slotTimes;
    for (const Json& slot : collection["intervals"][0])
        slotTimes.emplace_back(slot["startMinutes"].get<int>(), slot["durationMinutes"].get<int>());
    return slotTimes;
}

TEST(FetImporterTest, LabelledHourNamesGiveTheirClockTimes)
{
    // Each hour is named by its number, its start and the start of the same hour in another
    // part of the school; the first time is the hour's.
    const ImporterResult result = importFixture(QStringLiteral("labelled_hours.fet"));
    const Json& intervals = result.school["timeCollections"][0]["intervals"];
    ASSERT_EQ(intervals.size(), 2u);
    for (const Json& day : intervals) {
        std::vector<std::pair<int, int>> periods;
        for (const Json& slot : day)
            periods.emplace_back(slot["startMinutes"].get<int>(), slot["durationMinutes"].get<int>());
        const std::vector<std::pair<int, int>> expected{
            {495, 60}, {555, 75}, {630, 60}, {690, 75}, {765, 60}, {825, 60}};
        EXPECT_EQ(periods, expected);
    }
    EXPECT_FALSE(result.warnings.contains(appStrings()->importFetTimesInvented()));
}

TEST(FetImporterTest, HourNamesWithoutClockTimesAreTimedFromEightAndSaidSo)
{
    // Numbered hours, and times out of order, are no day's clock.
    const ImporterResult numbered = importFixture(QStringLiteral("placements.fet"));
    const std::vector<std::pair<int, int>> fromEight{{480, 60}, {540, 60}, {600, 60}, {660, 60}};
    EXPECT_EQ(numbered.school["timeCollections"][0]["intervals"][0][3]["startMinutes"], 660);
    EXPECT_TRUE(numbered.warnings.contains(appStrings()->importFetTimesInvented()));
    EXPECT_EQ(slotTimesOf({"first", "10:00", "09:00", "11:00"}), fromEight);
    // The warning is given once, whatever the number of hours.
    EXPECT_EQ(numbered.warnings.count(appStrings()->importFetTimesInvented()), 1);
}

TEST(FetImporterTest, AfternoonHoursOnATwelveHourClockFollowTheMorning)
{
    const std::vector<std::pair<int, int>> expected{{660, 70}, {730, 50}, {780, 60}, {840, 60}};
    EXPECT_EQ(slotTimesOf({"11:00", "12:10", "01:00", "2:00 - 3:00"}), expected);
    // Hours without a time share the gap up to the next time.
    const std::vector<std::pair<int, int>> shared{{450, 35}, {485, 35}, {520, 35}, {555, 60}};
    EXPECT_EQ(slotTimesOf({"07:30", "2nd", "3rd", "09:15"}), shared);
}

TEST(FetImporterTest, MorePeriodsThanTheDayHoldsAreMadeShorter)
{
    // 16 hours without times fill 08:00 to midnight; 20 share those hours.
    std::vector<const char*> names(20, "P");
    FetData data;
    data.days = {QStringLiteral("D")};
    for (const char* name : names)
        data.hours.append(FetHour{QString::fromLatin1(name), std::nullopt});
    const Json day = FetImporter().build(data, QStringLiteral("S")).school["timeCollections"][0]["intervals"][0];
    ASSERT_EQ(day.size(), 20u);
    for (std::size_t i = 0; i < day.size(); ++i) {
        EXPECT_EQ(day[i]["startMinutes"], 480 + 48 * static_cast<int>(i)) << i;
        EXPECT_EQ(day[i]["durationMinutes"], 48) << i;
    }
    EXPECT_EQ(slotTimesOf({"1", "2", "3"}).back(), (std::pair<int, int>{600, 60}));
}

TEST(FetImporterTest, NoDaysAndNoHoursGiveOneSlotFromEight)
{
    const ImporterResult result = importFixture(QStringLiteral("no_days_no_hours.fet"));
    const Json& school = result.school;
    EXPECT_EQ(school["workingDays"], 1);
    EXPECT_EQ(
        school["timeCollections"][0]["intervals"].dump(), R"([[{"day":0,"startMinutes":480,"durationMinutes":60}]])");
    EXPECT_EQ(school["professors"][0]["wisher"]["wishes"].dump(), "[[0]]");
    EXPECT_EQ(school["rooms"][0]["wisher"]["wishes"].dump(), "[[0]]");
    EXPECT_EQ(school["rooms"][0]["numStudents"], 0);
    EXPECT_EQ(groupNamed(school, "G1")["wisher"]["wishes"].dump(), "[[0]]");
    // A lesson of two hours does not fit in a day of one.
    EXPECT_TRUE(school["sessions"].empty());
    // With no hour names the one slot's time is made up, and the summary says so.
    EXPECT_EQ(result.warnings,
        (QStringList{QStringLiteral("Activities whose duration is not a whole number of hours from 1 to 1 were not "
                                    "imported: 1 activity, id 4."),
            appStrings()->importFetTimesInvented()}));
}

TEST(FetImporterTest, RequiredTimesOnKnownSlotsArePlaced)
{
    const ImporterResult result = importFixture(QStringLiteral("placements.fet"));
    const Json& school = result.school;
    const Json& lecture = lectureOf(groupNamed(school, "G1"), "Chemistry");
    struct Expected {
        int day;
        int hour;
        int length;
        int status;
    };
    // Activities 10 (locked Tue/3), 11 (not locked, but required at full weight Mon/1), 12
    // (locked on an unknown day) and 13 (its later, locked constraint Wed/4 replaces the earlier one).
    const Expected expected[] = {{1, 2, 2, 0}, {0, 0, 1, 0}, {-1, -1, 1, 4}, {2, 3, 1, 0}};
    ASSERT_EQ(lecture["sessionIDs"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Json& session = sessionById(school, lecture["sessionIDs"][i].get<std::string>());
        EXPECT_EQ(session["day"], expected[i].day) << i;
        EXPECT_EQ(session["hour"], expected[i].hour) << i;
        EXPECT_EQ(session["length"], expected[i].length) << i;
        EXPECT_EQ(session["status"], expected[i].status) << i;
        // The subject's preferred room.
        EXPECT_EQ(session["roomID"], school["rooms"][0]["id"].dump()) << i;
    }
    EXPECT_EQ(lecture["roomIDs"].dump(), "[\"" + school["rooms"][0]["id"].dump() + "\"]");
    EXPECT_EQ(result.count(u"placed"), 3);
    EXPECT_EQ(result.count(u"unplaced"), 1);
    // The rule naming a room the file does not list holds nothing: it is not counted as mapped.
    EXPECT_EQ(result.warnings,
        (QStringList{
            QStringLiteral("Room rules that name rooms missing from the room list were not imported: Elsewhere."),
            appStrings()->importFetTimesInvented(),
            QStringLiteral("Mapped constraints: 0 teacher + 0 student availability blocks, 1 preferred rooms, 4 "
                           "locked placements."),
            QStringLiteral("1 FET constraint(s) of 1 type(s) were not imported and need review in Kestrune: "
                           "SubjectActivityTagPreferredRoom (1)."),
        }))
        << result.warnings.join(u'\n').toStdString();
}

std::string roomIdNamed(const Json& school, const std::string& name)
{
    for (const Json& room : school["rooms"]) {
        if (room["name"] == name)
            return room["id"].dump();
    }
    throw std::runtime_error("no room " + name);
}

// The rooms of the sessions of a group's lecture, in the order of its activities ("" for none).
std::vector<std::string> sessionRooms(const Json& school, const std::string& group, const std::string& subject)
{
    std::vector<std::string> rooms;
    for (const Json& id : lectureOf(groupNamed(school, group), subject)["sessionIDs"]) {
        const Json& session = sessionById(school, id.get<std::string>());
        rooms.push_back(session.contains("roomID") ? session["roomID"].get<std::string>() : std::string());
    }
    return rooms;
}

TEST(FetImporterTest, TheMostSpecificRoomRuleOfAnActivityDecidesItsRoom)
{
    const ImporterResult result = importFixture(QStringLiteral("rooms.fet"));
    const Json& school = result.school;
    const auto room = [&](const char* name) { return roomIdNamed(school, name); };
    struct Case {
        const char* group;
        const char* subject;
        std::vector<std::string> sessions;
        std::string lectureRooms;
    };
    const Case cases[] = {
        // The teacher's home room, and the activity's own (locked) room over it.
        {"G1", "Maths", {room("R3"), room("R1")}, R"(["-10"])"},
        // The room of the subject with the activity's tag, over the subject's room.
        {"G2", "Chem", {room("Lab"), room("R2")}, R"(["-10"])"},
        // The students' home room; a choice of two rooms outranks it and cannot be held.
        {"Y2", "Art", {room("R4"), ""}, R"(["-10"])"},
        // Home rooms hold only the lessons their teacher gives alone, or their students have
        // on their own: neither the lesson Ada shares with Bo nor the one of Y2 with G1 (a block
        // led by Y2, which G1 takes in a second lecture).
        {"G1", "Choir", {""}, R"(["-10"])"},
        {"G1", "Choir (2)", {""}, R"(["-10"])"},
        {"Y2", "Choir", {""}, R"(["-10"])"},
        // No rule, and a rule below full weight: any room.
        {"G1", "Music", {""}, R"(["-10"])"},
        {"G2", "PE", {""}, R"(["-10"])"},
        // Two rules of the activity's tag leave one room they share; a lecture whose sessions
        // share one room holds it.
        {"G2", "Drama", {room("Lab")}, "[\"" + room("Lab") + "\"]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionRooms(school, c.group, c.subject), c.sessions) << c.subject;
        EXPECT_EQ(lectureOf(groupNamed(school, c.group), c.subject)["roomIDs"].dump(), c.lectureRooms) << c.subject;
    }
    // The school has rooms, so it uses them.
    EXPECT_FALSE(school.contains("isUseRooms"));
}

TEST(FetImporterTest, RoomRulesOfSeveralTagsAreIntersected)
{
    FetData data;
    data.years.append(FetYear{QStringLiteral("Y"), {}});
    for (const char* room : {"R1", "R2", "R3"})
        data.rooms.append(FetRoom{QString::fromLatin1(room), {}});
    const auto rule = [](QStringList rooms) { return FetRoomRule{std::move(rooms), false}; };
    data.roomRules.tags[QStringLiteral("t1")].append(rule({QStringLiteral("R1"), QStringLiteral("R2")}));
    data.roomRules.tags[QStringLiteral("t2")].append(rule({QStringLiteral("R3"), QStringLiteral("R2")}));
    data.roomRules.tags[QStringLiteral("t3")].append(rule({QStringLiteral("R3")}));
    // A rule built without the parser may name a room twice, or one the file does not list.
    data.roomRules.tags[QStringLiteral("t4")].append(rule({QStringLiteral("R1"), QStringLiteral("R1")}));
    data.roomRules.tags[QStringLiteral("t5")].append(rule({QStringLiteral("R9")}));
    data.roomRules.tags[QStringLiteral("t6")].append(rule({}));
    struct Case {
        QStringList tags;
        std::string room;  // "" for none
    };
    // The rooms of one tag's rules are worked out once and shared by every activity of the tag.
    const Case cases[] = {
        {{QStringLiteral("t1"), QStringLiteral("t2")}, "R2"},
        {{QStringLiteral("t2"), QStringLiteral("t1")}, "R2"},
        {{QStringLiteral("t1"), QStringLiteral("t3")}, ""},
        {{QStringLiteral("t3")}, "R3"},
        {{QStringLiteral("t1")}, ""},
        {{QStringLiteral("t4")}, "R1"},
        {{QStringLiteral("t4"), QStringLiteral("t1")}, "R1"},
        {{QStringLiteral("t5")}, ""},
        {{QStringLiteral("t6")}, ""},
    };
    for (qint64 id = 1; const Case& c : cases) {
        FetActivity activity{id++, {}, QStringLiteral("Art"), {QStringLiteral("Y")}, 1, true};
        activity.activityTags = c.tags;
        data.activities.append(activity);
    }
    const Json school = FetImporter().build(data, QStringLiteral("S")).school;
    // Each activity is a lecture of its own, so the sessions follow the activities.
    const Json& sessions = school["sessions"];
    ASSERT_EQ(sessions.size(), std::size(cases));
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const std::string room = sessions[i].contains("roomID") ? sessions[i]["roomID"].get<std::string>() : "";
        EXPECT_EQ(room, cases[i].room.empty() ? std::string() : roomIdNamed(school, cases[i].room)) << i;
    }
}

TEST(FetImporterTest, RoomRulesALectureCannotHoldAreCountedAsUnmapped)
{
    const FetData data = parseFetFixture(QStringLiteral("rooms.fet"));
    std::vector<std::pair<QString, qint64>> counts(data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    // A choice of rooms, and a preference below full weight. The switched-off unavailability
    // and the constraint of no weight change nothing and are not counted.
    const std::vector<std::pair<QString, qint64>> expected{
        {QStringLiteral("ConstraintActivityPreferredRooms"), 1},
        {QStringLiteral("ConstraintActivityPreferredRoom"), 1},
        {QStringLiteral("ConstraintActivityTagPreferredRooms"), 1},
    };
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(data.teacherUnavailability.isEmpty());
}

TEST(FetImporterTest, BreaksAndRoomUnavailabilityBecomeImpossibleWishes)
{
    const Json school = importFixture(QStringLiteral("rooms.fet")).school;
    // The break (Tue, hour 2) holds for every teacher, group and room; R1 is also closed on Mon, hour 1.
    const std::string breakOnly = "[[0,0],[0,2]]";
    for (const Json& professor : school["professors"])
        EXPECT_EQ(professor["wisher"]["wishes"].dump(), breakOnly) << professor["name"];
    for (const char* group : {"G1", "G2", "Y2"})
        EXPECT_EQ(groupNamed(school, group)["wisher"]["wishes"].dump(), breakOnly) << group;
    for (const Json& room : school["rooms"]) {
        EXPECT_EQ(room["wisher"]["wishes"].dump(), room["name"] == "R1" ? "[[2,0],[0,2]]" : breakOnly) << room["name"];
    }
}

TEST(FetImporterTest, ASchoolWithoutRoomsDoesNotUseRooms)
{
    FetData data;
    data.days = {QStringLiteral("Mon")};
    data.years.append(FetYear{QStringLiteral("Y"), {}});
    data.activities.append(FetActivity{1, {}, QStringLiteral("Art"), {QStringLiteral("Y")}, 1, true});
    const Json school = FetImporter().build(data, QStringLiteral("S")).school;
    EXPECT_EQ(school["isUseRooms"], false);
    EXPECT_EQ(lectureOf(groupNamed(school, "Y"), "Art")["roomIDs"].dump(), "[]");
    EXPECT_FALSE(school["sessions"][0].contains("roomID"));
}

TEST(FetImporterTest, TheSmallestStudentSetsBecomeTheGroups)
{
    const ImporterResult result = importFixture(QStringLiteral("students.fet"));
    const Json& school = result.school;
    ASSERT_EQ(school["courses"].size(), 2u);
    const Json& y1 = school["courses"][0];
    EXPECT_EQ(y1["name"], "Y1");
    // Y1 A is divided, so its subgroups are groups of their own; Y1 B and Y1 C are not.
    EXPECT_EQ(namesOf(y1["studentGroups"]), (std::vector<std::string>{"Y1 A boys", "Y1 A girls", "Y1 B", "Y1 C"}));
    // Music: the subgroup's activity goes to that subgroup alone, the group's to Y1 B.
    const Json& music = y1["courseLectures"][0];
    EXPECT_EQ(music["name"], "Music");
    EXPECT_EQ(music["optional"], true);
    EXPECT_EQ(music["sessionsPerWeek"], 1);
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 A boys"), "Music")["sessionIDs"].size(), 1u);
    // Only the groups that take a lecture have a group lecture of it.
    EXPECT_EQ(namesOf(groupNamed(school, "Y1 A girls")["groupLectures"]), std::vector<std::string>{"Sport"});
    EXPECT_EQ(music["groupLectureIDs"].size(), 2u);
    // Unknown teacher names are dropped.
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 B"), "Music")["professorIDs"].dump(), "[\"3\"]");
    // Sport: the year's activity reaches all four groups, Y1 A's two more reach both subgroups.
    const Json& sport = y1["courseLectures"][1];
    EXPECT_EQ(sport["optional"], false);
    EXPECT_EQ(sport["sessionsPerWeek"], 3);
    EXPECT_EQ(sport["distribution"].dump(), "[1,1,1]");
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 A boys"), "Sport")["sessionIDs"].size(), 3u);
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 A girls"), "Sport")["sessionIDs"].size(), 3u);
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 B"), "Sport")["sessionIDs"].size(), 1u);
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 C"), "Sport")["sessionIDs"].size(), 1u);
    EXPECT_EQ(result.count(u"optional"), 1);
    EXPECT_EQ(result.count(u"lectures"), 3);
    EXPECT_EQ(result.count(u"classes"), 5);
    // One session for each imported activity, however many groups it reaches.
    EXPECT_EQ(result.count(u"unplaced"), 6);
}

TEST(FetImporterTest, AnActivityOfSeveralGroupsIsOneBlock)
{
    const ImporterResult result = importFixture(QStringLiteral("students.fet"));
    const Json& school = result.school;
    std::vector<const Json*> blocks;
    for (const Json& session : school["sessions"]) {
        if (session["type"] == "MultiSession")
            blocks.push_back(&session);
    }
    // Sport for Y1 (four groups) and twice for Y1 A (both subgroups).
    ASSERT_EQ(blocks.size(), 3u);
    const Json& yearBlock = *blocks[0];
    EXPECT_EQ(yearBlock["status"], 4);
    EXPECT_EQ(yearBlock["weekPattern"], 2);
    EXPECT_EQ(yearBlock["childSessionIDs"], yearBlock["childSession2IDs"]);
    const std::vector<std::string> groups{"Y1 A boys", "Y1 A girls", "Y1 B", "Y1 C"};
    ASSERT_EQ(yearBlock["childSessionIDs"].size(), groups.size());
    const std::string blockId = std::to_string(yearBlock["id"].get<qint64>());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Json& lecture = lectureOf(groupNamed(school, groups[i]), "Sport");
        const Json& child = sessionById(school, yearBlock["childSessionIDs"][i].get<std::string>());
        // The child belongs to its group's lecture, which lists the block in its place.
        EXPECT_EQ(child["lectureID"], lecture["id"].dump()) << groups[i];
        EXPECT_EQ(child["day"], -1) << groups[i];
        EXPECT_EQ(lecture["sessionIDs"][0], blockId) << groups[i];
        EXPECT_EQ(lecture["numSynchronisations"], i < 2 ? 3 : 1) << groups[i];
    }
    // The teacher is named once, in the lecture of the block's first group.
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 A boys"), "Sport")["professorIDs"].dump(), "[\"2\"]");
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 B"), "Sport")["professorIDs"].dump(), "[]");
    EXPECT_EQ(lectureOf(groupNamed(school, "Y1 B"), "Sport")["doOptional"], true);
}

TEST(FetImporterTest, AYearWithoutGroupsIsOneClass)
{
    const ImporterResult result = importFixture(QStringLiteral("students.fet"));
    const Json& y2 = result.school["courses"][1];
    EXPECT_EQ(y2["name"], "Y2");
    ASSERT_EQ(y2["studentGroups"].size(), 1u);
    const Json& group = y2["studentGroups"][0];
    EXPECT_EQ(group["name"], "Y2");
    const Json& history = lectureOf(group, "History");
    EXPECT_EQ(history["sessionIDs"].size(), 1u);
    EXPECT_EQ(history["professorIDs"].dump(), "[\"3\"]");
    // The year's unavailability reaches the group.
    EXPECT_EQ(group["wisher"]["wishes"].dump(), "[[2,0],[0,0]]");
    EXPECT_EQ(result.count(u"years"), 2);
    EXPECT_EQ(result.count(u"classes"), 5);
}

TEST(FetImporterTest, UnavailabilityBecomesImpossibleWishes)
{
    const ImporterResult result = importFixture(QStringLiteral("students.fet"));
    const Json& school = result.school;
    EXPECT_EQ(school["professors"][0]["name"], "Ada");
    EXPECT_EQ(school["professors"][0]["wisher"]["wishes"].dump(), "[[0,2],[2,0]]");
    // The stranger is no teacher of the file: no grid changes, but the block is counted.
    EXPECT_EQ(school["professors"][1]["wisher"]["wishes"].dump(), "[[0,0],[0,0]]");
    // Y1 reaches every group; the subgroup "Y1 A girls" reaches itself, not its sister.
    EXPECT_EQ(groupNamed(school, "Y1 A girls")["wisher"]["wishes"].dump(), "[[2,0],[0,2]]");
    EXPECT_EQ(groupNamed(school, "Y1 A boys")["wisher"]["wishes"].dump(), "[[0,0],[0,2]]");
    EXPECT_EQ(groupNamed(school, "Y1 B")["wisher"]["wishes"].dump(), "[[0,0],[0,2]]");
    EXPECT_EQ(groupNamed(school, "Y1 C")["wisher"]["wishes"].dump(), "[[0,0],[0,2]]");
}

TEST(FetImporterTest, LecturesHoldTheUnavailabilityOfTheirGroupsWhereItIsExact)
{
    // Y's groups A and B share Maths, and only A is unavailable on Monday's first hour; Z, one
    // class, is unavailable on Tuesday's second; Tuesday's first hour is a break; Music is one
    // block of A and Z.
    FetData data;
    data.days = {QStringLiteral("Mon"), QStringLiteral("Tue")};
    data.hours = {FetHour{QStringLiteral("1"), {}}, FetHour{QStringLiteral("2"), {}}};
    data.teachers = {QStringLiteral("T")};
    data.years.append(
        FetYear{QStringLiteral("Y"), {FetGroup{QStringLiteral("A"), {}}, FetGroup{QStringLiteral("B"), {}}}});
    data.years.append(FetYear{QStringLiteral("Z"), {}});
    data.studentSetUnavailability[QStringLiteral("A")].add(QStringLiteral("0:0"));
    data.studentSetUnavailability[QStringLiteral("Z")].add(QStringLiteral("1:1"));
    data.breakTimes.add(QStringLiteral("1:0"));
    const QStringList teacher{QStringLiteral("T")};
    data.activities.append(FetActivity{1, teacher, QStringLiteral("Maths"), {QStringLiteral("A")}, 1, true});
    data.activities.append(FetActivity{2, teacher, QStringLiteral("Maths"), {QStringLiteral("B")}, 1, true});
    data.activities.append(FetActivity{3, teacher, QStringLiteral("Art"), {QStringLiteral("Z")}, 1, true});
    data.activities.append(
        FetActivity{4, teacher, QStringLiteral("Music"), {QStringLiteral("A"), QStringLiteral("Z")}, 1, true});
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const auto lectureGrid = [&](int course, const std::string& name) {
        for (const Json& lecture : result.school["courses"][course]["courseLectures"]) {
            if (lecture["name"] == name)
                return lecture["wisher"]["wishes"].dump();
        }
        return std::string("no lecture");
    };
    // Maths may not forbid A's hour to B: it keeps the break alone, and A's unavailability is
    // not held. Art and the block (in both groups' lectures) hold Z's, the block A's too.
    EXPECT_EQ(lectureGrid(0, "Maths"), "[[0,0],[2,0]]");
    EXPECT_EQ(lectureGrid(0, "Music"), "[[2,0],[2,2]]");
    EXPECT_EQ(lectureGrid(1, "Art"), "[[0,0],[2,2]]");
    EXPECT_EQ(lectureGrid(1, "Music"), "[[2,0],[2,2]]");
    std::vector<std::pair<QString, qint64>> counts(
        result.unmappedConstraints.begin(), result.unmappedConstraints.end());
    const std::vector<std::pair<QString, qint64>> expected{
        {QStringLiteral("ConstraintStudentsSetNotAvailableTimes"), 1}};
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(result.warnings.contains(
        QStringLiteral("Mapped constraints: 0 teacher + 1 student availability blocks, 0 preferred rooms, 0 locked "
                       "placements.")))
        << result.warnings.join(u'\n').toStdString();
}

TEST(FetImporterTest, EverySkippedActivityIsNamedInAWarning)
{
    const ImporterResult result = importFixture(QStringLiteral("students.fet"));
    EXPECT_EQ(result.warnings,
        (QStringList{
            QStringLiteral("Some activities referenced an unknown student set and were skipped: 1 activity, id 7."),
            QStringLiteral("Inactive activities were not imported: 1 activity, id 8."),
            QStringLiteral("Activities without a subject were not imported: 1 activity, id 9."),
            QStringLiteral("Activities that name teachers missing from the teacher list were imported without them: "
                           "1 activity, id 2."),
            appStrings()->importFetTimesInvented(),
            QStringLiteral("Mapped constraints: 2 teacher + 3 student availability blocks, 0 preferred rooms, 0 locked "
                           "placements."),
            QStringLiteral(
                "1 subject(s) are taught to only some classes of their year; imported as optional lectures."),
        }));
}

// A FET file of two days of three hours with the given lists (teachers, students, rooms,
// activities and constraints), imported.
ImporterResult importLists(const QString& lists)
{
    const QString text =
        QStringLiteral("<fet><Days_List><Day><Name>Mon</Name></Day><Day><Name>Tue</Name></Day></Days_List>"
                       "<Hours_List><Hour><Name>1</Name></Hour><Hour><Name>2</Name></Hour><Hour><Name>3</Name></Hour></"
                       "Hours_List>")
        + lists + QStringLiteral("</fet>");
    return FetImporter().build(FetXmlParser::parse(text), QStringLiteral("S"));
}

QString activityXml(qint64 id, const QString& teachers, const QString& duration = QStringLiteral("1"))
{
    return QStringLiteral("<Activity><Id>%1</Id>%2<Subject>Art</Subject><Students>Y</Students><Duration>%3</Duration>"
                          "</Activity>")
        .arg(id)
        .arg(teachers, duration);
}

TEST(FetImporterTest, FaultyRecordsAreNamedInAWarningOncePerKind)
{
    const QString ann = QStringLiteral("<Teacher>Ann</Teacher>");
    const QString teachers = QStringLiteral("<Teachers_List><Teacher><Name>Ann</Name></Teacher>%1</Teachers_List>");
    const QString year = QStringLiteral("<Students_List><Year><Name>Y</Name></Year></Students_List>");
    struct Case {
        QString lists;
        QString warning;
        std::function<void(const ImporterResult&)> check;
    };
    const Case cases[] = {
        // An activity naming an unknown teacher keeps the teachers the file lists.
        {teachers.arg(QString()) + year + QStringLiteral("<Activities_List>")
                + activityXml(1, ann + QStringLiteral("<Teacher>Ghost</Teacher>")) + activityXml(2, ann)
                + activityXml(3, QStringLiteral("<Teacher>Ghost</Teacher>")) + QStringLiteral("</Activities_List>"),
            QStringLiteral("Activities that name teachers missing from the teacher list were imported without them: "
                           "2 activities, ids 1, 3."),
            [](const ImporterResult& result) {
                EXPECT_EQ(lectureOf(groupNamed(result.school, "Y"), "Art")["professorIDs"].dump(), R"(["2"])");
                EXPECT_EQ(result.count(u"placed") + result.count(u"unplaced"), 3);
            }},
        // Two teachers of one name are one teacher.
        {teachers.arg(QStringLiteral("<Teacher><Name>Ann</Name></Teacher><Teacher><Name>Bo</Name></Teacher>"
                                     "<Teacher><Name>Bo</Name></Teacher><Teacher><Name>Ann</Name></Teacher>")),
            QStringLiteral("Teachers listed more than once were imported once: Ann, Bo."),
            [](const ImporterResult& result) {
                EXPECT_EQ(namesOf(result.school["professors"]), (std::vector<std::string>{"Ann", "Bo"}));
                EXPECT_EQ(result.count(u"teachers"), 2);
            }},
        // Two rooms of one name are one room, with the first one's capacity.
        {QStringLiteral("<Rooms_List><Room><Name>R</Name><Capacity>20</Capacity></Room>"
                        "<Room><Name>R</Name><Capacity>30</Capacity></Room></Rooms_List>"),
            QStringLiteral("Rooms listed more than once were imported once, with the first one's capacity: R."),
            [](const ImporterResult& result) {
                ASSERT_EQ(result.school["rooms"].size(), 1u);
                EXPECT_EQ(result.school["rooms"][0]["numStudents"], 20);
                EXPECT_EQ(result.count(u"rooms"), 1);
            }},
        // A room rule naming a room the file does not list holds nothing and needs review.
        {QStringLiteral("<Rooms_List><Room><Name>R</Name></Room></Rooms_List>") + year
                + QStringLiteral("<Activities_List>") + activityXml(1, QString())
                + QStringLiteral("</Activities_List><Space_Constraints_List>"
                                 "<ConstraintSubjectPreferredRoom><Subject>Art</Subject><Room>Nowhere</Room>"
                                 "</ConstraintSubjectPreferredRoom></Space_Constraints_List>"),
            QStringLiteral("Room rules that name rooms missing from the room list were not imported: Nowhere."),
            [](const ImporterResult& result) {
                EXPECT_FALSE(result.school["sessions"][0].contains("roomID"));
                EXPECT_EQ(*result.unmappedConstraints.find(QStringLiteral("ConstraintSubjectPreferredRoom")), 1);
                EXPECT_FALSE(result.warnings.join(u' ').contains(QStringLiteral("Mapped constraints")));
            }},
        // A duration that is no whole number of hours within the day of three hours is no length
        // to guess: the activity is left out and named.
        {year + QStringLiteral("<Activities_List>") + activityXml(1, QString(), QStringLiteral("0"))
                + activityXml(2, QString(), QStringLiteral("-3")) + activityXml(3, QString(), QStringLiteral("two"))
                + activityXml(4, QString(), QStringLiteral("2147483648"))
                + activityXml(5, QString(), QStringLiteral("1000000000"))
                + activityXml(6, QString(), QStringLiteral("1e9")) + activityXml(7, QString(), QStringLiteral("4"))
                + activityXml(8, QString(), QStringLiteral("3")) + QStringLiteral("</Activities_List>"),
            QStringLiteral("Activities whose duration is not a whole number of hours from 1 to 3 were not imported: "
                           "7 activities, ids 1, 2, 3, 4, 5, 6, 7."),
            [](const ImporterResult& result) {
                ASSERT_EQ(result.school["sessions"].size(), 1u);
                EXPECT_EQ(result.school["sessions"][0]["length"], 3);
            }},
    };
    for (const Case& c : cases) {
        const ImporterResult result = importLists(c.lists);
        EXPECT_EQ(result.warnings.count(c.warning), 1) << result.warnings.join(u'\n').toStdString();
        c.check(result);
    }
}

// A virtual room stands for one real room of each of its sets, so several activities may be in
// it at once; as a room of ours it would hold one session at a time and the school could lose
// its timetable. Its lessons get no room, and the rule that names it needs review.
TEST(FetImporterTest, ALessonOfAVirtualRoomGetsNoRoom)
{
    const QString lesson = QStringLiteral(
        "<Activity><Id>%1</Id><Subject>%2</Subject><Students>Y</Students><Duration>1</Duration></Activity>");
    const QString preferredRoom =
        QStringLiteral("<ConstraintSubjectPreferredRoom><Weight_Percentage>100</Weight_Percentage><Subject>%1</Subject>"
                       "<Room>%2</Room></ConstraintSubjectPreferredRoom>");
    const ImporterResult result =
        importLists(QStringLiteral("<Students_List><Year><Name>Y</Name></Year></Students_List>"
                                   "<Rooms_List><Room><Name>Gym</Name></Room>"
                                   "<Room><Name>Sports</Name><Virtual>true</Virtual><Number_of_Sets_of_Real_Rooms>1"
                                   "</Number_of_Sets_of_Real_Rooms><Set_of_Real_Rooms><Number_of_Real_Rooms>1"
                                   "</Number_of_Real_Rooms><Real_Room>Gym</Real_Room></Set_of_Real_Rooms></Room>"
                                   "</Rooms_List><Activities_List>")
            + lesson.arg(1).arg(QStringLiteral("PE")) + lesson.arg(2).arg(QStringLiteral("Dance"))
            + QStringLiteral("</Activities_List><Space_Constraints_List>")
            + preferredRoom.arg(QStringLiteral("PE"), QStringLiteral("Sports"))
            + preferredRoom.arg(QStringLiteral("Dance"), QStringLiteral("Gym"))
            + QStringLiteral("</Space_Constraints_List>"));

    const Json& school = result.school;
    EXPECT_EQ(sessionRooms(school, "Y", "PE"), std::vector<std::string>{""});
    EXPECT_EQ(sessionRooms(school, "Y", "Dance"), std::vector<std::string>{roomIdNamed(school, "Gym")});
    const std::vector<std::pair<QString, qint64>> unmapped(
        result.unmappedConstraints.begin(), result.unmappedConstraints.end());
    EXPECT_EQ(
        unmapped, (std::vector<std::pair<QString, qint64>>{{QStringLiteral("ConstraintSubjectPreferredRoom"), 1}}));
}

TEST(FetImporterTest, ActivitiesWithoutStudentsBecomeMeetingsOfTheirTeachers)
{
    const QString duty = QStringLiteral("<Activity><Id>%1</Id>%2<Subject>Duty</Subject>%3<Duration>%4</Duration>"
                                        "</Activity>");
    const QString ann = QStringLiteral("<Teacher>Ann</Teacher>");
    const QString bo = QStringLiteral("<Teacher>Bo</Teacher>");
    const ImporterResult result = importLists(
        QStringLiteral("<Teachers_List><Teacher><Name>Ann</Name></Teacher><Teacher><Name>Bo</Name></Teacher>"
                       "</Teachers_List><Activities_List>")
        + duty.arg(QStringLiteral("1"), ann, QString(), QStringLiteral("2"))
        + duty.arg(QStringLiteral("2"), ann, QStringLiteral("<Students></Students>"), QStringLiteral("1"))
        + duty.arg(QStringLiteral("3"), bo + ann, QString(), QStringLiteral("1"))
        + duty.arg(QStringLiteral("4"), QStringLiteral("<Teacher>Ghost</Teacher>"), QString(), QStringLiteral("1"))
        + QStringLiteral("</Activities_List><Time_Constraints_List><ConstraintActivityPreferredStartingTime>"
                         "<Activity_Id>1</Activity_Id><Preferred_Day>Tue</Preferred_Day><Preferred_Hour>2"
                         "</Preferred_Hour><Permanently_Locked>true</Permanently_Locked>"
                         "</ConstraintActivityPreferredStartingTime></Time_Constraints_List>"));
    EXPECT_EQ(result.warnings,
        (QStringList{
            QStringLiteral("Activities without a student set were imported as meetings of their teachers: 3 "
                           "activities, ids 1, 2, 3."),
            QStringLiteral("No solver places meetings, so these activities must be placed by hand: 2 activities, "
                           "ids 2, 3."),
            QStringLiteral("Activities with neither a student set nor a known teacher were not imported: 1 activity, "
                           "id 4."),
            QStringLiteral("Activities that name teachers missing from the teacher list were imported without them: "
                           "1 activity, id 4."),
            appStrings()->importFetTimesInvented(),
            QStringLiteral("Mapped constraints: 0 teacher + 0 student availability blocks, 0 preferred rooms, 1 "
                           "locked placements."),
        }))
        << result.warnings.join(u'\n').toStdString();
    EXPECT_EQ(result.school["meetings"].size(), 2u);
    EXPECT_EQ(result.count(u"placed"), 1);
    EXPECT_EQ(result.count(u"unplaced"), 2);

    // The opened document holds the meetings with their teachers and times, placed where the
    // file locks them.
    const std::unique_ptr<School> school = School::fromJson(result.school);
    const std::vector<Meeting*> meetings = school->meetings();
    ASSERT_EQ(meetings.size(), 2u);
    struct Expected {
        const char* name;
        std::vector<std::string> teachers;
        std::vector<std::tuple<int, int, int>> sessions;  // day, hour, length
    };
    const Expected expected[] = {
        {"Duty (Ann)", {"Ann"}, {{1, 1, 2}, {-1, -1, 1}}},
        {"Duty (Bo, Ann)", {"Ann", "Bo"}, {{-1, -1, 1}}},
    };
    for (const Expected& e : expected) {
        const auto found = std::find_if(meetings.begin(), meetings.end(),
            [&](const Meeting* meeting) { return meeting->name() == QString::fromUtf8(e.name); });
        ASSERT_NE(found, meetings.end()) << e.name;
        std::vector<std::string> teachers;
        for (const Professor* teacher : (*found)->participants())
            teachers.push_back(teacher->name().toStdString());
        EXPECT_EQ(teachers, e.teachers) << e.name;
        std::vector<std::tuple<int, int, int>> sessions;
        for (const Session* session : (*found)->getSessions())
            sessions.emplace_back(session->day, session->hour, session->getLength());
        EXPECT_EQ(sessions, e.sessions) << e.name;
    }
}

TEST(FetImporterTest, AGroupOfOneNameIsOneGroupWhereverTheFileListsIt)
{
    const ImporterResult result = importLists(QStringLiteral(
        "<Students_List><Year><Name>Y1</Name><Group><Name>A</Name></Group><Group><Name>A</Name></Group></Year>"
        "<Year><Name>Y2</Name><Group><Name>A</Name></Group><Group><Name>B</Name></Group></Year></Students_List>"));
    EXPECT_EQ(result.count(u"classes"), 2);
    EXPECT_EQ(namesOf(result.school["courses"][0]["studentGroups"]), std::vector<std::string>{"A"});
    EXPECT_EQ(namesOf(result.school["courses"][1]["studentGroups"]), std::vector<std::string>{"B"});
}

TEST(FetImporterTest, LongListsOfSkippedActivitiesAreCut)
{
    FetData data;
    for (qint64 id = 1; id <= 25; ++id)
        data.activities.append(FetActivity{id, {}, QStringLiteral("S"), {QStringLiteral("nobody")}, 1, true});
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    ASSERT_EQ(result.warnings.size(), 2);
    EXPECT_EQ(result.warnings[0],
        QStringLiteral(
            "Some activities referenced an unknown student set and were skipped: 25 activities, ids 1, 2, 3, "
            "4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, ...."));
    EXPECT_EQ(result.warnings[1], appStrings()->importFetTimesInvented());
}

TEST(FetImporterTest, UnmappedConstraintsAreSummedAndTheThreeLargestListed)
{
    const ImporterResult result = importFixture(QStringLiteral("unmapped.fet"));
    EXPECT_EQ(result.warnings,
        (QStringList{appStrings()->importFetTimesInvented(),
            QStringLiteral("12 FET constraint(s) of 6 type(s) were not imported and need review in Kestrune: "
                           "TeacherMaxGapsPerWeek (5), MinDaysBetweenActivities (2), StudentsSetHomeRoom (2).")}));
}

TEST(FetImporterTest, ActivitiesShareALectureOnlyWhereTheFileRequiresDifferentDays)
{
    const ImporterResult result = importFixture(QStringLiteral("days.fet"));
    const Json& school = result.school;
    const Json& course = school["courses"][0];
    EXPECT_EQ(namesOf(course["courseLectures"]),
        (std::vector<std::string>{"Maths", "Maths (2)", "Maths (3)", "French", "French (2)", "Physics", "Art",
            "Art (2)", "Sport", "Sport (2)", "Music"}));
    EXPECT_EQ(result.count(u"lectures"), 11);
    struct Case {
        const char* group;
        const char* lecture;
        std::size_t sessions;
    };
    const Case cases[] = {
        // Required on three different days: one lecture.
        {"G", "Maths", 3},
        // A wish for other days is no requirement, and no rule at all leaves them free too.
        {"G", "Maths (2)", 1},
        {"G", "Maths (3)", 1},
        {"G", "French", 1},
        {"G", "French (2)", 1},
        // Two days apart implies different days.
        {"G", "Physics", 2},
        // Different days, but other teachers: a lecture has one set of teachers.
        {"G", "Art", 1},
        {"G", "Art (2)", 1},
        // The year's two lessons, in H too; H's own one follows a lecture of its own.
        {"G", "Sport", 2},
        {"H", "Sport", 2},
        {"H", "Sport (2)", 1},
        {"H", "Music", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lectureOf(groupNamed(school, c.group), c.lecture)["sessionIDs"].size(), c.sessions)
            << c.group << " " << c.lecture;
    }
    // G takes no "Sport (2)", so it has no group lecture of it.
    EXPECT_EQ(namesOf(groupNamed(school, "G")["groupLectures"]),
        (std::vector<std::string>{
            "Maths", "Maths (2)", "Maths (3)", "French", "French (2)", "Physics", "Art", "Art (2)", "Sport"}));
    // A course lecture takes the most sessions one group has of it.
    EXPECT_EQ(course["courseLectures"][0]["sessionsPerWeek"], 3);
    EXPECT_EQ(course["courseLectures"][1]["sessionsPerWeek"], 1);
}

TEST(FetImporterTest, DayRulesTheLecturesCannotHoldAreCountedAsUnmapped)
{
    const ImporterResult result = importFixture(QStringLiteral("days.fet"));
    // Held: Maths over three days, and Music, whose other activity is inactive. Not held: the
    // wish, the two days of Physics, Art of two teachers, and Sport, which H has in two lectures.
    // The switched-off rule is not counted.
    std::vector<std::pair<QString, qint64>> counts(
        result.unmappedConstraints.begin(), result.unmappedConstraints.end());
    const std::vector<std::pair<QString, qint64>> expected{{QStringLiteral("ConstraintMinDaysBetweenActivities"), 4}};
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(result.warnings.contains(
        QStringLiteral("4 FET constraint(s) of 1 type(s) were not imported and need review in Kestrune: "
                       "MinDaysBetweenActivities (4).")))
        << result.warnings.join(u'\n').toStdString();
}

TEST(FetImporterTest, TheFileReadersUnmappedCountsArePassedOn)
{
    const FetData data = parseFetFixture(QStringLiteral("unmapped.fet"));
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    std::vector<std::pair<QString, qint64>> counts(
        result.unmappedConstraints.begin(), result.unmappedConstraints.end());
    const std::vector<std::pair<QString, qint64>> read(
        data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    EXPECT_EQ(counts, read);
    EXPECT_EQ(counts.size(), 6u);
}

TEST(FetImporterTest, DailyHourLimitsBecomeTeacherProfilesWithThatLimitAlone)
{
    FetData data;
    data.teachers = {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cleo")};
    data.teacherMaxHoursDaily[QStringLiteral("Ann")] = 3;
    data.teacherMaxHoursDaily[QStringLiteral("Ben")] = 5;
    data.teachersMaxHoursDaily = 4;
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const Json& school = result.school;
    ASSERT_EQ(school["professorProfiles"].size(), 2u);
    const std::unique_ptr<School> model = School::fromJson(school);
    // Ann's own limit is the smaller; Ben and Cleo share the limit of every teacher.
    const std::vector<std::pair<const char*, int>> expected{{"Ann", 3}, {"Ben", 4}, {"Cleo", 4}};
    std::vector<ProfessorProfile*> profiles;
    for (const auto& [name, limit] : expected) {
        const auto professors = model->professors();
        const auto it = std::find_if(professors.begin(), professors.end(),
            [&](const Professor* professor) { return professor->name() == QString::fromUtf8(name); });
        ASSERT_NE(it, professors.end()) << name;
        ProfessorProfile* profile = (*it)->getProfile();
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_EQ(profile->maxDailySessions(), limit) << name;
        EXPECT_TRUE(profile->isActive(&profile->maxSessionsDayItem())) << name;
        // No other limit of the profile is in force.
        for (const ProfileItem* item : profile->items()) {
            if (item != &profile->maxSessionsDayItem()) {
                EXPECT_FALSE(profile->isActive(item)) << name << " " << item->className().toStdString();
            }
        }
        profiles.push_back(profile);
    }
    EXPECT_EQ(profiles[1], profiles[2]);
    EXPECT_NE(profiles[0], profiles[1]);
}

TEST(FetImporterTest, ASchoolWithoutDailyLimitsHasNoTeacherProfiles)
{
    const Json school = importFixture(QStringLiteral("minimal.fet")).school;
    EXPECT_FALSE(school.contains("professorProfiles"));
    for (const Json& professor : school["professors"])
        EXPECT_FALSE(professor.contains("profileID"));
}

// An importer whose warnings a test reports, as the importers do while they build.
class WarningImporter : public FetImporter {
public:
    using FetImporter::_warnOnce;
};

TEST(FetImporterTest, WarnOnceKeepsTheFirstTextOfACode)
{
    WarningImporter importer;
    importer._warnOnce(QStringLiteral("a"), QStringLiteral("first 1"));
    importer._warnOnce(QStringLiteral("b"), QStringLiteral("other"));
    importer._warnOnce(QStringLiteral("a"), QStringLiteral("first 2"));
    EXPECT_EQ(importer.warnings(), (QStringList{QStringLiteral("first 1"), QStringLiteral("other")}));
    EXPECT_EQ(importer.nextId(), 1);
    EXPECT_EQ(importer.nextId(), 2);
}

TEST(FetImporterTest, AnActivityNamingOverlappingSetsMeetsOnce)
{
    FetData data;
    data.years.append(FetYear{QStringLiteral("Y"), {FetGroup{QStringLiteral("G"), {QStringLiteral("S1")}}}});
    data.activities.append(
        FetActivity{1, {}, QStringLiteral("Art"), {QStringLiteral("G"), QStringLiteral("S1")}, 1, true});
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    EXPECT_EQ(lectureOf(groupNamed(result.school, "S1"), "Art")["sessionIDs"].size(), 1u);
    EXPECT_EQ(result.school["sessions"].size(), 1u);
    EXPECT_EQ(result.count(u"unplaced"), 1);
}

// Two days of two hours, one teacher and a year of the groups A, B and C.
FetData threeGroups()
{
    FetData data;
    data.days = {QStringLiteral("Mon"), QStringLiteral("Tue")};
    data.hours = {FetHour{QStringLiteral("1"), {}}, FetHour{QStringLiteral("2"), {}}};
    data.teachers = {QStringLiteral("T")};
    FetYear year{QStringLiteral("Y"), {}};
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        year.groups.append(FetGroup{name, {}});
    data.years.append(year);
    return data;
}

TEST(FetImporterTest, ALockedBlockIsPlacedOnceThroughTheBlock)
{
    FetData data = threeGroups();
    data.activities.append(FetActivity{
        1, {QStringLiteral("T")}, QStringLiteral("Art"), {QStringLiteral("A"), QStringLiteral("B")}, 2, true});
    data.preferredStartingTimes[1] = FetPreferredTime{QStringLiteral("Tue"), QStringLiteral("1"), true};
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const Json& sessions = result.school["sessions"];
    ASSERT_EQ(sessions.size(), 3u);
    const Json& block = sessions[2];
    EXPECT_EQ(block["type"], "MultiSession");
    EXPECT_EQ(block["day"], 1);
    EXPECT_EQ(block["hour"], 0);
    EXPECT_EQ(block["length"], 2);
    EXPECT_EQ(block["status"], 0);
    EXPECT_FALSE(block.contains("lectureID"));
    for (const Json& child : {sessions[0], sessions[1]}) {
        EXPECT_EQ(child["day"], -1);
        EXPECT_EQ(child["status"], 4);
        EXPECT_EQ(child["length"], 2);
    }
    EXPECT_EQ(result.count(u"placed"), 1);
    EXPECT_EQ(result.count(u"unplaced"), 0);
}

TEST(FetImporterTest, ALockedTimeThatRunsPastTheDayIsLeftUnplaced)
{
    // Two hours a day: a lesson of two hours locked at the second hour would end past the day.
    FetData data = threeGroups();
    const QStringList teacher{QStringLiteral("T")};
    data.activities.append(FetActivity{1, teacher, QStringLiteral("Art"), {QStringLiteral("A")}, 2, true});
    data.activities.append(FetActivity{2, teacher, QStringLiteral("Art"), {QStringLiteral("B")}, 2, true});
    data.activities.append(FetActivity{3, teacher, QStringLiteral("Art"), {QStringLiteral("C")}, 1, true});
    data.preferredStartingTimes[1] = FetPreferredTime{QStringLiteral("Tue"), QStringLiteral("2"), true};
    data.preferredStartingTimes[2] = FetPreferredTime{QStringLiteral("Tue"), QStringLiteral("1"), true};
    data.preferredStartingTimes[3] = FetPreferredTime{QStringLiteral("Tue"), QStringLiteral("2"), true};
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const auto placeOf = [&](const std::string& group) {
        const Json& session =
            sessionById(result.school, lectureOf(groupNamed(result.school, group), "Art")["sessionIDs"][0]);
        return std::tuple(session["day"].get<int>(), session["hour"].get<int>(), session["status"].get<int>());
    };
    EXPECT_EQ(placeOf("A"), std::tuple(-1, -1, 4));
    EXPECT_EQ(placeOf("B"), std::tuple(1, 0, 0));
    EXPECT_EQ(placeOf("C"), std::tuple(1, 1, 0));
    EXPECT_EQ(result.count(u"placed"), 2);
    EXPECT_EQ(result.count(u"unplaced"), 1);
    EXPECT_TRUE(result.warnings.contains(
        QStringLiteral("Locked times that run past the end of the day were left unplaced: 1 activity, id 1.")))
        << result.warnings.join(u'\n').toStdString();
}

TEST(FetImporterTest, LecturesBoundByBlocksNameEachTeacherOnce)
{
    // Both blocks take B; each is led by another group, with the same teacher.
    FetData data = threeGroups();
    const QStringList teacher{QStringLiteral("T")};
    data.activities.append(
        FetActivity{1, teacher, QStringLiteral("Art"), {QStringLiteral("A"), QStringLiteral("B")}, 1, true});
    data.activities.append(
        FetActivity{2, teacher, QStringLiteral("Art"), {QStringLiteral("C"), QStringLiteral("B")}, 1, true});
    data.activities.append(FetActivity{3, teacher, QStringLiteral("Art"), {QStringLiteral("B")}, 1, true});
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const Json& school = result.school;
    const Json& b = groupNamed(school, "B");
    // B follows A in one lecture and C in another (in order of first appearance), and has its
    // own lecture that names the teacher.
    std::vector<std::string> bLectures;
    for (const Json& lecture : b["groupLectures"])
        bLectures.push_back(lecture["name"].get<std::string>() + " " + lecture["professorIDs"].dump());
    EXPECT_EQ(bLectures, (std::vector<std::string>{"Art []", "Art (2) []", "Art (3) [\"2\"]"}));
    EXPECT_EQ(lectureOf(groupNamed(school, "A"), "Art")["professorIDs"].dump(), "[\"2\"]");
    EXPECT_EQ(lectureOf(groupNamed(school, "C"), "Art")["professorIDs"].dump(), "[\"2\"]");
    EXPECT_EQ(result.count(u"lectures"), 3);
}

TEST(FetImporterTest, ABlockTakesItsRoomOnceThroughItsFirstGroup)
{
    FetData data = threeGroups();
    data.rooms = {FetRoom{QStringLiteral("Hall"), {}}};
    data.activities.append(FetActivity{
        1, {QStringLiteral("T")}, QStringLiteral("Art"), {QStringLiteral("A"), QStringLiteral("B")}, 1, true});
    data.roomRules.activities[1].append(FetRoomRule{{QStringLiteral("Hall")}, true});
    const ImporterResult result = FetImporter().build(data, QStringLiteral("S"));
    const Json& school = result.school;
    const std::string hall = school["rooms"][0]["id"].dump();
    const Json& sessions = school["sessions"];
    ASSERT_EQ(sessions.size(), 3u);
    // The block holds the room; its children hold none of their own.
    EXPECT_EQ(sessions[2]["roomID"], hall);
    EXPECT_FALSE(sessions[0].contains("roomID"));
    EXPECT_FALSE(sessions[1].contains("roomID"));
    // The first group's lecture names it; the group that follows is in the placeholder room,
    // since synchronised lectures that name one room twice are a clash.
    EXPECT_EQ(lectureOf(groupNamed(school, "A"), "Art")["roomIDs"].dump(), "[\"" + hall + "\"]");
    EXPECT_EQ(lectureOf(groupNamed(school, "B"), "Art")["roomIDs"].dump(), R"(["-10"])");
}

TEST(FetImporterTest, EachActivityIsReadBackThroughTheSessionThatPlacesIt)
{
    // A lesson of one group, one of two groups (a block) and one without students (a meeting);
    // an inactive activity gives no session.
    FetData data = threeGroups();
    const QStringList teacher{QStringLiteral("T")};
    data.activities.append(FetActivity{7, teacher, QStringLiteral("Art"), {QStringLiteral("A")}, 1, true});
    data.activities.append(
        FetActivity{8, teacher, QStringLiteral("Art"), {QStringLiteral("B"), QStringLiteral("C")}, 2, true});
    data.activities.append(FetActivity{9, teacher, QStringLiteral("Duty"), {}, 1, true});
    data.activities.append(FetActivity{10, teacher, QStringLiteral("Art"), {QStringLiteral("A")}, 1, false});
    FetImporter importer;
    const ImporterResult result = importer.build(data, QStringLiteral("S"));
    const QHash<qint64, qint64>& sessions = importer.activitySessions();
    ASSERT_EQ(sessions.size(), 3);
    const auto typeOf = [&](qint64 activity) {
        return sessionById(result.school, std::to_string(sessions.value(activity)))["type"].get<std::string>();
    };
    EXPECT_EQ(typeOf(7), "SimpleLectureSession");
    EXPECT_EQ(sessionById(result.school, std::to_string(sessions.value(7)))["lectureID"],
        lectureOf(groupNamed(result.school, "A"), "Art")["id"].dump());
    EXPECT_EQ(typeOf(8), "MultiSession");
    EXPECT_EQ(sessionById(result.school, std::to_string(sessions.value(8)))["length"], 2);
    EXPECT_EQ(typeOf(9), "MeetingSession");
    EXPECT_FALSE(sessions.contains(10));
}

TEST(FetImporterTest, EachGroupKeepsTheClassesOfTheFileItBelongsTo)
{
    const Json school = importFixture(QStringLiteral("classes.fet")).school;
    const auto classesOf = [&](const std::string& group) {
        const Json& record = groupNamed(school, group);
        return record.contains("importParameters") ? record["importParameters"].dump() : std::string("none");
    };
    // A subgroup belongs to every group that lists it.
    EXPECT_EQ(classesOf("5aDF"), R"({"classes":"[\"5a\",\"5DF\"]"})");
    EXPECT_EQ(classesOf("5bMP"), R"({"classes":"[\"5b\",\"5MP\"]"})");
    // A group that is not divided is a class of one group.
    EXPECT_EQ(classesOf("6a"), R"({"classes":"[\"6a\"]"})");
    // A group whose subgroups joined two courses is no class of either.
    EXPECT_EQ(classesOf("8x"), "none");
    // The document reads the classes back.
    const std::unique_ptr<School> model = School::fromJson(school);
    const std::vector<StudentGroup*> groups = model->studentGroups();
    const auto group = std::find_if(
        groups.begin(), groups.end(), [](const StudentGroup* g) { return g->getName() == QStringLiteral("5aDF"); });
    ASSERT_NE(group, groups.end());
    EXPECT_EQ(classNamesOf(**group), (QStringList{QStringLiteral("5a"), QStringLiteral("5DF")}));
}

TEST(FetImporterTest, ALessonIsNamedByTheStudentSetsOfTheFile)
{
    FetImporter importer;
    const ImporterResult result = importer.build(parseFetFixture(QStringLiteral("classes.fet")), QStringLiteral("S"));
    const std::unique_ptr<School> school = School::fromJson(result.school);
    const std::pair<qint64, const char*> cases[] = {
        {1, "5a"},
        {2, "5DF"},
        {3, "5"},
        // Overlapping classes cover the lesson with fewer names than its groups.
        {4, "5a, 5DF"},
        // All the course's classes: the course.
        {5, "5"},
        {6, "6a"},
        {7, "6"},
        // "Mixed" spans two courses: its groups are named by what covers them in each.
        {8, "5aDF, 8"},
        {9, "5aDF"},
    };
    for (const auto& [activity, expected] : cases) {
        SCOPED_TRACE(activity);
        const Session* session = school->findSessionById(QString::number(importer.activitySessions().value(activity)));
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(LessonTexts::of(*session).groupsFor(nullptr), QString::fromUtf8(expected));
    }
}

}  // namespace
}  // namespace kt
