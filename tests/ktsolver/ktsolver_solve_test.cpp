// The shim's C interface: results against a brute-force reference, invalid and hostile input,
// cancellation from another thread and the time limit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "model_builder.h"
#include "reference_evaluator.h"
#include "shim_call.h"
#include "timetable_model_generator.h"

namespace kt::test {
namespace {

using cpsat::CpSolverResponse;
using Clock = std::chrono::steady_clock;

std::vector<std::int64_t> solutionOf(const CpSolverResponse& response)
{
    return {response.solution().begin(), response.solution().end()};
}

// A small random model touching every constraint kind and encoding path: long and short
// at-most-one lists, repeated and negated literals, enforcement, integers with gaps, negative
// coefficients and two-interval linear domains. The Boolean shape keeps to what the search at the
// objective's bound takes: Booleans (some fixed), clauses, and sets and one-interval linears
// without enforcement.
class RandomSmallModel {
public:
    enum class Shape { Mixed, Boolean };

    explicit RandomSmallModel(unsigned seed, Shape shape = Shape::Mixed)
        : m_random(seed)
        , m_shape(shape)
    {
        const int booleans = 5 + pick(4);
        for (int i = 0; i < booleans; ++i) {
            const std::int64_t fixed = pick(2);
            m_booleans.push_back(
                shape == Shape::Boolean && pick(6) == 0 ? m_builder.variable({fixed, fixed}) : m_builder.boolean());
        }
        m_vars = m_booleans;
        const std::vector<std::vector<std::int64_t>> integerDomains{{-2, 1}, {0, 2, 5, 6}, {3, 3}, {-1, 0}};
        for (int i = shape == Shape::Mixed ? pick(3) : 0; i > 0; --i)
            m_vars.push_back(m_builder.variable(integerDomains[static_cast<std::size_t>(pick(4))]));
        for (int i = 2 + pick(6); i > 0; --i)
            addConstraint();
        if (pick(4) != 0)
            addObjective();
        if (pick(2) == 0)
            m_builder.hint(m_booleans[0], pick(2));
    }

    cpsat::CpModelProto& model() { return m_builder.model(); }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    int literal()
    {
        const int var = m_booleans[static_cast<std::size_t>(pick(static_cast<int>(m_booleans.size())))];
        return pick(2) == 0 ? var : ModelBuilder::negated(var);
    }
    std::vector<int> literals(int count)
    {
        std::vector<int> result;
        for (int i = 0; i < count; ++i)
            result.push_back(literal());
        return result;
    }
    std::vector<int> enforcement() { return literals(pick(4) == 0 ? 1 + pick(2) : 0); }
    // Enforcement of a set or a linear, which the Boolean shape leaves out.
    std::vector<int> setEnforcement() { return m_shape == Shape::Mixed ? enforcement() : std::vector<int>{}; }

    void addConstraint()
    {
        switch (pick(5)) {
        case 0:
            m_builder.boolOr(literals(1 + pick(3)), enforcement());
            break;
        case 1:
            m_builder.boolAnd(literals(1 + pick(2)), enforcement());
            break;
        case 2:
            m_builder.atMostOne(literals(2 + pick(7)), setEnforcement());
            break;
        case 3:
            m_builder.exactlyOne(literals(2 + pick(7)), setEnforcement());
            break;
        default:
            addLinear();
            break;
        }
    }

    void addLinear()
    {
        std::vector<int> vars;
        std::vector<std::int64_t> coeffs;
        for (int i = 1 + pick(5); i > 0; --i) {
            vars.push_back(m_vars[static_cast<std::size_t>(pick(static_cast<int>(m_vars.size())))]);
            coeffs.push_back(pick(7) - 3);
        }
        const std::int64_t lo = pick(9) - 4;
        std::vector<std::int64_t> domain{lo, lo + pick(4)};
        if (m_shape == Shape::Mixed && pick(3) == 0)
            domain.insert(domain.end(), {domain[1] + 2, domain[1] + 2 + pick(3)});
        m_builder.linear(vars, coeffs, domain, setEnforcement());
    }

    void addObjective()
    {
        std::vector<int> vars;
        std::vector<std::int64_t> coeffs;
        for (int i = 1 + pick(static_cast<int>(m_vars.size())); i > 0; --i) {
            vars.push_back(m_vars[static_cast<std::size_t>(pick(static_cast<int>(m_vars.size())))]);
            coeffs.push_back(pick(9) - 3);
        }
        m_builder.minimise(vars, coeffs, pick(5) - 2);
    }

    std::mt19937 m_random;
    Shape m_shape;
    ModelBuilder m_builder;
    std::vector<int> m_booleans;
    std::vector<int> m_vars;
};

// Solves the model and compares the answer with brute force: true when the model is feasible.
bool agreesWithBruteForce(const cpsat::CpModelProto& model, std::string& log)
{
    const std::optional<double> optimum = bruteForceOptimum(model);
    const auto response = callShim(model.SerializeAsString());
    EXPECT_TRUE(response);
    if (!response)
        return false;
    log = response->solve_log();
    if (!optimum) {
        EXPECT_EQ(response->status(), cpsat::INFEASIBLE) << log;
        EXPECT_EQ(response->solution_size(), 0);
        return false;
    }
    EXPECT_EQ(response->status(), cpsat::OPTIMAL) << log;
    if (response->status() != cpsat::OPTIMAL)
        return true;
    EXPECT_TRUE(isFeasible(model, solutionOf(*response))) << log;
    EXPECT_DOUBLE_EQ(objectiveOf(model, solutionOf(*response)), *optimum) << log;
    if (model.has_objective()) {
        EXPECT_DOUBLE_EQ(response->objective_value(), *optimum);
        EXPECT_DOUBLE_EQ(response->best_objective_bound(), *optimum);
    }
    return true;
}

TEST(KtsolverSolve, AgreesWithBruteForceOnRandomSmallModels)
{
    int infeasible = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomSmallModel random(seed);
        std::string log;
        if (!agreesWithBruteForce(random.model(), log))
            ++infeasible;
    }
    // The generator must exercise both answers for the comparison to mean something.
    EXPECT_GT(infeasible, 10);
    EXPECT_LT(infeasible, 200);
}

// Boolean models of clauses and sets are first searched at the objective's trivial bound: its
// solutions are answered as optimal at once, and a bound it refutes leaves the model to the
// encoding. Either way the answer must match brute force.
TEST(KtsolverSolve, BooleanModelsAgreeWithBruteForceAtAndPastTheObjectivesBound)
{
    int atBound = 0;
    int pastBound = 0;
    int infeasible = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        RandomSmallModel random(seed, RandomSmallModel::Shape::Boolean);
        std::string log;
        if (!agreesWithBruteForce(random.model(), log))
            ++infeasible;
        if (log.find("Bound search: a solution at the objective's bound") != std::string::npos)
            ++atBound;
        else if (log.find("Bound search: no solution reaches") != std::string::npos)
            ++pastBound;
        else
            ADD_FAILURE() << "the search at the bound was not tried:\n" << log;
    }
    EXPECT_GT(atBound, 40);
    EXPECT_GT(pastBound, 40);
    EXPECT_GT(infeasible, 10);
}

