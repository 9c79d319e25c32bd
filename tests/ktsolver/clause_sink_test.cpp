// The hand-over of collected clauses to CaDiCaL: the solver holds the formula afterwards, and a
// stop during the hand-over ends it.
#include <vector>

#include <gtest/gtest.h>

#include <cadical.hpp>

#include "clause_sink.h"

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

TEST(ClauseSinkHandOver, GivesTheSolverTheCollectedFormula)
{
    CaDiCaL::Solver main;
    quiet(main);
    ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
    const std::vector<Lit> chain = addChain(sink, 60'000);
    sink.handOver();
    // Added directly after the hand-over.
    const Lit extra = sink.newVar();
    sink.addClause({-chain.back(), extra});

    ASSERT_EQ(main.solve(), kSatisfiable);
    for (const Lit lit : chain)
        ASSERT_GT(main.val(lit), 0) << lit;
    EXPECT_GT(main.val(extra), 0);
    sink.addClause({-extra});
    EXPECT_NE(main.solve(), kSatisfiable);
}

TEST(ClauseSinkHandOver, AStopDuringTheHandOverRaises)
{
    CaDiCaL::Solver main;
    quiet(main);
    bool stopping = false;
    ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
    sink.setStopCheck([&stopping] { return stopping; });
    addChain(sink, 60'000);
    stopping = true;
    EXPECT_THROW(sink.handOver(), ktsolver::EncodingStopped);
}

}  // namespace
}  // namespace kt::test
