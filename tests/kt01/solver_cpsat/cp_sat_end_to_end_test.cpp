// The CP-SAT engine over the real solver shim: schools are compiled, solved, decoded and the
// placements applied; the timetable that results must keep every hard rule.
#include <gtest/gtest.h>

#include "../objects/school_fixture.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/solver_cpsat/cp_sat_engine.h"
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "support/school_generator.h"
#include "support/timetable_rules.h"
#include "wait_for_task.h"

namespace kt {
namespace {

class CpSatEndToEndTest : public test::SchoolTest {
protected:
    std::optional<CpSatOutcome> solve(QStringList* phases = nullptr)
    {
        CpSatEngine engine(std::make_shared<FfiCpSatExecutor>(QStringLiteral(KT_KTSOLVER)));
        return test::waitForTask(engine.solve(
            *school,
            [phases](const QString& phase) {
                if (phases)
                    phases->append(phase);
            },
            [] { return false; }, {}, std::nullopt));
    }
};

TEST_F(CpSatEndToEndTest, DemoSchoolIsSolvedAndKeepsEveryHardRule)
{
    // The demo school fixes ten sessions of each group; with these years most seeds fix them so
    // that no timetable keeps every lecture's sessions on different days (seed 7 leaves one
    // session out). Seed 11 leaves room for all of them.
    std::mt19937 random(11);
    DemoSchoolBuilder::build(*school,
        {{QStringLiteral("Year 1"),
             {QStringLiteral("Maths"), QStringLiteral("English"), QStringLiteral("Science"), QStringLiteral("History"),
                 QStringLiteral("Art")}},
            {QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("Physics"), QStringLiteral("Music")}}},
        random);
    ASSERT_EQ(test::timetableErrors(*school), "");

    QStringList phases;
    const std::optional<CpSatOutcome> outcome = solve(&phases);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(phases, (QStringList{QStringLiteral("compile"), QStringLiteral("solve")}));
    EXPECT_GT(outcome->totalCount, 0);
    EXPECT_EQ(outcome->placedCount, outcome->totalCount);
    EXPECT_TRUE(outcome->status == QLatin1String("OPTIMAL") || outcome->status == QLatin1String("FEASIBLE"));

    EXPECT_EQ(test::applySchedule(*school, outcome->schedule), outcome->placedCount);
    EXPECT_EQ(test::timetableErrors(*school), "");
}

TEST_F(CpSatEndToEndTest, GeneratedSchoolOfFiveHundredSessionsIsSolved)
{
    const int sessions = test::buildGeneratedSchool(*school);
    ASSERT_GE(sessions, 500);
    // A few sessions are fixed before the run: they are occupancy, not variables.
    int fixed = 0;
    for (GroupLecture* lecture : school->getGroupLectures()) {
        if (!lecture->isLective() || lecture->getCourseLectureID() == std::nullopt || fixed >= 6)
            continue;
        Session* first = lecture->sessions().front();
        if (first->getLength() != 1)
            continue;
        test::place(*first, fixed % 5, fixed % 4, SessionStatus::fixed);
        ++fixed;
    }
    ASSERT_EQ(test::timetableErrors(*school), "");

    const std::optional<CpSatOutcome> outcome = solve();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->totalCount, sessions - fixed);
    EXPECT_EQ(outcome->placedCount, outcome->totalCount);
    EXPECT_EQ(test::applySchedule(*school, outcome->schedule), outcome->placedCount);
    EXPECT_EQ(test::timetableErrors(*school), "");
}

// Teachers who want days without gaps, lectures kept to mornings and related lectures define
// auxiliary variables by clauses (a teacher busy in a slot, a lecture on a day). Every rule of these
// schools can be met, so the shim finds their timetables at the objective's bound before encoding
// them: a search that decided those clauses before placing sessions did not find the first, and
// the model went to an encoding of 3 million clause literals (at 12,000 sessions past the
// encoding's budget); one that weighed only the sessions with the fewest places left spent its
// budget on the second, failing again and again on the same few sessions.
class CpSatBoundSearchTest : public CpSatEndToEndTest,
                             public ::testing::WithParamInterface<std::pair<int, unsigned>> { };

