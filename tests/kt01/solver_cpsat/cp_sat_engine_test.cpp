/*
 * Tests the engine around the solver without running a real one. ScriptedExecutor takes the
 * solver's place: it records each model and time limit it is given and answers with a prepared
 * status, so the tests can check what the engine sends and what it makes of the reply. Most tests
 * go through the whole path of compile, solve and decode on a small school, or on a generated one
 * for event loop turns and cancelling. Others skip the executor and give hand-made variable values
 * to scheduleOf or decode.
 */
#include "kt01/solver_cpsat/cp_sat_engine.h"

#include <algorithm>
#include <deque>

#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "../objects/school_fixture.h"
#include "candidate_slot_printer.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "kt01/solver_cpsat/solver_engine_selector.h"
#include "kt01/time/time_test_support.h"
#include "support/school_generator.h"
#include "wait_for_task.h"

namespace kt {
namespace {

// Answers each run with the next scripted status. A solved status carries values that choose
// the first literal of every exactly-one (the first candidate, or "_np" when there is none).
class ScriptedExecutor : public CpSatExecutor {
public:
    explicit ScriptedExecutor(std::deque<QString> statuses)
        : m_statuses(std::move(statuses))
    {
    }

    QString name() const override { return QStringLiteral("scripted"); }

    // Runs to its end without suspending. The model and limit are recorded before the script is
    // consulted, so a run that throws StateError for want of a status still counts in models.
    QCoro::Task<CpSatSolveResult> solve(
        QByteArray model, std::function<bool()>, double timeLimitSeconds, SearchFiguresCallback) override
    {
        cpsat::CpModelProto proto;
        EXPECT_TRUE(proto.ParseFromArray(model.constData(), static_cast<int>(model.size())));
        models.push_back(proto);
        limits.push_back(timeLimitSeconds);
        if (m_statuses.empty())
            throw StateError(QStringLiteral("worker failed"));
        CpSatSolveResult result{m_statuses.front(), {}};
        m_statuses.pop_front();
        if (result.isSolved()) {
            result.values.assign(static_cast<std::size_t>(proto.variables_size()), 0);
            // Only the exactly-one constraints are looked at, so the answer may break others, such
            // as two sessions sharing a slot. That is enough for tests that count placements.
            // Negated literals are negative numbers in CP-SAT, so the indexing needs the first
            // literal to be a plain variable.
            for (const cpsat::ConstraintProto& constraint : proto.constraints()) {
                if (constraint.has_exactly_one())
                    result.values[static_cast<std::size_t>(constraint.exactly_one().literals(0))] = 1;
            }
        }
        co_return result;
    }

    std::vector<cpsat::CpModelProto> models;
    std::vector<double> limits;

private:
    std::deque<QString> m_statuses;
};

class CpSatEngineTest : public test::SchoolTest {
protected:
    // One group with one lecture of two sessions: the tests' counts of 2 come from here.
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 1"));
        group = addGroup(*course, QStringLiteral("1A"));
        lecture = addLecture(*course, QStringLiteral("Maths"), 2);
        groupLecture = groupLectureOf(*group, lecture->id);
        ASSERT_NE(groupLecture, nullptr);
    }

    std::optional<CpSatOutcome> run(
        ScriptedExecutor& executor, QStringList& phases, std::optional<SolverEngine::Deadline> deadline = std::nullopt)
    {
        // The executor lives on the test's stack, so the shared_ptr gets a deleter that does
        // nothing. Waiting for the task before returning also keeps the captured reference to
        // phases valid throughout the run.
        CpSatEngine engine(std::shared_ptr<CpSatExecutor>(&executor, [](CpSatExecutor*) {}));
        return test::waitForTask(engine.solve(
            *school, [&phases](const QString& phase) { phases.append(phase); }, [] { return false; }, {}, deadline));
    }

    Course* course = nullptr;
    StudentGroup* group = nullptr;
    CourseLecture* lecture = nullptr;
    GroupLecture* groupLecture = nullptr;
};

TEST_F(CpSatEngineTest, EverySessionMayStayUnplacedInTheOneRun)
{
    ScriptedExecutor executor({QStringLiteral("FEASIBLE")});
    QStringList phases;
    const std::optional<CpSatOutcome> outcome = run(executor, phases);

    EXPECT_EQ(phases, (QStringList{QStringLiteral("compile"), QStringLiteral("solve")}));
    ASSERT_EQ(executor.models.size(), 1u);
    // Without a deadline the engine passes its own limit of 120 seconds.
    EXPECT_EQ(executor.limits, (std::vector<double>{120.0}));
    // A not-placed term for each session; the variables go without the names the solver never
    // reads.
    const auto& coefficients = executor.models[0].objective().coeffs();
    EXPECT_EQ(std::count(coefficients.begin(), coefficients.end(), ModelCompiler::kNotPlacedWeight),
        std::ssize(groupLecture->sessions()));
    // The not-placed terms come first in the objective, ahead of the other terms.
    EXPECT_EQ(executor.models[0].objective().coeffs(0), ModelCompiler::kNotPlacedWeight);
    for (const cpsat::IntegerVariableProto& variable : executor.models[0].variables())
        EXPECT_EQ(variable.name(), "");
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, QStringLiteral("FEASIBLE"));
    EXPECT_EQ(outcome->totalCount, 2);
    EXPECT_EQ(outcome->placedCount, 2);
}

