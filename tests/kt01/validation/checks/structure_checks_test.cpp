/*
 * Tests the checks that look at a whole school or course: missing basics, repeated course names,
 * too few professors or rooms for the sessions, one tutor for several groups, and courses without
 * groups or lectures. Each test builds just the state it needs, runs a check by its name and
 * compares the findings, including their order where there are several. The limits on professors
 * and rooms are tried on both sides, at the last accepted count and one above it.
 */
#include "check_fixture.h"
#include "kt01/objects/sessions/lecture_session.h"

namespace kt {
namespace {

class StructureChecksTest : public test::CheckTest {
protected:
    // Adds plain sessions to the school until it holds `count`.
    void fillSessions(int count)
    {
        // Sessions already in the school count towards the target, and a target at or below the
        // present number adds nothing, so successive calls need rising counts.
        while (static_cast<int>(theSchool().sessions().size()) < count)
            theSchool().addSession(std::make_unique<SimpleLectureSession>());
    }
};

TEST(SchoolStructureCheckTest, AnEmptySchoolHasNoProfessorsAndNoCourses)
{
    test::ConsoleCapture console;
    // The test builds its own school, because the fixture's already has a course. The document
    // takes the school over, so it is reached through document.school() afterwards.
    DataEnvironment document(QStringLiteral("/docs/empty.ktt"), std::make_unique<School>(QStringLiteral("Empty")));
    const auto found = createCheck(QStringLiteral("SchoolStructureCheck"))->check(document.school(), document);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title(), QStringLiteral("No professors"));
    EXPECT_EQ(found[0].problemType(), ProblemType::schoolWithoutProfessors);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[1].title(), QStringLiteral("No courses"));
    EXPECT_EQ(found[1].entityType(), QStringLiteral("School"));
    // This finding about the whole school carries no id, unlike the one from
    // InsufficientProfessorsCheck, which gives the school's.
    EXPECT_FALSE(found[1].entityId().has_value());
}

