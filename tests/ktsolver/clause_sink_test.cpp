// The hand-over of collected clauses to CaDiCaL, alone or with a second solver taking the same
// clauses on a thread of its own: the solvers hold the formula afterwards, and a stop during the
// hand-over ends it once the second solver's reading has ended too.
#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <cadical.hpp>

#include "clause_sink.h"
#include "formula_copy.h"

namespace kt::test {
namespace {

using ktsolver::ClauseSink;
using ktsolver::Lit;

constexpr int kSatisfiable = 10;

// A chain x1 -> x2 -> ... -> xn with x1 true, so every link is true: long enough for many blocks
// of collected clauses and many stop checks on the way.
std::vector<Lit> addChain(ClauseSink& sink, int length)
{
    std::vector<Lit> chain;
    for (int i = 0; i < length; ++i)
        chain.push_back(sink.newVar());
    sink.addClause({chain.front()});
    for (int i = 0; i + 1 < length; ++i)
        sink.addClause({-chain[i], chain[i + 1]});
    return chain;
}

void quiet(CaDiCaL::Solver& solver)
{
    solver.set("quiet", 1);
}

// Every link of the chain is true in a solver holding the whole formula, and the last one made
// false leaves no solution.
void expectHoldsChain(CaDiCaL::Solver& solver, const std::vector<Lit>& chain)
{
    ASSERT_EQ(solver.solve(), kSatisfiable);
    for (const Lit lit : chain)
        ASSERT_GT(solver.val(lit), 0) << lit;
    solver.add(-chain.back());
    solver.add(0);
    EXPECT_NE(solver.solve(), kSatisfiable);
}

TEST(ClauseSinkHandOver, GivesTheSolversTheCollectedFormula)
{
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "a second solver beside" : "the main solver alone");
        CaDiCaL::Solver main;
        quiet(main);
        CaDiCaL::Solver second;
        quiet(second);
        ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
        const std::vector<Lit> chain = addChain(sink, 60'000);
        if (beside)
            sink.handOver(
                [&second](const ktsolver::FlatFormula& clauses) { ktsolver::addFlatFormula(clauses, second); });
        else
            sink.handOver();
        // Added directly after the hand-over, to the main solver only.
        const Lit extra = sink.newVar();
        sink.addClause({-chain.back(), extra});

        ASSERT_EQ(main.solve(), kSatisfiable);
        EXPECT_GT(main.val(extra), 0);
        sink.addClause({-extra});
        EXPECT_NE(main.solve(), kSatisfiable);
        if (beside)
            expectHoldsChain(second, chain);
    }
}

TEST(ClauseSinkHandOver, AStopDuringTheHandOverRaisesOnceTheSecondSolverIsDone)
{
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "a second solver beside" : "the main solver alone");
        CaDiCaL::Solver main;
        quiet(main);
        bool stopping = false;
        ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
        sink.setStopCheck([&stopping] { return stopping; });
        addChain(sink, 60'000);
        stopping = true;
        std::atomic<bool> readToTheEnd = false;
        if (beside) {
            // The clauses are freed once the hand-over ends: it waits for the reading.
            EXPECT_THROW(sink.handOver([&readToTheEnd](const ktsolver::FlatFormula& clauses) {
                CaDiCaL::Solver second;
                quiet(second);
                ktsolver::addFlatFormula(clauses, second);
                readToTheEnd = true;
            }),
                ktsolver::EncodingStopped);
            EXPECT_TRUE(readToTheEnd);
        } else {
            EXPECT_THROW(sink.handOver(), ktsolver::EncodingStopped);
        }
    }
}

// A second solver that fails is raised, and the main solver holds the whole formula all the same.
TEST(ClauseSinkHandOver, AFailureBesideIsRaisedAfterTheMainSolverHasTheFormula)
{
    CaDiCaL::Solver main;
    quiet(main);
    ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
    const std::vector<Lit> chain = addChain(sink, 60'000);
    EXPECT_THROW(sink.handOver([](const ktsolver::FlatFormula&) { throw std::runtime_error("out of memory"); }),
        std::runtime_error);
    expectHoldsChain(main, chain);
}

}  // namespace
}  // namespace kt::test
