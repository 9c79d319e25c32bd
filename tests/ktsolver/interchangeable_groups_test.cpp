// Which sessions of a model the shim takes as interchangeable, and the order it then puts them in:
// no solution lost, each one kept once up to the order of a class.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <cadical.hpp>

#include "clause_sink.h"
#include "interchangeable_groups.h"
#include "model_builder.h"
#include "model_encoder.h"

namespace kt::test {
namespace {

using Classes = std::vector<std::vector<std::size_t>>;

// Sessions on slots: a Boolean per slot and one for "not placed" in each session's exactly-one,
// every candidate costing 1 and an unplaced session 100, at most one session per slot.
struct Timetable {
    ModelBuilder builder;
    std::vector<std::vector<int>> sessions;
    std::vector<int> costVars;
    std::vector<std::int64_t> costs;

    Timetable(int sessionCount, int slots)
    {
        std::vector<std::vector<int>> bySlot(static_cast<std::size_t>(slots));
        for (int s = 0; s < sessionCount; ++s) {
            std::vector<int> group;
            for (int slot = 0; slot < slots; ++slot) {
                group.push_back(builder.boolean());
                bySlot[static_cast<std::size_t>(slot)].push_back(group.back());
                cost(group.back(), 1);
            }
            group.push_back(builder.boolean());
            cost(group.back(), 100);
            builder.exactlyOne(group);
            sessions.push_back(group);
        }
        for (const std::vector<int>& slot : bySlot)
            builder.atMostOne(slot);
    }

    void cost(int var, std::int64_t weight)
    {
        costVars.push_back(var);
        costs.push_back(weight);
    }

