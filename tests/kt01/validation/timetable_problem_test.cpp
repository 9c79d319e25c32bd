/*
 * Pins down what a timetable finding carries and how its values are derived. The first tests cover
 * the problem types: their order, codes, names and default severities. The next ones build
 * findings about sessions, meetings and courses and check which object each is filed under. The
 * last ones cover the JSON and text forms, the id taken from the clock, and navigation through a
 * navigator shared by all findings, which the test that installs it has to remove again.
 */
#include "kt01/validation/timetable_problem.h"

#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "support/console_capture.h"

namespace kt {
namespace {

TEST(ProblemTypeTest, DeclarationOrderCodesAndNames)
{
    const auto& types = allProblemTypes();
    ASSERT_EQ(types.size(), 63u);
    // The list must follow the enum without gaps, so that a type's numeric value is also its index
    // here. A type added to the enum but not to the list, or put in another place, breaks this.
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(types[i]), i) << problemTypeName(types[i]).toStdString();
    // Codes are separate from positions: there are 63 types, yet validationNotPerformed has code
    // 999. Code that needs one of the two must not use the other.
    EXPECT_EQ(problemTypeCode(ProblemType::sessionsColliding), 28);
    EXPECT_EQ(problemTypeCode(ProblemType::sessionOnDiscouragedSlot), 117);
    EXPECT_EQ(problemTypeCode(ProblemType::validationNotPerformed), 999);
    // 117 stands before 115 and 116.
    EXPECT_LT(ProblemType::sessionOnDiscouragedSlot, ProblemType::profileBalancedDays);
    // Each name must lead back to its own type, which also means no two types can share a name.
    // The lookup is case-sensitive, so a capital first letter finds nothing.
    for (ProblemType type : types)
        EXPECT_EQ(problemTypeFromName(problemTypeName(type)), type);
    EXPECT_FALSE(problemTypeFromName(QStringLiteral("SessionsColliding")).has_value());
}

TEST(ProblemTypeTest, DefaultSeverities)
{
    int errors = 0;
    // A total over all types, so a changed default is noticed even for a type missing from the
    // cases below.
    for (ProblemType type : allProblemTypes())
        errors += defaultSeverity(type) == ProblemSeverity::error ? 1 : 0;
    EXPECT_EQ(errors, 34);
    const std::pair<ProblemType, ProblemSeverity> cases[] = {
        {ProblemType::none, ProblemSeverity::info},
        {ProblemType::tooFewSessions, ProblemSeverity::error},
        {ProblemType::sessionNotFixed, ProblemSeverity::warning},
        {ProblemType::profileMorningsFree, ProblemSeverity::info},
        {ProblemType::veryDifficultDay, ProblemSeverity::info},
        {ProblemType::tooManySessionsWarning, ProblemSeverity::warning},
        {ProblemType::sessionOnDiscouragedSlot, ProblemSeverity::warning},
        {ProblemType::validationNotPerformed, ProblemSeverity::error},
    };
    for (const auto& [type, severity] : cases) {
        EXPECT_EQ(defaultSeverity(type), severity) << problemTypeName(type).toStdString();
        // With no severity in the options, the finding takes the default of its type.
        EXPECT_EQ(TimetableProblem(QStringLiteral("t"), QStringLiteral("d"), nullptr, {.problemType = type}).severity(),
            severity);
    }
    // With neither type nor severity the result is info. When both are given the severity wins:
    // tooFewSessions is an error by default but is kept here as a warning.
    EXPECT_EQ(TimetableProblem(QStringLiteral("t"), QStringLiteral("d")).severity(), ProblemSeverity::info);
    EXPECT_EQ(TimetableProblem(QStringLiteral("t"), QStringLiteral("d"), nullptr,
                  {.problemType = ProblemType::tooFewSessions, .severity = ProblemSeverity::warning})
                  .severity(),
        ProblemSeverity::warning);
}

TEST(LectureEntityTypeTest, FirstMatchingRuleWins)
{
    // A kind that fits no other rule, such as "Anything", ends as course_lecture, the same result
    // as CourseSimpleLecture.
    const std::pair<const char*, const char*> cases[] = {
        {"Meeting", "meeting"},
        {"GroupMultiLecture", "group_multi_lecture"},
        {"GroupSubLecture", "group_sub_lecture"},
        {"GroupSimpleLecture", "group_lecture"},
        {"CourseMultiLecture", "course_multi_lecture"},
        {"CourseSubLecture", "course_sub_lecture"},
        {"CourseSimpleLecture", "course_lecture"},
        {"Anything", "course_lecture"},
    };
    for (const auto& [kind, type] : cases)
        EXPECT_EQ(lectureEntityType(QString::fromLatin1(kind)), QString::fromLatin1(type)) << kind;
}

// Names the session itself as the entity, so the tests can tell whether these values were kept or
// replaced by those of the lecture.
const TimetableProblem::Options sessionFinding{
    .entityId = QStringLiteral("77"), .entityType = QStringLiteral("Session")};

// The session has id 77 and its lecture id 12. The finding must report "12" and the lecture as its
// source, although the options passed in say "77" and "Session".
TEST(TimetableProblemTest, AFindingAboutASessionIsFiledUnderItsLecture)
{
    GroupSimpleLecture lecture(QStringLiteral("Maths 1A"));
    lecture.id = 12;
    SimpleLectureSession session;
    session.id = 77;
    session.setParentLecture(&lecture);
    const TimetableProblem problem(QStringLiteral("Collision"), QStringLiteral("d"), &session, sessionFinding);
    EXPECT_EQ(problem.source(), &lecture);
    EXPECT_EQ(problem.entityId(), QStringLiteral("12"));
    EXPECT_EQ(problem.entityType(), QStringLiteral("group_lecture"));
}

// A meeting stands in the place of the parent lecture, and the entity type then becomes "meeting"
// instead of a lecture type.
TEST(TimetableProblemTest, AMeetingSessionIsFiledUnderItsMeeting)
{
    Meeting meeting(QStringLiteral("Staff"));
    meeting.id = 4;
    MeetingSession session;
    session.setParentLecture(&meeting);
    const TimetableProblem problem(QStringLiteral("t"), QStringLiteral("d"), &session, sessionFinding);
    EXPECT_EQ(problem.source(), &meeting);
    EXPECT_EQ(problem.entityId(), QStringLiteral("4"));
    EXPECT_EQ(problem.entityType(), QStringLiteral("meeting"));
}

TEST(TimetableProblemTest, ASessionWithoutLectureAndOtherSourcesKeepWhatWasGiven)
{
    // With no parent to file it under, the finding keeps the session as its source and the options
    // unchanged.
    SimpleLectureSession orphan;
    const TimetableProblem aboutOrphan(QStringLiteral("t"), QStringLiteral("d"), &orphan, sessionFinding);
    EXPECT_EQ(aboutOrphan.source(), &orphan);
    EXPECT_EQ(aboutOrphan.entityId(), QStringLiteral("77"));
    EXPECT_EQ(aboutOrphan.entityType(), QStringLiteral("Session"));

    // A source that is not a session is left alone as well, so the given "Course" is not turned
    // into another spelling.
    Course course(QStringLiteral("1st year"));
    course.id = 3;
    const TimetableProblem aboutCourse(QStringLiteral("t"), QStringLiteral("d"), &course,
        {.entityId = QStringLiteral("3"), .entityType = QStringLiteral("Course")});
    EXPECT_EQ(aboutCourse.source(), &course);
    EXPECT_EQ(aboutCourse.entityType(), QStringLiteral("Course"));
}

TEST(TimetableProblemTest, JsonWritesNamesInOrderAndNullsForAbsentValues)
{
    const TimetableProblem problem(QStringLiteral("Title"), QStringLiteral("Text"), nullptr,
        {.problemType = ProblemType::none, .severity = ProblemSeverity::warning});
    const Json json = problem.toJson();
    // The keys are compared as a list, so their order counts. The expected order is not
    // alphabetical, which means Json has to keep the order of insertion.
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "severity", "title", "description", "problemType", "timestamp", "entityId",
            "entityType", "metadata"}));
    EXPECT_EQ(json["severity"], "warning");
    // The type none is written by its name, while the absent entity id, entity type and metadata
    // are written as null. The keys stay present either way.
    EXPECT_EQ(json["problemType"], "none");
    EXPECT_TRUE(json["entityId"].is_null());
    EXPECT_TRUE(json["entityType"].is_null());
    EXPECT_TRUE(json["metadata"].is_null());
    EXPECT_EQ(json["id"], problem.id().toStdString());
    EXPECT_TRUE(Timestamp::parseIso(QString::fromStdString(json["timestamp"].get<std::string>())).has_value());

    // No severity is given here, so the "warning" checked below comes from the default of
    // duplicateCourseName.
    const TimetableProblem withMetadata(QStringLiteral("t"), QStringLiteral("d"), nullptr,
        {.problemType = ProblemType::duplicateCourseName, .metadata = Json{{"normalizedName", "1a"}}});
    EXPECT_EQ(withMetadata.toJson()["metadata"]["normalizedName"], "1a");
    EXPECT_EQ(withMetadata.toJson()["severity"], "warning");
}