TEST_F(StructureChecksTest, CourseNamesAreTheSameAfterTrimmingSpacingAndCase)
{
    // One professor keeps the finding about missing professors away, so that the duplicate name is
    // the only result.
    addProfessor(QStringLiteral("Ada"));
    // The school refuses such names when courses are added; a document or a rename can still
    // bring them in.
    Course* maths = addCourse(QStringLiteral("Maths 1"));
    Course* spaced = addCourse(QStringLiteral("Second"));
    Course* other = addCourse(QStringLiteral("Maths1"));
    Course* shouted = addCourse(QStringLiteral("Third"));
    Course* blank = addCourse(QStringLiteral("Fourth"));
    ASSERT_TRUE(maths && spaced && other && shouted && blank);
    // Outer spaces go, inner runs shrink to one space and case is ignored, so this name and the
    // shouted one both equal "Maths 1". "Maths1" has no inner space and stays different. The two
    // blank names, one of spaces and one empty, are not reported as duplicates of each other.
    spaced->setName(QStringLiteral(" maths   1 "));
    shouted->setName(QStringLiteral("MATHS 1"));
    blank->setName(QStringLiteral("   "));
    addCourse(QStringLiteral("Fifth"))->setName(QStringLiteral(""));

    const auto found = run("SchoolStructureCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::duplicateCourseName);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::warning);
    // The duplicates in the school's order; the first one names the finding.
    std::vector<const Course*> same;
    for (const Course* listed : theSchool().courses()) {
        if (listed == maths || listed == spaced || listed == shouted)
            same.push_back(listed);
    }
    // The first course in the list may be the one with outer spaces, so the expected name is
    // trimmed before it is compared.
    const std::string firstName = same[0]->name().trimmed().toStdString();
    EXPECT_TRUE(found[0].description().toStdString().find(firstName) != std::string::npos);
    ASSERT_TRUE(found[0].metadata().has_value());
    const Json& metadata = *found[0].metadata();
    EXPECT_EQ(metadata.begin().key(), "courseIds");
    ASSERT_EQ(metadata["courseIds"].size(), 3u);
    for (size_t i = 0; i < same.size(); ++i)
        EXPECT_EQ(metadata["courseIds"][i], QString::number(same[i]->id).toStdString());
    EXPECT_EQ(metadata["courseName"], firstName);
}

TEST_F(StructureChecksTest, TheProfessorAlarmRingsAboveFiftySessionsEach)
{
    for (int i = 0; i < 4; ++i)
        addProfessor(QStringLiteral("P%1").arg(i));
    // Four professors at fifty sessions each cover 200, which is still accepted. The single
    // session added below brings 201 and the warning.
    fillSessions(200);
    EXPECT_TRUE(run("InsufficientProfessorsCheck", theSchool()).empty());
    fillSessions(201);
    const auto found = run("InsufficientProfessorsCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::insufficientProfessors);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::warning);
    EXPECT_TRUE(found[0].description().startsWith(QStringLiteral("School has 4 professor(s) for 201 sessions")));
    EXPECT_EQ(found[0].entityId(), QString::number(theSchool().id));
}

TEST_F(StructureChecksTest, TheRoomAlarmCountsLectiveSessionsOnly)
{
    addRoom(QStringLiteral("R1"));
    addRoom(QStringLiteral("R2"));
    // 61 lective sessions in two rooms, beside the group's Lunch and Break sessions.
    maths->setSessionsPerWeek(30);
    // 30 + 31 = 61 is one more than two rooms cover at thirty sessions each. Going down to 60
    // below silences the check.
    physics->setSessionsPerWeek(31);
    const auto found = run("InsufficientRoomsCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::insufficientRooms);
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("61"))) << found[0].description().toStdString();
    physics->setSessionsPerWeek(30);
    EXPECT_TRUE(run("InsufficientRoomsCheck", theSchool()).empty());
    // The count goes back to 61 first, so that the silence which follows comes from switching
    // rooms off and not from a lower count.
    physics->setSessionsPerWeek(31);
    theSchool().isUseRooms = false;
    EXPECT_TRUE(run("InsufficientRoomsCheck", theSchool()).empty());
}

TEST_F(StructureChecksTest, AProfessorTutoringSeveralGroupsIsNamedWithThemInOrder)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    StudentGroup* b = addGroup(*course, QStringLiteral("1B"));
    StudentGroup* c = addGroup(*course, QStringLiteral("2C"));
    for (StudentGroup* tutored : {group, b, c})
        tutored->setTutor(ada);
    // Findings are made per professor, not per group: three tutored groups give one result that
    // lists them.
    const auto found = run("DuplicateTutorCheck", theSchool());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::duplicateTutorAssignment);
    EXPECT_EQ(found[0].source(), ada);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("Professor"));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("3 groups: 1A, 1B, 2C")))
        << found[0].description().toStdString();
    // One group each: nothing to report.
    b->setTutor(addProfessor(QStringLiteral("Ben")));
    c->setTutor(addProfessor(QStringLiteral("Cy")));
    EXPECT_TRUE(run("DuplicateTutorCheck", theSchool()).empty());
}

TEST_F(StructureChecksTest, ACourseWithoutGroupsOrLecturesGetsThreeFindings)
{
    Course* empty = addCourse(QStringLiteral("Empty"));
    QStringList titles;
    // Both checks report the missing lectures, which is why two checks give three titles. The
    // order of the names here sets the order of the expected list.
    for (const char* name : {"CourseStructureCheck", "NoLecturesCheck"}) {
        for (const TimetableProblem& problem : run(name, *empty)) {
            titles.append(problem.title());
            EXPECT_EQ(problem.entityType(), QStringLiteral("Course"));
            EXPECT_EQ(problem.entityId(), QString::number(empty->id));
        }
    }
    EXPECT_EQ(titles,
        (QStringList{QStringLiteral("Course has no groups"), QStringLiteral("Course has no lectures"),
            QStringLiteral("No lectures")}))
        << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(run("CourseStructureCheck", *course).empty());
    EXPECT_TRUE(run("NoLecturesCheck", *course).empty());
}

}  // namespace
}  // namespace kt
