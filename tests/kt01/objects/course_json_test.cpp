// The document form of courses, course lectures and student groups: key order, conditional keys
// and what reading makes of faulty values.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::keysOf;
using kt::test::SchoolTest;

namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

// The keys shared by all lecture kinds, joined with commas so that one string comparison checks
// both presence and order. The type key is left out because the multi lecture writes further keys
// after it.
const QString kLectureKeys =
    QStringLiteral("id,name,timeCollectionID,relationIDs,lectureType,sessionsPerWeek,distribution,optional,seminar,"
                   "groupLectureIDs,roomIDs,color,active,wisher,imported,additional,importParameters,alias");

}  // namespace

TEST(CourseLectureJson, WritesItsKeysInOrderWithTheRoleKeysOnlyForATypedRole)
{
    CourseSimpleLecture plain(QStringLiteral("Maths"));
    EXPECT_EQ(keysOf(plain.toJson()), kLectureKeys + QStringLiteral(",type"));
    EXPECT_EQ(plain.toJson()["type"], "simple");

    CourseSimpleLecture typed(QStringLiteral("Physics"));
    typed.diverRole = DiverRole::main;
    typed.diverTopicId = 2;
    const Json json = typed.toJson();
    // The role keys come in the middle, between seminar and groupLectureIDs, so this list is
    // spelled out in full instead of extending kLectureKeys.
    EXPECT_EQ(keysOf(json),
        QStringLiteral("id,name,timeCollectionID,relationIDs,lectureType,sessionsPerWeek,distribution,optional,"
                       "seminar,diverRole,diverTopicId,groupLectureIDs,roomIDs,color,active,wisher,imported,"
                       "additional,importParameters,alias,type"));
    EXPECT_EQ(json["diverRole"], "main");
    EXPECT_EQ(json["diverTopicId"], 2);

    CourseMultiLecture multi(QStringLiteral("Languages"));
    EXPECT_EQ(keysOf(multi.toJson()), kLectureKeys + QStringLiteral(",type,subLectureIDs,subLectures"));
}

TEST(CourseLectureJson, ReadingRepairsTheSplitAndTheColour)
{
    kt::test::ConsoleCapture console;
    // One stored record with the split and colour expected after reading. A null logged text means
    // that the case makes no claim about the console.
    struct Case {
        const char* record;
        std::vector<int> distribution;
        QString color;
        const char* logged;
    };
    // A split is kept only if it adds up to the weekly sessions: [2, 2] makes 4, not 3, and
    // becomes three single sessions, while [2, 1] stays. An unreadable split is reset the same
    // way, and an empty one is valid for 0 sessions. A valid colour is put in upper case; a
    // missing or invalid one gives the default.
    const Case cases[] = {
        {R"({"id": 4, "sessionsPerWeek": 3, "distribution": [2, 2], "color": "#00ff00"})", {1, 1, 1}, "#00FF00",
            "CourseLecture 4: Distribution sum (4) does not match sessions per week (3). Resetting to default."},
        {R"({"id": 4, "sessionsPerWeek": 2, "distribution": ["a"]})", {1, 1}, "#3F51B5",
            "CourseLecture 4: Failed to parse distribution: "},
        {R"({"id": 4, "sessionsPerWeek": 3, "distribution": [2, 1], "color": "blue"})", {2, 1}, "#3F51B5",
            "CourseLecture 4: Invalid color in JSON: blue, using default"},
        {R"({"id": 4, "sessionsPerWeek": 0, "distribution": []})", {}, "#3F51B5", nullptr},
    };
    for (const Case& c : cases) {
        // Clearing for each record keeps a message logged by an earlier case from satisfying this
        // one.
        console.clear();
        const auto lecture = CourseSimpleLecture::fromJson(parsed(c.record));
        EXPECT_EQ(lecture->getDistribution(), c.distribution) << c.record;
        EXPECT_EQ(lecture->getColor(), c.color) << c.record;
        if (c.logged) {
            EXPECT_TRUE(console.contains(QString::fromUtf8(c.logged))) << c.record;
        }
        // What was read is written back the same way.
        EXPECT_EQ(CourseSimpleLecture::fromJson(lecture->toJson())->getDistribution(), c.distribution);
    }
}

