#include "maxsat_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include <cadical.hpp>

#include "deferred_release.h"
#include "model_encoder.h"
#include "shelvable_solver.h"
#include "solve_log.h"

namespace ktsolver {

namespace {

constexpr int kSatisfiable = 10;
constexpr int kUnsatisfiable = 20;
// Core lines beyond this count are summarised, so the log stays readable on long searches.
constexpr int kLoggedCores = 200;
constexpr int kCoreTrimRounds = 3;
// The search under the hint is short: a hint that is complete and feasible needs no conflicts at
// all, one that is not should not hold up the normal search.
constexpr std::int64_t kHintConflictBudget = 2'000;
// A hint that contradicts the constraints is repaired this many times, each time without the
// hinted values of the last conflict.
constexpr int kHintRounds = 3;
constexpr std::int64_t kFirstCoreBudget = 1'000;
constexpr std::int64_t kTrimConflictBudget = 1'000;
constexpr std::int64_t kFirstNeighbourhoodBudget = 500;
// Past this budget a neighbourhood is made smaller rather than given more conflicts: on a
// 100-session timetable the search ended with a few neighbourhoods of 10,000 to 20,000 conflicts,
// seconds each, and stalled; capped here it keeps trying many and finds cheaper solutions (16 to
// 17 became 12 in the same time, and 1,000 sessions went from 11,390 to 7,373).
constexpr std::int64_t kLargestNeighbourhoodBudget = 1'000;
constexpr std::size_t kFirstNeighbourhoodSize = 12;
constexpr std::int64_t kProvenBeforeSidewaysStep = 2;
// A neighbourhood grows through constraints of at most this many variables: a daily limit over a
// whole group would otherwise pull half the timetable in at once.
constexpr std::size_t kLargestFollowedConstraint = 200;
// Neighbourhoods take turns between two kinds (see chooseNeighbourhood); a joint move starts from
// this many costly variables.
constexpr std::size_t kNeighbourhoodKinds = 2;
constexpr std::size_t kSeedsOfAJointMove = 3;
// A neighbourhood call that ends without any conflict still counts as this many, so the turns of
// the two searches always move on.
constexpr std::int64_t kLeastNeighbourhoodCost = 20;
// Neighbourhoods get this many conflicts for each one of the core-guided search at first, doubling
// each time a core-guided call runs out of its budget, up to the largest share.
constexpr std::int64_t kFirstNeighbourhoodShare = 2;
constexpr std::int64_t kLargestNeighbourhoodShare = 64;
// A dominant top stratum (a weight above all lower weights together, such as "a session left
// unplaced" above every wish) is the question that matters most: until it is met, its calls get a
// first budget in proportion to the model and as many conflicts as the neighbourhoods. With the
// usual shares a 1,000-session timetable whose sessions may stay unplaced was complete after 60 s
// of neighbourhoods still missing 245 sessions, where the same call on its own needs 10,000
// conflicts (one second).
constexpr std::int64_t kTopStratumBudgetPerGroup = 20;
constexpr std::int64_t kTopStratumShare = 1;
// A turn of the second solver gets this many conflicts for each one of the core-guided call it
// runs beside: a round of the main search while the first goal is open is that call and as many
// conflicts of neighbourhoods again, so at one the second solver waited idle for half of each
// round. At two both threads work the whole round: the conflicts to a complete timetable went
// from 157,595 to 113,229 on DGS-Pro, and the German secondary school's strict model, left at
// 577 of 588 sessions after 60 s, was complete after 10.7 s (Syria's high school 52,484 ->
// 75,269, Vartholomio unchanged).
constexpr std::int64_t kFirstGoalTurnShare = 2;
// On models with at most this many exactly-one groups the whole model is also searched for a
// cheaper solution, in calls whose budget starts here and doubles when it runs out: on small
// models a neighbourhood soon covers much of the model anyway, and the whole model's search can
// also prove that nothing cheaper exists.
constexpr std::size_t kLargestWholeModelSearch = 300;
constexpr std::int64_t kFirstWholeModelBudget = 1'000;

}  // namespace

// Ends a SAT call on a stop of the solve or when a flag set from another thread says its answer
// is no longer wanted: a turn of the second solver when the main search drops the question, a
// call of the main search when the second solver has answered it.
class MaxSatSearch::FlaggedStop : public CaDiCaL::Terminator {
public:
    explicit FlaggedStop(std::function<bool()> shouldStop)
        : m_shouldStop(std::move(shouldStop))
    {
    }
    // The solve's stop is asked under the lock: once raise() has returned, no call of it is under
    // way or to come, so a turn left to end on its own never reads a solve that has ended (its
    // thread had passed the flag and was still asking the stop while the session was freed).
    bool terminate() override
    {
        const std::lock_guard lock(m_mutex);
        return raised() || m_shouldStop();
    }
    void raise()
    {
        const std::lock_guard lock(m_mutex);
        m_flag = true;
    }
    void lower()
    {
        const std::lock_guard lock(m_mutex);
        m_flag = false;
    }
    bool raised() const { return m_flag.load(std::memory_order_relaxed); }

private:
    std::function<bool()> m_shouldStop;
    std::mutex m_mutex;
    std::atomic<bool> m_flag{false};
};

// A turn's answer, written by its thread, and whether it has come.
struct MaxSatSearch::TurnState {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int answer = 0;
    bool left = false;  // the search no longer waits for it: its answer must not cut the main calls
};

namespace {

// How often a search waiting for the second solver's turn asks whether it should stop.
constexpr auto kTurnWaitPoll = std::chrono::milliseconds(2);

long long asLong(__int128 value)
{
    return static_cast<long long>(value);
}

int variableOf(int modelLiteral)
{
    return modelLiteral >= 0 ? modelLiteral : -modelLiteral - 1;
}

}  // namespace

std::optional<std::int64_t> dominantWeight(const std::vector<std::int64_t>& weights)
{
    if (weights.empty())
        return std::nullopt;
    const std::int64_t top = *std::max_element(weights.begin(), weights.end());
    __int128 below = 0;
    std::size_t atTop = 0;
    for (const std::int64_t weight : weights) {
        if (weight == top)
            ++atTop;
        else
            below += weight;
    }
    if (atTop < 2 || below >= top)
        return std::nullopt;
    return top;
}

MaxSatSearch::MaxSatSearch(ShelvableSolver& solver, ClauseSink& sink, const ModelEncoder& encoder,
    const PbSum& objective, SolveLog& log, std::function<double(__int128)> objectiveValue,
    std::function<bool()> shouldStop, std::function<std::int64_t()> conflicts)
    : m_solver(solver)
    , m_sink(sink)
    , m_encoder(encoder)
    , m_objective(objective)
    , m_log(log)
    , m_objectiveValue(std::move(objectiveValue))
    , m_shouldStop(std::move(shouldStop))
    , m_conflicts(std::move(conflicts))
{
    // A solver rebuilt after it was shelved starts from the phases this search had set.
    m_solver.setRestore([this](CaDiCaL::Solver& rebuilt) {
        setInitialPhases(rebuilt);
        if (m_result.solution)
            m_encoder.applyPhases(rebuilt, *m_result.solution);
        m_log.line(format("Main solver rebuilt from its formula (%.3fs)", m_log.elapsedSeconds()));
    });
}

MaxSatSearch::~MaxSatSearch()
{
    if (m_firstGoal)
        dropFirstGoal();
    if (m_answeredApart)
        m_solver.disconnectTerminator();
    m_solver.setRestore(nullptr);
}

CaDiCaL::Solver& MaxSatSearch::solver()
{
    return m_solver.get();
}

SearchResult MaxSatSearch::run()
{
    // Model variables are assumed by the neighbourhoods and the hint: none may be simplified away.
    for (Lit var = 1; var <= m_sink.numVariables(); ++var)
        if (m_encoder.modelVariableOf(var) >= 0)
            solver().freeze(var);
    setInitialPhases(solver());
    try {
        if (!findFirstSolution())
            return m_result;
        m_result.outcome = SearchResult::Outcome::Feasible;
        improve();
    } catch (const EncodingTooLarge& error) {
        m_log.line(format("Search encoding stopped: %s", error.what()));
    } catch (const EncodingStopped&) {
        m_log.line("Stopped while encoding for the search");
    }
    if (m_result.outcome == SearchResult::Outcome::Optimal)
        m_result.lowerBound = m_result.cost;
    return m_result;
}

// Cost-free phases first (a literal the search is free to choose costs nothing when false), then
// the hint's values.
void MaxSatSearch::setInitialPhases(CaDiCaL::Solver& solver) const
{
    for (const WeightedLit& term : m_objective.terms)
        solver.phase(-term.lit);
    m_encoder.applyHint(solver);
}

MaxSatSearch::SatAnswer MaxSatSearch::solveUnder(const std::vector<Lit>& assumptions, std::int64_t conflictBudget)
{
    CaDiCaL::Solver& sat = solver();
    for (const Lit lit : assumptions)
        sat.assume(lit);
    if (conflictBudget >= 0)
        sat.limit("conflicts", static_cast<int>(std::min<std::int64_t>(conflictBudget, INT32_MAX)));
    const int answer = sat.solve();
    if (answer == kSatisfiable)
        return SatAnswer::Satisfiable;
    if (answer == kUnsatisfiable)
        return SatAnswer::Unsatisfiable;
    if (conflictBudget < 0 || m_shouldStop())
        return SatAnswer::Stopped;
    return SatAnswer::OutOfBudget;
}

// The hinted values assumed under a small budget; a hinted value that contradicts the rest (in
// the failed assumptions) is let go and the others kept. Then, without a solution, a plain search.
bool MaxSatSearch::findFirstSolution()
{
    std::vector<Lit> hint = m_encoder.hintLiterals();
    const bool hinted = !hint.empty();
    std::int64_t budget = kHintConflictBudget;
    for (int round = 0; !hint.empty() && round < kHintRounds && budget > 0; ++round) {
        const std::int64_t before = m_conflicts();
        const SatAnswer answer = solveUnder(hint, budget);
        budget -= m_conflicts() - before;
        if (answer == SatAnswer::Satisfiable) {
            m_log.line(format("Hint completed to a solution (%.3fs)", m_log.elapsedSeconds()));
            recordSolution();
            return true;
        }
        if (answer == SatAnswer::Stopped)
            return false;
        if (answer == SatAnswer::OutOfBudget)
            break;
        const std::size_t size = hint.size();
        std::erase_if(hint, [this](Lit lit) { return solver().failed(lit); });
        m_log.line(format("Hint: %zu hinted literals contradict the constraints", size - hint.size()));
        if (hint.size() == size)
            break;  // the constraints alone are contradictory
    }
    if (hinted) {
        m_log.line("Hint not completed; searching without it");
        // The failed calls left their own values as phases: back to the cost-free ones.
        setInitialPhases(solver());
    }
    switch (solveUnder({})) {
    case SatAnswer::Satisfiable:
        recordSolution();
        return true;
    case SatAnswer::Unsatisfiable:
        m_result.outcome = SearchResult::Outcome::Infeasible;
        return false;
    case SatAnswer::OutOfBudget:
    case SatAnswer::Stopped:
        break;
    }
    return false;
}

void MaxSatSearch::recordSolution()
{
    CaDiCaL::Solver& sat = solver();
    recordSolution(m_encoder.decode([&sat](Lit lit) { return sat.val(lit) > 0; }));
}

void MaxSatSearch::recordSolution(std::vector<std::int64_t> values)
{
    const __int128 cost = costOf(values);
    if (m_result.solution && cost >= m_result.cost)
        return;
    adopt(std::move(values), cost);
    ++m_result.solutionsFound;
    logProgress("#Solution");
}

__int128 MaxSatSearch::costOf(const std::vector<std::int64_t>& values) const
{
    __int128 cost = 0;
    for (const WeightedLit& term : m_objective.terms)
        if (m_encoder.holds(term.lit, values))
            cost += term.weight;
    return cost;
}

void MaxSatSearch::adopt(std::vector<std::int64_t> values, __int128 cost)
{
    m_bestTermTrue.resize(m_objective.terms.size());
    for (std::size_t i = 0; i < m_objective.terms.size(); ++i)
        m_bestTermTrue[i] = m_encoder.holds(m_objective.terms[i].lit, values) ? 1 : 0;
    m_result.solution = std::move(values);
    m_result.cost = cost;
    m_provenNeighbourhoods.clear();
    // Later calls start from the best solution, so each search refines it (a shelved solver
    // takes them when it is rebuilt).
    if (!m_solver.shelved())
        m_encoder.applyPhases(solver(), *m_result.solution);
}

void MaxSatSearch::moveTo(std::vector<std::int64_t> values)
{
    const __int128 cost = costOf(values);
    if (cost < m_result.cost)
        recordSolution(std::move(values));
    else if (cost == m_result.cost)
        adopt(std::move(values), cost);
}

// The budgets of the searches' turns and the conflicts each has spent. A core-guided call that
// runs out of its budget is asked again later with twice the budget, keeping what it learned, and
// the neighbourhoods' share doubles: on timetables such calls under hundreds of assumptions rarely
// end within a minute, while most neighbourhoods pay off.
struct MaxSatSearch::Turns {
    std::optional<std::int64_t> dominant;
    bool withNeighbourhoods = false;
    bool wholeModel = false;
    std::int64_t coreBudget = kFirstCoreBudget;
    std::int64_t firstGoalBudget = 0;
    std::int64_t wholeModelBudget = kFirstWholeModelBudget;
    std::int64_t share = kFirstNeighbourhoodShare;
    std::int64_t coreConflicts = 0;
    std::int64_t neighbourhoodConflicts = 0;
    bool firstGoalTurnTakenAlone = false;
};

// The two searches take turns: a core-guided step, then neighbourhoods until they have used
// their share of conflicts (a multiple of the core-guided search's).
void MaxSatSearch::improve()
{
    startCoreGuided();
    Turns turns = firstTurns();
    while (m_result.lowerBound < m_result.cost) {
        const Step step = improvementRound(turns);
        if (step == Step::Stopped)
            return;
        if (step == Step::Optimal)
            break;
    }
    dropFirstGoal();
    m_result.outcome = SearchResult::Outcome::Optimal;
    logProgress("#Optimal");
}

// The second solver takes a turn beside each round of the main search's calls, on a thread of its
// own, with a budget of its own that doubles when it runs out, as the core-guided calls' does.
// Taken in turn on one thread, its conflicts were added to the main search's: Syria's high school,
// which the main search completes after 330,799 of its conflicts either way, took 2.4 times the
// CPU time of the solve without the second solver. Each turn is waited for before the next. Once
// it has an answer the main search's round ends at once, its SAT call cut short: the answer read
// only at the round's end came up to a third of the solve later (tight generated schools of 2,000
// sessions, complete after 22.4 s instead of 30.2 s). Until then both searches are deterministic;
// from then on the threads' speeds decide whether the main search got there first and where its
// call was cut.
MaxSatSearch::Turns MaxSatSearch::firstTurns()
{
    Turns turns;
    turns.withNeighbourhoods = !m_encoder.exactlyOneGroups().empty();
    turns.wholeModel = m_encoder.exactlyOneGroups().size() <= kLargestWholeModelSearch;
    turns.dominant = dominantWeight();
    if (turns.dominant) {
        m_log.line(format("First goal: the terms of weight %lld, above all others together",
            static_cast<long long>(*turns.dominant)));
        turns.coreBudget = std::max(turns.coreBudget,
            kTopStratumBudgetPerGroup * static_cast<std::int64_t>(m_encoder.exactlyOneGroups().size()));
        prepareFirstGoal(*turns.dominant);
    } else {
        dropFirstGoal();
    }
    turns.firstGoalBudget = kFirstGoalTurnShare * turns.coreBudget;
    return turns;
}

// Progress, or the step that ends the search (stopped, or the best solution proven optimal).
MaxSatSearch::Step MaxSatSearch::improvementRound(Turns& turns)
{
    if (m_firstGoal && !turns.firstGoalTurnTakenAlone)
        return firstGoalTurnAlone(turns);
    if (m_firstGoal)
        startFirstGoalTurn(turns.firstGoalBudget);
    for (const auto turn : {&MaxSatSearch::coreGuidedTurn, &MaxSatSearch::wholeModelTurn,
             &MaxSatSearch::neighbourhoodTurns, &MaxSatSearch::firstGoalTurnAnswer}) {
        const Step step = (this->*turn)(turns);
        if (step == Step::Stopped || step == Step::Optimal)
            return step;
    }
    return Step::Progress;
}

// The second solver's first turn, without the main search's own SAT calls: the first goal is
// then nearly always met in that turn (every school of the hard list, generated ones of 1,000 to
// 3,000 sessions with ordinary slack, Germany's GYR), and the main search's calls beside it only
// doubled the processor time (DGS-Pro 8.3 -> 4.5 s, a generated school of 2,000 sessions 7.2 ->
// 3.0 s), slowing the turn too, by sharing the memory's bandwidth (DGS-Pro 6.5-7.0 s to its
// complete timetable -> 4.9-5.6 s). Its neighbourhoods, small solvers of their own, do not slow
// the turn (the same models, as fast as without them) and improve what a stop during the turn
// hands back: generated schools stopped at 4 s, 2,000 sessions with 15 % spare 1,745 -> 1,844
// placed, 3,000 with 40 % spare 2,633 -> 2,793. A turn that runs out of its budget leaves the
// question to both searches, in turns beside each other as before.
MaxSatSearch::Step MaxSatSearch::firstGoalTurnAlone(Turns& turns)
{
    turns.firstGoalTurnTakenAlone = true;
    startFirstGoalTurn(turns.firstGoalBudget);
    // A second solver made beforehand searches while the main one is shelved beside it: at 1,000
    // sessions the shelving took a tenth of the solve before the turn could begin.
    if (m_firstGoalMadeAlready)
        shelveMainSolver();
    const Step step = answerFirstGoalTurn(turns, true);
    return step == Step::Stopped ? step : Step::Progress;
}

MaxSatSearch::Step MaxSatSearch::coreGuidedTurn(Turns& turns)
{
    const std::int64_t before = m_conflicts();
    const Step step = coreGuidedStep(turns.coreBudget);
    turns.coreConflicts += m_conflicts() - before;
    if (step == Step::OutOfBudget && !answeredApart()) {
        turns.coreBudget *= 2;
        if (!topStratumOpen(turns))
            turns.share = std::min(kLargestNeighbourhoodShare, turns.share * 2);
    }
    return step;
}

MaxSatSearch::Step MaxSatSearch::wholeModelTurn(Turns& turns)
{
    if (!turns.wholeModel || m_result.lowerBound >= m_result.cost || answeredApart())
        return Step::Progress;
    const std::int64_t before = m_conflicts();
    const Step step = cheaperSolutionStep(turns.wholeModelBudget);
    turns.coreConflicts += m_conflicts() - before;
    if (step == Step::OutOfBudget)
        turns.wholeModelBudget *= 2;
    return step;
}

MaxSatSearch::Step MaxSatSearch::neighbourhoodTurns(Turns& turns)
{
    if (!turns.withNeighbourhoods)
        return Step::Progress;
    const std::int64_t share = topStratumOpen(turns) ? kTopStratumShare : turns.share;
    while (turns.neighbourhoodConflicts < share * turns.coreConflicts && m_result.lowerBound < m_result.cost
        && !answeredApart()) {
        std::int64_t used = 0;
        const Step step = neighbourhoodStep(used);
        turns.neighbourhoodConflicts += std::max(kLeastNeighbourhoodCost, used);
        if (step == Step::Stopped)
            return step;
    }
    return Step::Progress;
}

MaxSatSearch::Step MaxSatSearch::firstGoalTurnAnswer(Turns& turns)
{
    if (!m_firstGoal)
        return Step::Progress;
    return answerFirstGoalTurn(turns, topStratumOpen(turns));
}

// Neighbourhoods until the turn under way ends, then its answer; none when the main search has
// met (or refuted) the first goal meanwhile, or moved past its stratum (stratumOpen false).
MaxSatSearch::Step MaxSatSearch::answerFirstGoalTurn(Turns& turns, bool stratumOpen)
{
    if (improveWhileTurnRuns(turns) == Step::Stopped)
        return Step::Stopped;
    if (!stratumOpen || !firstGoalOpen(turns)) {
        leaveSettledFirstGoal();
        return Step::Progress;
    }
    const Step step = endFirstGoalTurn();
    if (step == Step::OutOfBudget)
        turns.firstGoalBudget *= 2;
    return step;
}

// The main search does not wait idle for the second solver's turn: it improves the best solution
// in neighbourhoods until the turn ends, so that a stop hands back more sessions placed, and now
// and then its neighbourhoods complete a timetable first. Shipena (fet-data, 1,596 sessions) at
// 60 s: 1,507 placed in every run before, 1,557-1,559 in five runs now and complete in 32 s in a sixth;
// CONCORDIA 130 sessions unplaced at 40 s before, 102 now, and complete in the same time. The
// turns take no longer (tight generated schools and the hard real ones as before or faster): the
// neighbourhoods' conflicts are their own small solvers', on the core the main search waited on.
// A step with nothing to free waits a poll for the turn instead.
MaxSatSearch::Step MaxSatSearch::improveWhileTurnRuns(const Turns& turns)
{
    if (!turns.withNeighbourhoods || !m_firstGoalTurnTaken)
        return Step::Progress;
    while (!turnEndsWithin(std::chrono::milliseconds(0)) && firstGoalOpen(turns) && !answeredApart()) {
        std::int64_t used = 0;
        if (neighbourhoodStep(used) == Step::Stopped)
            return Step::Stopped;
        if (used == 0 && turnEndsWithin(kTurnWaitPoll))
            break;
    }
    return m_shouldStop() ? Step::Stopped : Step::Progress;
}

bool MaxSatSearch::turnEndsWithin(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_turn->mutex);
    return m_turn->answered.wait_for(lock, wait, [this] { return m_turn->done; });
}

