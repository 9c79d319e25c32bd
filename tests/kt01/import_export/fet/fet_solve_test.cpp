// An imported FET school is checked, solved, accepted and checked again by both engines: a
// subgroup's lessons may run beside its sister's, and an activity of several groups is one block
// that is placed once, with its teacher busy once.
#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/engine_choice.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// Two days of three hours. Year Y: group A divided into A1 and A2, group B whole. Ann teaches
// the whole year twice (one of them locked on Monday's first hour) and A once; Ben teaches A1
// and B, Cleo A2 and B. Ann's five sessions fill five of the six hours alone, so her blocks may
// not be copied per group, and A1's and A2's own lessons must share hours.
const char* const kSchool = R"(<?xml version="1.0" encoding="UTF-8"?>
<fet version="6.0.0">
<Days_List><Day><Name>Mon</Name></Day><Day><Name>Tue</Name></Day></Days_List>
<Hours_List><Hour><Name>1</Name></Hour><Hour><Name>2</Name></Hour><Hour><Name>3</Name></Hour></Hours_List>
<Teachers_List><Teacher><Name>Ann</Name></Teacher><Teacher><Name>Ben</Name></Teacher>
<Teacher><Name>Cleo</Name></Teacher></Teachers_List>
<Students_List><Year><Name>Y</Name>
<Group><Name>A</Name><Subgroup><Name>A1</Name></Subgroup><Subgroup><Name>A2</Name></Subgroup></Group>
<Group><Name>B</Name></Group>
</Year></Students_List>
<Activities_List>
<Activity><Teacher>Ann</Teacher><Subject>Sport</Subject><Students>Y</Students><Id>1</Id></Activity>
<Activity><Teacher>Ann</Teacher><Subject>Sport</Subject><Students>Y</Students><Id>2</Id></Activity>
<Activity><Teacher>Ann</Teacher><Subject>Art</Subject><Students>A</Students><Id>3</Id></Activity>
<Activity><Teacher>Ann</Teacher><Subject>Music</Subject><Students>A1</Students><Students>B</Students><Id>4</Id></Activity>
<Activity><Teacher>Ann</Teacher><Subject>Music</Subject><Students>A2</Students><Id>5</Id></Activity>
<Activity><Teacher>Ben</Teacher><Subject>Maths</Subject><Students>A1</Students><Id>6</Id></Activity>
<Activity><Teacher>Cleo</Teacher><Subject>French</Subject><Students>A2</Students><Id>7</Id></Activity>
<Activity><Teacher>Ben</Teacher><Subject>Maths</Subject><Students>B</Students><Id>8</Id></Activity>
</Activities_List>
<Time_Constraints_List>
<ConstraintActivityPreferredStartingTime><Activity_Id>1</Activity_Id><Preferred_Day>Mon</Preferred_Day>
<Preferred_Hour>1</Preferred_Hour><Permanently_Locked>true</Permanently_Locked></ConstraintActivityPreferredStartingTime>
<ConstraintStudentsSetNotAvailableTimes><Students>A2</Students>
<Not_Available_Time><Day>Tue</Day><Hour>3</Hour></Not_Available_Time></ConstraintStudentsSetNotAvailableTimes>
</Time_Constraints_List>
</fet>)";

using test::Engine;

class FetSolveTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        const ImporterResult imported =
            FetImporter().build(FetXmlParser::parse(QString::fromUtf8(kSchool)), QStringLiteral("Y"));
        // Four single sessions and four blocks.
        ASSERT_EQ(imported.count(u"placed") + imported.count(u"unplaced"), 8);
        std::unique_ptr<School> school = School::fromJson(imported.school);
        model = school.get();
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/fet.ktt"), std::move(school));
        test::useEngine(*document, GetParam());
    }

    QStringList errors() const { return test::errorTexts(*document); }

    // Imports the file, whose constraints the school must all hold, opens it, checks it, solves
    // it and accepts the proposal: no check finds an error before or after, and every session
    // to place is placed, without collisions. The opened school is `solved`.
    void solveFile(const char* text, int sessions)
    {
        const ImporterResult imported =
            FetImporter().build(FetXmlParser::parse(QString::fromUtf8(text)), QStringLiteral("S"));
        ASSERT_TRUE(imported.unmappedConstraints.isEmpty());
        std::unique_ptr<School> school = School::fromJson(imported.school);
        solved = school.get();
        solvedDocument = std::make_unique<DataEnvironment>(QStringLiteral("/docs/solved.ktt"), std::move(school));
        DataEnvironment& environment = *solvedDocument;
        test::useEngine(environment, GetParam());
        test::waitForTask(environment.validateTimetable());
        ASSERT_TRUE(test::errorTexts(environment).isEmpty()) << test::errorTexts(environment).join('\n').toStdString();
        test::waitForTask(environment.runSolver(false, std::nullopt));
        const SolverState& state = environment.solverState();
        ASSERT_TRUE(state.stats().has_value()) << state.statusText().toStdString();
        EXPECT_EQ(state.stats()->total, sessions);
        EXPECT_EQ(state.stats()->placed, sessions) << state.statusText().toStdString();
        EXPECT_EQ(state.stats()->collisions, 0);
        environment.applyPendingSolution();
        test::waitForTask(environment.validateTimetable());
        EXPECT_TRUE(test::errorTexts(environment).isEmpty()) << test::errorTexts(environment).join('\n').toStdString();
    }

    // The sessions of the lectures, a block once.
    std::vector<const Session*> sessions() const
    {
        std::vector<const Session*> found;
        for (const GroupLecture* lecture : model->getGroupLectures()) {
            for (const Session* session : lecture->sessions()) {
                if (std::find(found.begin(), found.end(), session) == found.end())
                    found.push_back(session);
            }
        }
        return found;
    }

    // Loading an imported school logs its optional lectures; the solver logs its run.
    test::ConsoleCapture console;
    School* model = nullptr;
    std::unique_ptr<DataEnvironment> document;
    School* solved = nullptr;
    std::unique_ptr<DataEnvironment> solvedDocument;
};

