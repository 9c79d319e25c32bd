#include "kt01/solver_v2/decomposition.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "kt01/objects/school_fixture.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "solver_fakes.h"
#include "support/school_generator.h"

namespace kt::solver {
namespace {

using test::idsOf;
using test::waitForTask;

SessionGraph graphOf(const std::vector<SessionPtr>& sessions, const std::vector<std::tuple<int, int, double>>& edges)
{
    SessionGraph graph;
    for (const SessionPtr& session : sessions)
        graph.addNode(session, false);
    for (const auto& [a, b, w] : edges)
        graph.addEdge(a, b, w);
    return graph;
}

std::vector<int> sizesOf(const std::vector<SessionCluster>& clusters)
{
    std::vector<int> sizes;
    for (const SessionCluster& cluster : clusters)
        sizes.push_back(cluster.size());
    return sizes;
}

class EdgeWeightTest : public test::SchoolTest { };

TEST_F(EdgeWeightTest, TwoSessionsOfOneGroupLectureWeigh330)
{
    Course* course = addCourse(QStringLiteral("Year 1"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    CourseLecture* lecture = addLecture(*course, QStringLiteral("Maths"), 2);
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Room* room = addRoom(QStringLiteral("R1"));
    GroupLecture* groupLecture = groupLectureOf(*group, lecture->id);
    ASSERT_NE(groupLecture, nullptr);
    groupLecture->addProfessorID(QString::number(teacher->id));
    groupLecture->addRoomID(QString::number(room->id));
    const std::vector<kt::Session*> models = groupLecture->sessions();
    ASSERT_EQ(models.size(), 2u);
    const V1SessionAdapter a(*school, *models[0]);
    const V1SessionAdapter b(*school, *models[1]);

    const EdgeProfile pa = EdgeProfile::of(a);
    const EdgeProfile pb = EdgeProfile::of(b);
    EXPECT_TRUE(EdgeWeightCalculator::shareProfessor(pa, pb));
    EXPECT_TRUE(EdgeWeightCalculator::shareStudentGroup(pa, pb));
    EXPECT_TRUE(EdgeWeightCalculator::shareSpecificRoom(pa, pb));
    EXPECT_TRUE(EdgeWeightCalculator::sameCourse(pa, pb));
    EXPECT_TRUE(EdgeWeightCalculator::similarRoomType(pa, pb));
    EXPECT_EQ(EdgeWeightCalculator().calculate(a, b), 330.0);

    // Another lecture of the same course in another group shares only course and room type.
    StudentGroup* other = addGroup(*course, QStringLiteral("1B"));
    GroupLecture* otherLecture = groupLectureOf(*other, lecture->id);
    ASSERT_NE(otherLecture, nullptr);
    const V1SessionAdapter c(*school, *otherLecture->sessions().front());
    EXPECT_EQ(EdgeWeightCalculator().calculate(a, c), 50.0);
}

TEST(EdgeWeight, MeetingLikeSessionsWeighOnlyWhatTheyShare)
{
    Professor teacher(QStringLiteral("T"));
    teacher.id = 4;
    StudentGroup g1(QStringLiteral("g1"));
    g1.id = 1;
    StudentGroup g2(QStringLiteral("g2"));
    g2.id = 2;
    const test::FakeSolverSession a(QStringLiteral("1"), {&g1, &g2}, &teacher);
    const test::FakeSolverSession b(QStringLiteral("2"), {&g2}, nullptr);
    const test::FakeSolverSession c(QStringLiteral("3"), {}, &teacher);
    EXPECT_EQ(EdgeWeightCalculator().calculate(a, b), 100.0);
    EXPECT_EQ(EdgeWeightCalculator().calculate(a, c), 100.0);
    EXPECT_EQ(EdgeWeightCalculator().calculate(b, c), 0.0);
}

TEST(ConstraintGraphBuilderTest, OnlyPositiveWeightsBecomeEdges)
{
    StudentGroup g(QStringLiteral("g"));
    g.id = 1;
    std::vector<SessionPtr> sessions = test::unrelatedSessions(45);
    sessions.push_back(std::make_shared<test::FakeSolverSession>(QStringLiteral("a"), std::vector<StudentGroup*>{&g}));
    sessions.push_back(std::make_shared<test::FakeSolverSession>(QStringLiteral("b"), std::vector<StudentGroup*>{&g}));
    const SessionGraph graph = waitForTask(ConstraintGraphBuilder().build(sessions));
    EXPECT_EQ(graph.nodeCount(), 47);
    EXPECT_EQ(graph.edgeCount(), 1);
    EXPECT_EQ(graph.weight(QStringLiteral("a"), QStringLiteral("b")), 100.0);
    EXPECT_EQ(idsOf(graph.sessions()).first(), QStringLiteral("1"));
}

TEST(WorkPacerTest, ATurnIsDueOnceTheUnitsReachTheAmountAndTheCountStartsAgain)
{
    struct Case {
        std::vector<long long> steps;
        std::vector<bool> due;
    };
    const Case cases[] = {
        {{3, 3, 4}, {false, false, true}},
        {{10, 1, 9}, {true, false, true}},
        {{25, 0, 9}, {true, false, false}},
        {{9, 9}, {false, true}},
    };
    for (const Case& c : cases) {
        WorkPacer pacer(10);
        std::vector<bool> due;
        for (const long long units : c.steps)
            due.push_back(pacer.done(units));
        EXPECT_EQ(due, c.due);
    }
}

// A school of thousands of sessions makes a dense graph; the event loop gets a turn for every
// kPairsPerYield pairs weighed, not only between rows that may each hold thousands of pairs.
TEST(ConstraintGraphBuilderTest, TheEventLoopGetsATurnForEveryBatchOfPairs)
{
    StudentGroup g(QStringLiteral("g"));
    g.id = 1;
    std::vector<SessionPtr> sessions;
    for (int i = 0; i < 600; ++i)
        sessions.push_back(
            std::make_shared<test::FakeSolverSession>(QString::number(i + 1), std::vector<StudentGroup*>{&g}));
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start();
    const SessionGraph graph = waitForTask(ConstraintGraphBuilder().build(sessions));
    ticker.stop();
    const long long pairs = 600LL * 599 / 2;
    EXPECT_EQ(graph.edgeCount(), pairs);
    EXPECT_GE(turns, pairs / ConstraintGraphBuilder::kPairsPerYield);
}

TEST(LouvainTest, EdgelessSessionsAreCutIntoChunksAtDepthThree)
{
    const auto sessions = test::unrelatedSessions(120);
    const SessionGraph graph = graphOf(sessions, {});
    const std::vector<SessionCluster> clusters = waitForTask(LouvainDecomposer().decompose(graph));
    ASSERT_EQ(sizesOf(clusters), (std::vector<int>{50, 50, 20}));
    // The merged cluster takes the label of its first session, "1".
    EXPECT_EQ(clusters[0].id, 1000);
    EXPECT_EQ(clusters[1].id, 1001);
    EXPECT_EQ(clusters[2].id, 1002);
    EXPECT_EQ(idsOf(clusters[1].sessions).first(), QStringLiteral("51"));
    for (const SessionCluster& cluster : clusters)
        EXPECT_EQ(cluster.coupling(), ClusterCoupling::independent);
}

TEST(LouvainTest, EmptyGraphAndFewEdgelessSessions)
{
    EXPECT_TRUE(waitForTask(LouvainDecomposer().decompose(SessionGraph())).empty());
    const std::vector<SessionCluster> clusters =
        waitForTask(LouvainDecomposer().decompose(graphOf(test::unrelatedSessions(7), {})));
    ASSERT_EQ(sizesOf(clusters), std::vector<int>{7});
    EXPECT_EQ(clusters[0].id, 1);
}

TEST(LouvainTest, ATieGoesToTheCommunityMetFirstInTheRow)
{
    // Node 1 gains as much by joining 2 as by joining 3; the first in its row wins, and the
    // others follow it into that community.
    const auto sessions = test::unrelatedSessions(3);
    const SessionGraph twoFirst = graphOf(sessions, {{0, 1, 1.0}, {0, 2, 1.0}});
    const SessionGraph threeFirst = graphOf(sessions, {{0, 2, 1.0}, {0, 1, 1.0}});
    const auto a = waitForTask(LouvainDecomposer().decompose(twoFirst));
    const auto b = waitForTask(LouvainDecomposer().decompose(threeFirst));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].id, 2);
    EXPECT_EQ(b[0].id, 3);
    EXPECT_EQ(a[0].internalWeight, 2.0);
}

// Two cliques joined by one light edge. A node moves only where it gains more than by staying,
// so the passes settle at the two cliques within a few passes (each pass asks the stop check
// once); nodes that moved wherever they gained anything swapped back and forth for all 100.
TEST(LouvainTest, PassesSettleAtTheCommunitiesWithinAFewPasses)
{
    const auto sessions = test::unrelatedSessions(12);
    std::vector<std::tuple<int, int, double>> edges{{5, 6, 1.0}};
    for (int offset : {0, 6}) {
        for (int i = 0; i < 6; ++i) {
            for (int j = i + 1; j < 6; ++j)
                edges.emplace_back(offset + i, offset + j, 10.0);
        }
    }
    const SessionGraph graph = graphOf(sessions, edges);
    int stopChecks = 0;
    DecompositionPace pace([&stopChecks] {
        ++stopChecks;
        return false;
    });

    const std::vector<SessionCluster> clusters = waitForTask(LouvainDecomposer().decompose(graph, 0, pace));

    ASSERT_EQ(sizesOf(clusters), (std::vector<int>{6, 6}));
    EXPECT_EQ(clusters[0].externalWeight, 1.0);
    EXPECT_LE(stopChecks, 10);
}

TEST(LouvainTest, UnconnectedGroupsStaySeparateAndLooseSmallClustersStayAtTheEnd)
{
    // Two cliques of six without edges between them, and two sessions tied to nothing: the
    // singletons are small and coupled to no large cluster, so each stays as it is.
    const auto sessions = test::unrelatedSessions(14);
    std::vector<std::tuple<int, int, double>> edges;
    for (int offset : {0, 6}) {
        for (int i = 0; i < 6; ++i) {
            for (int j = i + 1; j < 6; ++j)
                edges.emplace_back(offset + i, offset + j, 100.0);
        }
    }
    const SessionGraph graph = graphOf(sessions, edges);
    const std::vector<SessionCluster> clusters = waitForTask(LouvainDecomposer().decompose(graph));
    ASSERT_EQ(sizesOf(clusters), (std::vector<int>{6, 6, 1, 1}));
    QStringList firstMembers = idsOf(clusters[0].sessions);
    firstMembers.sort();
    EXPECT_EQ(firstMembers, (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(clusters[0].internalWeight, 1500.0);
    EXPECT_EQ(clusters[0].externalWeight, 0.0);
    EXPECT_EQ(idsOf(clusters[2].sessions), QStringList{"13"});
    EXPECT_EQ(clusters[3].id, 14);

    // The same graph decomposes the same way again.
    const std::vector<SessionCluster> again = waitForTask(LouvainDecomposer().decompose(graph));
    ASSERT_EQ(again.size(), clusters.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].id, clusters[i].id);
        EXPECT_EQ(idsOf(again[i].sessions), idsOf(clusters[i].sessions));
    }
}

TEST(LouvainTest, ASmallClusterJoinsTheLargeOneItIsMostCoupledTo)
{
    const auto sessions = test::unrelatedSessions(12);
    SessionGraph graph = graphOf(sessions, {});
    const SessionCluster first{1, {sessions[0], sessions[1], sessions[2], sessions[3], sessions[4]}, 0, 0};
    const SessionCluster second{6, {sessions[5], sessions[6], sessions[7], sessions[8], sessions[9]}, 0, 0};
    const SessionCluster small{11, {sessions[10], sessions[11]}, 0, 0};
    graph.addEdge(10, 0, 10.0);
    graph.addEdge(11, 7, 30.0);
    const auto result = LouvainDecomposer().enforceMinimumSize({first, small, second}, graph);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].id, 1);
    EXPECT_EQ(result[1].id, 6);  // merged, moved to the end, the large cluster's id first
    EXPECT_EQ(idsOf(result[1].sessions), (QStringList{"6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(result[1].internalWeight, 30.0);
    EXPECT_EQ(result[1].externalWeight, 10.0);
}

TEST(SessionDecomposerTest, EmptyListGivesAnEmptyResult)
{
    const DecompositionResult result = waitForTask(SessionDecomposer().decompose({}));
    EXPECT_EQ(result.totalClusters(), 0);
    EXPECT_EQ(result.totalSessions(), 0);
    EXPECT_FALSE(result.priorityCluster.has_value());
}

TEST(SessionDecomposerTest, MultiGroupSessionGoesToThePriorityCluster)
{
    test::ConsoleCapture console;
    StudentGroup g1(QStringLiteral("g1"));
    g1.id = 1;
    StudentGroup g2(QStringLiteral("g2"));
    g2.id = 2;
    std::vector<SessionPtr> sessions = test::unrelatedSessions(5);
    sessions.push_back(
        std::make_shared<test::FakeSolverSession>(QStringLiteral("x"), std::vector<StudentGroup*>{&g1, &g2}));
    // Its own community alone would be small; with the five others it is one cluster of six.
    const DecompositionResult result = waitForTask(SessionDecomposer().decompose(sessions));
    ASSERT_TRUE(result.priorityCluster.has_value());
    EXPECT_EQ(result.priorityCluster->id, -1);
    EXPECT_EQ(idsOf(result.priorityCluster->sessions), QStringList{"x"});
    ASSERT_EQ(result.independent.size(), 1u);
    EXPECT_EQ(idsOf(result.independent[0].sessions), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(result.totalSessions(), 6);
    EXPECT_EQ(result.totalClusters(), 2);
    EXPECT_TRUE(
        console.contains(QStringLiteral("[DECOMPOSER] Extracted 1 multi-group session(s) into priority cluster")));
    EXPECT_EQ(result.toString(),
        QStringLiteral("DecompositionResult(total: 2 clusters, 6 sessions, priority: 1, "
                       "independent: 1, weakly coupled: 0, strongly coupled: 0)"));
}

TEST(SessionDecomposerTest, AClusterLeftEmptyIsDropped)
{
    const auto sessions = test::unrelatedSessions(2);
    StudentGroup g1(QStringLiteral("g1"));
    StudentGroup g2(QStringLiteral("g2"));
    const auto lone =
        std::make_shared<test::FakeSolverSession>(QStringLiteral("x"), std::vector<StudentGroup*>{&g1, &g2});
    std::vector<SessionCluster> clusters = {{5, {lone}, 0, 0}, {6, sessions, 1.0, 60.0}};
    test::ConsoleCapture console;
    const auto priority = SessionDecomposer::extractMultiGroupSessions(clusters);
    ASSERT_TRUE(priority.has_value());
    EXPECT_EQ(priority->internalWeight, 0.0);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].id, 6);
    EXPECT_EQ(clusters[0].externalWeight, 60.0);
}

TEST(SessionDecomposerTest, ClustersAreFiledByCouplingAndWeakOnesSortedByExternalWeight)
{
    const auto sessions = test::unrelatedSessions(6);
    std::vector<SessionCluster> clusters;
    const double externals[] = {30.0, 0.0, 80.0, 10.0, 0.0, 50.0};
    for (int i = 0; i < 6; ++i)
        clusters.push_back({i + 1, {sessions[static_cast<std::size_t>(i)]}, 0.0, externals[i]});
    DecompositionResult result;
    SessionDecomposer::sortByCoupling(clusters, result);
    const auto idsIn = [](const std::vector<SessionCluster>& list) {
        std::vector<qint64> ids;
        for (const SessionCluster& cluster : list)
            ids.push_back(cluster.id);
        return ids;
    };
    EXPECT_EQ(idsIn(result.independent), (std::vector<qint64>{2, 5}));
    EXPECT_EQ(idsIn(result.weaklyCoupled), (std::vector<qint64>{4, 1}));
    EXPECT_EQ(idsIn(result.stronglyCoupled), (std::vector<qint64>{3, 6}));
    EXPECT_EQ(result.totalClusters(), 6);
}

// The graph as every pair of the list weighed one by one: the reference the builder must match
// edge for edge, in the same row order.
SessionGraph allPairsGraph(const std::vector<SessionPtr>& sessions)
{
    SessionGraph graph;
    for (const SessionPtr& session : sessions)
        graph.addNode(session, session->isFixed());
    const EdgeWeightCalculator calculator;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        for (std::size_t j = i + 1; j < sessions.size(); ++j) {
            const double w = calculator.calculate(*sessions[i], *sessions[j]);
            const int a = *graph.indexOf(sessions[i]->id());
            const int b = *graph.indexOf(sessions[j]->id());
            if (w > 0.0 && a != b)
                graph.addEdge(a, b, w);
        }
    }
    return graph;
}

void expectSameGraph(const SessionGraph& actual, const SessionGraph& expected)
{
    ASSERT_EQ(actual.nodeCount(), expected.nodeCount());
    for (int i = 0; i < expected.nodeCount(); ++i) {
        EXPECT_EQ(actual.idAt(i), expected.idAt(i));
        EXPECT_EQ(actual.row(i), expected.row(i)) << "row " << i;
    }
}

TEST(ConstraintGraphBuilderTest, WeighsThePairsThatShareAKeyAsIfEveryPairWereWeighed)
{
    const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::seeded(7, {4, 3, 8, 9, 5}));
    // Room types of three kinds (one lecture without), and rooms on some group lectures, so
    // that every key of the weight is shared by some pairs and not by others.
    int turn = 0;
    for (Course* course : generated.school->courses()) {
        for (CourseLecture* lecture : course->courseLectures()) {
            const QString types[] = {QStringLiteral("lab"), QStringLiteral("theory"), QString()};
            lecture->lectureType = types[turn++ % 3];
        }
    }
    const std::vector<Room*> rooms = generated.school->getRooms();
    turn = 0;
    for (GroupLecture* lecture : generated.school->getGroupLectures()) {
        if (turn % 2 == 0)
            lecture->addRoomID(QString::number(rooms[static_cast<std::size_t>(turn / 2) % rooms.size()]->id));
        ++turn;
    }
    std::vector<SessionPtr> sessions = test::solverSessionsOf(*generated.school);
    ASSERT_GT(sessions.size(), 100u);
    // A session listed twice has one node that takes the edges of both entries.
    sessions.insert(sessions.begin() + 10, sessions[40]);