TEST(TimetableProblemTest, TextFormAndIdFromTheCreationMillisecond)
{
    // The id is the creation time in whole milliseconds. Reading the clock before and after, and
    // dividing microseconds by 1000 in the same way, gives the two bounds it must lie between,
    // even when all three fall in one millisecond.
    const qint64 before = Timestamp::now().microsecondsSinceEpoch() / 1000;
    const TimetableProblem problem(
        QStringLiteral("Collision"), QStringLiteral("d"), nullptr, {.problemType = ProblemType::sessionsColliding});
    const qint64 after = Timestamp::now().microsecondsSinceEpoch() / 1000;
    const qint64 id = problem.id().toLongLong();
    EXPECT_GE(id, before);
    EXPECT_LE(id, after);
    EXPECT_EQ(
        problem.toString(), QStringLiteral("TimetableProblem(id: %1, severity: error, title: Collision)").arg(id));
}

TEST(TimetableProblemTest, NavigationGoesThroughTheInstalledNavigatorAndSwallowsErrors)
{
    const TimetableProblem problem(QStringLiteral("t"), QStringLiteral("d"));
    problem.navigateTo();  // no navigator: nothing happens

    const TimetableProblem* navigated = nullptr;
    // The navigator is static and serves every finding. This one holds a reference to a local
    // variable, so it must be replaced before the test returns.
    TimetableProblem::setNavigator([&](const TimetableProblem& target) { navigated = &target; });
    problem.navigateTo();
    EXPECT_EQ(navigated, &problem);

    TimetableProblem::setNavigator([](const TimetableProblem&) { throw std::runtime_error("no window"); });
    // The capture starts before the call so that it sees the message. The exception must end
    // inside navigateTo; if it escaped, the test would fail here.
    test::ConsoleCapture console;
    problem.navigateTo();
    EXPECT_EQ(console.lines(), QStringList{QStringLiteral("Error navigating to problem: no window")});
    // Takes the navigator out again, so later tests in the same process do not meet the throwing
    // one.
    TimetableProblem::setNavigator({});
}

}  // namespace
}  // namespace kt