TEST_P(FetSolveTest, BlocksArePlacedOnceAndSubgroupsSideBySide)
{
    test::waitForTask(document->validateTimetable());
    ASSERT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

    test::waitForTask(document->runSolver(false, std::nullopt));
    const SolverState& state = document->solverState();
    ASSERT_TRUE(state.stats().has_value()) << state.statusText().toStdString();
    // The locked block stays where it is; the other seven are placed.
    EXPECT_EQ(state.stats()->total, 7);
    EXPECT_EQ(state.stats()->placed, 7) << state.statusText().toStdString();
    EXPECT_EQ(state.stats()->collisions, 0);
    document->applyPendingSolution();
    test::waitForTask(document->validateTimetable());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

    // Ann teaches each of her five sessions at an hour of its own; Tue 3 is A2's free hour.
    const std::vector<const Session*> all = sessions();
    ASSERT_EQ(all.size(), 8u);
    std::set<std::pair<int, int>> annHours;
    int blocks = 0;
    for (const Session* session : all) {
        ASSERT_TRUE(session->isScheduled()) << session->id;
        const auto* block = dynamic_cast<const MultiSession*>(session);
        blocks += block ? 1 : 0;
        const std::shared_ptr<SessionResources> resources = session->getResources();
        const std::vector<Professor*> teachers = resources->professors();
        if (!teachers.empty() && teachers.front()->name() == QStringLiteral("Ann"))
            annHours.insert({session->day, session->hour});
        for (const StudentGroup* group : resources->groups()) {
            const bool onFreeHour = session->day == 1 && session->hour == 2;
            EXPECT_FALSE(group->name() == QStringLiteral("A2") && onFreeHour) << session->id;
        }
    }
    EXPECT_EQ(blocks, 4);
    EXPECT_EQ(annHours.size(), 5u);
    EXPECT_TRUE(annHours.contains({0, 0}));
}

// Two days of three hours. G has three separate Maths activities of Tess, which the file lets
// share a day but no more than two a day, and two Physics activities of Uma that it requires on
// different days.
const char* const kShortWeek = R"(<?xml version="1.0" encoding="UTF-8"?>
<fet version="6.0.0">
<Days_List><Day><Name>Mon</Name></Day><Day><Name>Tue</Name></Day></Days_List>
<Hours_List><Hour><Name>1</Name></Hour><Hour><Name>2</Name></Hour><Hour><Name>3</Name></Hour></Hours_List>
<Teachers_List><Teacher><Name>Tess</Name></Teacher><Teacher><Name>Uma</Name></Teacher></Teachers_List>
<Students_List><Year><Name>Y</Name><Group><Name>G</Name></Group></Year></Students_List>
<Activities_List>
<Activity><Teacher>Tess</Teacher><Subject>Maths</Subject><Students>G</Students><Id>1</Id></Activity>
<Activity><Teacher>Tess</Teacher><Subject>Maths</Subject><Students>G</Students><Id>2</Id></Activity>
<Activity><Teacher>Tess</Teacher><Subject>Maths</Subject><Students>G</Students><Id>3</Id></Activity>
<Activity><Teacher>Uma</Teacher><Subject>Physics</Subject><Students>G</Students><Id>4</Id></Activity>
<Activity><Teacher>Uma</Teacher><Subject>Physics</Subject><Students>G</Students><Id>5</Id></Activity>
</Activities_List>
<Time_Constraints_List>
<ConstraintMinDaysBetweenActivities><Weight_Percentage>100</Weight_Percentage>
<Activity_Id>4</Activity_Id><Activity_Id>5</Activity_Id><MinDays>1</MinDays></ConstraintMinDaysBetweenActivities>
<ConstraintTeacherMaxHoursDaily><Weight_Percentage>100</Weight_Percentage><Teacher_Name>Tess</Teacher_Name>
<Maximum_Hours_Daily>2</Maximum_Hours_Daily></ConstraintTeacherMaxHoursDaily>
</Time_Constraints_List>
</fet>)";