    Classes classes()
    {
        builder.model().clear_objective();
        builder.minimise(costVars, costs);
        CaDiCaL::Solver solver;
        ktsolver::ClauseSink sink(solver, {});
        ktsolver::ModelEncoder encoder(builder.model(), sink);
        EXPECT_TRUE(encoder.encode([] { return false; }));
        EXPECT_EQ(encoder.exactlyOneModelGroups(), sessions);
        return ktsolver::interchangeableGroups(encoder);
    }
};

struct ClassCase {
    const char* name;
    std::function<void(Timetable&)> alter;
    Classes expected;
};

class InterchangeableGroupsTest : public ::testing::TestWithParam<ClassCase> { };

TEST_P(InterchangeableGroupsTest, FindsTheSessionsEveryRuleTreatsAlike)
{
    Timetable timetable(4, 3);
    GetParam().alter(timetable);
    EXPECT_EQ(timetable.classes(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Models, InterchangeableGroupsTest,
    ::testing::Values(ClassCase{"AllAlike", [](Timetable&) {}, {{0, 1, 2, 3}}},
        ClassCase{"OneHinted", [](Timetable& t) { t.builder.hint(t.sessions[1][0], 1); }, {{0, 2, 3}}},
        ClassCase{"OneDearerInASlot", [](Timetable& t) { t.cost(t.sessions[2][1], 5); }, {{0, 1, 3}}},
        ClassCase{"OneKeptOutOfASlot",
            [](Timetable& t) { t.builder.boolOr({ModelBuilder::negated(t.sessions[0][2])}); }, {{1, 2, 3}}},
        ClassCase{"TwoPairs",
            [](Timetable& t) {
                for (const std::size_t s : {2u, 3u})
                    t.cost(t.sessions[s][0], 3);
            },
            {{0, 1}, {2, 3}}},
        ClassCase{"CrossedPairs",
            [](Timetable& t) {
                // Alike in every count, but only 0 and 2 (1 and 3) may swap: either clause
                // read with 0 and 1 swapped is not in the model.
                t.builder.boolOr({t.sessions[0][0], t.sessions[2][0]});
                t.builder.boolOr({t.sessions[1][0], t.sessions[3][0]});
            },
            {{0, 2}, {1, 3}}},
        ClassCase{"OppositeSignsInOneClause",
            [](Timetable& t) {
                // One clause holds session 0's and session 1's first slot, one of them negated:
                // read with 0 and 1 swapped it is another clause.
                t.builder.boolOr({t.sessions[0][0], ModelBuilder::negated(t.sessions[1][0])});
            },
            {{2, 3}}},
        ClassCase{"UnequalWeightsInOneSum",
            [](Timetable& t) {
                t.builder.linear({t.sessions[0][0], t.sessions[1][0]}, {1, 2}, {0, 2});
            },
            {{2, 3}}},
        ClassCase{"EqualWeightsInOneSum",
            [](Timetable& t) {
                std::vector<int> firstSlots;
                for (const std::vector<int>& session : t.sessions)
                    firstSlots.push_back(session[0]);
                t.builder.linear(firstSlots, std::vector<std::int64_t>(firstSlots.size(), 3), {0, 3});
            },
            {{0, 1, 2, 3}}},
        ClassCase{"APairTiedToOneOfThem",
            [](Timetable& t) {
                // "session 0 in slot 0 only with session 1 in slot 1": no swap of 0 or 1 with
                // another keeps it, nor one of 0 and 1 (it would read "1 in 0, 0 in 1").
                t.builder.boolOr({t.sessions[1][1]}, {t.sessions[0][0]});
            },
            {{2, 3}}}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// Every solution of the sessions' exactly-ones and slots, as the index each session takes.
std::set<std::vector<int>> solutionsOf(const std::vector<std::vector<int>>& groups, const Classes& ordered)
{
    CaDiCaL::Solver solver;
    ktsolver::ClauseSink sink(solver, {});
    std::vector<std::vector<ktsolver::Lit>> lits;
    for (const std::vector<int>& group : groups) {
        std::vector<ktsolver::Lit> l;
        for (std::size_t k = 0; k < group.size(); ++k)
            l.push_back(sink.newVar());
        sink.addClause(l);
        for (std::size_t i = 0; i < l.size(); ++i) {
            for (std::size_t j = i + 1; j < l.size(); ++j)
                sink.addClause({-l[i], -l[j]});
        }
        lits.push_back(l);
    }
    // At most one session per slot; the last literal ("not placed") is free.
    for (std::size_t slot = 0; slot + 1 < lits.front().size(); ++slot) {
        for (std::size_t a = 0; a < lits.size(); ++a) {
            for (std::size_t b = a + 1; b < lits.size(); ++b)
                sink.addClause({-lits[a][slot], -lits[b][slot]});
        }
    }
    ktsolver::orderInterchangeableGroups(solver, sink, lits, ordered);
    std::set<std::vector<int>> solutions;
    while (solver.solve() == 10) {
        std::vector<int> taken;
        std::vector<ktsolver::Lit> block;
        for (const std::vector<ktsolver::Lit>& group : lits) {
            for (std::size_t k = 0; k < group.size(); ++k) {
                if (solver.val(group[k]) > 0) {
                    taken.push_back(static_cast<int>(k));
                    block.push_back(-group[k]);
                }
            }
        }
        sink.addClause(block);
        solutions.insert(taken);
    }
    return solutions;
}

// Taken in order, the sessions of a class keep one solution of each set of places (none lost,
// no order twice), and each kept one has its places in order.
TEST(OrderInterchangeableGroups, KeepsOneSolutionPerSetOfPlaces)
{
    Timetable timetable(4, 3);
    const std::set<std::vector<int>> all = solutionsOf(timetable.sessions, {});
    const Classes classes{{0, 1, 2}};
    const std::set<std::vector<int>> ordered = solutionsOf(timetable.sessions, classes);

    std::set<std::vector<int>> expected;
    for (std::vector<int> solution : all) {
        std::sort(solution.begin(), solution.begin() + 3);
        expected.insert(solution);
    }
    EXPECT_EQ(ordered, expected);
    EXPECT_LT(ordered.size(), all.size());
}

// The count a second solver reserves ahead is the number of variables the ordering then makes,
// for classes of several groups, of two, and of groups of unequal length.
TEST(OrderInterchangeableGroups, CountsTheVariablesItMakes)
{
    const std::vector<std::vector<int>> sizes{{4, 4, 4, 4, 4}, {3, 5, 2, 4}};
    const std::vector<Classes> classesOfEach{{{0, 1, 2}, {3, 4}}, {{0, 1, 2, 3}}};
    for (std::size_t c = 0; c < sizes.size(); ++c) {
        SCOPED_TRACE(c);
        CaDiCaL::Solver solver;
        ktsolver::ClauseSink sink(solver, {});
        std::vector<std::vector<ktsolver::Lit>> groups;
        for (const int size : sizes[c]) {
            groups.emplace_back();
            for (int k = 0; k < size; ++k)
                groups.back().push_back(sink.newVar());
        }
        const std::int64_t before = sink.numVariables();
        const std::int64_t counted = ktsolver::orderingVariables(groups, classesOfEach[c]);
        ktsolver::orderInterchangeableGroups(solver, sink, groups, classesOfEach[c]);
        EXPECT_EQ(counted, sink.numVariables() - before);
        EXPECT_GT(counted, 0);
    }
}

}  // namespace
}  // namespace kt::test
