#include "maxsat_search.h"

#include <algorithm>
#include <limits>
#include <set>

#include <cadical.hpp>

#include "model_encoder.h"
#include "solve_log.h"

namespace ktsolver {

namespace {

constexpr int kSatisfiable = 10;
constexpr int kUnsatisfiable = 20;
// Core lines beyond this count are summarised, so the log stays readable on long searches.
constexpr int kLoggedCores = 200;
constexpr int kCoreTrimRounds = 3;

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
    takeCertainCostOfExactlyOneGroups();
    std::optional<std::int64_t> threshold = maxSoftWeight();
    while (m_result.lowerBound < m_result.cost) {
        harden();
        if (!threshold || *threshold > maxSoftWeight())
            threshold = maxSoftWeight();
        const RoundEnd end = findCores(*threshold);
        if (end == RoundEnd::Stopped)
            return;
        if (end == RoundEnd::NoBetterSolution)
            break;
        if (end == RoundEnd::Satisfiable) {
            threshold = nextStratum(*threshold);
            if (!threshold)
                break;  // every soft literal held: the solution meets the lower bound
        }
    }
    m_result.outcome = SearchResult::Outcome::Optimal;
    logProgress("#Optimal");
}

// One round at a weight stratum: collects disjoint cores (each core's literals sit out the rest of
// the round) until the remaining assumptions are satisfiable, then relaxes them all together.
MaxSatSearch::RoundEnd MaxSatSearch::findCores(std::int64_t threshold)
{
    std::vector<std::pair<std::vector<Lit>, std::int64_t>> cores;
    std::set<Lit> sittingOut;
    while (true) {
        std::vector<Lit> assumptions;
        for (const Lit assumption : assumptionsAtOrAbove(threshold))
            if (!sittingOut.count(-assumption))
                assumptions.push_back(assumption);
        if (assumptions.empty() && !cores.empty())
            break;
        const SatAnswer answer = solveUnder(assumptions);
        if (answer == SatAnswer::Stopped)
            return RoundEnd::Stopped;
        if (answer == SatAnswer::Satisfiable) {
            recordSolution();
            break;
        }
        const std::vector<Lit> core = trimCore(failedSofts(assumptions));
        if (core.empty())
            return RoundEnd::NoBetterSolution;  // the hard part alone admits no better solution
        cores.emplace_back(core, takeCoreWeight(core));
        sittingOut.insert(core.begin(), core.end());
        if (m_result.lowerBound >= m_result.cost)
            return RoundEnd::NoBetterSolution;
    }
    if (cores.empty())
        return RoundEnd::Satisfiable;
    for (const auto& [core, weight] : cores)
        relaxCore(core, weight);
    return RoundEnd::CoresRelaxed;
}

std::vector<Lit> MaxSatSearch::failedSofts(const std::vector<Lit>& assumptions) const
{
    std::vector<Lit> core;
    for (const Lit assumption : assumptions)
        if (m_solver.failed(assumption))
            core.push_back(-assumption);
    return core;
}

// A core from a big assumption set often holds literals it does not need: solving again under the
// core alone gives a smaller one. A few rounds, stopping when it no longer shrinks.
std::vector<Lit> MaxSatSearch::trimCore(std::vector<Lit> core)
{
    for (int round = 0; round < kCoreTrimRounds && core.size() > 1; ++round) {
        std::vector<Lit> assumptions;
        for (const Lit lit : core)
            assumptions.push_back(-lit);
        if (solveUnder(assumptions) != SatAnswer::Unsatisfiable)
            break;
        std::vector<Lit> smaller = failedSofts(assumptions);
        if (smaller.empty() || smaller.size() >= core.size())
            break;
        core = std::move(smaller);
    }
    return core;
}

// OLL, first half: the core's cheapest weight is certain cost; every literal of the core gives up
// that much, and a used-up totalizer output hands its place to the next output.
std::int64_t MaxSatSearch::takeCoreWeight(const std::vector<Lit>& core)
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
    return weight;
}

// OLL, second half: a totalizer over the core makes "a second one of them is true" a new soft
// literal of the core's weight (a single-literal core is simply true).
void MaxSatSearch::relaxCore(const std::vector<Lit>& core, std::int64_t weight)
{
    if (core.size() == 1) {
        m_sink.addClause({core.front()});
        return;
    }
    const std::vector<Lit> outputs = buildTotalizer(m_sink, core, static_cast<std::int64_t>(core.size()), true, false);
    const std::size_t index = m_totalizers.size();
    m_totalizers.push_back(outputs);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        m_solver.freeze(outputs[k]);
        m_sumOutputs[outputs[k]] = {index, k};
    }
    addSoft(outputs[1], weight);
}

// Exactly one literal of such a group is true, so when each of them costs something the cheapest
// cost is certain: it moves into the lower bound and off every literal of the group. This settles
// at once what would otherwise take one core per group (a session's candidates, typically).
void MaxSatSearch::takeCertainCostOfExactlyOneGroups()
{
    for (const std::vector<Lit>& group : m_encoder.exactlyOneGroups()) {
        const std::set<Lit> distinct(group.begin(), group.end());
        if (distinct.size() != group.size())
            continue;  // a repeated literal is forced false; leave such groups to the search
        std::int64_t certain = std::numeric_limits<std::int64_t>::max();
        for (const Lit lit : group) {
            const auto soft = m_softs.find(lit);
            certain = std::min(certain, soft == m_softs.end() ? 0 : soft->second);
        }
        if (certain == 0)
            continue;
        m_result.lowerBound += certain;
        for (const Lit lit : group)
            if ((m_softs[lit] -= certain) == 0)
                m_softs.erase(lit);
    }
    if (m_result.lowerBound > 0)
        logProgress("#Bound from exactly_one groups");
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
    m_log.line(format("%s %.3fs best:%.17g bound:%.17g (cost %lld, lower bound %lld)", event, m_log.elapsedSeconds(),
        m_objectiveValue(m_result.cost), m_objectiveValue(m_result.lowerBound), asLong(m_result.cost),
        asLong(m_result.lowerBound)));
}

}  // namespace ktsolver
