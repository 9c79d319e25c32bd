/*
 * Feeds parsed template data straight into ExcelTemplateImporter, without a workbook, and checks
 * the school JSON, the counts and the warnings it builds. The importer merges the lesson rows into
 * courses, groups and subjects, gives every group of a course each of its subjects, and makes one
 * session per weekly hour. The helpers at the top build rows and find parts of the result. The
 * initializer lists passed to build fill teachers, rooms, courses, lessons and notes in that
 * order. The last test covers the limits on hours, sessions and group lectures.
 */
#include "kt01/import_export/xlsx/excel_template_importer.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/kt_color.h"
#include "support/error_message.h"

namespace kt {
namespace {

const QString kUnplaced =
    QStringLiteral("Lessons were imported unscheduled — run the solver in Kestrune to place them on the timetable.");

// The hours are 64 bits wide so that a value too large for an int reaches the importer unchanged.
TplLecture lesson(const char* course, const char* group, const char* subject, qint64 hours = 1,
    const char* teacher = "", const char* room = "")
{
    return TplLecture{QString::fromUtf8(course), QString::fromUtf8(group), QString::fromUtf8(subject),
        QString::fromUtf8(teacher), QString::fromUtf8(room), hours};
}

ImporterResult build(const ExcelTemplateData& data)
{
    return ExcelTemplateImporter().build(data, QStringLiteral("School"));
}

// Compares the exact spelling, so callers must use the name the school keeps. ADD_FAILURE does not
// leave the function, which still has to return a reference to something that outlives it; the
// school serves for that.
const Json& courseNamed(const Json& school, const char* name)
{
    for (const Json& course : school["courses"]) {
        if (course["name"] == name)
            return course;
    }
    ADD_FAILURE() << "no course " << name;
    return school;
}

// The group lectures of every group of the course, in order.
std::vector<Json> groupLectures(const Json& course)
{
    std::vector<Json> lectures;
    for (const Json& group : course["studentGroups"]) {
        for (const Json& lecture : group["groupLectures"])
            lectures.push_back(lecture);
    }
    return lectures;
}

// Three groups and two subjects make six group lectures, at index group times 2 plus subject. 7B's
// Maths rows add up to 3 + 1 = 4 hours. Both subjects are optional, since 7C has no Maths and 7A
// and 7B have no Art.
TEST(ExcelTemplateImporterTest, ASubjectOfSomeGroupsIsAnOptionalLecture)
{
    const ImporterResult result = build({{}, {}, {"Year 7"},
        {lesson("Year 7", "7A", "Maths", 2), lesson("Year 7", "7B", "Maths", 3), lesson("Year 7", "7C", "Art"),
            lesson("Year 7", "7B", "Maths", 1)},
        {}});
    const Json& course = courseNamed(result.school, "Year 7");
    ASSERT_EQ(course["courseLectures"].size(), 2u);
    const Json& maths = course["courseLectures"][0];
    EXPECT_EQ(maths["optional"], true);
    // The course lecture takes the largest weekly hours of its groups: 4 from 7B, not 2 from 7A
    // and not the sum.
    EXPECT_EQ(maths["sessionsPerWeek"], 4);
    EXPECT_EQ(maths["distribution"], Json::array({1, 1, 1, 1}));
    EXPECT_EQ(maths["color"], KTColor::forName(QStringLiteral("Maths")).hex().toStdString());
    ASSERT_EQ(maths["groupLectureIDs"].size(), 3u);
    const std::vector<Json> lectures = groupLectures(course);
    // Per group: Maths then Art.
    EXPECT_EQ(lectures[0]["sessionIDs"].size(), 2u);
    EXPECT_EQ(lectures[2]["sessionIDs"].size(), 4u);
    // Index 4 is Maths for 7C, which has no such row. The group still gets the lecture, but
    // switched off and without sessions or teachers.
    EXPECT_EQ(lectures[4]["doOptional"], false);
    EXPECT_EQ(lectures[4]["sessionIDs"], Json::array());
    EXPECT_EQ(lectures[4]["professorIDs"], Json::array());
    EXPECT_EQ(result.count(u"lectures"), 2);
    EXPECT_EQ(result.count(u"optional"), 2);
    // 2 for Maths in 7A, 4 for Maths in 7B and 1 for Art in 7C.
    EXPECT_EQ(result.count(u"sessions"), 7);
    EXPECT_EQ(result.warnings,
        (QStringList{QStringLiteral("2 subject(s) are taught to only some groups of their course; imported as "
                                    "optional lectures."),
            kUnplaced}));
}

// A teacher is found by code or by name regardless of case, so "al" and "Ada" are the same person
// and are listed once. Hours of 0 count as one: 2 + 3 + 1 = 6.
TEST(ExcelTemplateImporterTest, RowsOfOneRequirementAddUpTheirHoursAndTeachers)
{
    const ImporterResult result =
        build({{{"Ada", "AL", "ada@example.org"}, {"Bob", "", ""}}, {{"Lab", 20}, {"Hall", std::nullopt}}, {"Year 7"},
            {lesson("Year 7", "7A", "Maths", 2, "al", "hall"), lesson("Year 7", "7A", "Maths", 3, "BOB", "Lab"),
                lesson("Year 7", "7A", "Maths", 0, "Ada")},
            {}});
    const Json& school = result.school;
    // Ids come from one counter: 1 is the time collection, 2 and 3 are the teachers, 4 and 5 the
    // rooms. Objects carry their own id as a number, while references to them are strings.
    EXPECT_EQ(school["professors"][0],
        Json::parse(
            R"({"id":2,"name":"Ada","email":"ada@example.org","wisher":{"wishes":)"
            R"([[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0]]}})"));
    // An empty address leaves the key out, whereas a room without a capacity is written with 0.
    EXPECT_FALSE(school["professors"][1].contains("email"));
    EXPECT_EQ(school["rooms"],
        Json::parse(R"([{"id":4,"name":"Lab","numStudents":20},{"id":5,"name":"Hall",)"
                    R"("numStudents":0}])"));
    const Json lecture = groupLectures(courseNamed(school, "Year 7"))[0];
    EXPECT_EQ(lecture["professorIDs"], Json::array({"2", "3"}));
    // The first row's room is kept; Lab from the second row is not added, unlike the second
    // teacher.
    EXPECT_EQ(lecture["roomIDs"], Json::array({"5"}));
    EXPECT_EQ(lecture["sessionIDs"].size(), 6u);
    // A day and hour of -1 mark a session that has no place on the timetable yet.
    EXPECT_EQ(school["sessions"][0],
        Json::parse(R"({"id":10,"type":"SimpleLectureSession","day":-1,"hour":-1,"length":1,"status":4,)"
                    R"("roomID":"5","lectureID":"9"})"));
    EXPECT_EQ(courseNamed(school, "Year 7")["courseLectures"][0]["sessionsPerWeek"], 6);
}

// "YEAR 7" joins the listed "Year 7" and "year 9" merges into "Year 9", each keeping its first
// spelling. Without a course the name is "Imported", without a subject "Subject", and a missing
// group takes the name of its course.
TEST(ExcelTemplateImporterTest, MissingNamesFallBackAndCoursesGroupRegardlessOfCase)
{
    const ImporterResult result = build({{}, {}, {"Year 7", "Year 9", "year 9"},
        {lesson("", "", "Maths"), lesson("Year 7", "", ""), lesson("YEAR 7", "7A", "Art")}, {}});
    const Json& school = result.school;
    ASSERT_EQ(school["courses"].size(), 3u);
    EXPECT_EQ(school["courses"][0]["name"], "Year 7");
    EXPECT_EQ(school["courses"][1]["name"], "Year 9");
    // Listed courses come first, so this one is last although its lesson is the first row.
    EXPECT_EQ(school["courses"][2]["name"], "Imported");
    const Json& year7 = school["courses"][0];
    ASSERT_EQ(year7["studentGroups"].size(), 2u);
    EXPECT_EQ(year7["studentGroups"][0]["name"], "Year 7");
    EXPECT_EQ(year7["courseLectures"][0]["name"], "Subject");
    // A listed course without lessons still gets one group, named after it.
    const Json& year9 = school["courses"][1];
    EXPECT_EQ(year9["studentGroups"].size(), 1u);
    EXPECT_EQ(year9["studentGroups"][0]["name"], "Year 9");
    EXPECT_EQ(year9["courseLectures"], Json::array());
    EXPECT_EQ(school["courses"][2]["studentGroups"][0]["name"], "Imported");
    EXPECT_EQ(result.count(u"courses"), 3);
    // Two in Year 7, one in Year 9 and one in Imported.
    EXPECT_EQ(result.count(u"groups"), 4);
}

TEST(ExcelTemplateImporterTest, IdsStartAtOneWithTheTimeCollectionInEveryImport)
{
    const ExcelTemplateData data{{}, {}, {}, {}, {QStringLiteral("A note")}};
    // The second run shows that the ids start afresh with each import and do not go on from the
    // last one.
    for (int run = 0; run < 2; ++run) {
        const ImporterResult result = build(data);
        const Json& school = result.school;
        std::vector<std::string> keys;
        for (const auto& entry : school.items())
            keys.push_back(entry.key());
        // The order of the keys is part of the check, not just their presence.
        EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "name", "workingDays", "generateLunchSessions", "generateBreakSessions",
                "timeCollections", "courses", "rooms", "professors", "roomCategories", "meetings", "sessions"}));
        const Json& collection = school["timeCollections"][0];
        EXPECT_EQ(collection["id"], 1);
        EXPECT_EQ(collection["name"], "Template");
        ASSERT_EQ(collection["intervals"].size(), 5u);
        ASSERT_EQ(collection["intervals"][4].size(), 8u);
        // The eighth slot of the fifth day. A start of 795 fits slots of 45 minutes running on
        // from 480: 480 + 7 × 45 = 795.
        EXPECT_EQ(collection["intervals"][4][7], Json::parse(R"({"day":4,"startMinutes":795,"durationMinutes":45})"));
        EXPECT_EQ(collection["slotTypes"][0], Json::array({0, 0, 0, 0, 0, 0, 0, 0}));
        // Notes that came with the data go before the importer's own warning, which appears even
        // when there are no lessons.
        EXPECT_EQ(result.warnings, (QStringList{QStringLiteral("A note"), kUnplaced}));
        EXPECT_EQ(result.counts.size(), 7);
    }
}

