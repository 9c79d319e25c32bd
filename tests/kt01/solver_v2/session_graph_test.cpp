/*
 * Checks how session clusters are graded and merged, and how a weighted session graph sums its
 * edges. The graph is filled by adding nodes first and then edges by node position, while the
 * queries go by session id or by sets of sessions. Small hand-made weights let every expected sum
 * be checked by eye.
 */
#include "kt01/solver_v2/session_graph.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "solver_fakes.h"

namespace kt::solver {
namespace {

// The grade depends on the external weight: 0 is independent, 49.9 still weak, and 50 itself
// already strong.
TEST(SessionClusterTest, CouplingThresholds)
{
    const struct {
        double external;
        ClusterCoupling expected;
    } cases[] = {
        {0.0, ClusterCoupling::independent},
        {49.9, ClusterCoupling::weak},
        {50.0, ClusterCoupling::strong},
        {430.0, ClusterCoupling::strong},
    };
    for (const auto& c : cases) {
        SessionCluster cluster;
        cluster.externalWeight = c.external;
        EXPECT_EQ(cluster.coupling(), c.expected) << c.external;
    }
}

// Weights are simply summed, 10 + 1 internal and 5 + 2 external, with nothing moved from external
// to internal. An empty list throws, as there is no first id to keep.
TEST(SessionClusterTest, MergeKeepsTheFirstIdAndAddsTheWeights)
{
    EXPECT_THROW(SessionCluster::merge({}), std::invalid_argument);
    const auto sessions = test::unrelatedSessions(3);
    const SessionCluster a{7, {sessions[0]}, 10.0, 5.0};
    const SessionCluster b{9, {sessions[1], sessions[2]}, 1.0, 2.0};
    const SessionCluster merged = SessionCluster::merge({a, b});
    EXPECT_EQ(merged.id, 7);
    EXPECT_EQ(test::idsOf(merged.sessions), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(merged.internalWeight, 11.0);
    EXPECT_EQ(merged.externalWeight, 7.0);
    // Equal although sessions and weights differ; both carry id 7.
    EXPECT_TRUE(merged == a);
}

TEST(SessionGraphTest, TotalsDegreesAndSubgraph)
{
    const auto sessions = test::unrelatedSessions(4);
    SessionGraph graph;
    for (const SessionPtr& session : sessions)
        graph.addNode(session, false);
    graph.addNode(sessions[0], true);  // the same id again is ignored
    // The edges form a chain of ids 1-2-3-4, as position 0 holds id 1.
    graph.addEdge(0, 1, 100.0);
    graph.addEdge(1, 2, 40.0);
    graph.addEdge(2, 3, 10.0);
    EXPECT_EQ(graph.nodeCount(), 4);
    EXPECT_EQ(graph.edgeCount(), 3);
    EXPECT_EQ(graph.totalEdgeWeight(), 150.0);
    EXPECT_EQ(graph.getNodeDegree(QStringLiteral("2")), 140.0);
    EXPECT_EQ(graph.getNodeDegree(QStringLiteral("99")), 0.0);
    EXPECT_EQ(graph.weight(QStringLiteral("3"), QStringLiteral("2")), 40.0);

    // The pair 2 and 3 has its own edge of 40 inside, and 100 + 10 leading out.
    const auto [internal, external] = graph.weightsOf({sessions[1], sessions[2]});
    EXPECT_EQ(internal, 40.0);
    EXPECT_EQ(external, 110.0);
    EXPECT_EQ(graph.couplingBetween({sessions[0], sessions[3]}, {sessions[1], sessions[2]}), 110.0);

    // The subgraph keeps the order asked for and only edges with both ends inside, so the degree
    // of 2 falls from 140 to 40.
    const SessionGraph sub = graph.subgraph({sessions[2], sessions[1]});
    EXPECT_EQ(test::idsOf(sub.sessions()), (QStringList{"3", "2"}));
    EXPECT_EQ(sub.edgeCount(), 1);
    EXPECT_EQ(sub.getNodeDegree(QStringLiteral("2")), 40.0);
}

}  // namespace
}  // namespace kt::solver