TEST_P(CpSatBoundSearchTest, GeneratedSchoolWithProfilesAndRelationsIsSolvedAtTheObjectivesBound)
{
    const auto [sessions, seed] = GetParam();
    test::SchoolShape shape = test::SchoolShape::ofSessions(sessions, seed);
    ASSERT_TRUE(shape.profiles);
    ASSERT_FALSE(shape.relations.empty());
    ASSERT_GE(test::buildGeneratedSchool(*school, shape), sessions);
    const std::string model = ModelCompiler(true).compile(*school).proto().SerializeAsString();

    NativeShimLibrary shim{QStringLiteral(KT_KTSOLVER)};
    std::int64_t length = 0;
    std::uint8_t* answer = shim.function<NativeShimLibrary::SolveFunction>("ktsolver_solve")(
        reinterpret_cast<const std::uint8_t*>(model.data()), static_cast<std::int64_t>(model.size()), 60.0, 0, 1,
        &length);
    ASSERT_NE(answer, nullptr);
    cpsat::CpSolverResponse response;
    const bool parsed = response.ParseFromArray(answer, static_cast<int>(length));
    shim.function<NativeShimLibrary::FreeFunction>("ktsolver_free")(answer);
    ASSERT_TRUE(parsed);

    EXPECT_EQ(response.status(), cpsat::OPTIMAL) << response.solve_log();
    EXPECT_DOUBLE_EQ(response.objective_value(), 0.0);
    EXPECT_NE(response.solve_log().find("Bound search: a solution at the objective's bound"), std::string::npos)
        << response.solve_log();
    EXPECT_EQ(response.solve_log().find("Encoding:"), std::string::npos) << response.solve_log();
}

// Sessions and seed of the generated school.
INSTANTIATE_TEST_SUITE_P(GeneratedSchools, CpSatBoundSearchTest,
    ::testing::Values(
        std::pair<int, unsigned>{1000, 1}, std::pair<int, unsigned>{3000, 2}, std::pair<int, unsigned>{6000, 1}));

TEST_F(CpSatEndToEndTest, SchoolThatCannotBePlacedWhollyIsSolvedLeavingSessionsUnplaced)
{
    // Two lectures of different groups whose only candidates start at the same minute: "always
    // before" forbids every pair, so only one of them can be placed.
    TimeCollection& week = *school->getTimeCollection();
    for (int day = 0; day < week.getDays(); ++day)
        week.setNumSlots(day, day == 0 ? 1 : 0);
    std::vector<GroupLecture*> lectures;
    for (const QString& name : {QStringLiteral("1A"), QStringLiteral("2A")}) {
        Course* owner = addCourse(QStringLiteral("Course ") + name);
        StudentGroup* group = addGroup(*owner, name);
        CourseLecture* lecture = addLecture(*owner, QStringLiteral("Lecture ") + name, 1);
        lectures.push_back(groupLectureOf(*group, lecture->id));
        ASSERT_NE(lectures.back(), nullptr);
    }
    auto relation = LectureRelation::create(RelationKind::alwaysBefore);
    relation->lecture1ID = lectures[0]->getCourseLectureID();
    relation->lecture2ID = lectures[1]->getCourseLectureID();
    school->addLectureRelation(std::move(relation));

    QStringList phases;
    const std::optional<CpSatOutcome> outcome = solve(&phases);
    EXPECT_EQ(phases, (QStringList{QStringLiteral("compile"), QStringLiteral("solve")}));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, QStringLiteral("OPTIMAL"));
    EXPECT_EQ(outcome->totalCount, 2);
    EXPECT_EQ(outcome->placedCount, 1);
    EXPECT_EQ(outcome->schedule.assignedCount(), 1);
}

}  // namespace
}  // namespace kt