// Sums over Booleans that share at-most-one sets (a teacher's sessions at one slot, summed over a
// day or around a gap) are encoded over one literal per set: the sets here overlap, some are
// exactly-one, some enforced (which must not count), and the sums mix coefficients and signs,
// repeat variables, carry enforcement and integers. Every answer must match brute force.
TEST(KtsolverSolve, SumsOverAtMostOneSetsAgreeWithBruteForce)
{
    std::mt19937 random(7);
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    int infeasible = 0;
    int linearsOverSets = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ModelBuilder builder;
        std::vector<int> booleans;
        for (int i = 0; i < 12; ++i)
            booleans.push_back(builder.boolean());
        const int integer = builder.variable({-1, 2});
        // Rows of four and columns of three over a 3 x 4 grid: every variable lies in two sets.
        for (int row = 0; row < 3; ++row) {
            const std::vector<int> set(booleans.begin() + row * 4, booleans.begin() + row * 4 + 4);
            if (pick(3) == 0)
                builder.exactlyOne(set);
            else
                builder.atMostOne(set,
                    pick(4) == 0 ? std::vector<int>{booleans[static_cast<std::size_t>(pick(12))]} : std::vector<int>{});
        }
        for (int column = 0; column < 4; ++column)
            if (pick(2) == 0)
                builder.atMostOne({booleans[static_cast<std::size_t>(column)],
                    booleans[static_cast<std::size_t>(column + 4)], booleans[static_cast<std::size_t>(column + 8)]});
        for (int count = 1 + pick(3); count > 0; --count) {
            std::vector<int> vars;
            std::vector<std::int64_t> coeffs;
            const std::int64_t shared = pick(2) == 0 ? 1 : -2;
            for (int i = 3 + pick(6); i > 0; --i) {
                vars.push_back(booleans[static_cast<std::size_t>(pick(12))]);
                coeffs.push_back(pick(4) == 0 ? pick(5) - 2 : shared);
            }
            if (pick(3) == 0) {
                vars.push_back(integer);
                coeffs.push_back(1);
            }
            const std::int64_t lo = pick(5) - 3;
            builder.linear(vars, coeffs, {lo, lo + pick(3)},
                pick(4) == 0 ? std::vector<int>{ModelBuilder::negated(booleans[static_cast<std::size_t>(pick(12))])}
                             : std::vector<int>{});
            ++linearsOverSets;
        }
        std::vector<std::int64_t> weights;
        for (std::size_t i = 0; i < booleans.size(); ++i)
            weights.push_back(pick(7) - 3);
        builder.minimise(booleans, weights);
        const cpsat::CpModelProto& model = builder.model();
        const std::optional<double> optimum = bruteForceOptimum(model);

        const auto response = callShim(model.SerializeAsString());

        ASSERT_TRUE(response);
        if (!optimum) {
            ++infeasible;
            EXPECT_EQ(response->status(), cpsat::INFEASIBLE);
            continue;
        }
        ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solve_log();
        EXPECT_TRUE(isFeasible(model, solutionOf(*response)));
        EXPECT_DOUBLE_EQ(response->objective_value(), *optimum);
    }
    // Both answers must occur for the comparison to mean something.
    EXPECT_GT(infeasible, 10);
    EXPECT_LT(infeasible, 190);
    EXPECT_GT(linearsOverSets, 200);
}

// At-most-one and exactly-one sets, short (pairwise) and long (row and column variables, nested
// for the longest), some literals negated: every choice of which literals hold is feasible
// exactly when the set allows it. Short sets try every choice; long ones every choice of up to two
// literals and all of them (more true literals than two only add to a violation).
TEST(KtsolverSolve, OneOfSetsAcceptExactlyTheirAssignments)
{
    struct Case {
        int size;
        bool exactlyOne;
    };
    for (const Case c : {Case{2, false}, Case{8, false}, Case{9, true}, Case{11, false}, Case{11, true},
             Case{40, false}, Case{70, true}}) {
        std::vector<std::vector<bool>> choices;
        if (c.size <= 11) {
            for (unsigned bits = 0; bits < (1U << c.size); ++bits) {
                std::vector<bool> choice(static_cast<std::size_t>(c.size));
                for (int i = 0; i < c.size; ++i)
                    choice[static_cast<std::size_t>(i)] = (bits >> i & 1U) != 0;
                choices.push_back(choice);
            }
        } else {
            const auto size = static_cast<std::size_t>(c.size);
            choices.emplace_back(size, false);
            choices.emplace_back(size, true);
            for (std::size_t i = 0; i < size; ++i) {
                for (std::size_t j = i; j < size; ++j) {
                    std::vector<bool> choice(size);
                    choice[i] = choice[j] = true;
                    choices.push_back(choice);
                }
            }
        }
        for (const std::vector<bool>& choice : choices) {
            ModelBuilder builder;
            std::vector<int> literals;
            for (int i = 0; i < c.size; ++i) {
                const int var = builder.boolean();
                literals.push_back(i % 3 == 1 ? ModelBuilder::negated(var) : var);
            }
            if (c.exactlyOne)
                builder.exactlyOne(literals);
            else
                builder.atMostOne(literals);
            for (std::size_t i = 0; i < literals.size(); ++i)
                builder.boolOr({choice[i] ? literals[i] : ModelBuilder::negated(literals[i])});
            const auto held = std::count(choice.begin(), choice.end(), true);
            const bool allowed = c.exactlyOne ? held == 1 : held <= 1;
            const auto response = callShim(builder.bytes());
            ASSERT_TRUE(response);
            ASSERT_EQ(response->status(), allowed ? cpsat::OPTIMAL : cpsat::INFEASIBLE)
                << c.size << (c.exactlyOne ? " exactly one, " : " at most one, ") << held << " held";
        }
    }
}

// The count of at-most-one sets the log says were left out because a larger set implies them.
int impliedSetsInLog(const std::string& log)
{
    const std::string marker = " at-most-one sets implied by larger ones";
    const std::size_t at = log.find(marker);
    if (at == std::string::npos)
        return -1;
    const std::size_t start = log.rfind(' ', at - 1) + 1;
    return std::stoi(log.substr(start, at - start));
}

