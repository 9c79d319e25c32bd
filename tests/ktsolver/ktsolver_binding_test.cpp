// The real shim driven through the application's binding, as the CP-SAT engine uses it.
#include <cstddef>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "ktsolver_api.h"
#include "model_builder.h"
#include "support/console_capture.h"
#include "timetable_model_generator.h"

namespace kt::test {
namespace {

// Runs solves through FfiCpSatExecutor, loaded with the real shared library, and checks what the
// application gets back: status, values, progress figures and console lines. Each test serialises
// a model to bytes, hands them to the executor and blocks in waitForTask until the result is
// there. The static assertions tie the two declarations of the progress record together at compile
// time.
class KtsolverBindingTest : public ::testing::Test {
protected:
    // Passes an empty progress callback; a test that wants the figures calls the executor itself.
    CpSatSolveResult solve(const std::string& model, std::function<bool()> shouldCancel = {}, double timeLimit = 10.0)
    {
        return waitForTask(m_executor->solve(QByteArray::fromStdString(model), std::move(shouldCancel), timeLimit, {}));
    }

    // GoogleTest builds a new fixture for each test, so the library is opened anew each time. The
    // pointer can be null, hence the ASSERT_TRUE that comes before its first use.
    std::shared_ptr<FfiCpSatExecutor> m_executor =
        FfiCpSatExecutor::tryCreate(QStringLiteral(KT_LIB_DIR "/libktsolver.so"));
};

// The application reads the shim's progress record through its own copy of the layout.
static_assert(sizeof(KtsolverProgressRecord) == sizeof(KtsolverProgress));
// Equal sizes alone would not notice two fields of the same width changing places, so the offsets
// are compared too.
static_assert(offsetof(KtsolverProgressRecord, stage) == offsetof(KtsolverProgress, stage));
static_assert(offsetof(KtsolverProgressRecord, solutionsFound) == offsetof(KtsolverProgress, solutionsFound));
static_assert(offsetof(KtsolverProgressRecord, objectiveValue) == offsetof(KtsolverProgress, objectiveValue));
static_assert(offsetof(KtsolverProgressRecord, objectiveBound) == offsetof(KtsolverProgress, objectiveBound));

// A search long enough to be watched passes its figures on as they change, each better than the
// one before, and the last of them is the answer's.
TEST_F(KtsolverBindingTest, TheSearchsFiguresReachTheCallerWhileItRuns)
{
    ASSERT_TRUE(m_executor);
    const std::string model = generateTimetableModel(schoolShape(1600)).SerializeAsString();
    std::vector<SearchFigures> heard;
    const CpSatSolveResult result = waitForTask(m_executor->solve(QByteArray::fromStdString(model), {}, 4.0,
        [&heard](const SearchFigures& figures) { heard.push_back(figures); }));

    ASSERT_TRUE(result.isSolved()) << result.status.toStdString();
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_GE(heard.front().solutionsFound, 1);
    for (std::size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NE(heard[i], heard[i - 1]) << "only changes are passed on";
        EXPECT_GE(heard[i].solutionsFound, heard[i - 1].solutionsFound);
        // Equality is allowed because a report may differ from the last in another figure only.
        EXPECT_LE(heard[i].objective, heard[i - 1].objective);
    }
}

TEST_F(KtsolverBindingTest, SolvesAHandBuiltModelToItsUniqueOptimum)
{
    ASSERT_TRUE(m_executor);
    ModelBuilder builder;
    const int a = builder.boolean();
    const int b = builder.boolean();
    const int c = builder.boolean();
    const int d = builder.boolean();
    const int n = builder.variable({0, 3});
    builder.boolOr({a, b});
    builder.exactlyOne({b, c, d});
    builder.linear({n, c}, {2, -1}, {3, 5}, {a});  // a => 2n - c in [3, 5]
    // With a = 0, b must be 1, so c = d = 0 and n is free to be 3: 2 - 3 = -1 before the offset.
    // With a = 1 the best is c = 1, n = 3: 3 + 1 - 3 = 1.
    builder.minimise({a, b, c, d, n}, {3, 2, 1, 2, -1}, 10.0);
    // A poor hint must not stand in the way of the optimum.
    builder.hint(a, 1);
    builder.hint(c, 1);
    // Together with a = 1 and c = 1 this breaks the linear: 2 * 0 - 1 = -1 lies outside [3, 5].
    builder.hint(n, 0);

    const CpSatSolveResult result = solve(builder.bytes());

    EXPECT_EQ(result.status, QStringLiteral("OPTIMAL"));
    EXPECT_EQ(result.values, (std::vector<std::int64_t>{0, 1, 0, 0, 3}));
}

TEST_F(KtsolverBindingTest, AnswersInfeasibleAndModelInvalid)
{
    ASSERT_TRUE(m_executor);
    ModelBuilder infeasible;
    const int a = infeasible.boolean();
    const int b = infeasible.boolean();
    // Two Booleans sum to 2 at most, so [3, 4] is out of reach although the model is well formed.
    infeasible.linear({a, b}, {1, 1}, {3, 4});
    ModelBuilder badDomain;
    badDomain.variable({4, 1});

    struct Case {
        std::string model;
        QString status;
    };
    const Case cases[] = {
        {infeasible.bytes(), QStringLiteral("INFEASIBLE")}, {badDomain.bytes(), QStringLiteral("MODEL_INVALID")}};
    for (const Case& c : cases) {
        // Made before the solve and anew for each case, so that front() is this solve's first
        // line.
        ConsoleCapture console;
        const CpSatSolveResult result = solve(c.model);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.values.empty());
        ASSERT_FALSE(console.lines().isEmpty());
        EXPECT_TRUE(console.lines().front().startsWith(QStringLiteral("[CPSAT] response detail: status=") + c.status));
    }
}

TEST_F(KtsolverBindingTest, ACancelRequestStopsALargeSolveSoon)
{
    ASSERT_TRUE(m_executor);
    const std::string model = generateTimetableModel(schoolShape(1600)).SerializeAsString();
    QElapsedTimer timer;
    timer.start();

    // The callback asks for a cancel from its first call, and the 60 s limit lies far beyond the 5
    // s allowed below, so a pass cannot come from the time limit.
    const CpSatSolveResult result = solve(
        model, [] { return true; }, 60.0);

    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(result.status == QLatin1String("FEASIBLE") || result.status == QLatin1String("UNKNOWN"))
        << result.status.toStdString();
}

}  // namespace
}  // namespace kt::test
