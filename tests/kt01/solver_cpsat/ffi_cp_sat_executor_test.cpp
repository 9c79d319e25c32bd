/*
 * Checks the executor that hands a serialised model to a native solver library, using a fake
 * library whose answer each test sets beforehand. A test configures the fake, runs a solve through
 * the fixture, then compares the parsed result or error text with the figures the fake recorded,
 * such as calls, job numbers and responses not yet released. Console output is captured where the
 * logging matters. The cancel tests install a manual clock first, so that the watcher's polling
 * advances only when the test moves time.
 */
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"

#include <gtest/gtest.h>

#include "fake_shim_control.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/native_solve_watcher.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"
#include "wait_for_task.h"

namespace kt {
namespace {

// Need not be a real model: the fake's answer is configured, and the tests compare no more than
// the length that arrived.
const QByteArray kModel("model bytes");
// The beat at which the watcher asks the cancel check.
constexpr std::chrono::milliseconds kPoll(NativeSolveWatcher::kPollIntervalMs);

std::string serialise(const cpsat::CpSolverResponse& response)
{
    return response.SerializeAsString();
}

class FfiCpSatExecutorTest : public ::testing::Test {
protected:
    // Blocks until the task has finished, so a test can read the fake's figures straight after. An
    // empty cancel check or figures callback is a valid argument.
    CpSatSolveResult solve(std::function<bool()> shouldCancel = {}, double timeLimit = kCpSatTimeLimitSeconds,
        SearchFiguresCallback onFigures = {})
    {
        return test::waitForTask(m_executor.solve(kModel, std::move(shouldCancel), timeLimit, std::move(onFigures)));
    }

    // The error a failing solve completes with, as text; empty when it did not fail.
    QString solveError()
    {
        try {
            solve();
        } catch (const std::exception& error) {
            return errorText(error);
        }
        return {};
    }

