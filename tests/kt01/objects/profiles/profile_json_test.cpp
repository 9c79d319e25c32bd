/*
 * Checks how professor and lecture profiles are read from and written to JSON, how text reaches a
 * professor profile by key, and how a school hands profiles out by id. The JSON tests start from a
 * small map or a profile filled by setters, then look at fields, thrown errors or the JSON written
 * back. Two helpers reduce a JSON object to its key order and a profile to the class names of its
 * active items. The later tests go through a School, because teachers and group lectures hold a
 * profile id as text and need the school to turn it into a profile.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school_fixture.h"
#include "profile_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Collects the keys in iteration order. The order tests below expect sequences that are not
// alphabetical, so they hold only while Json keeps the order of insertion.
std::vector<std::string> keysOf(const Json& json)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    return keys;
}

// Keeps the order of activeItems(), so comparing the result checks both which items are in force
// and their sequence.
std::vector<QString> activeNames(const Profile& profile)
{
    std::vector<QString> names;
    for (const ProfileItem* item : profile.activeItems())
        names.push_back(item->className());
    return names;
}

// ---- Professor profiles ----

TEST(ProfessorProfileJson, EmptyMapGivesTheDefaults)
{
    const auto profile = ProfessorProfile::fromJson(Json::object());
    EXPECT_EQ(profile->name(), QString());
    EXPECT_EQ(profile->id, 0);
    // -1 stands for no limit set; setValue further down also stores it for a negative number or
    // for text that is no number.
    EXPECT_EQ(profile->maxSessions, -1);
    EXPECT_EQ(profile->freeDays(), 0);
    EXPECT_EQ(profile->maxGaps(), 0);
    EXPECT_EQ(profile->maxPermanenceHours(), 0);
    // A profile read from an empty map has 0 here, whereas a newly constructed one starts at 1439
    // minutes. Reading does not simply keep the constructor's values.
    EXPECT_EQ(profile->maxDailyPermanenceHours(), 0);
    // A value of 0 is in force for the gaps item, while the other items left at 0 stay inactive.
    EXPECT_EQ(activeNames(*profile), std::vector<QString>{QStringLiteral("MaxGapsItem")});
}

TEST(ProfessorProfileJson, WritesTheFiftyFourKeysInOrder)
{
    const Json json = ProfessorProfile(QStringLiteral("Part-time")).toJson();
    const std::vector<std::string> keys = keysOf(json);
    // The size is asserted, not merely expected, because the fixed indexes and the end() - 8 below
    // would run out of range on a shorter list.
    ASSERT_EQ(keys.size(), 54u);
    const std::vector<std::string> head(keys.begin(), keys.begin() + 7);
    EXPECT_EQ(head,
        (std::vector<std::string>{"id", "name", "freeAfternoons", "freeAfternoons_must", "freeAfternoons_severity",
            "freeAfternoons_enabled", "freeDays"}));
    // Most values come as a group of four keys: value, _must, _severity and _enabled. After id and
    // name, eight such groups end at index 2 + 8 * 4 - 1 = 33. The exact centre hours are a single
    // key without companions, so the next group starts at 35.
    EXPECT_EQ(keys[33], "maxDailyPermanenceHours_enabled");
    EXPECT_EQ(keys[34], "exactCenterPermanenceHours");
    EXPECT_EQ(keys[35], "maxContinuousSessions");
    const std::vector<std::string> tail(keys.end() - 8, keys.end());
    EXPECT_EQ(tail,
        (std::vector<std::string>{"minDailySessions_enabled", "maxSessions", "maxConsecutiveDays", "compactSessions",
            "balancedDays", "imported", "additional", "importParameters"}));
}

TEST(ProfessorProfileJson, RoundTripKeepsValuesAndFlags)
{
    ConsoleCapture console;
    ProfessorProfile original(QStringLiteral("Mornings"));
    original.id = 7;
    original.setFreeMornings(1);
    // Set as a number of minutes. JSON carries the same 480, while the item itself holds a time of
    // day, 08:00, as the check after reading shows.
    original.setMaxDailyPermanenceHours(480);
    original.setMaxPermanenceHours(30);
    original.maxContinuousSessionsItem().severity = 3;
    original.maxGapsItem().isMust = true;
    original.freeDaysItem().setEnabled(false);
    original.maxSessions = 20;
    original.compactSessions = true;
    original.exactCenterPermanenceHours = 4;
    original.setImportParameter(QStringLiteral("source"), QStringLiteral("fet"));

    const Json json = original.toJson();
    EXPECT_EQ(json["maxDailyPermanenceHours"], 480);
    const auto read = ProfessorProfile::fromJson(json);
    // Comparing the two JSON forms covers every written key, including the ones this test never
    // sets.
    EXPECT_EQ(read->toJson(), json);
    EXPECT_EQ(read->maxDailyStayItem().timeValue(), KTTime::fromMinutes(480));
    EXPECT_FALSE(read->freeDaysItem().isEnabled());
}

TEST(ProfessorProfileJson, MinGapsMustIsAlwaysWrittenFalse)
{
    const auto profile = ProfessorProfile::fromJson(Json{{"minGaps", 1}, {"minGaps_must", true}});
    // The flag is honoured on reading but not carried into the output, so for this one key a write
    // after a read differs from the input.
    EXPECT_TRUE(profile->minGapsItem().isMust);
    EXPECT_EQ(profile->toJson()["minGaps_must"], false);
}

TEST(ProfessorProfileJson, TheEnabledFlagDecidesTogetherWithTheValue)
{
    ConsoleCapture console;
    // Declared before the profiles, so it outlives them: they are given a pointer to it.
    School school(QStringLiteral("S"));  // a week of five days
    auto disabled = ProfessorProfile::fromJson(Json{{"freeDays", 2}, {"freeDays_enabled", false}});
    auto enabled = ProfessorProfile::fromJson(Json{{"freeDays", 2}, {"freeDays_enabled", true}});
    // Nine free days do not fit into a week of five, so the value keeps the item out of force
    // although its flag is true.
    auto invalid = ProfessorProfile::fromJson(Json{{"freeDays", 9}, {"freeDays_enabled", true}});
    for (auto* profile : {disabled.get(), enabled.get(), invalid.get()})
        profile->setSchool(&school);
    EXPECT_FALSE(disabled->isActive(&disabled->freeDaysItem()));
    EXPECT_TRUE(enabled->isActive(&enabled->freeDaysItem()));
    EXPECT_FALSE(invalid->isActive(&invalid->freeDaysItem()));
}

TEST(ProfessorProfileJson, WrongKindsAndOutOfRangeNumbersFail)
{
    // Reading converts nothing: text holding digits, a fraction and a 1 in place of true are
    // refused instead of being parsed, rounded or cast.
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"maxGaps", "2"}}), TypeError);
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"maxGaps", 2.5}}), TypeError);
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"freeDays_enabled", 1}}), TypeError);
    // Above 2147483647, the largest 32-bit int. It is a number of the right kind, hence a range
    // error and not a type error.
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"maxGaps", 5000000000}}), RangeError);
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"id", -4}}), RangeError);
    // 1440 minutes would be 24:00. The last time of day is 23:59, minute 1439, so the number
    // passes as an integer and fails when it is made into a time.
    EXPECT_THROW(ProfessorProfile::fromJson(Json{{"maxDailyPermanenceHours", 1440}}), ArgumentError);
}

TEST(ProfessorProfileKeyedAccess, MaxSessionsIsParsedByTheProfile)
{
    ProfessorProfile profile;
    // This value is a plain field of the profile, not an item, so the profile has to parse the
    // text itself. Negative numbers and words both end as -1.
    profile.setValue(QStringLiteral("maxSessions"), QStringLiteral("25"));
    EXPECT_EQ(profile.maxSessions, 25);
    profile.setValue(QStringLiteral("maxSessions"), QStringLiteral("-3"));
    EXPECT_EQ(profile.maxSessions, -1);
    profile.setValue(QStringLiteral("maxSessions"), QStringLiteral("many"));
    EXPECT_EQ(profile.maxSessions, -1);
    // A key that belongs to an item takes the other route, through the item, by the same call.
    profile.setValue(QStringLiteral("freeDays"), QStringLiteral("2"));
    EXPECT_EQ(profile.freeDays(), 2);
}

// ---- Lecture profiles ----

TEST(LectureProfileJson, EmptyMapGivesTheDefaults)
{
    const auto profile = LectureProfile::fromJson(Json::object());
    EXPECT_EQ(profile->name(), QString());
    EXPECT_EQ(profile->id, 0);
    EXPECT_EQ(profile->priority, 5);
    // Unlike the professor profile, an empty lecture profile has nothing in force, since its five
    // item values start at -1.
    EXPECT_TRUE(profile->activeItems().empty());
    const Json json = profile->toJson();
    EXPECT_EQ(keysOf(json).size(), 38u);
    for (const char* key : {"maxConsecutiveDays_value", "maxAfternoons_value", "maxMornings_value",
             "minDaysBetweenSessions_value", "sessionDistance_value"})
        EXPECT_EQ(json[key], -1) << key;
    // Two leading keys and five groups of four put the first single key at index 2 + 5 * 4 = 22.
    // With 38 keys, index 35 leaves two keys after "imported".
    EXPECT_EQ(keysOf(json)[22], "distributeDays");
    EXPECT_EQ(keysOf(json)[35], "imported");
}

TEST(LectureProfileJson, ValuesEnabledAndPreferences)
{
    ConsoleCapture console;
    // Covers the mixed cases in one map: a value with a flag, a value with a severity but no flag,
    // a null text, and a number among the import parameters.
    const Json json{{"id", 12}, {"name", "Labs"}, {"maxConsecutiveDays_value", 5}, {"maxConsecutiveDays_enabled", true},
        {"sessionDistance_value", 2}, {"sessionDistance_severity", 4}, {"preferredTimeOfDay", nullptr},
        {"allowDoubleSessions", true}, {"maxSessionDuration", 3}, {"ludic", 2}, {"importParameters", {{"code", 17}}}};
    const auto profile = LectureProfile::fromJson(json);
    EXPECT_EQ(profile->id, 12);
    EXPECT_EQ(profile->maxConsecutiveDaysItem().rawInteger(), 5);
    // Five consecutive days cannot be met: an explicit enabled flag does not put it in force.
    EXPECT_EQ(activeNames(*profile), std::vector<QString>{QStringLiteral("SessionDistanceItem")});
    EXPECT_EQ(profile->sessionDistanceItem().severity, 4);
    // Null is accepted for this text and compares equal to an empty string; a number in the same
    // place is a type error.
    EXPECT_EQ(profile->preferredTimeOfDay, QString());
    EXPECT_TRUE(profile->allowDoubleSessions);
    EXPECT_EQ(profile->maxSessionDuration, 3);
    EXPECT_EQ(profile->ludic, 2);
    // Import parameters are kept as text, so the number 17 comes back as "17".
    EXPECT_EQ(profile->getImportParameters().value(QStringLiteral("code")), QStringLiteral("17"));
    // Compared with the profile's own first output and not with the input map, which lacks most of
    // the 38 keys.
    EXPECT_EQ(LectureProfile::fromJson(profile->toJson())->toJson(), profile->toJson());
}

TEST(LectureProfileJson, WrongKindsFail)
{
    EXPECT_THROW(LectureProfile::fromJson(Json{{"sessionDistance_value", "2"}}), TypeError);
    EXPECT_THROW(LectureProfile::fromJson(Json{{"allowRoomSplit", 1}}), TypeError);
    EXPECT_THROW(LectureProfile::fromJson(Json{{"preferredTimeOfDay", 3}}), TypeError);
}

// ---- The school's lists ----

TEST(SchoolProfiles, AddedProfilesAreAttachedAndFoundById)
{
    ConsoleCapture console;
    School school(QStringLiteral("S"));
    auto professorProfile = std::make_unique<ProfessorProfile>(QStringLiteral("Full-time"));
    // An id set beforehand is kept by the school, and its counter has to move past it: the lecture
    // profile added next, without an id, gets one above 4.
    professorProfile->id = 4;
    // The unique_ptr is empty after the move. The returned pointer is the way to reach the profile
    // from here on.
    ProfessorProfile* stored = school.addProfessorProfile(std::move(professorProfile));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getSchool(), &school);
    EXPECT_EQ(school.findProfessorProfileById(4), stored);
    LectureProfile* lecture = school.addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Labs")));
    ASSERT_TRUE(lecture);
    EXPECT_GT(lecture->id, 4);  // one counter for both kinds
    EXPECT_EQ(school.findLectureProfileById(lecture->id), lecture);
    EXPECT_EQ(school.lectureProfiles(), std::vector<LectureProfile*>{lecture});
    auto duplicate = std::make_unique<ProfessorProfile>();
    duplicate->id = 4;
    // An id already in the list is refused with a null pointer, and the stored profile stays the
    // single entry.
    EXPECT_EQ(school.addProfessorProfile(std::move(duplicate)), nullptr);
    EXPECT_EQ(school.professorProfiles().size(), 1u);
}

class ProfileLinks : public SchoolTest { };

TEST_F(ProfileLinks, TeachersAndGroupLecturesFindTheirProfilesThroughTheSchool)
{
    auto professorProfile = std::make_unique<ProfessorProfile>(QStringLiteral("Full-time"));
    ProfessorProfile* full = school->addProfessorProfile(std::move(professorProfile));
    LectureProfile* labs = school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Labs")));
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    EXPECT_EQ(teacher->getProfile(), nullptr);
    // The link is the id as text, resolved at each call. Text that is no number, as below, finds
    // nothing and does not throw.
    teacher->setProfileID(QString::number(full->id));
    EXPECT_EQ(teacher->getProfile(), full);
    teacher->setProfileID(QStringLiteral("full"));
    EXPECT_EQ(teacher->getProfile(), nullptr);

    Course* course = addCourse(QStringLiteral("1A"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    // The group has its own lecture for the course lecture, looked up by the course lecture's id.
    GroupLecture* lecture = groupLectureOf(*addGroup(*course, QStringLiteral("a")), maths->id);
    ASSERT_TRUE(lecture);
    EXPECT_EQ(lecture->getLectureProfile(), nullptr);
    lecture->lectureProfileID = QString::number(labs->id);
    EXPECT_EQ(lecture->getLectureProfile(), labs);
    // Both kinds draw their ids from one counter, so this id belongs to no lecture profile, and
    // the lookup does not cross over to the other list.
    lecture->lectureProfileID = QString::number(full->id);  // a professor profile's id
    EXPECT_EQ(lecture->getLectureProfile(), nullptr);
}

TEST(ProfileLinksWithoutSchool, ATeacherWarns)
{
    ConsoleCapture console;
    Professor teacher(QStringLiteral("Ada"));
    teacher.setProfileID(QStringLiteral("3"));
    // A missing school is reported on the console and answered with null, so callers need no
    // exception handling but must check the pointer.
    EXPECT_EQ(teacher.getProfile(), nullptr);
    EXPECT_TRUE(console.contains(QStringLiteral("Cannot access profile - school reference is null")));
}

}  // namespace
}  // namespace kt::test