    const SessionGraph built = waitForTask(ConstraintGraphBuilder().build(sessions));
    const SessionGraph expected = allPairsGraph(sessions);
    EXPECT_GT(expected.edgeCount(), 0);
    expectSameGraph(built, expected);
}

TEST(ConstraintGraphBuilderTest, OverTheBudgetTheLargestSharedKeysAreLeftOut)
{
    // Twelve sessions of one group (66 pairs); the first two also share a teacher (1 pair).
    StudentGroup group(QStringLiteral("g"));
    group.id = 1;
    Professor teacher(QStringLiteral("T"));
    teacher.id = 9;
    std::vector<SessionPtr> sessions;
    for (int i = 0; i < 12; ++i)
        sessions.push_back(std::make_shared<test::FakeSolverSession>(
            QString::number(i + 1), std::vector<StudentGroup*>{&group}, i < 2 ? &teacher : nullptr));

    const SessionGraph whole = waitForTask(ConstraintGraphBuilder().build(sessions));
    EXPECT_EQ(whole.edgeCount(), 66);

    // With room for ten pairs the group's list goes; the pair that shares the teacher keeps
    // its whole weight, the group included.
    test::ConsoleCapture console;
    const SessionGraph within = waitForTask(ConstraintGraphBuilder({}, 10).build(sessions));
    EXPECT_EQ(within.edgeCount(), 1);
    EXPECT_EQ(within.weight(QStringLiteral("1"), QStringLiteral("2")), 200.0);
    EXPECT_TRUE(
        console.contains(QStringLiteral("[DECOMPOSER] 1 widely shared key(s) left out of the graph (66 pairs)")));
}