bool MaxSatSearch::firstGoalOpen(const Turns& turns) const
{
    return turns.dominant && m_result.cost >= *turns.dominant && m_result.lowerBound < m_result.cost;
}

bool MaxSatSearch::topStratumOpen(const Turns& turns) const
{
    return turns.dominant && m_threshold && *m_threshold == *turns.dominant;
}

void MaxSatSearch::startCoreGuided()
{
    for (const WeightedLit& term : m_objective.terms)
        addSoft(term.lit, term.weight);
    takeCertainCostOfExactlyOneGroups();
}

// One SAT call of a round at a weight stratum. A round collects disjoint cores (each core's
// literals sit out the rest of the round) until the remaining assumptions are satisfiable, then
// relaxes them all together.
MaxSatSearch::Step MaxSatSearch::coreGuidedStep(std::int64_t budget)
{
    if (!m_roundActive) {
        harden();
        if (!m_threshold || *m_threshold > maxSoftWeight())
            m_threshold = maxSoftWeight();
        m_roundCores.clear();
        m_sittingOut.clear();
        m_roundActive = true;
    }
    std::vector<Lit> assumptions;
    for (const Lit assumption : assumptionsAtOrAbove(*m_threshold))
        if (!m_sittingOut.count(-assumption))
            assumptions.push_back(assumption);
    if (assumptions.empty() && !m_roundCores.empty()) {
        endRound();
        return Step::Progress;
    }
    switch (solveUnder(assumptions, budget)) {
    case SatAnswer::Stopped:
        return Step::Stopped;
    case SatAnswer::OutOfBudget:
        return Step::OutOfBudget;
    case SatAnswer::Satisfiable:
        recordSolution();
        if (m_roundCores.empty()) {
            m_roundActive = false;
            m_threshold = nextStratum(*m_threshold);
            // Without a lower stratum every soft literal held: the solution meets the bound.
            return m_threshold ? Step::Progress : Step::Optimal;
        }
        endRound();
        return Step::Progress;
    case SatAnswer::Unsatisfiable:
        break;
    }
    const std::vector<Lit> core = trimCore(failedSofts(assumptions));
    if (core.empty())
        return Step::Optimal;  // the hard part alone admits no better solution
    m_roundCores.emplace_back(core, takeCoreWeight(core));
    m_sittingOut.insert(core.begin(), core.end());
    return m_result.lowerBound >= m_result.cost ? Step::Optimal : Step::Progress;
}