// Sets that overlap are encoded with shortcuts that must change no answer: a set that a larger
// unconditional set holds adds no clauses (but not one that repeats a literal, lies in an
// enforced set or differs in a negation), the literals of one exactly-one group inside a set
// stand as one, such blocks carry the group's own "at most one", and a pair that several sets
// hold is stated once. For every assignment of six
// Booleans, the shim accepts it exactly when every constraint does.
TEST(KtsolverSolve, OverlappingSetsAcceptExactlyTheirAssignments)
{
    enum class Kind { AtMostOne, ExactlyOne, EnforcedAtMostOne };
    struct Set {
        Kind kind;
        std::vector<int> literals;  // b0..b5 as 0..5, a negation as -index - 1
    };
    struct Case {
        const char* name;
        std::vector<Set> sets;
        int implied;
    };
    const int notB0 = ModelBuilder::negated(0);
    const Case cases[] = {
        {"nested", {{Kind::AtMostOne, {0, 1, 2, 3}}, {Kind::AtMostOne, {1, 2}}}, 1},
        {"identical, in another order", {{Kind::AtMostOne, {0, 1, 2}}, {Kind::AtMostOne, {2, 0, 1}}}, 1},
        {"inside and equal to an exactly-one",
            {{Kind::AtMostOne, {0, 2}}, {Kind::ExactlyOne, {0, 1, 2}}, {Kind::AtMostOne, {1, 2, 0}}}, 2},
        {"negations", {{Kind::AtMostOne, {notB0, 1, 2}}, {Kind::AtMostOne, {1, notB0}}, {Kind::AtMostOne, {0, 1}}}, 1},
        {"a repeated literal", {{Kind::AtMostOne, {0, 1, 2, 3}}, {Kind::AtMostOne, {1, 1, 2}}}, 0},
        {"an enforced larger set", {{Kind::EnforcedAtMostOne, {0, 1, 2}}, {Kind::AtMostOne, {0, 1}}}, 0},
        {"a chain", {{Kind::AtMostOne, {0, 1}}, {Kind::AtMostOne, {0, 1, 2, 3}}, {Kind::AtMostOne, {0, 1, 2, 3, 4}}},
            2},
        {"blocks of exactly-one groups",
            {{Kind::ExactlyOne, {0, 1, 2}}, {Kind::ExactlyOne, {3, 4}}, {Kind::AtMostOne, {0, 1, 3, 5}},
                {Kind::AtMostOne, {4, 1, 0}}},
            0},
        {"a repeated literal in a block", {{Kind::ExactlyOne, {0, 1, 2}}, {Kind::AtMostOne, {0, 1, 0, 3}}}, 0},
        {"a block in an enforced set", {{Kind::ExactlyOne, {0, 1, 2}}, {Kind::EnforcedAtMostOne, {0, 1, 3}}}, 0},
        {"a block with a negation", {{Kind::ExactlyOne, {0, 1, 2}}, {Kind::AtMostOne, {0, notB0, 1, 4}}}, 0},
        {"a group through its blocks",
            {{Kind::ExactlyOne, {0, 1, 2, 3}}, {Kind::AtMostOne, {0, 1, 4}}, {Kind::AtMostOne, {2, 3, 5}}}, 0},
        {"a group through overlapping blocks",
            {{Kind::ExactlyOne, {0, 1, 2, 3}}, {Kind::AtMostOne, {0, 1, 4}}, {Kind::AtMostOne, {1, 2, 5}}}, 0},
        {"a group with a negation through a block",
            {{Kind::ExactlyOne, {0, 1, ModelBuilder::negated(2), 3}}, {Kind::AtMostOne, {0, 1, 4}}}, 0},
        {"a group naming a literal twice, with a block",
            {{Kind::ExactlyOne, {0, 1, 2, 1}}, {Kind::AtMostOne, {0, 1, 4}}}, 0},
        {"a group whose block lies in an enforced set",
            {{Kind::ExactlyOne, {0, 1, 2, 3}}, {Kind::EnforcedAtMostOne, {0, 1, 4}}}, 0},
        {"sets sharing pairs, none inside another",
            {{Kind::AtMostOne, {0, 1, 2}}, {Kind::AtMostOne, {2, 1, 3}}, {Kind::AtMostOne, {0, 3, 4}},
                {Kind::AtMostOne, {4, 2, 5}}},
            0},
        {"sets sharing a pair with a negation",
            {{Kind::AtMostOne, {notB0, 1, 2}}, {Kind::AtMostOne, {1, 0, 3}}, {Kind::AtMostOne, {3, notB0, 4}}}, 0},
        {"sets sharing a block and a literal",
            {{Kind::ExactlyOne, {0, 1, 2}}, {Kind::AtMostOne, {0, 1, 3, 4}}, {Kind::AtMostOne, {1, 0, 3, 5}},
                {Kind::AtMostOne, {3, 4, 5}}},
            0},
        {"a pair shared with an enforced set",
            {{Kind::EnforcedAtMostOne, {0, 1, 2}}, {Kind::AtMostOne, {1, 0, 3}}, {Kind::AtMostOne, {3, 1, 4}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder sets;
        for (int i = 0; i < 6; ++i)
            sets.boolean();
        for (const Set& set : c.sets) {
            if (set.kind == Kind::ExactlyOne)
                sets.exactlyOne(set.literals);
            else
                sets.atMostOne(
                    set.literals, set.kind == Kind::EnforcedAtMostOne ? std::vector<int>{5} : std::vector<int>{});
        }
        ModelBuilder encoded;
        encoded.model() = sets.model();
        encoded.payUnavoidableCost();
        const auto free = callShim(encoded.bytes());
        ASSERT_TRUE(free);
        EXPECT_EQ(impliedSetsInLog(free->solve_log()), c.implied) << free->solve_log();
        for (unsigned bits = 0; bits < 64; ++bits) {
            std::vector<std::int64_t> values;
            for (int i = 0; i < 6; ++i)
                values.push_back((bits >> i) & 1U);
            ModelBuilder fixed;
            fixed.model() = sets.model();
            for (int i = 0; i < 6; ++i)
                fixed.boolOr({values[static_cast<std::size_t>(i)] != 0 ? i : ModelBuilder::negated(i)});
            // Past the search at the objective's bound, so that the encoding is what answers.
            fixed.payUnavoidableCost();
            const auto response = callShim(fixed.bytes());
            ASSERT_TRUE(response);
            ASSERT_EQ(response->status(), isFeasible(sets.model(), values) ? cpsat::OPTIMAL : cpsat::INFEASIBLE)
                << "assignment " << bits;
        }
    }
}

TEST(KtsolverSolve, InvalidModelsAreAnsweredModelInvalid)
{
    struct Case {
        const char* name;
        void (*spoil)(ModelBuilder&);
        const char* reason;
    };
    const Case cases[] = {
        {"odd domain",
            [](ModelBuilder& b) {
                b.variable({0, 1, 3});
            },
            "odd number of bounds"},
        {"reversed interval",
            [](ModelBuilder& b) {
                b.variable({5, 2});
            },
            "is empty"},
        {"overlapping intervals",
            [](ModelBuilder& b) {
                b.variable({0, 5, 3, 8});
            },
            "not sorted"},
        {"empty domain", [](ModelBuilder& b) { b.variable(std::vector<std::int64_t>{}); }, "empty domain"},
        {"huge domain",
            [](ModelBuilder& b) {
                b.variable({0, std::int64_t{1} << 40});
            },
            "too large"},
        {"literal on an integer",
            [](ModelBuilder& b) {
                b.boolOr({b.variable({0, 5})});
            },
            "non-Boolean"},
        {"unknown literal",
            [](ModelBuilder& b) {
                b.exactlyOne({0, 7});
            },
            "unknown variable"},
        {"unknown negated literal", [](ModelBuilder& b) { b.atMostOne({-9}); }, "unknown variable"},
        {"unknown linear variable",
            [](ModelBuilder& b) {
                b.linear({0, 12}, {1, 1}, {0, 1});
            },
            "unknown variable 12"},
        {"linear lengths differ",
            [](ModelBuilder& b) {
                b.linear({0, 0}, {1}, {0, 1});
            },
            "differ in length"},
        {"linear without domain", [](ModelBuilder& b) { b.linear({0}, {1}, {}); }, "empty domain"},
        {"bad enforcement",
            [](ModelBuilder& b) {
                b.boolOr({0}, {b.variable({0, 2})});
            },
            "non-Boolean"},
        {"unknown objective variable", [](ModelBuilder& b) { b.minimise({5}, {1}); }, "objective"},
        {"unknown hint variable", [](ModelBuilder& b) { b.hint(-1, 1); }, "solution hint"},
        // 16 terms of 2^62 * 2^62 sum to 2^128, which wraps to 0 in 128 bits: never "optimal".
        {"linear constant wrapping around",
            [](ModelBuilder& b) {
                std::vector<int> vars;
                for (int i = 0; i < 16; ++i)
                    vars.push_back(b.variable({std::int64_t{1} << 62, std::int64_t{1} << 62}));
                b.linear(vars, std::vector<std::int64_t>(16, std::int64_t{1} << 62), {0, 0});
            },
            "overflow"},
        {"objective beyond 64 bits",
            [](ModelBuilder& b) {
                std::vector<int> vars;
                for (int i = 0; i < 8; ++i)
                    vars.push_back(b.variable({std::int64_t{1} << 62, std::int64_t{1} << 62}));
                b.minimise(vars, std::vector<std::int64_t>(8, std::numeric_limits<std::int64_t>::max()));
            },
            "objective: possible integer overflow"},
        {"linear coefficients summing beyond 2^62",
            [](ModelBuilder& b) {
                b.linear({0, b.boolean()}, {std::numeric_limits<std::int64_t>::max(), 1}, {0, 1});
            },
            "overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder builder;
        builder.boolean();
        c.spoil(builder);
        const auto response = callShim(builder.bytes());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status(), cpsat::MODEL_INVALID);
        EXPECT_NE(response->solution_info().find(c.reason), std::string::npos) << response->solution_info();
        EXPECT_EQ(response->solution_size(), 0);
    }
}

// Unrelated weights would make a decision diagram exponential; such a linear is encoded another
// way and solved exactly, not refused: an equality on the sum of a random subset is met, the same
// equality on an odd value is refuted when every weight is even, and wide ranges are met.
TEST(KtsolverSolve, ALinearWithManyUnrelatedWeightsIsSolvedExactly)
{
    enum class Target { SubsetSum, OddWithEvenWeights, Range };
    struct Case {
        int terms;
        std::int64_t largestWeight;
        Target target;
    };
    const Case cases[] = {{60, 1'000, Target::SubsetSum}, {60, 1'000, Target::OddWithEvenWeights},
        {200, 1'000, Target::Range}, {400, 1'000'000'000, Target::Range}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terms);
        ModelBuilder builder;
        std::mt19937_64 random(5);
        std::vector<int> vars;
        std::vector<std::int64_t> weights;
        std::int64_t total = 0;
        std::int64_t subsetSum = 0;
        for (int i = 0; i < c.terms; ++i) {
            vars.push_back(builder.boolean());
            std::int64_t weight = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(c.largestWeight));
            if (c.target == Target::OddWithEvenWeights)
                weight *= 2;
            weights.push_back(weight);
            total += weight;
            subsetSum += random() % 2 == 0 ? weight : 0;
        }
        switch (c.target) {
        case Target::SubsetSum:
            builder.linear(vars, weights, {subsetSum, subsetSum});
            break;
        case Target::OddWithEvenWeights:
            builder.linear(vars, weights, {total / 2 | 1, total / 2 | 1});
            break;
        case Target::Range:
            builder.linear(vars, weights, {total / 3, total / 2});
            break;
        }

        const auto response = callShim(builder.bytes(), 60.0);

        ASSERT_TRUE(response);
        if (c.target == Target::OddWithEvenWeights) {
            EXPECT_EQ(response->status(), cpsat::INFEASIBLE) << response->solution_info();
            continue;
        }
        ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solution_info();
        EXPECT_TRUE(isFeasible(builder.model(), solutionOf(*response)));
    }
}

// A cardinality that counts far over many inputs would need a totalizer of about inputs times
// count clauses (here 50 million, beyond the encoding budget): it is encoded another way and
// solved, not refused.
TEST(KtsolverSolve, ACardinalityTooWideForATotalizerIsSolvedNotRefused)
{
    struct Case {
        int booleans;
        std::int64_t lo;
        std::int64_t hi;
    };
    const Case cases[] = {{10'000, 5'000, 5'000}, {10'000, 4'000, 6'500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        ModelBuilder builder;
        std::vector<int> vars;
        for (int i = 0; i < c.booleans; ++i)
            vars.push_back(builder.boolean());
        builder.linear(vars, std::vector<std::int64_t>(vars.size(), 1), {c.lo, c.hi});

        const auto response = callShim(builder.bytes(), 120.0);

        ASSERT_TRUE(response);
        ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solution_info();
        std::int64_t ones = 0;
        for (const std::int64_t value : response->solution())
            ones += value;
        EXPECT_GE(ones, c.lo);
        EXPECT_LE(ones, c.hi);
    }
}

// A million Booleans with half of them true: even the adder network needs about 50 million
// clause literals, beyond the encoding budget. Known before the network is built, the refusal
// comes at once instead of after building 30 million literals (half a minute on a busy machine).
TEST(KtsolverSolve, ACardinalityBeyondTheEncodingBudgetIsRefusedAtOnce)
{
    ModelBuilder builder;
    std::vector<int> vars;
    for (int i = 0; i < 1'000'000; ++i)
        vars.push_back(builder.boolean());
    builder.linear(vars, std::vector<std::int64_t>(vars.size(), 1), {500'000, 500'000});
    builder.payUnavoidableCost();
    const std::string model = builder.bytes();
    const auto start = Clock::now();

    const auto response = callShim(model, 120.0);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), cpsat::MODEL_INVALID);
    EXPECT_NE(response->solution_info().find("clause literals"), std::string::npos) << response->solution_info();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 20.0);
}

