// The hand-over of collected clauses to CaDiCaL and to a mirror solver fed beside it: both hold
// the same formula afterwards, and a stop during the hand-over ends both feeds.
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

TEST(ClauseSinkHandOver, GivesTheMirrorTheSameFormula)
{
    CaDiCaL::Solver main;
    CaDiCaL::Solver mirror;
    quiet(main);
    quiet(mirror);
    ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
    const std::vector<Lit> chain = addChain(sink, 60'000);
    sink.setMirror(&mirror);
    sink.handOver();
    // Added directly after the hand-over: reaches both while the mirror is set, then only main.
    const Lit extra = sink.newVar();
    sink.addClause({-chain.back(), extra});
    sink.setMirror(nullptr);
    sink.addClause({-extra});

    ASSERT_EQ(mirror.solve(), kSatisfiable);
    for (const Lit lit : chain)
        ASSERT_GT(mirror.val(lit), 0) << lit;
    EXPECT_GT(mirror.val(extra), 0);
    // The main solver holds the chain, the clause forcing extra, and the one forbidding it.
    EXPECT_NE(main.solve(), kSatisfiable);
}

TEST(ClauseSinkHandOver, AStopDuringTheHandOverEndsBothFeeds)
{
    CaDiCaL::Solver main;
    CaDiCaL::Solver mirror;
    quiet(main);
    quiet(mirror);
    bool stopping = false;
    ClauseSink sink(main, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
    sink.setStopCheck([&stopping] { return stopping; });
    addChain(sink, 60'000);
    sink.setMirror(&mirror);
    stopping = true;
    EXPECT_THROW(sink.handOver(), ktsolver::EncodingStopped);
    // The sink and both solvers are destroyed here: a feed still running would end the program
    // (a thread left joinable) or read the freed blocks under the sanitizers.
}

}  // namespace
}  // namespace kt::test