// With the end of the time the user gave the run, the solver searches for what is left of it (the
// compile took a little); a deadline already past leaves it none. Without one it keeps 120 s.
TEST_F(CpSatEngineTest, TheSolverSearchesForWhatIsLeftOfTheUsersTime)
{
    using namespace std::chrono_literals;
    // The limit is checked as a range, because compiling uses up an unknown part of the time. For
    // 300 seconds given, anything from 290 to 300 passes, which leaves the compile 10 seconds.
    struct Case {
        const char* name;
        std::optional<std::chrono::seconds> left;
        double atLeast;
        double atMost;
    };
    // A deadline 5 seconds ago must give a limit of exactly 0, not -5, and the solver is still
    // called once.
    const Case cases[] = {{"no time given", std::nullopt, 120.0, 120.0}, {"five minutes", 300s, 290.0, 300.0},
        {"already past", -5s, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedExecutor executor({QStringLiteral("OPTIMAL")});
        QStringList phases;
        std::optional<SolverEngine::Deadline> deadline;
        // Taken just before the run, so that little besides the compile eats into it.
        if (c.left)
            deadline = std::chrono::steady_clock::now() + *c.left;
        ASSERT_TRUE(run(executor, phases, deadline).has_value());
        ASSERT_EQ(executor.limits.size(), 1u);
        EXPECT_GE(executor.limits.front(), c.atLeast);
        EXPECT_LE(executor.limits.front(), c.atMost);
    }
}

TEST_F(CpSatEngineTest, StatusesWithoutSolutionGiveNoOutcome)
{
    for (const QString& status :
        {QStringLiteral("UNKNOWN"), QStringLiteral("MODEL_INVALID"), QStringLiteral("INFEASIBLE")}) {
        SCOPED_TRACE(status.toStdString());
        // The capture is shared by the whole test, so it is emptied for each status; otherwise the
        // check for a single line would fail on the second one.
        console.clear();
        ScriptedExecutor executor({status});
        QStringList phases;
        EXPECT_FALSE(run(executor, phases).has_value());
        EXPECT_EQ(executor.models.size(), 1u);
        EXPECT_EQ(phases, (QStringList{QStringLiteral("compile"), QStringLiteral("solve")}));
        ASSERT_EQ(console.lines().size(), 1);
        // The elapsed time varies and is matched loosely. The two captured numbers are compared
        // below with the model the executor received, so the log must report the sizes actually
        // sent.
        const QRegularExpression line(QStringLiteral(
            R"(^\[CPSAT\] not solved: status=%1 after \d+ ms \(executor=scripted, vars=(\d+), constraints=(\d+)\)$)")
                                          .arg(status));
        const QRegularExpressionMatch match = line.match(console.lines().front());
        ASSERT_TRUE(match.hasMatch()) << console.lines().front().toStdString();
        const cpsat::CpModelProto& model = executor.models.back();
        EXPECT_EQ(match.captured(1).toInt(), model.variables_size());
        EXPECT_EQ(match.captured(2).toInt(), model.constraints_size());
    }
}

TEST_F(CpSatEngineTest, NothingToPlaceRunsNoSolver)
{
    // Fixes the two sessions in slots 0 and 1 of day 0, so they do not overlap and none is left to
    // place. The engine then stops after the compile phase, although the executor has an answer
    // ready.
    for (Session* session : groupLecture->sessions())
        test::place(*session, 0, session == groupLecture->sessions().front() ? 0 : 1, SessionStatus::fixed);
    ScriptedExecutor executor({QStringLiteral("OPTIMAL")});
    QStringList phases;
    EXPECT_FALSE(run(executor, phases).has_value());
    EXPECT_TRUE(executor.models.empty());
    EXPECT_EQ(phases, QStringList{QStringLiteral("compile")});
}

TEST_F(CpSatEngineTest, SessionsWithoutLegalSlotAreLeftOutAndExecutorErrorsReachTheCaller)
{
    // Every slot of the week is impossible for the lecture: its sessions have no legal slot.
    Wisher* wishes = lecture->getWisher();
    ASSERT_NE(wishes, nullptr);
    const TimeCollection& week = *school->getTimeCollection();
    for (int day = 0; day < week.getDays(); ++day) {
        for (int slot = 0; slot < week.getNumSlots(day); ++slot)
            wishes->setWish(day, slot, WishValue::impossible);
    }
    // Without candidates, the first literal of each session's exactly-one is "_np", so the
    // scripted answer leaves both unplaced. The result is still an outcome, 0 of 2 placed, and not
    // an empty one, and the solver was run.
    ScriptedExecutor executor({QStringLiteral("OPTIMAL")});
    QStringList phases;
    const std::optional<CpSatOutcome> outcome = run(executor, phases);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->totalCount, 2);
    EXPECT_EQ(outcome->placedCount, 0);
    EXPECT_EQ(executor.models.size(), 1u);

    wishes->setWish(0, 0, WishValue::good);
    wishes->setWish(1, 0, WishValue::good);
    // An empty script makes the executor throw. The StateError must pass through the engine's task
    // and the wait to the caller; the recorded model shows that it came from the solve and not
    // from the compile.
    ScriptedExecutor failing({});
    EXPECT_THROW(run(failing, phases), StateError);
    EXPECT_EQ(failing.models.size(), 1u);
}