// The same kind of sum, where nothing costs: the search at the objective's bound solves it without
// any encoding, filling the sum one literal at a time (a row rescanned on each took minutes).
TEST(KtsolverSolve, AWideCardinalityIsSolvedAtTheBound)
{
    ModelBuilder builder;
    std::vector<int> vars;
    for (int i = 0; i < 300'000; ++i)
        vars.push_back(builder.boolean());
    builder.linear(vars, std::vector<std::int64_t>(vars.size(), 1), {150'000, 150'000});

    const auto response = callShim(builder.bytes(), 60.0);

    ASSERT_TRUE(response);
    ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solve_log();
    EXPECT_NE(response->solve_log().find("Bound search: a solution"), std::string::npos) << response->solve_log();
    const std::vector<std::int64_t> values = solutionOf(*response);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1), 150'000);
}

TEST(KtsolverSolve, UnknownFieldsWrongWireTypesAndUnparsableBytesAreModelInvalid)
{
    ModelBuilder builder;
    builder.boolOr({builder.boolean()});
    const std::string valid = builder.bytes();
    // Fields appended by hand. A known field with the wrong wire type would be set aside by the
    // parser, and the model solved without it.
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"constraint field 7 (a kind the shim does not solve)", valid + std::string("\x1a\x04\x3a\x02\x08\x00", 6)},
        {"linear sent as a varint", valid + std::string("\x1a\x02\x60\x05", 4)},
        {"objective offset sent as a varint", valid + std::string("\x22\x08\x0a\x01\x00\x22\x01\x01\x10\x07", 10)},
        {"a variable's second domain field sent as fixed64",
            valid + std::string("\x12\x0d\x12\x02\x00\x01\x11\x01\x00\x00\x00\x00\x00\x00\x00", 15)},
        {"model name sent as a varint", valid + std::string("\x08\x01", 2)},
        {"garbage", std::string("\xff\xff\xff", 3)},
        {"cut short", std::string("\x12\x05\x12", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = callShim(c.bytes);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status(), cpsat::MODEL_INVALID) << response->solution_info();
    }
}

TEST(KtsolverSolve, SurvivesMutatedModels)
{
    const std::string valid = generateTimetableModel({.sessions = 20, .teachers = 4, .classes = 3}).SerializeAsString();
    std::mt19937 random(7);
    int answered = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = valid.substr(0, valid.size() - static_cast<std::size_t>(round % 5));
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        const auto response = callShim(bytes, 1.0);
        ASSERT_TRUE(response);
        answered += response->status() == cpsat::MODEL_INVALID ? 0 : 1;
    }
    // Some mutations stay valid models; all of them must be answered without a crash.
    EXPECT_GT(answered, 0);
}

TEST(KtsolverSolve, RefusesUnusableCallsWithNull)
{
    std::int64_t length = 99;
    const std::uint8_t byte = 0;
    EXPECT_EQ(ktsolver_solve(&byte, 1, 1.0, 0, 1, nullptr), nullptr);
    EXPECT_EQ(ktsolver_solve(&byte, -1, 1.0, 0, 1, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ktsolver_solve(nullptr, 5, 1.0, 0, 1, &length), nullptr);
    ktsolver_free(nullptr);
}

TEST(KtsolverSolve, AnEmptyModelIsTriviallyOptimal)
{
    std::int64_t length = -1;
    std::uint8_t* answer = ktsolver_solve(nullptr, 0, 1.0, 0, 1, &length);
    ASSERT_NE(answer, nullptr);
    CpSolverResponse response;
    ASSERT_TRUE(response.ParseFromArray(answer, static_cast<int>(length)));
    ktsolver_free(answer);
    EXPECT_EQ(response.status(), cpsat::OPTIMAL);
}

TEST(KtsolverSolve, ReportsStatisticsAndALogWithTheSearchSection)
{
    ModelBuilder builder;
    const int a = builder.boolean();
    const int b = builder.boolean();
    builder.exactlyOne({a, b});
    builder.minimise({a, b}, {2, 3});

    const auto response = callShim(builder.bytes());

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), cpsat::OPTIMAL);
    EXPECT_EQ(solutionOf(*response), (std::vector<std::int64_t>{1, 0}));
    EXPECT_GE(response->num_booleans(), 2);
    EXPECT_GE(response->wall_time(), 0.0);
    EXPECT_GE(response->user_time(), 0.0);
    EXPECT_NE(response->solve_log().find("\nStarting search\n"), std::string::npos) << response->solve_log();
}

TEST(KtsolverSolve, IsDeterministic)
{
    const std::string model = generateTimetableModel({.sessions = 60, .seed = 3}).SerializeAsString();
    const auto first = callShim(model);
    const auto second = callShim(model);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status(), cpsat::OPTIMAL);
    EXPECT_EQ(solutionOf(*first), solutionOf(*second));
}