TEST(CourseLectureJson, WritesTheSplitAsAListOfNumbersEvenWhenEmpty)
{
    const auto split = CourseSimpleLecture::fromJson(parsed(R"({"sessionsPerWeek": 3, "distribution": [2, 1]})"));
    EXPECT_EQ(split->toJson()["distribution"].dump(), "[2,1]");
    // An empty split must still be written as an array; a JSON value that was never filled would
    // be dumped as null.
    const auto none = CourseSimpleLecture::fromJson(parsed(R"({"sessionsPerWeek": 0, "distribution": []})"));
    EXPECT_EQ(none->toJson()["distribution"].dump(), "[]");
}

TEST(CourseLectureJson, ReadsTheRoleAndDropsTheTopicOfACommonLecture)
{
    // The record carries topic 4 with a common role, and reading drops it, the same rule that
    // setting the role on a course follows.
    const auto common = CourseSimpleLecture::fromJson(parsed(R"({"diverRole": "common", "diverTopicId": 4})"));
    EXPECT_EQ(common->diverRole, DiverRole::common);
    EXPECT_EQ(common->diverTopicId, std::nullopt);
    const auto typed = CourseSimpleLecture::fromJson(parsed(R"({"diverRole": "substitute", "diverTopicId": 4})"));
    EXPECT_EQ(typed->diverRole, DiverRole::substitute);
    EXPECT_EQ(typed->diverTopicId, 4);
    // A number in quotes is not converted. Unlike a faulty split or colour, a wrong type here is
    // an error and is not repaired.
    EXPECT_THROW(CourseSimpleLecture::fromJson(parsed(R"({"sessionsPerWeek": "3"})")), TypeError);
}

TEST(CourseLectureJson, AMultiLectureReadsBackItsSubLecturesAndIgnoresTheirIdList)
{
    CourseMultiLecture multi(QStringLiteral("Languages"));
    Json json = multi.toJson();
    json["subLectures"] = Json::array({Json{{"id", 8}, {"name", "French"}, {"type", "sub"}}});
    // The id list deliberately contradicts the nested record. The records decide: the lecture
    // reads back with id 8, and the list is written anew from it, as strings.
    json["subLectureIDs"] = Json::array({"99"});
    const auto read = CourseMultiLecture::fromJson(json);
    ASSERT_EQ(read->subLectures().size(), 1u);
    EXPECT_EQ(read->subLectures().front()->id, 8);
    EXPECT_EQ(read->toJson()["subLectureIDs"], Json::array({"8"}));
    EXPECT_EQ(read->toJson()["subLectures"][0]["type"], "sub");
}

TEST_F(SchoolTest, StudentGroupsWriteTheirKindOnlyForDiversification)
{
    Course* course = addCourse(QStringLiteral("First"));
    StudentGroup* normal = addGroup(*course, QStringLiteral("1A"));
    const Json json = normal->toJson();
    EXPECT_EQ(keysOf(json),
        QStringLiteral("id,name,groupLectures,professorIDs,tutorProfessorID,roomIDs,complete,autoFillWeekGaps,color,"
                       "timeCollectionID,imported,additional,importParameters"));
    // The keys keep their insertion order, so the element before end() is the last one written;
    // type has to come last in each nested lecture.
    for (const Json& lecture : json["groupLectures"])
        EXPECT_EQ(std::prev(lecture.end()).key(), "type");
    const auto back = StudentGroup::fromJson(json);
    EXPECT_EQ(back->kind, GroupKind::normal);
    EXPECT_TRUE(back->feederGroupIds.empty());
    EXPECT_EQ(back->getLectures().size(), normal->getLectures().size());

    // The same group is switched to diversification, which adds kind and feederGroupIds straight
    // after groupLectures. A normal group writes neither key.
    normal->kind = GroupKind::diversification;
    normal->feederGroupIds = {3, 4};
    const Json diverse = normal->toJson();
    EXPECT_EQ(
        keysOf(diverse).section(QLatin1Char(','), 0, 4), QStringLiteral("id,name,groupLectures,kind,feederGroupIds"));
    EXPECT_EQ(StudentGroup::fromJson(diverse)->feederGroupIds, (std::vector<qint64>{3, 4}));
    EXPECT_EQ(diverse["feederGroupIds"].dump(), "[3,4]");
    // An empty feeder list is still written as [], so for this kind the key does not depend on
    // there being feeders.
    normal->feederGroupIds.clear();
    EXPECT_EQ(normal->toJson()["feederGroupIds"].dump(), "[]");
}