// Compiling a school of 504 sessions takes several turns of the event loop: a 0 ms timer fires
// before the solve starts. A stop asked for at a turn ends the run there, before any solve.
TEST_F(CpSatEngineTest, CompileGivesTheEventLoopTurnsAndStopsAtOneWhenCancelled)
{
    // Replaces the school built by SetUp, so the fixture's course, group and lecture pointers must
    // not be used from here on.
    school = std::make_unique<School>(QStringLiteral("Generated"));
    const int sessions = test::buildGeneratedSchool(*school);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    ScriptedExecutor executor({QStringLiteral("OPTIMAL")});
    CpSatEngine engine(std::shared_ptr<CpSatExecutor>(&executor, [](CpSatExecutor*) {}));
    // Stays at -1 if the solve phase is never announced, which fails the check below. Otherwise it
    // holds the timer count at that moment, so turns taken during the solve do not count.
    int ticksAtSolve = -1;
    const std::optional<CpSatOutcome> outcome = test::waitForTask(engine.solve(
        *school,
        [&](const QString& phase) {
            if (phase == QLatin1String("solve"))
                ticksAtSolve = ticks;
        },
        [] { return false; }, {}, std::nullopt));
    EXPECT_GT(ticksAtSolve, 1);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->totalCount, sessions);
    EXPECT_EQ(outcome->placedCount, sessions);

    ScriptedExecutor unused({QStringLiteral("OPTIMAL")});
    CpSatEngine stopped(std::shared_ptr<CpSatExecutor>(&unused, [](CpSatExecutor*) {}));
    QStringList phases;
    int asked = 0;
    EXPECT_FALSE(test::waitForTask(stopped.solve(
                                       *school, [&phases](const QString& phase) { phases.append(phase); },
                                       [&asked] {
                                           ++asked;
                                           return true;
                                       },
                                       {}, std::nullopt))
                     .has_value());
    // The first yes must be final: the engine asks once, ends the run without an outcome and never
    // reaches the solve phase.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(unused.models.empty());
    EXPECT_EQ(phases, QStringList{QStringLiteral("compile")});
}

TEST_F(CpSatEngineTest, ScheduleTakesDayStartAndLengthOfTheChosenCandidate)
{
    // Day 2 runs 09:00-09:50 and 09:50-10:40: a two-slot session covers 100 minutes.
    Json gridJson = test::collectionJson({{{480, 60}}, {{480, 60}}, {{540, 50}, {590, 50}}});
    gridJson["id"] = 77;  // not the master's id, so that the session takes it
    gridJson["allEqual"] = false;
    const auto grid = TimeCollection::fromJson(gridJson);
    ASSERT_NE(grid, nullptr);
    Session* twoSlots = groupLecture->sessions().front();
    Session* other = groupLecture->sessions().back();
    twoSlots->setTimeCollection(grid.get());
    twoSlots->setLength(2);
    Room* room = addRoom(QStringLiteral("R1"));
    other->setAssignedRoom(room);

    CompiledModel model = ModelCompiler().compile(*school);
    ASSERT_EQ(model.sessions.size(), 2u);
    const CompiledSession& first = model.sessions[0];
    // One candidate remains: day 2, slot index 0, from minute 540 to 590 + 50 = 640.
    ASSERT_EQ(first.candidates, (std::vector<CandidateSlot>{{2, 0, 540, 640}}));
    std::vector<std::int64_t> values(static_cast<std::size_t>(model.proto().variables_size()), 0);
    // Values are indexed by model variable, and vars[i] is the variable of candidates[i]. This
    // picks the first session's only candidate and, below, the fourth of the second session.
    values[static_cast<std::size_t>(first.vars[0])] = 1;
    const CompiledSession& second = model.sessions[1];
    values[static_cast<std::size_t>(second.vars[3])] = 1;

    const solver::Schedule schedule = CpSatEngine::scheduleOf(model, values);
    ASSERT_EQ(schedule.assignedCount(), 2);
    // The length comes from the candidate's own times, 640 - 540 = 100 minutes, not from a count
    // of slots. The second session keeps the school's week, where one slot is 60 minutes.
    EXPECT_EQ(*schedule.assignments().find(first.id), solver::TimeSlot(2, 540, 100));
    EXPECT_EQ(schedule.assignments().find(first.id)->weekPattern(), solver::WeekPattern::everyWeek);
    EXPECT_EQ(*schedule.assignments().find(second.id),
        solver::TimeSlot(second.candidates[3].day, second.candidates[3].startMinute, 60));
    // A session without a room still has an entry, holding nullopt; both dereferences here depend
    // on the entry being found.
    EXPECT_EQ(*schedule.roomAssignments().find(first.id), std::nullopt);
    EXPECT_EQ(*schedule.roomAssignments().find(second.id), std::optional<qint64>(room->id));
}