void MaxSatSearch::endRound()
{
    for (const auto& [core, weight] : m_roundCores)
        relaxCore(core, weight);
    m_roundCores.clear();
    m_roundActive = false;
}

std::vector<Lit> MaxSatSearch::failedSofts(const std::vector<Lit>& assumptions) const
{
    std::vector<Lit> core;
    for (const Lit assumption : assumptions)
        if (m_solver.get().failed(assumption))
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
        if (solveUnder(assumptions, kTrimConflictBudget) != SatAnswer::Unsatisfiable)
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
        solver().freeze(outputs[k]);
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

std::optional<std::int64_t> MaxSatSearch::dominantWeight() const
{
    std::vector<std::int64_t> weights;
    weights.reserve(m_softs.size());
    for (const auto& [lit, weight] : m_softs)
        weights.push_back(weight);
    return ktsolver::dominantWeight(weights);
}

std::int64_t MaxSatSearch::maxSoftWeight() const
{
    std::int64_t result = 0;
    for (const auto& [lit, weight] : m_softs)
        result = std::max(result, weight);
    return result;
}

// The objective below the best cost is a hard constraint from then on: every solution the search
// still wants satisfies it, and so do the cores the core-guided search finds under it (a lower
// bound proven under it that reaches the best cost proves the best solution optimal).
MaxSatSearch::Step MaxSatSearch::cheaperSolutionStep(std::int64_t budget)
{
    if (!m_cheaper)
        m_cheaper.emplace(m_objective.terms);
    m_cheaper->require(m_sink, static_cast<std::int64_t>(m_result.cost - 1));
    switch (solveUnder({}, budget)) {
    case SatAnswer::Satisfiable:
        recordSolution();
        return Step::Progress;
    case SatAnswer::Unsatisfiable:
        return Step::Optimal;
    case SatAnswer::OutOfBudget:
        return Step::OutOfBudget;
    case SatAnswer::Stopped:
        break;
    }
    return Step::Stopped;
}

void MaxSatSearch::askFirstGoalApart(
    std::function<std::shared_ptr<CaDiCaL::Solver>()> start, std::function<std::int64_t()> conflicts, bool madeAlready)
{
    m_firstGoalMadeAlready = madeAlready;
    m_firstGoalStop = std::make_shared<FlaggedStop>(m_shouldStop);
    m_answeredApart = std::make_shared<FlaggedStop>(m_shouldStop);
    m_solver.connectTerminator(m_answeredApart.get());
    m_startFirstGoal = std::move(start);
    m_firstGoalConflicts = std::move(conflicts);
}

void MaxSatSearch::prepareFirstGoal(std::int64_t dominant)
{
    // The best solution already meets it: the second solver is never made.
    if (!m_startFirstGoal || m_result.cost < dominant)
        return;
    // A second solver still to be made is copied from the shelved formula.
    if (!m_firstGoalMadeAlready)
        shelveMainSolver();
    m_firstGoal = std::exchange(m_startFirstGoal, nullptr)();
    if (!m_firstGoal)
        return;
    m_firstGoal->connect_terminator(m_firstGoalStop.get());
    for (const WeightedLit& term : m_objective.terms) {
        if (term.weight >= dominant) {
            m_firstGoal->add(-term.lit);
            m_firstGoal->add(0);
        }
        m_firstGoal->phase(-term.lit);
    }
    m_encoder.applyHint(*m_firstGoal);
    m_log.line("First goal also asked apart, in a second solver");
}

// The main solver is idle while the second solver's first turn runs alone: shelved, its memory
// is the second solver's, and it is rebuilt only when the main search goes on after that turn. A
// complete timetable with nothing cheaper to look for ends the solve without it.
void MaxSatSearch::shelveMainSolver()
{
    if (m_solver.shelve(m_shouldStop))
        m_log.line(format("Main solver shelved while the first goal is asked apart (%.3fs)", m_log.elapsedSeconds()));
}

void MaxSatSearch::startFirstGoalTurn(std::int64_t budget)
{
    if (m_firstGoalTurnTaken)
        return;  // a turn is still under way
    m_firstGoal->limit("conflicts", static_cast<int>(std::min<std::int64_t>(budget, INT32_MAX)));
    m_turn = std::make_shared<TurnState>();
    m_firstGoalTurnTaken = true;
    // The thread owns what it touches, the solver and its terminator included: it may still be
    // running when the search and the session are gone. The terminator asks the solve's stop only
    // until the turn is left, which raises its flag first.
    auto take = [apart = m_firstGoal, turn = m_turn, stop = m_firstGoalStop, answered = m_answeredApart] {
        const int answer = apart->solve();
        const std::lock_guard lock(turn->mutex);
        if (answer != 0 && !turn->left)
            answered->raise();
        turn->answer = answer;
        turn->done = true;
        turn->answered.notify_all();
    };
    try {
        m_firstGoalTurn = std::thread(take);
    } catch (const std::system_error&) {
        take();  // no thread to be had: the turn is taken here, before the main search's calls
    }
}

// True once the turn has answered or run out of its budget; false when the search should stop
// first (the turn is then left to end on its own).
bool MaxSatSearch::waitForTurn()
{
    while (!turnEndsWithin(kTurnWaitPoll))
        if (m_shouldStop())
            return false;
    if (m_firstGoalTurn.joinable())
        m_firstGoalTurn.join();
    return true;
}

void MaxSatSearch::leaveSettledFirstGoal()
{
    if (m_firstGoal)
        m_log.line(format("First goal settled by the main search meanwhile (%.3fs)", m_log.elapsedSeconds()));
    dropFirstGoal();
}

MaxSatSearch::Step MaxSatSearch::endFirstGoalTurn()
{
    if (!m_firstGoalTurnTaken)
        return Step::Progress;
    if (!waitForTurn())
        return Step::Stopped;
    m_firstGoalTurnTaken = false;
    m_answeredApart->lower();
    const int answer = m_turn->answer;
    // All its conflicts so far, over every turn.
    const long long used = static_cast<long long>(m_firstGoalConflicts());
    if (answer == kSatisfiable) {
        CaDiCaL::Solver& apart = *m_firstGoal;
        m_log.line(format("First goal met apart after %lld conflicts (%.3fs)", used, m_log.elapsedSeconds()));
        recordSolution(m_encoder.decode([&apart](Lit lit) { return apart.val(lit) > 0; }));
        dropFirstGoal();
        // No core can hold only terms of the first goal now: the round at its weight ends, and
        // the next one begins by making those terms hard (the gap is below their weight).
        if (m_roundActive)
            endRound();
        return Step::Progress;
    }
    if (answer == kUnsatisfiable) {
        m_log.line(format("First goal refuted apart after %lld conflicts (%.3fs)", used, m_log.elapsedSeconds()));
        dropFirstGoal();
        return Step::Progress;
    }
    return m_shouldStop() ? Step::Stopped : Step::OutOfBudget;
}

bool MaxSatSearch::answeredApart() const
{
    return m_answeredApart && m_answeredApart->raised();
}

// A turn under way is told to end and left to do so on the release thread: the second solver
// answers its terminator between steps, but some of its steps (a reduction of its learned
// clauses, a garbage collection over millions of clauses) take a few tenths of a second at 3,000
// sessions, which neither a stop nor the main search's next call should wait for. The thread
// keeps its share of the second solver until it ends there.
void MaxSatSearch::dropFirstGoal()
{
    if (m_firstGoalTurn.joinable())
        leaveTurn();
    else if (m_firstGoal)
        m_firstGoal->disconnect_terminator();
    m_firstGoalTurnTaken = false;
    if (m_answeredApart)
        m_answeredApart->lower();
    m_firstGoal = nullptr;
}

void MaxSatSearch::leaveTurn()
{
    {
        const std::lock_guard lock(m_turn->mutex);
        m_turn->left = true;
    }
    m_firstGoalStop->raise();
    DeferredRelease::instance().post(
        [turn = std::make_shared<std::thread>(std::move(m_firstGoalTurn))] { turn->join(); });
}

void MaxSatSearch::prepareNeighbourhoods()
{
    const std::size_t variables = m_encoder.numVariables();
    m_constraintsOf = constraintsOfVariables(m_encoder.constraintVariables(), variables);
    const auto& groups = m_encoder.exactlyOneModelGroups();
    m_groupOf.assign(variables, -1);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const int lit : groups[g])
            if (m_groupOf[static_cast<std::size_t>(variableOf(lit))] < 0)
                m_groupOf[static_cast<std::size_t>(variableOf(lit))] = static_cast<int>(g);
    m_termsOf = FlatLists::fromPairs(variables, [this](auto&& take) {
        for (std::size_t i = 0; i < m_objective.terms.size(); ++i)
            if (const int var = m_encoder.modelVariableOf(m_objective.terms[i].lit); var >= 0)
                take(static_cast<std::size_t>(var), static_cast<int>(i));
    });
    m_neighbourhoodSize.fill(std::min(kFirstNeighbourhoodSize, groups.size()));
    m_neighbourhoodBudget.fill(kFirstNeighbourhoodBudget);
    m_neighbourhoods = std::make_unique<NeighbourhoodSolver>(
        m_encoder.model(), m_constraintsOf, m_encoder.constraintVariables(), m_shouldStop);
}

