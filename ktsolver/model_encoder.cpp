#include "model_encoder.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <cadical.hpp>

#include "set_subsumption.h"

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;

constexpr int kStopCheckInterval = 256;
constexpr __int128 kMaxTermWeight = static_cast<__int128>(1) << 61;
// Set literals looked at per variable of a sum while partitioning it by at-most-one sets (plus a
// fixed allowance): models where every variable lies in many long sets keep their plain sums
// rather than spending quadratic time here.
constexpr std::int64_t kPartitionWorkPerVariable = 64;
constexpr std::int64_t kPartitionWorkAllowance = 4096;
// Literal comparisons spent looking for sets inside larger ones: at 6,000 sessions the whole
// search takes a few million.
constexpr std::int64_t kSubsumptionWork = 50'000'000;

template <typename Values>
Domain toDomain(const Values& bounds)
{
    Domain domain;
    for (int i = 0; i + 1 < bounds.size(); i += 2)
        domain.push_back({bounds[i], bounds[i + 1]});
    return domain;
}

std::int64_t checkedWeight(__int128 weight)
{
    if (weight > kMaxTermWeight || weight < -kMaxTermWeight)
        throw EncodingTooLarge("a linear term's coefficient times its variable's range is too large");
    return static_cast<std::int64_t>(weight);
}

// Whether a list of model literals names one variable twice (maybe once negated).
bool namesAVariableTwice(const std::vector<int>& refs)
{
    std::vector<int> variables;
    variables.reserve(refs.size());
    for (const int ref : refs)
        variables.push_back(ref >= 0 ? ref : -ref - 1);
    std::sort(variables.begin(), variables.end());
    return std::adjacent_find(variables.begin(), variables.end()) != variables.end();
}

}  // namespace

ModelEncoder::ModelEncoder(const cpsat::CpModelProto& model, ClauseSink& sink)
    : m_model(model)
    , m_sink(sink)
    , m_statedPairs(sink.trueLit())
{
}

bool ModelEncoder::encode(const std::function<bool()>& shouldStop)
{
    reserveVariableTables();
    for (int i = 0; i < m_model.variables_size(); ++i) {
        if (i % kStopCheckInterval == 0 && shouldStop())
            return false;
        encodeVariable(m_model.variables(i));
        const std::span<const Lit> orderLits = encodingOf(static_cast<std::size_t>(i)).orderLits;
        for (std::size_t k = 0; k < orderLits.size(); ++k) {
            const auto sat = static_cast<std::size_t>(orderLits[k]);
            if (sat >= m_modelVariableOfSat.size()) {
                m_modelVariableOfSat.resize(sat + 1, -1);
                m_orderIndexOfSat.resize(sat + 1, 0);
            }
            m_modelVariableOfSat[sat] = i;
            m_orderIndexOfSat[sat] = k;
        }
    }
    const std::vector<bool> subsumed = findSubsumedAtMostOnes(m_model, kSubsumptionWork);
    indexExactlyOneGroups();
    m_constraintVariables.reserve(static_cast<std::size_t>(m_model.constraints_size()));
    for (int i = 0; i < m_model.constraints_size(); ++i) {
        if (i % kStopCheckInterval == 0 && shouldStop())
            return false;
        const bool implied = subsumed[static_cast<std::size_t>(i)];
        m_numImpliedSets += implied ? 1 : 0;
        encodeConstraint(m_model.constraints(i), implied);
    }
    // A group's "at most one" waits for the blocks the other constraints define (a session's
    // starts on one day, for a rule on days): within each block pairwise, and between the blocks'
    // disjunctions and the literals in none, pairwise again. It propagates as the plain pairwise
    // set does, through literals the formula already has, with far fewer clauses where a group is
    // large: schools of seven days by ten periods, sessions of 58 places, 1,653 clauses each
    // instead of about 220 (Putuavanga 5.6 -> 4.3 million clauses, WTHS 6.6 -> 5.7 million). Their
    // searches need a third of the conflicts (WTHS 358,000 -> 99,000, Rehoboth 344,000 -> 95,000),
    // and of nine such fet-data schools 7 to 9 complete within 40 s instead of 5 (runs side by
    // side on two cores each). Tight generated schools are as fast or a little faster (their
    // groups hold about 24 places; kept pairwise, nine of them took a third longer), the hard real
    // models within the spread that the order of their clauses alone gives them (DGS-Pro 2.3 ->
    // 3.6 s, the German school 2.3 -> 3.4 s, where a mere reordering made them 0.7 to 1.6 s).
    m_statedPairs.release();
    for (std::size_t group = 0; group < m_exactlyOneModelGroups.size(); ++group) {
        if (group % kStopCheckInterval == 0 && shouldStop())
            return false;
        encodeGroupAtMostOne(group);
    }
    return true;
}