TEST(StudentGroupJson, ASubLectureAtTheTopLevelIsReadAsASimpleOne)
{
    kt::test::ConsoleCapture console;
    // The record combines two oddities: a sub lecture outside a multi lecture, which is turned
    // into a simple one with a warning, and a courseID, which triggers the migration message.
    const auto group = StudentGroup::fromJson(
        parsed(R"({"name": "1A", "courseID": 3, "groupLectures": [{"type": "sub", "name": "Odd", "id": 4}]})"));
    ASSERT_EQ(group->getLectures().size(), 1u);
    EXPECT_EQ(group->getLectures().front()->className(), "GroupSimpleLecture");
    // Reading also sets the link from the lecture back to the group that now owns it.
    EXPECT_EQ(group->getLectures().front()->getGroup(), group.get());
    EXPECT_TRUE(console.lines().contains("WARNING: Unexpected GroupSubLecture at top level, skipping"));
    EXPECT_TRUE(console.contains(QStringLiteral("StudentGroup 0: Migrating from old courseID format. ")));
    // The record has neither color nor complete, so these are the defaults.
    EXPECT_EQ(group->color, "#00FF00");
    EXPECT_TRUE(group->complete);
}

TEST_F(SchoolTest, CoursesWriteTheirKeysInOrderAndTopicsOnlyWhenThereAreSome)
{
    Course* course = addCourse(QStringLiteral("First"));
    // The %1 marks the place of the optional topics key. It is filled with nothing or with the key
    // and its own comma, so both variants share one list.
    const QString keys = QStringLiteral("id,name,cycle,tutorTime,color,courseLectures,studentGroups,%1comments,"
                                        "schoolID,loading,schoolTime,timeCollectionID,description,courseCode,active,"
                                        "imported,additional,importParameters");
    EXPECT_EQ(keysOf(course->toJson()), keys.arg(QString()));
    EXPECT_TRUE(Course::fromJson(course->toJson())->diversificationTopics().empty());
    course->addDiversificationTopic(QStringLiteral("Science"));
    EXPECT_EQ(keysOf(course->toJson()), keys.arg(QStringLiteral("diversificationTopics,")));
}

TEST(CourseJson, ReadsItsChildrenByTypeAndRepairsTheFeeders)
{
    kt::test::ConsoleCapture console;
    // The group 1D lists the feeders 1, 77 and 2. No group has id 77, and 2 is 1D itself, so only
    // 1 survives. This can be settled only once all groups of the course are read.
    const auto course = Course::fromJson(parsed(R"({
        "name": "First", "loading": true,
        "courseLectures": [{"id": 3, "name": "Odd", "type": "sub"}, {"id": 4, "name": "Lang", "type": "multi"}],
        "studentGroups": [{"id": 1, "name": "1A"},
                          {"id": 2, "name": "1D", "kind": "diversification", "feederGroupIds": [1, 77, 2]}],
        "diversificationTopics": [{"id": 2, "name": "Science"}]})"));
    const std::vector<CourseLecture*> lectures = course->courseLectures();
    // Exactly the two stored lectures come back; reading does not add Lunch or other special
    // lectures of its own.
    ASSERT_EQ(lectures.size(), 2u);
    EXPECT_EQ(lectures[0]->className(), "CourseSimpleLecture");
    EXPECT_EQ(lectures[1]->className(), "CourseMultiLecture");
    EXPECT_TRUE(console.lines().contains("WARNING: Unexpected CourseSubLecture at top level, skipping"));
    EXPECT_EQ(course->studentGroups()[1]->feederGroupIds, (std::vector<qint64>{1}));
    EXPECT_EQ(course->diversificationTopics(), (std::vector<DiversificationTopic>{{2, QStringLiteral("Science")}}));
    // Neither the lecture nor the group record has a loading flag; the course's own flag is passed
    // down to its children.
    EXPECT_TRUE(lectures[0]->isLoading());
    EXPECT_TRUE(course->studentGroups()[0]->isLoading());
}