// A connected set of exactly-one groups, grown breadth first through the constraints they share.
// The two kinds take turns, each with its own size and budget:
// - from one variable that costs something in the best solution, through the constraints of
//   every variable of each taken group (wherever its session could go);
// - from several costly variables at once, through the constraints of the variables that hold in
//   the best solution only (the sessions that meet where they are now: same day, same slot):
//   costs far apart that only a joint move removes.
// Every variable outside a group that shares a constraint with a taken group is freed with them.
// groupsTaken receives the taken groups, sorted.
// A neighbourhood while it is chosen: the variables freed so far, the groups taken and the
// variables whose constraints are still to be followed.
struct MaxSatSearch::NeighbourhoodDraft {
    const std::vector<std::vector<int>>& groups;
    const std::vector<std::int64_t>& best;
    const std::size_t size;
    // A joint move follows only the variables that hold in the best solution.
    const bool jointMove;
    std::vector<int>& groupsTaken;
    std::vector<char> freed;
    std::vector<char> taken;
    std::vector<int> variables;
    std::vector<int> queue;

    void freeVariable(int var)
    {
        if (!freed[static_cast<std::size_t>(var)]) {
            freed[static_cast<std::size_t>(var)] = 1;
            variables.push_back(var);
        }
    }

    void takeGroup(int group)
    {
        if (taken[static_cast<std::size_t>(group)] || groupsTaken.size() >= size)
            return;
        taken[static_cast<std::size_t>(group)] = 1;
        groupsTaken.push_back(group);
        for (const int lit : groups[static_cast<std::size_t>(group)]) {
            const int var = variableOf(lit);
            freeVariable(var);
            if (!jointMove || best[static_cast<std::size_t>(var)] != 0)
                queue.push_back(var);
        }
    }
};