// The tables at their final size: a model of millions of Booleans spent most of its encoding in
// the allocator, and grown step by step they would keep up to twice the room through the solve.
void ModelEncoder::reserveVariableTables()
{
    std::size_t values = 0;
    for (const cpsat::IntegerVariableProto& variable : m_model.variables())
        for (int i = 0; i + 1 < variable.domain_size(); i += 2)
            values += static_cast<std::size_t>(static_cast<__int128>(variable.domain(i + 1)) - variable.domain(i)) + 1;
    const auto variables = static_cast<std::size_t>(m_model.variables_size());
    m_firstValue.reserve(variables + 1);
    m_values.reserve(values);
    m_orderLits.reserve(values - std::min(values, variables));
}

ModelEncoder::VariableEncoding ModelEncoder::encodingOf(std::size_t variable) const
{
    const std::size_t first = m_firstValue[variable];
    const std::size_t count = m_firstValue[variable + 1] - first;
    return {std::span(m_values).subspan(first, count), std::span(m_orderLits).subspan(first - variable, count - 1)};
}

void ModelEncoder::encodeVariable(const cpsat::IntegerVariableProto& variable)
{
    for (int i = 0; i < variable.domain_size(); i += 2)
        for (std::int64_t value = variable.domain(i);; ++value) {
            m_values.push_back(value);
            if (value == variable.domain(i + 1))
                break;
        }
    const std::size_t count = m_values.size() - m_firstValue.back();
    for (std::size_t k = 1; k < count; ++k) {
        m_orderLits.push_back(m_sink.newVar());
        if (k > 1)
            m_sink.addClause({-m_orderLits.back(), m_orderLits[m_orderLits.size() - 2]});
    }
    m_firstValue.push_back(m_values.size());
}

Lit ModelEncoder::literal(std::int64_t ref) const
{
    const bool positive = ref >= 0;
    const VariableEncoding variable = encodingOf(static_cast<std::size_t>(positive ? ref : -ref - 1));
    // Validation guarantees a Boolean: values {0, 1}, {0} or {1}.
    const Lit isOne =
        variable.orderLits.empty() ? m_sink.constant(variable.values.front() == 1) : variable.orderLits.front();
    return positive ? isOne : -isOne;
}

template <typename Literals>
std::vector<Lit> ModelEncoder::literals(const Literals& refs) const
{
    std::vector<Lit> result;
    result.reserve(static_cast<std::size_t>(refs.size()));
    for (const auto ref : refs)
        result.push_back(literal(ref));
    return result;
}

template <typename Vars, typename Coeffs>
PbSum ModelEncoder::linearSum(const Vars& vars, const Coeffs& coeffs) const
{
    std::vector<WeightedLit> terms;
    __int128 constant = 0;
    for (int i = 0; i < static_cast<int>(vars.size()); ++i) {
        const VariableEncoding variable = encodingOf(static_cast<std::size_t>(vars[i]));
        const __int128 coeff = coeffs[i];
        constant += coeff * variable.values.front();
        for (std::size_t k = 1; k < variable.values.size(); ++k)
            terms.push_back({variable.orderLits[k - 1],
                checkedWeight(coeff * (static_cast<__int128>(variable.values[k]) - variable.values[k - 1]))});
    }
    return normalizeSum(terms, constant);
}

void ModelEncoder::indexAtMostOneSets()
{
    m_setsIndexed = true;
    for (int c = 0; c < m_model.constraints_size(); ++c)
        if (const auto* refs = unconditionalSet(m_model.constraints(c)))
            for (const auto ref : *refs)
                if (ref >= 0)
                    m_setsOfVariable.emplace_back(static_cast<int>(ref), c);
    std::sort(m_setsOfVariable.begin(), m_setsOfVariable.end());
}

std::vector<std::vector<int>> ModelEncoder::partitionBySets(const std::vector<int>& variables)
{
    std::unordered_map<int, bool> left;
    for (const int var : variables)
        left[var] = true;
    std::int64_t work =
        kPartitionWorkAllowance + kPartitionWorkPerVariable * static_cast<std::int64_t>(variables.size());
    std::vector<std::vector<int>> parts;
    for (const int var : variables) {
        if (!left[var])
            continue;
        std::vector<int> part{var};
        auto set = std::lower_bound(m_setsOfVariable.begin(), m_setsOfVariable.end(), std::make_pair(var, 0));
        for (; work > 0 && set != m_setsOfVariable.end() && set->first == var; ++set) {
            const auto& refs = *unconditionalSet(m_model.constraints(set->second));
            work -= refs.size();
            std::vector<int> inSet;
            for (const auto ref : refs) {
                const auto found = left.find(static_cast<int>(ref));
                if (ref >= 0 && found != left.end() && found->second)
                    inSet.push_back(static_cast<int>(ref));
            }
            std::sort(inSet.begin(), inSet.end());
            inSet.erase(std::unique(inSet.begin(), inSet.end()), inSet.end());
            if (inSet.size() > part.size())
                part = std::move(inSet);
        }
        for (const int taken : part)
            left[taken] = false;
        parts.push_back(std::move(part));
    }
    return parts;
}