// Sessions of one group: a dense graph whose decomposition takes several turns of the event loop.
std::vector<SessionPtr> sessionsOfOneGroup(StudentGroup& group, int count)
{
    std::vector<SessionPtr> sessions;
    for (int i = 0; i < count; ++i)
        sessions.push_back(
            std::make_shared<test::FakeSolverSession>(QString::number(i + 1), std::vector<StudentGroup*>{&group}));
    return sessions;
}

TEST(SessionDecomposerTest, AStopRequestEndsTheDecompositionAtTheNextTurn)
{
    StudentGroup group(QStringLiteral("g"));
    group.id = 1;
    const std::vector<SessionPtr> sessions = sessionsOfOneGroup(group, 600);
    const DecompositionResult whole = waitForTask(SessionDecomposer().decompose(sessions));
    EXPECT_EQ(whole.totalSessions(), 600);

    for (const int stopAt : {1, 3, 8}) {
        int asked = 0;
        const DecompositionResult stopped =
            waitForTask(SessionDecomposer().decompose(sessions, [&asked, stopAt] { return ++asked >= stopAt; }));
        EXPECT_EQ(stopped.totalClusters(), 0) << stopAt;
        // Asked once per turn, never again once it said stop.
        EXPECT_EQ(asked, stopAt);
    }
}