std::vector<int> MaxSatSearch::chooseNeighbourhood(std::size_t kind, std::vector<int>& groupsTaken)
{
    const std::vector<int> costly = costlyVariables();
    if (costly.empty())
        return {};
    const auto& groups = m_encoder.exactlyOneModelGroups();
    groupsTaken.clear();
    NeighbourhoodDraft draft{groups, *m_result.solution, m_neighbourhoodSize[kind], kind == 1, groupsTaken,
        std::vector<char>(m_groupOf.size(), 0), std::vector<char>(groups.size(), 0), {}, {}};
    seedNeighbourhood(draft, costly);
    growNeighbourhood(draft);
    freeCountingVariablesBeside(draft);
    std::sort(groupsTaken.begin(), groupsTaken.end());
    return std::move(draft.variables);
}

std::vector<int> MaxSatSearch::costlyVariables() const
{
    std::vector<int> costly;
    for (std::size_t i = 0; i < m_bestTermTrue.size(); ++i)
        if (m_bestTermTrue[i])
            costly.push_back(m_encoder.modelVariableOf(m_objective.terms[i].lit));
    return costly;
}

// One costly variable starts a neighbourhood, several a joint move: each with its group, or
// alone when it belongs to none.
void MaxSatSearch::seedNeighbourhood(NeighbourhoodDraft& draft, const std::vector<int>& costly)
{
    const std::size_t seeds = draft.jointMove ? std::min(kSeedsOfAJointMove, costly.size()) : 1;
    for (std::size_t i = 0; i < seeds; ++i) {
        const int seed = costly[static_cast<std::size_t>(m_random() % costly.size())];
        if (m_groupOf[static_cast<std::size_t>(seed)] >= 0) {
            draft.takeGroup(m_groupOf[static_cast<std::size_t>(seed)]);
        } else if (!draft.freed[static_cast<std::size_t>(seed)]) {
            draft.freeVariable(seed);
            draft.queue.push_back(seed);
        }
    }
}

