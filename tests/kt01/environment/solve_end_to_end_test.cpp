// Whole solver runs on real documents: the quick-setup demo school and a generated school of more
// than 500 sessions are checked, solved, accepted and checked again, through the heuristic solver
// and through the CP-SAT engine over the real solver shim.
#include <array>
#include <random>

#include <QTimer>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/school_system_data.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/solver_cpsat/engine_choice.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/validation/validation_registry.h"
#include "support/school_generator.h"
#include "support/timetable_rules.h"

namespace kt {
namespace {

using test::Engine;

class SolveEndToEndTest : public test::SchoolTest {
protected:
    SolveEndToEndTest() { ValidationSetup::configure(); }

    void buildDemoSchool()
    {
        std::mt19937 random(11);
        DemoSchoolBuilder::build(*school,
            {{QStringLiteral("Year 1"),
                 {QStringLiteral("Maths"), QStringLiteral("English"), QStringLiteral("Science"),
                     QStringLiteral("History"), QStringLiteral("Art")}},
                {QStringLiteral("Year 2"),
                    {QStringLiteral("Maths"), QStringLiteral("Physics"), QStringLiteral("Music")}}},
            random);
    }

    DataEnvironment& open(Engine engine)
    {
        model = school.get();
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/e2e.ktt"), std::move(school));
        test::useEngine(*document, engine);
        return *document;
    }

    QStringList errors() const { return test::errorTexts(*document); }

    int sessionsWithStatus(SessionStatus status) const
    {
        int count = 0;
        for (const GroupLecture* lecture : model->getGroupLectures()) {
            for (const Session* session : lecture->getSessions())
                count += session->getStatus() == status ? 1 : 0;
        }
        return count;
    }

    // Check, solve, accept, check again.
    void solveAndAccept()
    {
        test::waitForTask(document->validateTimetable());
        ASSERT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

        test::waitForTask(document->runSolver(false, std::nullopt));
        const SolverState& state = document->solverState();
        ASSERT_TRUE(state.stats().has_value()) << state.statusText().toStdString();
        EXPECT_GT(state.stats()->total, 0);
        EXPECT_EQ(state.stats()->placed, state.stats()->total) << state.statusText().toStdString();
        EXPECT_EQ(state.stats()->collisions, 0);
        EXPECT_EQ(state.pendingSessionIds().size(), state.stats()->placed);
        EXPECT_EQ(sessionsWithStatus(SessionStatus::autolocated), state.stats()->placed);
        EXPECT_DOUBLE_EQ(state.progress(), 1.0);

        document->applyPendingSolution();
        EXPECT_EQ(sessionsWithStatus(SessionStatus::autolocated), 0);
        EXPECT_FALSE(document->hasPendingSolverSolution());

        test::waitForTask(document->validateTimetable());
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(test::timetableErrors(*model), "");
    }

    // Three teachers in a triangle (A and B, B and C, C and A) each teach the fourteen sessions of
    // one group: any two of the 42 sessions share a teacher, so they need 42 different slots, and
    // the week has 40. No teacher or group is overloaded, so nothing simple proves it: the search
    // for a timetable placing every session runs far longer than the run lasts.
    void buildTriangleOfTeachers()
    {
        ASSERT_EQ(school->getTimeCollection()->getDays() * school->getTimeCollection()->getNumSlots(0), 40);
        const std::array<Professor*, 3> teachers{
            addProfessor(QStringLiteral("A")), addProfessor(QStringLiteral("B")), addProfessor(QStringLiteral("C"))};
        for (std::size_t pair = 0; pair < teachers.size(); ++pair) {
            Course* course = addCourse(QStringLiteral("Year %1").arg(pair + 1));
            const StudentGroup* group = addGroup(*course, QStringLiteral("G%1").arg(pair + 1));
            // A lecture has at most one session a day.
            for (const int sessions : {5, 4, 5}) {
                const CourseLecture* lecture =
                    addLecture(*course, QStringLiteral("L%1").arg(course->courseLectures().size()), sessions);
                GroupLecture* own = groupLectureOf(*group, lecture->id);
                own->addProfessorID(QString::number(teachers[pair]->id));
                own->addProfessorID(QString::number(teachers[(pair + 1) % teachers.size()]->id));
            }
        }
    }