void ModelEncoder::indexExactlyOneGroups()
{
    m_groupOfVariable.assign(static_cast<std::size_t>(m_model.variables_size()), -1);
    int group = 0;
    for (const cpsat::ConstraintProto& constraint : m_model.constraints()) {
        if (!constraint.has_exactly_one() || !constraint.enforcement_literal().empty())
            continue;
        for (const int ref : constraint.exactly_one().literals())
            if (ref >= 0 && m_groupOfVariable[static_cast<std::size_t>(ref)] < 0)
                m_groupOfVariable[static_cast<std::size_t>(ref)] = group;
        ++group;
    }
    m_blocksOfGroup.resize(static_cast<std::size_t>(group));
}

std::vector<Lit> ModelEncoder::atMostOneItems(const google::protobuf::RepeatedField<std::int32_t>& refs)
{
    std::vector<int> sorted(refs.begin(), refs.end());
    std::sort(sorted.begin(), sorted.end());
    // A repeated literal must be false, which only the plain set says.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return literals(refs);
    std::vector<Lit> items;
    std::map<int, std::vector<int>> byGroup;
    for (const int ref : refs) {
        const int group = ref >= 0 ? m_groupOfVariable[static_cast<std::size_t>(ref)] : -1;
        if (group < 0)
            items.push_back(literal(ref));
        else
            byGroup[group].push_back(ref);
    }
    for (auto& [group, variables] : byGroup) {
        if (variables.size() == 1) {
            items.push_back(literal(variables.front()));
        } else {
            std::sort(variables.begin(), variables.end());
            items.push_back(disjunctionOf(variables));
        }
    }
    return items;
}

Lit ModelEncoder::disjunctionOf(const std::vector<int>& variables)
{
    const auto known = m_disjunctions.find(variables);
    if (known != m_disjunctions.end())
        return known->second;
    const Lit any = m_sink.newVar();
    std::vector<Lit> clause{-any};
    for (const int var : variables) {
        const Lit lit = literal(var);
        m_sink.addClause({-lit, any});
        clause.push_back(lit);
    }
    m_sink.addClause(clause);
    noteBlock(m_disjunctions.emplace(variables, any).first->first);
    return any;
}

void ModelEncoder::noteBlock(const std::vector<int>& variables)
{
    const int group = m_groupOfVariable[static_cast<std::size_t>(variables.front())];
    const bool oneGroup = std::all_of(variables.begin(), variables.end(),
        [&](int var) { return m_groupOfVariable[static_cast<std::size_t>(var)] == group; });
    if (group >= 0 && oneGroup)
        m_blocksOfGroup[static_cast<std::size_t>(group)].push_back(&variables);
}

void ModelEncoder::encodeGroupAtMostOne(std::size_t group)
{
    const std::vector<int>& refs = m_exactlyOneModelGroups[group];
    std::vector<const std::vector<int>*>& blocks = m_blocksOfGroup[group];
    // A set too large to be stated pairwise has a smaller encoding than through its blocks; and a
    // variable named twice must be false, which only the plain pairwise set says.
    if (blocks.empty() || !atMostOneIsPairwise(refs.size()) || namesAVariableTwice(refs)) {
        encodeAtMostOne(m_sink, m_exactlyOneGroups[group]);
        return;
    }
    // Disjoint blocks, the largest first.
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto* a, const auto* b) { return a->size() > b->size(); });
    std::unordered_set<int> covered;
    std::vector<Lit> items;
    for (const std::vector<int>* block : blocks) {
        if (std::any_of(block->begin(), block->end(), [&](int var) { return covered.count(var) > 0; }))
            continue;
        covered.insert(block->begin(), block->end());
        encodeAtMostOne(m_sink, literals(*block));
        items.push_back(m_disjunctions.at(*block));
    }
    for (const int ref : refs)
        if (ref < 0 || !covered.count(ref))
            items.push_back(literal(ref));
    encodeAtMostOne(m_sink, items);
}