// A model whose unit clauses contradict each other: CaDiCaL reports such a clause as a message
// unless it is told to keep quiet. The shim is a library and must never write to its host's
// standard output.
TEST(KtsolverSolve, WritesNothingToStandardOutput)
{
    ModelBuilder contradiction;
    const int a = contradiction.boolean();
    contradiction.boolAnd({a});
    contradiction.boolAnd({ModelBuilder::negated(a)});
    const std::string models[] = {
        contradiction.bytes(), generateTimetableModel({.sessions = 60, .seed = 4}).SerializeAsString()};

    std::fflush(stdout);
    std::FILE* catcher = std::tmpfile();
    ASSERT_NE(catcher, nullptr);
    const int saved = dup(1);
    dup2(fileno(catcher), 1);
    std::vector<cpsat::CpSolverStatus> statuses;
    for (const std::string& model : models) {
        std::int64_t length = 0;
        std::uint8_t* answer = ktsolver_solve(reinterpret_cast<const std::uint8_t*>(model.data()),
            static_cast<std::int64_t>(model.size()), 10.0, 0, 1, &length);
        CpSolverResponse response;
        response.ParseFromArray(answer, static_cast<int>(length));
        ktsolver_free(answer);
        statuses.push_back(response.status());
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const long written = std::ftell(catcher);
    std::fclose(catcher);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(statuses, (std::vector<cpsat::CpSolverStatus>{cpsat::INFEASIBLE, cpsat::OPTIMAL}));
}

// A resource with more sessions than its slots: one teacher's sessions (an exactly-one group each)
// all compete for the same slots (an at-most-one each), on top of a small timetable. Refuting
// this is a pigeonhole problem, exponential for clause learning: the answer must come from
// counting. With a "not placed" literal per session, the count becomes a lower bound instead.
struct OverfullTeacher {
    int sessions;
    int slots;
    bool placementOptional;
};

cpsat::CpModelProto overfullTeacherModel(const OverfullTeacher& shape)
{
    cpsat::CpModelProto model = generateTimetableModel({.sessions = 80, .teachers = 8, .classes = 6, .seed = 2});
    model.clear_objective();
    ModelBuilder builder;
    builder.model() = model;
    std::vector<std::vector<int>> bySlot(static_cast<std::size_t>(shape.slots));
    std::vector<int> notPlaced;
    for (int session = 0; session < shape.sessions; ++session) {
        std::vector<int> candidates;
        for (int slot = 0; slot < shape.slots; ++slot) {
            candidates.push_back(builder.boolean());
            bySlot[static_cast<std::size_t>(slot)].push_back(candidates.back());
        }
        if (shape.placementOptional) {
            notPlaced.push_back(builder.boolean());
            candidates.push_back(notPlaced.back());
        }
        builder.exactlyOne(candidates);
    }
    for (const std::vector<int>& slot : bySlot)
        builder.atMostOne(slot);
    if (shape.placementOptional)
        builder.minimise(notPlaced, std::vector<std::int64_t>(notPlaced.size(), 100));
    return builder.model();
}

TEST(KtsolverSolve, CountsOverfullResources)
{
    const OverfullTeacher cases[] = {{17, 16, false}, {21, 20, false}, {41, 40, false}, {19, 16, true}};
    for (const OverfullTeacher& shape : cases) {
        SCOPED_TRACE(::testing::Message() << shape.sessions << " sessions on " << shape.slots << " slots");
        const auto response = callShim(overfullTeacherModel(shape).SerializeAsString(), 20.0);
        ASSERT_TRUE(response);
        if (!shape.placementOptional) {
            EXPECT_EQ(response->status(), cpsat::INFEASIBLE) << response->solve_log();
            continue;
        }
        // Three sessions stay unplaced, and that is proven the least.
        ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solve_log();
        EXPECT_DOUBLE_EQ(response->objective_value(), 300.0);
    }
}

// A timetable with room to spare, shaped as the compiler writes one: a Boolean per session and
// candidate slot plus a costly "unplaced" one, exactly one of them per session, and at most one
// session per teacher and slot. A session's last candidate is its rank among its teacher's
// sessions, so those places alone make a timetable, and the hint names them.
cpsat::CpModelProto roomyTimetableModel(int sessions, int teachers, int slots)
{
    ModelBuilder builder;
    std::mt19937 random(7);
    std::map<std::pair<int, int>, std::vector<int>> byTeacherSlot;
    std::vector<int> unplacedVars;
    for (int session = 0; session < sessions; ++session) {
        const int teacher = session % teachers;
        std::vector<int> places;
        for (int k = 0; k < 6; ++k) {
            const int slot = k < 5 ? std::uniform_int_distribution<int>(0, slots - 1)(random) : session / teachers;
            const int var = builder.boolean();
            places.push_back(var);
            byTeacherSlot[{teacher, slot}].push_back(var);
            builder.hint(var, k == 5 ? 1 : 0);
        }
        const int unplaced = builder.boolean();
        unplacedVars.push_back(unplaced);
        places.push_back(unplaced);
        builder.exactlyOne(places);
    }
    for (const auto& [key, vars] : byTeacherSlot)
        builder.atMostOne(vars);
    builder.minimise(unplacedVars, std::vector<std::int64_t>(unplacedVars.size(), 1000));
    return builder.model();
}

TEST(KtsolverSolve, ATimetableWithRoomToSpareIsSolvedAtTheBoundInItsHintedPlaces)
{
    const int sessions = 300;
    const cpsat::CpModelProto model = roomyTimetableModel(sessions, 30, 40);

    const auto response = callShim(model.SerializeAsString());

    ASSERT_TRUE(response);
    ASSERT_EQ(response->status(), cpsat::OPTIMAL) << response->solve_log();
    EXPECT_NE(response->solve_log().find("Bound search: a solution at the objective's bound"), std::string::npos)
        << response->solve_log();
    EXPECT_EQ(response->solve_log().find("Encoding:"), std::string::npos) << response->solve_log();
    EXPECT_DOUBLE_EQ(response->objective_value(), 0.0);
    EXPECT_DOUBLE_EQ(response->best_objective_bound(), 0.0);
    EXPECT_TRUE(isFeasible(model, solutionOf(*response)));
    // Seven variables per session, the sixth its hinted place.
    for (int session = 0; session < sessions; ++session)
        EXPECT_EQ(response->solution(7 * session + 5), 1) << "session " << session;
}

// The objective of the first "#Solution" line of the log.
double firstSolutionObjective(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        double seconds = 0.0;
        double objective = 0.0;
        if (std::sscanf(line.c_str(), "#Solution %lfs best:%lf", &seconds, &objective) == 2)
            return objective;
    }
    return std::numeric_limits<double>::infinity();
}

TEST(KtsolverSolve, ACompleteFeasibleHintIsTheFirstSolution)
{
    ModelBuilder builder;
    builder.model() = generateTimetableModel(schoolShape(400));
    builder.model().clear_solution_hint();
    // A good solution to hint with: the shim's own answer after a short search. The limits leave
    // room for a busy machine, where a first solution of 400 sessions can take seconds.
    const auto reference = callShim(builder.bytes(), 6.0);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(reference->status() == cpsat::FEASIBLE || reference->status() == cpsat::OPTIMAL);
    for (int var = 0; var < reference->solution_size(); ++var)
        builder.hint(var, reference->solution(var));

    const auto hinted = callShim(builder.bytes(), 6.0);

    ASSERT_TRUE(hinted);
    EXPECT_LE(firstSolutionObjective(hinted->solve_log()), reference->objective_value()) << hinted->solve_log();
    EXPECT_LE(hinted->objective_value(), reference->objective_value());
    EXPECT_NE(hinted->solve_log().find("Hint completed"), std::string::npos);
}

// Sessions that may stay unplaced: when leaving one out costs more than every other term
// together, placing them all is the search's first goal (and gets its own share of the search);
// a cost among others, or carried by one term only, is not. (The cheapest cost of each session
// is certain and leaves the terms first: 1, 2 and 3 become 0, 1 and 2.)
TEST(KtsolverSolve, AWeightAboveAllOthersTogetherIsTheFirstGoal)
{
    struct Case {
        int sessions;
        std::int64_t unplacedCost;
        bool firstGoal;
    };
    for (const Case& c : {Case{3, 1'000'000, true}, Case{3, 3, false}, Case{1, 1'000'000, false}}) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions, unplaced cost " << c.unplacedCost);
        ModelBuilder builder;
        std::vector<int> vars;
        std::vector<std::int64_t> costs;
        for (int session = 0; session < c.sessions; ++session) {
            const std::vector<int> choice{builder.boolean(), builder.boolean(), builder.boolean()};
            builder.exactlyOne(choice);
            vars.insert(vars.end(), choice.begin(), choice.end());
            costs.insert(costs.end(), {1, 2, c.unplacedCost});
        }
        builder.minimise(vars, costs);

        const auto response = callShim(builder.bytes());

        ASSERT_TRUE(response);
        EXPECT_EQ(response->status(), cpsat::OPTIMAL);
        EXPECT_EQ(response->objective_value(), c.sessions);
        EXPECT_EQ(response->solve_log().find("First goal") != std::string::npos, c.firstGoal) << response->solve_log();
    }
}