    School* model = nullptr;
    std::unique_ptr<DataEnvironment> document;
};

class SolveEndToEndEngineTest : public SolveEndToEndTest, public ::testing::WithParamInterface<Engine> { };

TEST_P(SolveEndToEndEngineTest, DemoSchoolIsCheckedSolvedAndAccepted)
{
    buildDemoSchool();
    open(GetParam());
    solveAndAccept();
}

TEST_P(SolveEndToEndEngineTest, GeneratedSchoolOfFiveHundredSessionsIsCheckedSolvedAndAccepted)
{
    ASSERT_GE(test::buildGeneratedSchool(*school), 500);
    open(GetParam());
    solveAndAccept();
}

// The user asks for the best timetable found two seconds into a run that cannot complete one: a
// partial timetable keeping every rule is written, as close to the 40 possible as the run got.
TEST_P(SolveEndToEndEngineTest, AStopDeliversAPartialTimetableWhenNoCompleteOneIsInReach)
{
    buildTriangleOfTeachers();
    open(GetParam());
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [this] { document->requestBestSolution(); });
    stop.start(2000);
    test::waitForTask(document->runSolver(false, std::nullopt));

    const SolverState& state = document->solverState();
    ASSERT_TRUE(state.stats().has_value()) << state.statusText().toStdString();
    EXPECT_EQ(state.stats()->total, 42);
    EXPECT_GE(state.stats()->placed, 30) << state.statusText().toStdString();
    EXPECT_LE(state.stats()->placed, 40);
    EXPECT_EQ(state.stats()->collisions, 0);
    EXPECT_EQ(sessionsWithStatus(SessionStatus::autolocated), state.stats()->placed);
    EXPECT_EQ(test::timetableErrors(*model), "");
}

// The first two years of the cycle whose years have the most subjects: the fullest demo week.
std::vector<SchoolYear> fullestTwoYears(const std::vector<SchoolCycle>& cycles)
{
    std::vector<SchoolYear> fullest;
    qsizetype most = -1;
    for (const SchoolCycle& cycle : cycles) {
        if (cycle.years.size() < 2)
            continue;
        const qsizetype subjects = cycle.years[0].lectures.size() + cycle.years[1].lectures.size();
        if (subjects > most) {
            most = subjects;
            fullest = {cycle.years[0], cycle.years[1]};
        }
    }
    return fullest;
}

TEST_F(SolveEndToEndTest, ShippedYearsOfManySubjectsAreSolvedByTheHeuristic)
{
    const SchoolSystemData data = test::waitForTask(SchoolSystemData::load());
    ASSERT_FALSE(data.systems.empty());
    std::vector<SchoolCycle> everyCycle;
    for (const SchoolSystem& system : data.systems)
        everyCycle.insert(everyCycle.end(), system.cycles.begin(), system.cycles.end());
    // The default country's fullest years, and the fullest of all countries.
    for (const std::vector<SchoolYear>& years :
        {fullestTwoYears(data.systems.front().cycles), fullestTwoYears(everyCycle)}) {
        ASSERT_EQ(years.size(), 2u);
        SCOPED_TRACE((years[0].name + QStringLiteral(" + ") + years[1].name).toStdString());
        school = std::make_unique<School>(QStringLiteral("Demo"));
        std::mt19937 random(23);
        DemoSchoolBuilder::build(*school, years, random);
        open(Engine::heuristic);
        solveAndAccept();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, SolveEndToEndEngineTest, ::testing::Values(Engine::heuristic, Engine::cpSat), test::engineTestName);

}  // namespace
}  // namespace kt