void ModelEncoder::encodeSetOnce(const std::vector<Lit>& items)
{
    if (!atMostOneIsPairwise(items.size()) || items.size() > StatedPairs::kLargestSet) {
        encodeAtMostOne(m_sink, items);
        return;
    }
    const StatedPairs::HeldPairs held = m_statedPairs.take(items);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (!(held[i] >> j & 1U))
                m_sink.addClause({-items[i], -items[j]});
}

PbSum ModelEncoder::linearSumOverSets(const cpsat::LinearConstraintProto& linear)
{
    if (!m_setsIndexed)
        indexAtMostOneSets();
    if (m_setsOfVariable.empty())
        return linearSum(linear.vars(), linear.coeffs());
    std::unordered_map<int, int> occurrences;
    for (const auto var : linear.vars())
        ++occurrences[static_cast<int>(var)];
    std::vector<int> otherVars;
    std::vector<std::int64_t> otherCoeffs;
    std::map<std::int64_t, std::vector<int>> byCoefficient;
    for (int i = 0; i < linear.vars_size(); ++i) {
        const int var = linear.vars(i);
        const VariableEncoding encoding = encodingOf(static_cast<std::size_t>(var));
        const bool freeBoolean = encoding.values.size() == 2 && encoding.values[0] == 0 && encoding.values[1] == 1;
        if (freeBoolean && occurrences[var] == 1 && linear.coeffs(i) != 0) {
            byCoefficient[linear.coeffs(i)].push_back(var);
        } else {
            otherVars.push_back(var);
            otherCoeffs.push_back(linear.coeffs(i));
        }
    }
    PbSum rest = linearSum(otherVars, otherCoeffs);
    std::vector<WeightedLit> terms = std::move(rest.terms);
    for (const auto& [coeff, vars] : byCoefficient)
        for (std::vector<int>& part : partitionBySets(vars)) {
            std::sort(part.begin(), part.end());
            terms.push_back({part.size() == 1 ? literal(part.front()) : disjunctionOf(part), checkedWeight(coeff)});
        }
    return normalizeSum(terms, rest.constant);
}

void ModelEncoder::encodeConstraint(const cpsat::ConstraintProto& constraint, bool implied)
{
    // A sum's set disjunctions are definitions that hold whatever the enforcement (so one serves
    // every constraint over the same set): made before the guard is in place.
    std::optional<PbSum> sum;
    if (constraint.has_linear())
        sum = linearSumOverSets(constraint.linear());
    // "enforcement implies constraint": every clause gets the negated enforcement literals.
    std::vector<Lit> guardLiterals = literals(constraint.enforcement_literal());
    for (Lit& lit : guardLiterals)
        lit = -lit;
    const ClauseSink::Guard guard(m_sink, guardLiterals);
    std::vector<int>& variables = m_constraintVariables.emplace_back();
    const auto addVariables = [&variables](const auto& refs) {
        for (const auto ref : refs)
            variables.push_back(static_cast<int>(ref >= 0 ? ref : -ref - 1));
    };
    addVariables(constraint.enforcement_literal());
    switch (constraint.constraint_case()) {
    case cpsat::ConstraintProto::kBoolOr:
        addVariables(constraint.bool_or().literals());
        m_sink.addClause(literals(constraint.bool_or().literals()));
        break;
    case cpsat::ConstraintProto::kBoolAnd:
        addVariables(constraint.bool_and().literals());
        for (const Lit lit : literals(constraint.bool_and().literals()))
            m_sink.addClause({lit});
        break;
    case cpsat::ConstraintProto::kAtMostOne:
        addVariables(constraint.at_most_one().literals());
        if (implied)
            break;
        if (guardLiterals.empty())
            encodeSetOnce(atMostOneItems(constraint.at_most_one().literals()));
        else
            encodeAtMostOne(m_sink, literals(constraint.at_most_one().literals()));
        break;
    case cpsat::ConstraintProto::kExactlyOne: {
        addVariables(constraint.exactly_one().literals());
        const std::vector<Lit> lits = literals(constraint.exactly_one().literals());
        m_sink.addClause(lits);
        if (!constraint.enforcement_literal().empty()) {
            encodeAtMostOne(m_sink, lits);  // an unconditional one's comes last (see encode)
        } else {
            m_exactlyOneGroups.push_back(lits);
            const auto& refs = constraint.exactly_one().literals();
            m_exactlyOneModelGroups.emplace_back(refs.begin(), refs.end());
        }
        break;
    }
    case cpsat::ConstraintProto::kLinear: {
        const auto& linear = constraint.linear();
        addVariables(linear.vars());
        encodeSumInDomain(m_sink, *sum, toDomain(linear.domain()));
        break;
    }
    case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
        break;
    }
}