// The conflicts of a solve log's "Done" line, all of them and those of the second solver.
std::pair<long long, long long> loggedConflicts(const std::string& log)
{
    const std::size_t done = log.find("\nDone: ");
    long long all = -1;
    long long apart = -1;
    if (done != std::string::npos) {
        const std::size_t after = log.find("s, ", done);
        if (after != std::string::npos)
            std::sscanf(log.c_str() + after, "s, %lld conflicts (%lld of them", &all, &apart);
    }
    return {all, apart};
}

// Sessions each in one slot or unplaced (at unplacedCost), at most one session a slot, the
// objective their costs; answers each session's literal for "unplaced".
std::vector<int> addSessionsOnSlots(ModelBuilder& builder, int sessions, int slots,
    const std::function<std::int64_t(int, int)>& cost, std::int64_t unplacedCost)
{
    std::vector<std::vector<int>> bySlot(static_cast<std::size_t>(slots));
    std::vector<int> vars;
    std::vector<std::int64_t> costs;
    std::vector<int> unplaced;
    for (int session = 0; session < sessions; ++session) {
        std::vector<int> choice;
        for (int slot = 0; slot < slots; ++slot) {
            choice.push_back(builder.boolean());
            bySlot[static_cast<std::size_t>(slot)].push_back(choice.back());
            costs.push_back(cost(session, slot));
        }
        unplaced.push_back(builder.boolean());
        choice.push_back(unplaced.back());
        costs.push_back(unplacedCost);
        builder.exactlyOne(choice);
        vars.insert(vars.end(), choice.begin(), choice.end());
    }
    for (const std::vector<int>& slot : bySlot)
        builder.atMostOne(slot);
    builder.minimise(vars, costs);
    return unplaced;
}

// A first solution that leaves a session out (here the hint's) opens the first goal, which a
// second solver is also asked on its own, first alone: it answers in that turn, met where the
// slots allow every session (or the main search's neighbourhoods meet it first), refuted where
// there is a session too many, while the main search makes no SAT call of its own (no conflict),
// and the result is the optimum either way. Two solves each.
TEST(KtsolverSolve, AFirstGoalAskedApartKeepsTheOptimum)
{
    struct Case {
        int sessions;
        int slots;
        std::vector<std::string> answers;  // one of them is logged
    };
    constexpr std::int64_t kUnplacedCost = 1'000;
    const std::vector<std::string> met{"First goal met apart", "First goal settled by the main search meanwhile"};
    for (const Case& c : {Case{3, 4, met}, Case{4, 3, {"First goal refuted apart"}}}) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions on " << c.slots << " slots");
        ModelBuilder builder;
        const std::vector<int> unplaced = addSessionsOnSlots(
            builder, c.sessions, c.slots, [](int, int) { return 1; }, kUnplacedCost);
        builder.hint(unplaced.front(), 1);
        const std::optional<double> optimum = bruteForceOptimum(builder.model());
        ASSERT_TRUE(optimum);

        for (int solve = 1; solve <= 2; ++solve) {
            SCOPED_TRACE(testing::Message() << "solve " << solve);
            const auto response = callShim(builder.bytes());

            ASSERT_TRUE(response);
            EXPECT_EQ(response->status(), cpsat::OPTIMAL) << response->solve_log();
            EXPECT_EQ(response->objective_value(), *optimum);
            EXPECT_TRUE(isFeasible(builder.model(), solutionOf(*response)));
            EXPECT_NE(response->solve_log().find("First goal also asked apart"), std::string::npos)
                << response->solve_log();
            // The search at the bound does not end the solve: the second solver is made while the
            // main one takes the formula.
            EXPECT_NE(
                response->solve_log().find("Second solver: made beside the main solver's hand-over"), std::string::npos)
                << response->solve_log();
            EXPECT_TRUE(std::any_of(c.answers.begin(), c.answers.end(), [&](const std::string& answer) {
                return response->solve_log().find(answer) != std::string::npos;
            })) << response->solve_log();
            // The main solver is shelved during that turn; met, nothing cheaper is left to look for
            // and it is never rebuilt; refuted, the main search goes on in the rebuilt one.
            EXPECT_NE(response->solve_log().find("Main solver shelved"), std::string::npos) << response->solve_log();
            EXPECT_EQ(response->solve_log().find("Main solver rebuilt") != std::string::npos, c.sessions > c.slots)
                << response->solve_log();
            if (c.sessions <= c.slots) {
                // Met, the goal ends the search; refuted, the main search goes on to prove the rest.
                const auto [all, apart] = loggedConflicts(response->solve_log());
                EXPECT_EQ(all, apart) << response->solve_log();
            }
        }
    }
}

// More sessions than slots, the slots of different costs for each session: the second solver refutes
// the first goal in its turn alone, and the main search, its solver shelved meanwhile, goes on in
// the solver rebuilt from the shelved formula to the cheapest timetable, which every order of the
// sessions over the slots shows. A rebuilt solver missing a clause answers an infeasible
// timetable; one holding a clause too many, a costlier one or none.
TEST(KtsolverSolve, TheMainSearchGoesOnInItsRebuiltSolverAfterTheFirstGoalIsRefuted)
{
    struct Case {
        int sessions;
        int slots;
    };
    constexpr std::int64_t kUnplacedCost = 1'000;
    for (const Case& c : {Case{5, 4}, Case{6, 4}, Case{6, 5}}) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions on " << c.slots << " slots");
        // Each session has one slot of the least cost, which it shares with others (that cost is
        // certain, so leaving any session out weighs the same, and placing them all is the first
        // goal); the others cost more, each its own.
        const auto cost = [&c](int session, int slot) {
            return slot == session * 2 % c.slots ? std::int64_t{1} : std::int64_t{2} + (session * 3 + slot * 5) % 7;
        };
        ModelBuilder builder;
        addSessionsOnSlots(builder, c.sessions, c.slots, cost, kUnplacedCost);
        // The first sessions of an order take the slots in turn, the rest stay unplaced.
        std::vector<int> order(static_cast<std::size_t>(c.sessions));
        std::iota(order.begin(), order.end(), 0);
        std::int64_t cheapest = std::numeric_limits<std::int64_t>::max();
        do {
            std::int64_t total = kUnplacedCost * (c.sessions - c.slots);
            for (int slot = 0; slot < c.slots; ++slot)
                total += cost(order[static_cast<std::size_t>(slot)], slot);
            cheapest = std::min(cheapest, total);
        } while (std::next_permutation(order.begin(), order.end()));

        const auto response = callShim(builder.bytes());

        ASSERT_TRUE(response);
        const std::string& log = response->solve_log();
        EXPECT_EQ(response->status(), cpsat::OPTIMAL) << log;
        EXPECT_TRUE(isFeasible(builder.model(), solutionOf(*response))) << log;
        EXPECT_EQ(response->objective_value(), static_cast<double>(cheapest)) << log;
        EXPECT_NE(log.find("First goal refuted apart"), std::string::npos) << log;
        const std::size_t shelved = log.find("Main solver shelved");
        const std::size_t rebuilt = log.find("Main solver rebuilt");
        ASSERT_NE(shelved, std::string::npos) << log;
        ASSERT_NE(rebuilt, std::string::npos) << log;
        EXPECT_LT(shelved, rebuilt) << log;
    }
}

// An objective domain with a gap just below the first solutions: every improvement the
// neighbourhoods find must still leave the whole objective inside the domain.
TEST(KtsolverSolve, ImprovementsKeepTheObjectiveInItsDomain)
{
    ModelBuilder builder;
    builder.model() = generateTimetableModel(schoolShape(200));
    const auto early = callShim(builder.bytes(), 4.0);
    ASSERT_TRUE(early);
    ASSERT_TRUE(early->status() == cpsat::FEASIBLE || early->status() == cpsat::OPTIMAL);
    const auto reached = static_cast<std::int64_t>(early->objective_value());
    // A narrow interval below every solution (the bound from the sessions' cheapest candidates
    // is far above it), and everything from a little below the early answer upwards: the search
    // soon reaches the gap between them.
    const std::vector<std::int64_t> domain{0, 2, reached - 30, std::int64_t{1} << 40};
    for (const std::int64_t bound : domain)
        builder.model().mutable_objective()->add_domain(bound);

    const auto response = callShim(builder.bytes(), 8.0);

    ASSERT_TRUE(response);
    ASSERT_TRUE(response->status() == cpsat::FEASIBLE || response->status() == cpsat::OPTIMAL) << response->solve_log();
    EXPECT_TRUE(isFeasible(builder.model(), solutionOf(*response)));
    const double objective = objectiveOf(builder.model(), solutionOf(*response));
    EXPECT_DOUBLE_EQ(response->objective_value(), objective);
    const auto value = static_cast<std::int64_t>(objective);
    EXPECT_TRUE((domain[0] <= value && value <= domain[1]) || domain[2] <= value) << value;
}

