#include "maxsat_search.h"

#include <algorithm>

#include <cadical.hpp>

#include "model_encoder.h"
#include "solve_log.h"

namespace ktsolver {

namespace {

constexpr int kSatisfiable = 10;
constexpr int kUnsatisfiable = 20;
// Core lines beyond this count are summarised, so the log stays readable on long searches.
constexpr int kLoggedCores = 200;

long long asLong(__int128 value)
{
    return static_cast<long long>(value);
}

}  // namespace

MaxSatSearch::MaxSatSearch(CaDiCaL::Solver& solver, ClauseSink& sink, const ModelEncoder& encoder,
    const PbSum& objective, SolveLog& log, std::function<double(__int128)> objectiveValue)
    : m_solver(solver)
    , m_sink(sink)
    , m_encoder(encoder)
    , m_objective(objective)
    , m_log(log)
    , m_objectiveValue(std::move(objectiveValue))
{
}

SearchResult MaxSatSearch::run()
{
    for (const WeightedLit& term : m_objective.terms)
        m_solver.freeze(term.lit);
    switch (solveUnder({})) {
    case SatAnswer::Stopped:
        m_result.outcome = SearchResult::Outcome::Unknown;
        return m_result;
    case SatAnswer::Unsatisfiable:
        m_result.outcome = SearchResult::Outcome::Infeasible;
        return m_result;
    case SatAnswer::Satisfiable:
        recordSolution();
        break;
    }
    m_result.outcome = SearchResult::Outcome::Feasible;
    try {
        minimise();
    } catch (const EncodingTooLarge& error) {
        m_log.line(format("Core encoding stopped: %s", error.what()));
    }
    if (m_result.outcome == SearchResult::Outcome::Optimal)
        m_result.lowerBound = m_result.cost;
    return m_result;
}

MaxSatSearch::SatAnswer MaxSatSearch::solveUnder(const std::vector<Lit>& assumptions)
{
    for (const Lit lit : assumptions)
        m_solver.assume(lit);
    const int answer = m_solver.solve();
    if (answer == kSatisfiable)
        return SatAnswer::Satisfiable;
    if (answer == kUnsatisfiable)
        return SatAnswer::Unsatisfiable;
    return SatAnswer::Stopped;
}

void MaxSatSearch::recordSolution()
{
    __int128 cost = 0;
    for (const WeightedLit& term : m_objective.terms)
        if (m_solver.val(term.lit) > 0)
            cost += term.weight;
    if (m_result.solution && cost >= m_result.cost)
        return;
    m_result.solution = m_encoder.decode([this](Lit lit) { return m_solver.val(lit) > 0; });
    m_result.cost = cost;
    ++m_result.solutionsFound;
    // Later calls start from the best solution, so each search refines it.
    m_encoder.applyPhases(m_solver, *m_result.solution);
    logProgress("#Solution");
}

void MaxSatSearch::minimise()
{
    for (const WeightedLit& term : m_objective.terms)
        addSoft(term.lit, term.weight);
    std::optional<std::int64_t> threshold = maxSoftWeight();
    while (m_result.lowerBound < m_result.cost) {
        harden();
        if (m_softs.empty() || !threshold || *threshold > maxSoftWeight())
            threshold = maxSoftWeight();
        const SatAnswer answer = solveUnder(assumptionsAtOrAbove(*threshold));
        if (answer == SatAnswer::Stopped)
            return;
        if (answer == SatAnswer::Satisfiable) {
            recordSolution();
            threshold = nextStratum(*threshold);
            if (!threshold)
                break;  // every soft literal held: the solution meets the lower bound
            continue;
        }
        std::vector<Lit> core;
        for (const auto& [lit, weight] : m_softs)
            if (weight >= *threshold && m_solver.failed(-lit))
                core.push_back(lit);
        if (core.empty() || !relaxCore(core))
            break;  // no improvement on the best solution exists
    }
    m_result.outcome = SearchResult::Outcome::Optimal;
    logProgress("#Optimal");
}

// OLL: the core's cheapest weight is certain cost; the core's literals give up that weight and a
// totalizer over them makes "a second one of them is true" a new soft literal of that weight.
bool MaxSatSearch::relaxCore(const std::vector<Lit>& core)
{
    std::int64_t weight = m_softs.at(core.front());
    for (const Lit lit : core)
        weight = std::min(weight, m_softs.at(lit));
    m_result.lowerBound += weight;
    ++m_result.coresFound;
    if (m_result.coresFound <= kLoggedCores)
        logProgress(format("#Core size:%zu weight:%lld", core.size(), static_cast<long long>(weight)).c_str());
    for (const Lit lit : core) {
        if ((m_softs[lit] -= weight) == 0)
            m_softs.erase(lit);
        const auto sumOutput = m_sumOutputs.find(lit);
        if (sumOutput != m_sumOutputs.end()) {
            const auto [totalizer, output] = sumOutput->second;
            if (output + 1 < m_totalizers[totalizer].size())
                addSoft(m_totalizers[totalizer][output + 1], weight);
        }
    }
    if (core.size() == 1) {
        m_sink.addClause({core.front()});
        return m_result.lowerBound < m_result.cost;
    }
    const std::vector<Lit> outputs = buildTotalizer(
        m_sink, core, static_cast<std::int64_t>(core.size()), true, false);
    const std::size_t index = m_totalizers.size();
    m_totalizers.push_back(outputs);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        m_solver.freeze(outputs[k]);
        m_sumOutputs[outputs[k]] = {index, k};
    }
    addSoft(outputs[1], weight);
    return m_result.lowerBound < m_result.cost;
}

void MaxSatSearch::addSoft(Lit lit, std::int64_t weight)
{
    m_softs[lit] += weight;
}

// A soft literal heavier than the gap between the best solution and the lower bound can no
// longer be true in any better solution: it becomes a hard unit.
void MaxSatSearch::harden()
{
    const __int128 gap = m_result.cost - m_result.lowerBound;
    for (auto it = m_softs.begin(); it != m_softs.end();) {
        if (it->second > gap) {
            m_sink.addClause({-it->first});
            it = m_softs.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Lit> MaxSatSearch::assumptionsAtOrAbove(std::int64_t threshold) const
{
    std::vector<Lit> assumptions;
    for (const auto& [lit, weight] : m_softs)
        if (weight >= threshold)
            assumptions.push_back(-lit);
    return assumptions;
}

std::optional<std::int64_t> MaxSatSearch::nextStratum(std::int64_t below) const
{
    std::optional<std::int64_t> next;
    for (const auto& [lit, weight] : m_softs)
        if (weight < below && (!next || weight > *next))
            next = weight;
    return next;
}

std::int64_t MaxSatSearch::maxSoftWeight() const
{
    std::int64_t result = 0;
    for (const auto& [lit, weight] : m_softs)
        result = std::max(result, weight);
    return result;
}

void MaxSatSearch::logProgress(const char* event)
{
    m_log.line(format("%s %.3fs best:%.17g bound:%.17g (cost %lld, lower bound %lld)", event,
        m_log.elapsedSeconds(), m_objectiveValue(m_result.cost), m_objectiveValue(m_result.lowerBound),
        asLong(m_result.cost), asLong(m_result.lowerBound)));
}

}  // namespace ktsolver
