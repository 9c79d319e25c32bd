// A formula copied out of a solver that has already searched and simplified it: the copy allows
// exactly the assignments the original clauses allow, checked against every assignment of small
// random formulas.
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

namespace kt::test {
namespace {

constexpr int kCopySatisfiable = 10;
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
        addClauses(source, clauses);
        // Searching and simplifying derives units and, with elimination, takes clauses out.
        source.simplify(3);
        source.solve();
        CaDiCaL::Solver copy;
        copy.set("quiet", 1);
        ASSERT_TRUE(ktsolver::copyFormula(source, copy, [] { return false; }));
        for (std::uint32_t assignment = 0; assignment < (1U << kCopyVariables); ++assignment) {
            for (int var = 1; var <= kCopyVariables; ++var)
                copy.assume((assignment >> (var - 1)) & 1U ? var : -var);
            const bool allowed = copy.solve() == kCopySatisfiable;
            ASSERT_EQ(allowed, clausesHold(clauses, assignment)) << "round " << round << ", assignment " << assignment;
            comparedModels += allowed ? 1 : 0;
        }
    }
    // The formulas had models to compare, not only refutations.
    EXPECT_GT(comparedModels, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, FormulaCopy,
    ::testing::Values(CopyCase{"Searched", false}, CopyCase{"Eliminating", true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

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