// Every row names the same course, group and subject, so the hours pile up on one requirement and
// only the total number of sessions grows.
QList<TplLecture> manyLessons(int count, int hours)
{
    QList<TplLecture> lessons;
    for (int i = 0; i < count; ++i)
        lessons.append(lesson("C", "G", "S", hours));
    return lessons;
}

// Reaches a large product with few rows: 400 groups and 300 subjects need 700 rows but make 400 ×
// 300 = 120000 group lectures. Group G0 with subject S0 occurs in both loops and counts once.
QList<TplLecture> manyGroupsAndSubjects(int groups, int subjects)
{
    QList<TplLecture> lessons;
    for (int i = 0; i < groups; ++i)
        lessons.append(TplLecture{QStringLiteral("C"), QStringLiteral("G%1").arg(i), QStringLiteral("S0")});
    for (int i = 0; i < subjects; ++i)
        lessons.append(TplLecture{QStringLiteral("C"), QStringLiteral("G0"), QStringLiteral("S%1").arg(i)});
    return lessons;
}

TEST(ExcelTemplateImporterTest, TemplatesBeyondWhatADocumentHoldsAreRefused)
{
    // 201 is the first value above the row limit. 2147483648 is one more than a 32-bit int holds;
    // narrowed, it would turn negative and slip under the limit. 501 rows of 200 hours ask for
    // 100200 sessions, although each row on its own is allowed.
    const std::pair<QList<TplLecture>, QString> cases[] = {
        {{lesson("Year 7", "7A", "Maths", 201)},
            QStringLiteral("The Lectures tab asks for 201 hours per week of Maths in Year 7; a row may ask for at "
                           "most 200.")},
        {{lesson("Year 7", "7A", "Maths", 2'147'483'648)},
            QStringLiteral("The Lectures tab asks for 2147483648 hours per week of Maths in Year 7; a row may ask "
                           "for at most 200.")},
        {manyLessons(501, 200),
            QStringLiteral(
                "The Lectures tab asks for more than 100000 lessons in all, more than a document can hold.")},
        {manyGroupsAndSubjects(400, 300),
            QStringLiteral("The template would make 120000 group lectures (every group of a course gets each of its "
                           "subjects); a document holds at most 100000.")}};
    for (const auto& [lessons, message] : cases) {
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build({{}, {}, {}, lessons, {}}); }), message);
    }
    // Exactly 500 × 200 = 100000 sessions still pass, so the limit is inclusive. Course C is not
    // in the course list, and the importer creates it without complaint.
    EXPECT_EQ(build({{}, {}, {}, manyLessons(500, 200), {}}).count(u"sessions"), 100'000);
}

}  // namespace
}  // namespace kt