    // Opens the same library file as the executor below, which is how an answer configured here
    // reaches the executor's solve.
    test::FakeShimControl m_fake;
    FfiCpSatExecutor m_executor{QStringLiteral(KT_FAKE_KTSOLVER)};
};

TEST_F(FfiCpSatExecutorTest, ReturnsTheStatusAndValuesAndPassesTheModelAndTimeLimit)
{
    cpsat::CpSolverResponse response;
    response.set_status(cpsat::OPTIMAL);
    // The negative value shows that signed solution values survive serialising and parsing.
    for (const std::int64_t value : {1, 0, 7, -3})
        response.add_solution(value);
    m_fake.configure(kFakeRespond, serialise(response));
    test::ConsoleCapture console;

    // 7.5 has an exact binary form, so the recorded time limit can be compared with plain equality
    // below.
    const CpSatSolveResult result = solve({}, 7.5);

    EXPECT_EQ(result.status, QStringLiteral("OPTIMAL"));
    EXPECT_TRUE(result.isSolved());
    EXPECT_EQ(result.values, (std::vector<std::int64_t>{1, 0, 7, -3}));
    const FakeKtsolverStats stats = m_fake.stats();
    EXPECT_EQ(stats.solveCalls, 1);
    EXPECT_EQ(stats.lastModelLength, kModel.size());
    EXPECT_EQ(stats.lastTimeLimit, 7.5);
    EXPECT_GE(stats.lastSolveJob, 0);
    EXPECT_LT(stats.lastSolveJob, std::int64_t{1} << 30);
    EXPECT_EQ(stats.responsesOutstanding, 0);
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FfiCpSatExecutorTest, AZeroLengthAnswerParsesAsUnknown)
{
    // Zero bytes are a valid protobuf message with every field at its default, and the default
    // status is UNKNOWN, so this is an answer and not a failure.
    m_fake.configure(kFakeRespond, std::string());

    const CpSatSolveResult result = solve();

    EXPECT_EQ(result.status, QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(result.isSolved());
    EXPECT_TRUE(result.values.empty());
    EXPECT_EQ(m_fake.stats().responsesOutstanding, 0);
}

TEST_F(FfiCpSatExecutorTest, FailuresOfTheNativeCallBecomeErrors)
{
    struct Case {
        FakeKtsolverMode mode;
        std::string response;
        QString error;
    };
    // In the last case each 0xff byte has its continuation bit set, so the first field tag never
    // ends and parsing fails after three bytes.
    const Case cases[] = {
        {kFakeReturnNull, {}, QStringLiteral("ktsolver_solve returned null")},
        {kFakeBadLength, "abc", QStringLiteral("Invalid response length -1 from ktsolver_solve.")},
        {kFakeRespond, "\xff\xff\xff", QStringLiteral("The solver response cannot be parsed (3 bytes).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        m_fake.configure(c.mode, c.response);
        EXPECT_EQ(solveError(), c.error);
        // A response that is rejected must still be given back to the library, so the count
        // returns to zero on the error paths too.
        EXPECT_EQ(m_fake.stats().responsesOutstanding, 0);
    }
}

TEST_F(FfiCpSatExecutorTest, AMissingLibraryFailsTheSolve)
{
    FfiCpSatExecutor executor(QStringLiteral("/nonexistent/libktsolver.so"));
    EXPECT_THROW(test::waitForTask(executor.solve(kModel, {}, 1.0, {})), StateError);
}

TEST_F(FfiCpSatExecutorTest, AnInfeasibleAnswerLogsTheDetailAndBothLogExcerpts)
{
    // From the marker on, the log has 16 + 140 + 1350 + 1600 = 3106 characters. The 2200-character
    // search section therefore stops before the end, and the 1200-character tail starts at 1906,
    // so the two excerpts overlap by 294 characters.
    std::string log;
    for (int i = 0; i < 40; ++i)
        log += "presolve line " + std::to_string(i) + "\n";
    log += "Starting search\n";
    for (int i = 0; i < 200; ++i)
        log += "search line " + std::to_string(i) + "\n";
    cpsat::CpSolverResponse response;
    response.set_status(cpsat::INFEASIBLE);
    response.set_wall_time(2.345);
    response.set_num_branches(11);
    response.set_num_conflicts(22);
    response.set_num_booleans(33);
    response.set_solve_log(log);
    m_fake.configure(kFakeRespond, serialise(response));
    test::ConsoleCapture console;

    const CpSatSolveResult result = solve();

    EXPECT_EQ(result.status, QStringLiteral("INFEASIBLE"));
    const QString text = QString::fromStdString(log);
    const QStringList expected{
        QStringLiteral("[CPSAT] response detail: status=INFEASIBLE wallTime=2.3s branches=11 conflicts=22 booleans=33"),
        QStringLiteral("[CPSAT] solve log (search section):\n")
            + text.mid(text.indexOf(QLatin1String("Starting search")), 2200),
        QStringLiteral("[CPSAT] solve log (tail):\n") + text.right(1200),
    };
    EXPECT_EQ(console.lines(), expected);
}

TEST_F(FfiCpSatExecutorTest, AShortLogWithoutMarkerIsLoggedWholeWithoutTail)
{
    cpsat::CpSolverResponse response;
    response.set_status(cpsat::UNKNOWN);
    response.set_solve_log("short log\n");
    m_fake.configure(kFakeRespond, serialise(response));
    test::ConsoleCapture console;

    solve();

    ASSERT_EQ(console.lines().size(), 2);
    EXPECT_EQ(console.lines()[1], QStringLiteral("[CPSAT] solve log (search section):\nshort log\n"));
}

// The fake, like an older shim, has no ktsolver_progress: the solve stops all the same, without
// figures to pass on.
TEST_F(FfiCpSatExecutorTest, ACancelDuringTheSolveReachesTheShimOnceWithItsJob)
{
    cpsat::CpSolverResponse response;
    response.set_status(cpsat::FEASIBLE);
    response.add_solution(1);
    m_fake.configure(kFakeWaitForCancel, serialise(response));
    int checks = 0;
    int figures = 0;
    test::ConsoleCapture console;
    ManualClock clock;
    const ScopedClock installed(clock);

    // The task starts running at once and the fake holds the solve open. The first beat asks the
    // check and gets false; the second gets true and sends the cancel, which lets the fake answer.
    QCoro::Task<CpSatSolveResult> solving = m_executor.solve(
        kModel, [&] { return ++checks >= 2; }, kCpSatTimeLimitSeconds, [&](const SearchFigures&) { ++figures; });
    clock.advance(kPoll);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(m_fake.stats().cancelCalls, 0);
    clock.advance(kPoll);
    const CpSatSolveResult result = test::waitForTask(std::move(solving));
    // Long after the solve ended, nothing more is asked or sent.
    clock.advance(std::chrono::seconds(10));

    EXPECT_EQ(result.status, QStringLiteral("FEASIBLE"));
    const FakeKtsolverStats stats = m_fake.stats();
    EXPECT_EQ(stats.cancelCalls, 1);
    EXPECT_EQ(stats.lastCancelJob, stats.lastSolveJob);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(figures, 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FfiCpSatExecutorTest, NoCancelReachesTheShimAfterTheSolveEnded)
{
    m_fake.configure(kFakeRespond, std::string());
    int checks = 0;
    ManualClock clock;
    const ScopedClock installed(clock);

    // The check would cancel at its first call, but the manual clock does not move during the
    // solve, so no beat comes due before the answer is in.
    solve([&] {
        ++checks;
        return true;
    });
    EXPECT_EQ(clock.activeTimerCount(), 0) << "the watcher stopped with the solve";
    clock.advance(std::chrono::seconds(10));

    EXPECT_EQ(m_fake.stats().cancelCalls, 0);
    EXPECT_EQ(checks, 0);
}

}  // namespace
}  // namespace kt