TEST_F(CpSatEngineTest, DecodeSkipsVariablesPastTheValuesAndUnplacedSessions)
{
    CompiledModel model = ModelCompiler().compile(*school);
    ASSERT_EQ(model.sessions.size(), 2u);
    const CompiledSession& first = model.sessions[0];
    const CompiledSession& second = model.sessions[1];
    // Values end before the second session's variables.
    std::vector<std::int64_t> values(static_cast<std::size_t>(second.vars.front()), 0);
    values[static_cast<std::size_t>(first.vars[5])] = 1;
    const QHash<QString, CandidateSlot> chosen = model.decode(values);
    // Decoding must skip the second session's variables instead of reading beyond the vector, and
    // return the first session's sixth candidate alone.
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.value(first.id), first.candidates[5]);

    // Nothing at 1: nothing placed.
    EXPECT_TRUE(model.decode(std::vector<std::int64_t>(values.size(), 0)).isEmpty());
}

TEST_F(CpSatEngineTest, GetBestOutcomeCountsOnlyPlacedSessions)
{
    // The first session can go nowhere: in the get-best run it stays unplaced.
    Wisher* wishes = lecture->getWisher();
    const TimeCollection& week = *school->getTimeCollection();
    for (int day = 0; day < week.getDays(); ++day) {
        for (int slot = 0; slot < week.getNumSlots(day); ++slot)
            wishes->setWish(day, slot, WishValue::impossible);
    }
    auto other = addLecture(*course, QStringLiteral("Art"), 1);
    ASSERT_NE(other, nullptr);
    // A compile where every session must be placed fails; here it is kept as "_np" only.
    CompiledModel best = ModelCompiler(true).compile(*school);
    ASSERT_EQ(best.sessions.size(), 3u);
    std::vector<std::int64_t> values(static_cast<std::size_t>(best.proto().variables_size()), 0);
    // Chooses the first literal of each exactly-one, as ScriptedExecutor does: "_np" for the two
    // Maths sessions, a real slot for Art. The schedule must therefore hold one assignment out of
    // three sessions, the last.
    for (const cpsat::ConstraintProto& constraint : best.proto().constraints()) {
        if (constraint.has_exactly_one())
            values[static_cast<std::size_t>(constraint.exactly_one().literals(0))] = 1;
    }
    const solver::Schedule schedule = CpSatEngine::scheduleOf(best, values);
    EXPECT_EQ(schedule.assignedCount(), 1);
    EXPECT_FALSE(schedule.isPlaced(best.sessions[0].id));
    EXPECT_FALSE(schedule.isPlaced(best.sessions[1].id));
    EXPECT_TRUE(schedule.isPlaced(best.sessions[2].id));
}

TEST(SolverEngineSelectorEngine, EachReadGivesANewEngineOverTheExecutor)
{
    SolverEngineSelector selector;
    // Without an executor there is nothing to run on, so the selector returns null and callers
    // must check for it.
    EXPECT_EQ(selector.engine(), nullptr);
    auto executor = std::make_shared<ScriptedExecutor>(std::deque<QString>{});
    selector.setExecutor(executor);
    const std::unique_ptr<CpSatEngine> first = selector.engine();
    const std::unique_ptr<CpSatEngine> second = selector.engine();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each read hands over a separate engine owned by the caller, while the executor behind them
    // is one shared object.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->executor(), executor);
    EXPECT_EQ(second->executor(), executor);
}

}  // namespace
}  // namespace kt