// Large enough that the search is still running when the cancel arrives (its optimum takes
// seconds; the benchmark has the figures).
std::string largeTimetableModel()
{
    return generateTimetableModel(schoolShape(1600)).SerializeAsString();
}

TEST(KtsolverSolve, ACancelFromAnotherThreadStopsALargeSolveWithItsBestSolution)
{
    const std::string model = largeTimetableModel();
    constexpr std::int64_t kJob = 4242;
    const auto start = Clock::now();
    // A real pause: the search runs on real threads in the solver library, which no test clock
    // reaches, and the cancel must land while it is under way.
    std::thread canceller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ktsolver_cancel(kJob);
    });

    const auto response = callShim(model, 60.0, kJob);
    canceller.join();

    ASSERT_TRUE(response);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    EXPECT_TRUE(response->status() == cpsat::FEASIBLE || response->status() == cpsat::UNKNOWN)
        << cpsat::CpSolverStatus_Name(response->status());
    if (response->status() == cpsat::FEASIBLE) {
        cpsat::CpModelProto parsed;
        ASSERT_TRUE(parsed.ParseFromString(model));
        EXPECT_TRUE(isFeasible(parsed, solutionOf(*response)));
    }
}

// A caller on another thread sees the search begin, its first solution and each improvement, with
// the figures the response then carries; no solve, no figures.
TEST(KtsolverSolve, ReportsItsProgressToAnotherThreadWhileItRuns)
{
    constexpr std::int64_t kJob = 6161;
    KtsolverProgress progress{};
    EXPECT_EQ(ktsolver_progress(kJob, &progress), 0);
    EXPECT_EQ(ktsolver_progress(kJob, nullptr), 0);
    const std::string model = generateTimetableModel(schoolShape(400)).SerializeAsString();
    std::optional<CpSolverResponse> response;
    std::atomic<bool> done = false;
    std::thread solver([&] {
        response = callShim(model, 2.0, kJob);
        done = true;
    });
    std::vector<KtsolverProgress> seen;
    while (!done) {
        if (ktsolver_progress(kJob, &progress) == 1)
            seen.push_back(progress);
        // Polls a search that runs in real time on another thread; the pause only spares the CPU.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    solver.join();

    ASSERT_TRUE(response);
    ASSERT_TRUE(response->status() == cpsat::FEASIBLE || response->status() == cpsat::OPTIMAL)
        << cpsat::CpSolverStatus_Name(response->status());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().stage, 2);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].stage, seen[i - 1].stage);
        EXPECT_GE(seen[i].solutionsFound, seen[i - 1].solutionsFound);
        if (seen[i - 1].stage == 2) {
            EXPECT_LE(seen[i].objectiveValue, seen[i - 1].objectiveValue);
        }
    }
    for (const KtsolverProgress& step : seen) {
        if (step.stage == 2) {
            EXPECT_GE(step.solutionsFound, 1);
            EXPECT_LE(step.objectiveBound, step.objectiveValue);
            EXPECT_GE(step.objectiveValue, response->objective_value());
        }
    }
    EXPECT_EQ(ktsolver_progress(kJob, &progress), 0) << "a finished solve reports nothing";
}

TEST(KtsolverSolve, ACancelBeforeTheSolveStartsIsRemembered)
{
    constexpr std::int64_t kJob = 777;
    ktsolver_cancel(kJob);
    const auto start = Clock::now();

    const auto response = callShim(largeTimetableModel(), 60.0, kJob);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), cpsat::UNKNOWN);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    // The remembered cancel was used up: the next solve with that id runs normally.
    ModelBuilder small;
    small.boolOr({small.boolean()});
    EXPECT_EQ(callShim(small.bytes(), 10.0, kJob)->status(), cpsat::OPTIMAL);
}

// Models whose encoding alone runs far past a short limit (7 to 19 s without deadline checks): the
// encoding must ask the deadline as it goes. What is checked is where the stop was heard, in the
// log, not how long the call took, which follows the machine's load. A limit that passed before
// the encoding began (a loaded machine reads a large model or searches at the bound for longer)
// is raised by a quarter and the model solved again, until the stop lands past those steps: a
// doubling could leap the whole encoding of the timetable (0.25 to 0.92 s in one run beside other
// tests, where the first limit had passed during the search at the bound). The benchmark prints
// the actual delays.
TEST(KtsolverSolve, StopsWithinTheTimeLimitWhileEncoding)
{
    struct Case {
        const char* name;
        std::string model;
    };
    // Each value of an integer gets literals of its own: four integers of 100,000 values are 21
    // million clause literals, within the encoding's budget (a sum over thirty of them is refused
    // at once for its size, which tests nothing here).
    ModelBuilder manyValues;
    for (int i = 0; i < 4; ++i)
        manyValues.linear({manyValues.variable({0, 99'999})}, {1}, {0, 50'000});
    ModelBuilder wideCardinality;
    std::vector<int> booleans;
    for (int i = 0; i < 300'000; ++i)
        booleans.push_back(wideCardinality.boolean());
    wideCardinality.linear(booleans, std::vector<std::int64_t>(booleans.size(), 1), {150'000, 150'000});
    wideCardinality.payUnavoidableCost();
    const Case cases[] = {{"400,000 values of four integers", manyValues.bytes()},
        {"300,000 Booleans, half of them true", wideCardinality.bytes()},
        {"a timetable of 8,000 sessions", generateTimetableModel(schoolShape(8000)).SerializeAsString()}};
    // Below the end of the timetable's encoding on a fast quiet machine (0.49 s, after a search at
    // the bound of 0.07 s), which a first limit of 0.5 s at times missed.
    constexpr double kFirstLimit = 0.25;
    constexpr double kLimitGrowth = 1.25;
    constexpr int kLimitRaises = 19;  // up to 0.25 * 1.25^19 = 17 s
    // The search at the bound runs alone for a moment before the encoding begins beside it.
    const auto stoppedBeforeEncoding = [](const std::string& log) {
        return log.find("\nStopped while reading the model\n") != std::string::npos
            || (log.find("\nStopped while searching at the objective's bound\n") != std::string::npos
                && log.find("\nStopped while encoding\n") == std::string::npos);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double limit = kFirstLimit;

        auto response = callShim(c.model, limit);
        for (int raise = 0; response && stoppedBeforeEncoding(response->solve_log()) && raise < kLimitRaises; ++raise) {
            limit *= kLimitGrowth;
            response = callShim(c.model, limit);
        }

        ASSERT_TRUE(response);
        EXPECT_EQ(response->status(), cpsat::UNKNOWN) << response->solve_log();
        EXPECT_NE(response->solve_log().find("\nStopped while encoding\n"), std::string::npos) << response->solve_log();
        // An encoding that ran to its end before the stop was heard would have logged its size.
        EXPECT_EQ(response->solve_log().find("\nEncoding:"), std::string::npos) << response->solve_log();
    }
}

// A solve stopped after stopAfter seconds, by its time limit or by a cancel from another thread:
// the response and how late it came after the stop.
struct StoppedSolve {
    std::optional<cpsat::CpSolverResponse> response;
    double late = 0.0;
};

StoppedSolve solveStopped(const std::string& model, double stopAfter, bool cancelled, std::int64_t job)
{
    const auto start = Clock::now();
    std::thread canceller([cancelled, stopAfter, job] {
        if (!cancelled)
            return;
        // Real time: what is measured is how late the real search stops after the cancel.
        std::this_thread::sleep_for(std::chrono::duration<double>(stopAfter));
        ktsolver_cancel(job);
    });
    auto response = callShim(model, cancelled ? 600.0 : stopAfter, job);
    const double late = std::chrono::duration<double>(Clock::now() - start).count() - stopAfter;
    canceller.join();
    return {std::move(response), late};
}

// After a solve that left work to end on its own: the next one is answered as usual.
void expectTheNextSolveAnswered()
{
    ModelBuilder small;
    small.exactlyOne({small.boolean(), small.boolean()});
    const auto response = callShim(small.bytes(), 5.0);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), cpsat::OPTIMAL);
}

// Five million Booleans take seconds to parse and check, none of it interruptible: the model is
// read beside the caller, who answers when its time is up or its cancel comes. The bound allows
// for a busy machine; reading alone took 2 to 6 s here.
TEST(KtsolverSolve, StopsWithinTheTimeLimitWhileReadingAHugeModel)
{
    ModelBuilder oneBoolean;
    oneBoolean.boolean();
    std::string model;
    const std::string variable = oneBoolean.bytes();
    for (int i = 0; i < 5'000'000; ++i)
        model += variable;
    static constexpr double kStopAfter = 0.3;
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "time limit");
        static constexpr std::int64_t kJob = 6262;
        const auto [response, late] = solveStopped(model, kStopAfter, cancelled, kJob);

        ASSERT_TRUE(response);
        EXPECT_LT(late, 1.0);
        EXPECT_EQ(response->status(), cpsat::UNKNOWN);
        EXPECT_NE(response->solve_log().find("Stopped while reading the model"), std::string::npos);
    }
    // The abandoned readings end on their own.
    expectTheNextSolveAnswered();
}