TEST_P(FetSolveTest, AShortWeekIsSolvedWithinTheDayRulesOfTheFile)
{
    ASSERT_NO_FATAL_FAILURE(solveFile(kShortWeek, 5));
    std::vector<int> physicsDays;
    std::vector<int> mathsPerDay(2, 0);
    for (const GroupLecture* lecture : solved->getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            ASSERT_TRUE(session->isScheduled()) << session->id;
            ASSERT_TRUE(session->day == 0 || session->day == 1) << session->id;
            if (lecture->getName() == QStringLiteral("Physics"))
                physicsDays.push_back(session->day);
            else
                ++mathsPerDay[static_cast<std::size_t>(session->day)];
        }
    }
    ASSERT_EQ(physicsDays.size(), 2u);
    EXPECT_NE(physicsDays[0], physicsDays[1]);
    // Three Maths lessons in two days, at most two of them a day.
    EXPECT_EQ(mathsPerDay[0] + mathsPerDay[1], 3);
    EXPECT_LE(std::max(mathsPerDay[0], mathsPerDay[1]), 2);
}

// A class unavailable from Monday to Thursday, with four lessons of four teachers and four hours
// on Friday: the lessons can only lie on Friday.
const char* const kClassFreeOnFriday = R"(<?xml version="1.0" encoding="UTF-8"?>
<fet version="6.0.0">
<Days_List><Day><Name>Mon</Name></Day><Day><Name>Tue</Name></Day><Day><Name>Wed</Name></Day>
<Day><Name>Thu</Name></Day><Day><Name>Fri</Name></Day></Days_List>
<Hours_List><Hour><Name>1</Name></Hour><Hour><Name>2</Name></Hour><Hour><Name>3</Name></Hour>
<Hour><Name>4</Name></Hour></Hours_List>
<Teachers_List><Teacher><Name>Ann</Name></Teacher><Teacher><Name>Ben</Name></Teacher>
<Teacher><Name>Cleo</Name></Teacher><Teacher><Name>Dan</Name></Teacher></Teachers_List>
<Students_List><Year><Name>C</Name></Year></Students_List>
<Activities_List>
<Activity><Teacher>Ann</Teacher><Subject>Maths</Subject><Students>C</Students><Id>1</Id></Activity>
<Activity><Teacher>Ben</Teacher><Subject>French</Subject><Students>C</Students><Id>2</Id></Activity>
<Activity><Teacher>Cleo</Teacher><Subject>Art</Subject><Students>C</Students><Id>3</Id></Activity>
<Activity><Teacher>Dan</Teacher><Subject>Music</Subject><Students>C</Students><Id>4</Id></Activity>
</Activities_List>
<Time_Constraints_List>
<ConstraintStudentsSetNotAvailableTimes><Weight_Percentage>100</Weight_Percentage><Students>C</Students>
<Not_Available_Time><Day>Mon</Day><Hour>1</Hour></Not_Available_Time><Not_Available_Time><Day>Mon</Day><Hour>2</Hour></Not_Available_Time>
<Not_Available_Time><Day>Mon</Day><Hour>3</Hour></Not_Available_Time><Not_Available_Time><Day>Mon</Day><Hour>4</Hour></Not_Available_Time>
<Not_Available_Time><Day>Tue</Day><Hour>1</Hour></Not_Available_Time><Not_Available_Time><Day>Tue</Day><Hour>2</Hour></Not_Available_Time>
<Not_Available_Time><Day>Tue</Day><Hour>3</Hour></Not_Available_Time><Not_Available_Time><Day>Tue</Day><Hour>4</Hour></Not_Available_Time>
<Not_Available_Time><Day>Wed</Day><Hour>1</Hour></Not_Available_Time><Not_Available_Time><Day>Wed</Day><Hour>2</Hour></Not_Available_Time>
<Not_Available_Time><Day>Wed</Day><Hour>3</Hour></Not_Available_Time><Not_Available_Time><Day>Wed</Day><Hour>4</Hour></Not_Available_Time>
<Not_Available_Time><Day>Thu</Day><Hour>1</Hour></Not_Available_Time><Not_Available_Time><Day>Thu</Day><Hour>2</Hour></Not_Available_Time>
<Not_Available_Time><Day>Thu</Day><Hour>3</Hour></Not_Available_Time><Not_Available_Time><Day>Thu</Day><Hour>4</Hour></Not_Available_Time>
</ConstraintStudentsSetNotAvailableTimes>
</Time_Constraints_List>
</fet>)";

TEST_P(FetSolveTest, AClassUnavailableMostOfTheWeekIsTaughtWhenItIsAvailable)
{
    // Held by the lectures' wish grids, so the opened document enforces it.
    ASSERT_NO_FATAL_FAILURE(solveFile(kClassFreeOnFriday, 4));
    int lessons = 0;
    for (const GroupLecture* lecture : solved->getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            EXPECT_EQ(session->day, 4) << lecture->getName().toStdString();
            ++lessons;
        }
    }
    EXPECT_EQ(lessons, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, FetSolveTest, ::testing::Values(Engine::heuristic, Engine::cpSat), test::engineTestName);

}  // namespace
}  // namespace kt