void ModelEncoder::addAtLeast(const std::vector<int>& modelLiterals, std::int64_t need)
{
    std::vector<WeightedLit> terms;
    for (const Lit lit : literals(modelLiterals))
        terms.push_back({lit, 1});
    encodeAtLeast(m_sink, terms, need);
}

PbSum ModelEncoder::encodeObjective()
{
    const auto& objective = m_model.objective();
    PbSum sum = linearSum(objective.vars(), objective.coeffs());
    if (objective.domain_size() > 0)
        encodeSumInDomain(m_sink, sum, toDomain(objective.domain()));
    return sum;
}

std::int64_t ModelEncoder::clampedHint(int variable, std::int64_t value) const
{
    // The nearest value of the domain at or below the hint, or the smallest one.
    const std::span<const std::int64_t> values = encodingOf(static_cast<std::size_t>(variable)).values;
    const auto above = std::upper_bound(values.begin(), values.end(), value);
    return above == values.begin() ? values.front() : *(above - 1);
}

void ModelEncoder::appendFixingLiterals(int variable, std::int64_t value, std::vector<Lit>& out) const
{
    const VariableEncoding encoding = encodingOf(static_cast<std::size_t>(variable));
    for (std::size_t k = 1; k < encoding.values.size(); ++k)
        out.push_back(encoding.values[k] <= value ? encoding.orderLits[k - 1] : -encoding.orderLits[k - 1]);
}

std::vector<Lit> ModelEncoder::hintLiterals() const
{
    std::vector<Lit> literals;
    const auto& hint = m_model.solution_hint();
    for (int i = 0; i < hint.vars_size(); ++i)
        appendFixingLiterals(hint.vars(i), clampedHint(hint.vars(i), hint.values(i)), literals);
    return literals;
}

int ModelEncoder::modelVariableOf(Lit lit) const
{
    const auto variable = static_cast<std::size_t>(lit > 0 ? lit : -lit);
    return variable < m_modelVariableOfSat.size() ? m_modelVariableOfSat[variable] : -1;
}

bool ModelEncoder::holds(Lit lit, const std::vector<std::int64_t>& values) const
{
    const int variable = modelVariableOf(lit);
    if (variable < 0)
        return false;
    const std::size_t k = m_orderIndexOfSat[static_cast<std::size_t>(lit > 0 ? lit : -lit)];
    // The order literal k is "x >= values[k + 1]".
    const bool atLeast =
        values[static_cast<std::size_t>(variable)] >= encodingOf(static_cast<std::size_t>(variable)).values[k + 1];
    return lit > 0 ? atLeast : !atLeast;
}

void ModelEncoder::setPhases(CaDiCaL::Solver& solver, int variable, std::int64_t value) const
{
    const VariableEncoding encoding = encodingOf(static_cast<std::size_t>(variable));
    for (std::size_t k = 1; k < encoding.values.size(); ++k)
        solver.phase(encoding.values[k] <= value ? encoding.orderLits[k - 1] : -encoding.orderLits[k - 1]);
}

void ModelEncoder::applyHint(CaDiCaL::Solver& solver) const
{
    const auto& hint = m_model.solution_hint();
    for (int i = 0; i < hint.vars_size(); ++i)
        setPhases(solver, hint.vars(i), hint.values(i));
}

void ModelEncoder::applyPhases(CaDiCaL::Solver& solver, const std::vector<std::int64_t>& values) const
{
    for (std::size_t i = 0; i < values.size() && i < numVariables(); ++i)
        setPhases(solver, static_cast<int>(i), values[i]);
}

std::vector<std::int64_t> ModelEncoder::decode(const std::function<bool(Lit)>& isTrue) const
{
    std::vector<std::int64_t> values;
    values.reserve(numVariables());
    for (std::size_t v = 0; v < numVariables(); ++v) {
        const VariableEncoding variable = encodingOf(v);
        std::size_t k = 0;
        while (k < variable.orderLits.size() && isTrue(variable.orderLits[k]))
            ++k;
        values.push_back(variable.values[k]);
    }
    return values;
}

int ModelEncoder::numBooleans() const
{
    int booleans = 0;
    for (std::size_t v = 0; v < numVariables(); ++v) {
        const std::span<const std::int64_t> values = encodingOf(v).values;
        booleans += values.front() >= 0 && values.back() <= 1 ? 1 : 0;
    }
    return booleans;
}

int ModelEncoder::numIntegers() const
{
    return static_cast<int>(numVariables()) - numBooleans();
}

}  // namespace ktsolver