TEST(LouvainTest, SmallClustersJoinInTurnAndAMergedClusterMovesToTheEnd)
{
    const auto sessions = test::unrelatedSessions(18);
    SessionGraph graph = graphOf(sessions, {});
    const auto members = [&sessions](int from, int count) {
        return std::vector<SessionPtr>(sessions.begin() + from, sessions.begin() + from + count);
    };
    const SessionCluster untouched{20, members(13, 5), 7.0, 3.0};
    const SessionCluster first{1, members(0, 5), 0, 0};
    const SessionCluster second{6, members(5, 5), 0, 0};
    const SessionCluster smallA{11, members(10, 2), 0, 0};
    const SessionCluster smallB{13, members(12, 1), 0, 0};
    // Small A is coupled as strongly to the first as to the second: the first in the list wins
    // and moves to the end. Small B is then tied between the second and the merged first: the
    // second now comes first.
    graph.addEdge(10, 0, 30.0);
    graph.addEdge(11, 7, 30.0);
    graph.addEdge(12, 10, 20.0);
    graph.addEdge(12, 5, 20.0);
    const auto result = LouvainDecomposer().enforceMinimumSize({untouched, first, second, smallA, smallB}, graph);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].id, 20);
    EXPECT_EQ(result[0].internalWeight, 7.0);  // never merged: its weights stay as given
    EXPECT_EQ(result[0].externalWeight, 3.0);
    EXPECT_EQ(result[1].id, 1);
    EXPECT_EQ(idsOf(result[1].sessions), (QStringList{"1", "2", "3", "4", "5", "11", "12"}));
    EXPECT_EQ(result[2].id, 6);
    EXPECT_EQ(idsOf(result[2].sessions), (QStringList{"6", "7", "8", "9", "10", "13"}));
    for (const std::size_t i : {1u, 2u}) {
        const auto [internal, external] = graph.weightsOf(result[i].sessions);
        EXPECT_EQ(result[i].internalWeight, internal) << i;
        EXPECT_EQ(result[i].externalWeight, external) << i;
    }
    EXPECT_EQ(result[1].internalWeight, 30.0);
    EXPECT_EQ(result[1].externalWeight, 50.0);
}

}  // namespace
}  // namespace kt::solver