// Twelve sessions for eleven slots, each session's placements costing 1 to 11 in an order of its
// own (no two interchangeable, every one as cheap at best): the hinted timetable leaves one out,
// and placing all is a pigeonhole question that neither solver settles in seconds. A stop while the second solver's
// turn is under way answers the best partial timetable without waiting for that turn, which ends
// on its own afterwards; the next solve is answered as usual.
TEST(KtsolverSolve, AStopLeavesTheSecondSolversTurnToEndOnItsOwn)
{
    constexpr int kSessions = 12;
    constexpr int kSlots = 11;
    constexpr std::int64_t kUnplacedCost = 1'000'000;
    ModelBuilder builder;
    std::vector<std::vector<int>> bySlot(kSlots);
    std::vector<int> vars;
    std::vector<std::int64_t> costs;
    for (int session = 0; session < kSessions; ++session) {
        std::vector<int> choice;
        for (int slot = 0; slot < kSlots; ++slot) {
            choice.push_back(builder.boolean());
            bySlot[static_cast<std::size_t>(slot)].push_back(choice.back());
            costs.push_back(1 + (session + slot) % kSlots);
        }
        choice.push_back(builder.boolean());
        costs.push_back(kUnplacedCost);
        // A hint that places every session but the last, which opens the first goal at once.
        builder.hint(session < kSlots ? choice[static_cast<std::size_t>(session)] : choice.back(), 1);
        builder.exactlyOne(choice);
        vars.insert(vars.end(), choice.begin(), choice.end());
    }
    // Each slot's sessions exclude each other pair by pair, as clauses: stated as one set, the
    // shim would count the slots short at once.
    for (const std::vector<int>& slot : bySlot)
        for (std::size_t i = 0; i < slot.size(); ++i)
            for (std::size_t j = i + 1; j < slot.size(); ++j)
                builder.boolOr({ModelBuilder::negated(slot[i]), ModelBuilder::negated(slot[j])});
    builder.minimise(vars, costs);
    static constexpr double kStopAfter = 1.0;
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "time limit");
        static constexpr std::int64_t kJob = 6263;
        const auto [response, late] = solveStopped(builder.bytes(), kStopAfter, cancelled, kJob);

        ASSERT_TRUE(response);
        EXPECT_LT(late, 1.0);
        EXPECT_EQ(response->status(), cpsat::FEASIBLE) << response->solve_log();
        EXPECT_GE(response->objective_value(), static_cast<double>(kUnplacedCost));
        EXPECT_LT(response->objective_value(), static_cast<double>(2 * kUnplacedCost));
        EXPECT_TRUE(isFeasible(builder.model(), solutionOf(*response)));
        EXPECT_NE(response->solve_log().find("First goal also asked apart"), std::string::npos)
            << response->solve_log();
        EXPECT_EQ(response->solve_log().find("First goal refuted apart"), std::string::npos);
    }
    expectTheNextSolveAnswered();
}

// A bool_and of `size` literals under `size` enforcement literals: one clause per literal, each
// holding every enforcement literal, size * (size + 1) clause literals from a model of a few
// kilobytes per thousand.
std::string enforcedBoolAnd(int size)
{
    ModelBuilder builder;
    std::vector<int> literals;
    std::vector<int> enforcement;
    for (int i = 0; i < size; ++i) {
        literals.push_back(builder.boolean());
        enforcement.push_back(builder.boolean());
    }
    builder.boolAnd(literals, enforcement);
    return builder.bytes();
}

// Past the encoding's budget of clause literals (30 million) such a model is refused before
// anything reads its clauses; the search at the objective's bound read them all first (a model
// of 200 KB: 1.2 GB and five seconds), and its 32-bit positions wrapped at about 46,000 a side.
TEST(KtsolverSolve, AnEnforcedConjunctionBeyondTheClauseBudgetIsRefusedAtOnce)
{
    const auto response = callShim(enforcedBoolAnd(6'000), 0.5);

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status(), cpsat::MODEL_INVALID);
    EXPECT_NE(response->solution_info().find("clause literals"), std::string::npos) << response->solution_info();
    EXPECT_EQ(response->solve_log().find("Bound search"), std::string::npos) << response->solve_log();
}

// Within the budget, reading its 29 million clause literals takes the search at the bound longer
// than a short limit: the stop, by the limit or by a cancel, is heeded while it reads.
TEST(KtsolverSolve, TheSearchAtTheBoundStopsWhileItReadsTheConstraints)
{
    const std::string model = enforcedBoolAnd(5'400);
    static constexpr double kStopAfter = 0.2;
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "time limit");
        static constexpr std::int64_t kJob = 7373;
        const auto [response, late] = solveStopped(model, kStopAfter, cancelled, kJob);

        ASSERT_TRUE(response);
        EXPECT_LT(late, 1.0);
        EXPECT_EQ(response->status(), cpsat::UNKNOWN);
        EXPECT_NE(response->solve_log().find("Stopped while searching at the objective's bound"), std::string::npos)
            << response->solve_log();
    }
}

// The objective of the last "#Solution" line of a solve log, if there is one.
std::optional<double> lastLoggedObjective(const std::string& log)
{
    std::optional<double> result;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        double seconds = 0.0;
        double objective = 0.0;
        if (std::sscanf(line.c_str(), "#Solution %lfs best:%lf", &seconds, &objective) == 2)
            result = objective;
    }
    return result;
}

// Stopped while it improves (by the time limit or a cancel), a solve answers the best solution it
// found, soon after the stop. The bound on the delay is generous for a busy machine; the
// benchmark prints the actual delays.
TEST(KtsolverSolve, AStoppedSearchAnswersItsBestSolutionSoon)
{
    const std::string model = largeTimetableModel();
    cpsat::CpModelProto parsed;
    ASSERT_TRUE(parsed.ParseFromString(model));
    static constexpr double kStopAfter = 3.0;
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "time limit");
        static constexpr std::int64_t kJob = 5151;
        const auto [response, late] = solveStopped(model, kStopAfter, cancelled, kJob);

        ASSERT_TRUE(response);
        EXPECT_LT(late, 1.5);
        const std::optional<double> best = lastLoggedObjective(response->solve_log());
        if (!best) {
            EXPECT_EQ(response->status(), cpsat::UNKNOWN);
            continue;
        }
        ASSERT_TRUE(response->status() == cpsat::FEASIBLE || response->status() == cpsat::OPTIMAL)
            << cpsat::CpSolverStatus_Name(response->status());
        EXPECT_TRUE(isFeasible(parsed, solutionOf(*response)));
        EXPECT_DOUBLE_EQ(response->objective_value(), *best);
        EXPECT_DOUBLE_EQ(objectiveOf(parsed, solutionOf(*response)), *best);
    }
}

TEST(KtsolverSolve, HonoursTheTimeLimit)
{
    const auto start = Clock::now();

    const auto response = callShim(largeTimetableModel(), 0.3);

    ASSERT_TRUE(response);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    EXPECT_NE(response->status(), cpsat::OPTIMAL);
}

}  // namespace
}  // namespace kt::test