// Takes the groups of the variables that share a constraint with a followed one, breadth first
// and in random order, until the neighbourhood has its size.
void MaxSatSearch::growNeighbourhood(NeighbourhoodDraft& draft)
{
    const auto& constraints = m_encoder.constraintVariables();
    for (std::size_t next = 0; next < draft.queue.size() && draft.groupsTaken.size() < draft.size; ++next) {
        const std::span<const int> of = m_constraintsOf[static_cast<std::size_t>(draft.queue[next])];
        std::vector<int> around(of.begin(), of.end());
        std::shuffle(around.begin(), around.end(), m_random);
        for (const int c : around) {
            const std::vector<int>& vars = constraints[static_cast<std::size_t>(c)];
            if (vars.size() > kLargestFollowedConstraint)
                continue;
            for (const int var : vars)
                if (m_groupOf[static_cast<std::size_t>(var)] >= 0)
                    draft.takeGroup(m_groupOf[static_cast<std::size_t>(var)]);
        }
    }
}

// Penalty and counting variables next to the freed ones move with them.
void MaxSatSearch::freeCountingVariablesBeside(NeighbourhoodDraft& draft) const
{
    const auto& constraints = m_encoder.constraintVariables();
    const std::size_t groupVariables = draft.variables.size();
    for (std::size_t i = 0; i < groupVariables; ++i)
        for (const int c : m_constraintsOf[static_cast<std::size_t>(draft.variables[i])])
            for (const int var : constraints[static_cast<std::size_t>(c)])
                if (m_groupOf[static_cast<std::size_t>(var)] < 0)
                    draft.freeVariable(var);
}

