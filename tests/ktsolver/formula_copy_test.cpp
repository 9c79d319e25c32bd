// A formula copied out of a solver that has already searched and simplified it, into another
// solver or into a list a shelved solver is rebuilt from: the copy allows exactly the assignments
// the original clauses allow, checked against every assignment of small random formulas.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <cadical.hpp>

#include "formula_copy.h"
#include "shelvable_solver.h"

namespace kt::test {
namespace {

constexpr int kCopySatisfiable = 10;
constexpr int kCopyUnsatisfiable = 20;
constexpr int kCopyVariables = 10;

using CopiedClause = std::vector<int>;

// Random clauses of one to three literals over the variables, dense enough that simplification
// derives units and eliminates variables, sparse enough that most formulas have models.
std::vector<CopiedClause> randomSmallFormula(std::mt19937& random)
{
    std::uniform_int_distribution<int> variable(1, kCopyVariables);
    std::bernoulli_distribution negated(0.5);
    // Units are rare: a formula of many units has a single model, which shows little.
    std::discrete_distribution<int> width({1, 5, 5});
    std::vector<CopiedClause> clauses;
    const int count = std::uniform_int_distribution<int>(8, 30)(random);
    for (int c = 0; c < count; ++c) {
        CopiedClause clause;
        const int literals = 1 + width(random);
        for (int i = 0; i < literals; ++i)
            clause.push_back(negated(random) ? -variable(random) : variable(random));
        clauses.push_back(clause);
    }
    return clauses;
}

bool clausesHold(const std::vector<CopiedClause>& clauses, std::uint32_t assignment)
{
    for (const CopiedClause& clause : clauses) {
        bool holds = false;
        for (const int lit : clause) {
            const bool value = (assignment >> (std::abs(lit) - 1)) & 1U;
            holds = holds || (lit > 0 ? value : !value);
        }
        if (!holds)
            return false;
    }
    return true;
}

void addClauses(CaDiCaL::Solver& solver, const std::vector<CopiedClause>& clauses)
{
    for (const CopiedClause& clause : clauses) {
        for (const int lit : clause)
            solver.add(lit);
        solver.add(0);
    }
}

// How many of the variables' assignments solver allows; a failure for the first one it allows
// and the clauses do not, or the other way round (then -1).
int expectAllowsExactly(CaDiCaL::Solver& solver, const std::vector<CopiedClause>& clauses)
{
    int allowedModels = 0;
    for (std::uint32_t assignment = 0; assignment < (1U << kCopyVariables); ++assignment) {
        for (int var = 1; var <= kCopyVariables; ++var)
            solver.assume((assignment >> (var - 1)) & 1U ? var : -var);
        const bool allowed = solver.solve() == kCopySatisfiable;
        if (allowed != clausesHold(clauses, assignment)) {
            ADD_FAILURE() << "assignment " << assignment << (allowed ? " allowed" : " refused");
            return -1;
        }
        allowedModels += allowed ? 1 : 0;
    }
    return allowedModels;
}

// Searching and simplifying derives units and, with elimination, takes clauses out.
void searchAndSimplify(CaDiCaL::Solver& solver, const std::vector<CopiedClause>& clauses)
{
    addClauses(solver, clauses);
    solver.simplify(3);
    solver.solve();
}

struct CopyCase {
    const char* name;
    // Whether the source eliminates variables (moving clauses out of its formula).
    bool eliminates;
};

class FormulaCopy : public ::testing::TestWithParam<CopyCase> { };

TEST_P(FormulaCopy, AllowsExactlyTheOriginalAssignments)
{
    std::mt19937 random(7);
    int comparedModels = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<CopiedClause> clauses = randomSmallFormula(random);
        CaDiCaL::Solver source;
        source.set("quiet", 1);
        source.set("elim", GetParam().eliminates ? 1 : 0);
        searchAndSimplify(source, clauses);
        CaDiCaL::Solver copy;
        copy.set("quiet", 1);
        ASSERT_TRUE(ktsolver::copyFormula(source, copy, [] { return false; }));
        const int allowed = expectAllowsExactly(copy, clauses);
        ASSERT_GE(allowed, 0) << "round " << round;
        comparedModels += allowed;
    }
    // The formulas had models to compare, not only refutations.
    EXPECT_GT(comparedModels, 0);
}

// The same for a solver shelved after searching and simplifying and then rebuilt from its list,
// and for a second solver copied from that list while it is shelved.
TEST_P(FormulaCopy, AShelvedSolverRebuiltAllowsExactlyTheOriginalAssignments)
{
    std::mt19937 random(11);
    int comparedModels = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<CopiedClause> clauses = randomSmallFormula(random);
        ktsolver::ShelvableSolver shelvable;
        shelvable.set("quiet", 1);
        shelvable.set("elim", GetParam().eliminates ? 1 : 0);
        searchAndSimplify(shelvable.get(), clauses);
        ASSERT_TRUE(shelvable.shelve([] { return false; }));
        ASSERT_TRUE(shelvable.shelved());
        CaDiCaL::Solver copy;
        copy.set("quiet", 1);
        ASSERT_TRUE(shelvable.copyFormulaInto(copy, [] { return false; }));
        const int copied = expectAllowsExactly(copy, clauses);
        ASSERT_GE(copied, 0) << "round " << round << ", copied while shelved";
        const int rebuilt = expectAllowsExactly(shelvable.get(), clauses);
        ASSERT_FALSE(shelvable.shelved());
        ASSERT_GE(rebuilt, 0) << "round " << round << ", rebuilt";
        comparedModels += rebuilt;
    }
    EXPECT_GT(comparedModels, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, FormulaCopy,
    ::testing::Values(CopyCase{"Searched", false}, CopyCase{"Eliminating", true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Literals of every width of their stored numbers, of both signs, and the empty clause read back
// as written, over many blocks; a reader that answers false ends the reading there.
TEST(FlatFormula, ReadsBackEveryClauseAsWritten)
{
    const std::vector<CopiedClause> widths = {{1, -1}, {63, -64, 64, -65}, {127, 128, -8191, 8192},
        {(1 << 20) - 1, -(1 << 20)}, {}, {(1 << 27) + 5, -(1 << 30) - 3, 2'147'483'647, -2'147'483'647}};
    std::vector<CopiedClause> written;
    for (int round = 0; round < 20'000; ++round)
        for (const CopiedClause& clause : widths)
            written.push_back(clause);
    ktsolver::FlatFormula flat;
    for (const CopiedClause& clause : written)
        flat.append(clause);
    std::vector<CopiedClause> read(1);
    ASSERT_TRUE(flat.read([&read](int lit) {
        if (lit == 0)
            read.emplace_back();
        else
            read.back().push_back(lit);
        return true;
    }));
    read.pop_back();
    EXPECT_EQ(read, written);

    int taken = 0;
    EXPECT_FALSE(flat.read([&taken](int) { return ++taken < 5; }));
    EXPECT_EQ(taken, 5);

    std::vector<int> drained;
    flat.drain([&drained](int lit) {
        drained.push_back(lit);
        return true;
    });
    EXPECT_TRUE(flat.empty());
    EXPECT_EQ(std::count(drained.begin(), drained.end(), 0), static_cast<long>(written.size()));
}

// A chain of implications long enough for many stop checks: a stop ends the copy at the first,
// and a copy left to run asks all the way through.
TEST(FormulaCopyStop, AStopEndsTheCopyAtItsNextCheck)
{
    constexpr int kLinks = 50'000;
    CaDiCaL::Solver source;
    source.set("quiet", 1);
    for (int var = 1; var < kLinks; ++var) {
        source.add(-var);
        source.add(var + 1);
        source.add(0);
    }
    for (const bool stopping : {true, false}) {
        SCOPED_TRACE(stopping ? "stopped" : "left to run");
        CaDiCaL::Solver copy;
        copy.set("quiet", 1);
        int asked = 0;
        const bool complete = ktsolver::copyFormula(source, copy, [&] {
            ++asked;
            return stopping;
        });
        EXPECT_EQ(complete, !stopping);
        if (stopping)
            EXPECT_EQ(asked, 1);
        else
            EXPECT_GE(asked, kLinks / 4096);
    }
}

// Counts the conflicts of the solver it is connected to.
class CountingLearner : public CaDiCaL::Learner {
public:
    bool learning(int) override
    {
        ++conflicts;
        return false;
    }
    void learn(int) override { }
    int conflicts = 0;
};

class FlagTerminator : public CaDiCaL::Terminator {
public:
    bool terminate() override { return stop; }
    bool stop = false;
};

// n + 1 pigeons in n holes: no model, and a search of many conflicts to show it.
void addPigeonholes(CaDiCaL::Solver& solver, int holes)
{
    const auto sits = [holes](int pigeon, int hole) { return pigeon * holes + hole + 1; };
    for (int pigeon = 0; pigeon <= holes; ++pigeon) {
        for (int hole = 0; hole < holes; ++hole)
            solver.add(sits(pigeon, hole));
        solver.add(0);
    }
    for (int hole = 0; hole < holes; ++hole)
        for (int a = 0; a <= holes; ++a)
            for (int b = a + 1; b <= holes; ++b) {
                solver.add(-sits(a, hole));
                solver.add(-sits(b, hole));
                solver.add(0);
            }
}

// What the formula does not hold comes back with a rebuilt solver: its options, variables and
// frozen variables, its terminator and learner (as connected last) and what the restore sets.
// Stopped while shelving (a formula long enough to be asked), the solver stays as it was.
TEST(ShelvableSolver, IsRebuiltWithItsOptionsVariablesTerminatorLearnerAndRestore)
{
    constexpr int kHoles = 8;
    constexpr int kFirstLink = 100;
    constexpr int kLinks = 5'000;
    constexpr int kVariables = 6'000;
    ktsolver::ShelvableSolver shelvable;
    shelvable.set("quiet", 1);
    shelvable.set("elim", 0);
    shelvable.set("stabilizeonly", 1);
    FlagTerminator terminator;
    CountingLearner learner;
    shelvable.connectTerminator(&terminator);
    shelvable.connectLearner(&learner);
    addPigeonholes(shelvable.get(), kHoles);
    for (int var = kFirstLink; var < kFirstLink + kLinks; ++var) {
        shelvable.get().add(-var);
        shelvable.get().add(var + 1);
        shelvable.get().add(0);
    }
    shelvable.get().reserve(kVariables);
    shelvable.get().freeze(3);
    int restored = 0;
    shelvable.setRestore([&](CaDiCaL::Solver& rebuilt) {
        ++restored;
        rebuilt.phase(-5);
    });

    EXPECT_FALSE(shelvable.shelve([] { return true; }));
    EXPECT_FALSE(shelvable.shelved());
    EXPECT_EQ(restored, 0);
    ASSERT_TRUE(shelvable.shelve([] { return false; }));
    ASSERT_TRUE(shelvable.shelved());
    CaDiCaL::Solver& rebuilt = shelvable.get();

    EXPECT_EQ(restored, 1);
    EXPECT_EQ(rebuilt.get("stabilizeonly"), 1);
    EXPECT_EQ(rebuilt.get("elim"), 0);
    EXPECT_EQ(rebuilt.vars(), kVariables);
    EXPECT_TRUE(rebuilt.frozen(3));
    EXPECT_FALSE(rebuilt.frozen(4));
    rebuilt.limit("conflicts", 200);
    EXPECT_EQ(rebuilt.solve(), 0);  // out of budget: the learner heard its conflicts
    EXPECT_GE(learner.conflicts, 200);
    terminator.stop = true;
    EXPECT_EQ(rebuilt.solve(), 0);  // without a budget only the terminator ends it
    terminator.stop = false;
    shelvable.disconnectTerminator();
    shelvable.disconnectLearner();
    const int heard = learner.conflicts;
    ASSERT_TRUE(shelvable.shelve([] { return false; }));
    shelvable.get().limit("conflicts", 50);
    EXPECT_EQ(shelvable.get().solve(), 0);
    EXPECT_EQ(learner.conflicts, heard);  // disconnected before shelving, not connected again
    EXPECT_EQ(restored, 2);
}

// A formula of many blocks comes back whole: a chain of implications from its first variable to
// its last breaks wherever a clause is lost, in the rebuilt solver as in one copied from the list.
TEST(ShelvableSolver, KeepsALongFormulaWholeAcrossItsBlocks)
{
    constexpr int kLinks = 40'000;
    ktsolver::ShelvableSolver shelvable;
    shelvable.set("quiet", 1);
    for (int var = 1; var <= kLinks; ++var) {
        shelvable.get().add(-var);
        shelvable.get().add(var + 1);
        shelvable.get().add(0);
    }
    ASSERT_TRUE(shelvable.shelve([] { return false; }));
    CaDiCaL::Solver copy;
    copy.set("quiet", 1);
    ASSERT_TRUE(shelvable.copyFormulaInto(copy, [] { return false; }));
    for (CaDiCaL::Solver* solver : {&copy, &shelvable.get()}) {
        SCOPED_TRACE(solver == &copy ? "copied while shelved" : "rebuilt");
        solver->assume(1);
        solver->assume(-(kLinks + 1));
        EXPECT_EQ(solver->solve(), kCopyUnsatisfiable);
        solver->assume(1);
        ASSERT_EQ(solver->solve(), kCopySatisfiable);
        EXPECT_GT(solver->val(kLinks + 1), 0);
    }
}

// The second solver is made on a thread of its own: what that thread made is there once the call
// returns, and a failure inside it (an encoding stopped or too large) reaches the caller.
TEST(FormulaCopyThread, MakesOnAnotherThreadAndHandsBackItsWorkOrItsFailure)
{
    CaDiCaL::Solver source;
    source.set("quiet", 1);
    addClauses(source, {{1, 2}, {-1}});
    CaDiCaL::Solver copy;
    copy.set("quiet", 1);
    std::thread::id maker;
    bool complete = false;
    ktsolver::makeOnThreadOfItsOwn([&] {
        maker = std::this_thread::get_id();
        complete = ktsolver::copyFormula(source, copy, [] { return false; });
    });
    EXPECT_NE(maker, std::this_thread::get_id());
    ASSERT_TRUE(complete);
    copy.assume(2);
    EXPECT_EQ(copy.solve(), kCopySatisfiable);
    copy.assume(-2);
    EXPECT_NE(copy.solve(), kCopySatisfiable);

    EXPECT_THROW(ktsolver::makeOnThreadOfItsOwn([] { throw std::length_error("too large"); }), std::length_error);
}

}  // namespace
}  // namespace kt::test