// One neighbourhood: everything outside it stays as in the best solution, and the objective terms
// inside it must cost strictly less than they do now.
MaxSatSearch::Step MaxSatSearch::neighbourhoodStep(std::int64_t& conflicts)
{
    if (!m_neighbourhoods)
        prepareNeighbourhoods();
    const std::size_t kind = m_neighbourhoodsChosen++ % kNeighbourhoodKinds;
    std::size_t& size = m_neighbourhoodSize[kind];
    std::int64_t& budget = m_neighbourhoodBudget[kind];
    const std::size_t groups = m_encoder.exactlyOneModelGroups().size();
    const auto growSize = [&] { size = std::min(groups, size + std::max<std::size_t>(1, size / 4)); };
    std::vector<int> groupsTaken;
    const std::vector<int> freedVariables = chooseNeighbourhood(kind, groupsTaken);
    if (freedVariables.empty())
        return Step::Progress;
    if (m_provenNeighbourhoods.count(groupsTaken)) {
        // Already proven to hold nothing cheaper than the best solution: look further.
        growSize();
        return Step::Progress;
    }
    bool costly = false;
    for (const int var : freedVariables)
        for (const int i : m_termsOf[static_cast<std::size_t>(var)])
            costly = costly || m_bestTermTrue[static_cast<std::size_t>(i)] != 0;
    if (!costly)
        return Step::Progress;
    ++m_result.neighbourhoodsTried;
    const NeighbourhoodSolver::Outcome outcome = m_neighbourhoods->solve(freedVariables, *m_result.solution, budget);
    conflicts = outcome.conflicts;
    if (outcome.improved) {
        ++m_result.neighbourhoodsImproved;
        recordSolution(*outcome.improved);
    }
    if (outcome.stopped)
        return Step::Stopped;
    if (outcome.proven && !outcome.improved && ++m_provenWithoutGain % kProvenBeforeSidewaysStep == 0) {
        const NeighbourhoodSolver::Outcome sideways =
            m_neighbourhoods->moveSideways(freedVariables, *m_result.solution, budget);
        conflicts += sideways.conflicts;
        if (sideways.improved)
            moveTo(*sideways.improved);
        if (sideways.stopped)
            return Step::Stopped;
    }
    if (outcome.proven) {
        // Nothing (more) in here: look further next time.
        m_provenNeighbourhoods.insert(std::move(groupsTaken));
        growSize();
    } else if (!outcome.improved) {
        // Too hard for its budget: look closer, and allow a little more.
        size = std::max<std::size_t>(2, size * 3 / 4);
        budget = std::min(kLargestNeighbourhoodBudget, budget * 5 / 4);
    }
    return Step::Progress;
}

void MaxSatSearch::logProgress(const char* event)
{
    m_log.line(format("%s %.3fs best:%.17g bound:%.17g (cost %lld, lower bound %lld)", event, m_log.elapsedSeconds(),
        m_objectiveValue(m_result.cost), m_objectiveValue(m_result.lowerBound), asLong(m_result.cost),
        asLong(m_result.lowerBound)));
    if (m_onProgress)
        m_onProgress(m_result);
}

}  // namespace ktsolver
