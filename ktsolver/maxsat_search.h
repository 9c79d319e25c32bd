// The search of one solve. A short search under the hint comes first (the hinted values assumed),
// then, without a solution yet, a search for any solution. From there two searches take turns, in
// bounded SAT calls whose conflict budgets grow: core-guided MaxSAT (OLL with weight
// stratification, disjoint cores, core trimming and hardening) raises the lower bound and proves
// optimality, and large-neighbourhood search improves the best solution: it frees a connected set
// of exactly-one groups (sessions sharing a constraint), keeps every other variable at the best
// solution through assumptions and asks for a strictly cheaper solution, growing the
// neighbourhood after a proof that it holds nothing better and shrinking it after a budget runs
// out. Every improved solution is kept, so a stopped search still answers its best solution. Work
// is shared by conflicts, not by time, so a search that is not stopped is deterministic until a
// second solver is asked its first goal apart: the main search then takes neighbourhoods while the
// second solver's turns run, as many as fit in them (see improve).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "clause_sink.h"
#include "flat_lists.h"
#include "neighbourhood_solver.h"
#include "pb_encodings.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

class ModelEncoder;
class ShelvableSolver;
class SolveLog;

// The weight of a dominant top stratum among the objective's weights: one held by at least two
// terms and above all lower weights together (such as "a session left unplaced" above every
// wish), which is then the first goal of the search. None otherwise.
std::optional<std::int64_t> dominantWeight(const std::vector<std::int64_t>& weights);

struct SearchResult {
    enum class Outcome { Unknown, Infeasible, Feasible, Optimal };

    Outcome outcome = Outcome::Unknown;
    std::optional<std::vector<std::int64_t>> solution;
    __int128 cost = 0;  // the objective terms' weighted sum in the best solution
    __int128 lowerBound = 0;  // proven lower bound of that sum
    int solutionsFound = 0;
    int coresFound = 0;
    int neighbourhoodsImproved = 0;
    int neighbourhoodsTried = 0;
};

class MaxSatSearch {
public:
    // objectiveValue turns a weighted sum of the objective terms into the objective's value as
    // the caller reports it (constant, offset and scaling applied); used for log lines only.
    // shouldStop tells a stopped SAT call from one that used up its conflict budget; conflicts
    // counts the conflicts of every call so far.
    MaxSatSearch(ShelvableSolver& solver, ClauseSink& sink, const ModelEncoder& encoder, const PbSum& objective,
        SolveLog& log, std::function<double(__int128)> objectiveValue, std::function<bool()> shouldStop,
        std::function<std::int64_t()> conflicts);

    ~MaxSatSearch();
    MaxSatSearch(const MaxSatSearch&) = delete;
    MaxSatSearch& operator=(const MaxSatSearch&) = delete;

    SearchResult run();
    // Hears the result so far after every step the log records (a solution, a core, a bound).
    void setProgressListener(std::function<void(const SearchResult&)> listener) { m_onProgress = std::move(listener); }
    // A second SAT solver holding the same formula as the main one, used while a dominant first
    // goal is open: start makes it, once a first solution has left that goal open (a school
    // whose first solution is complete never pays for its copy of the formula, nor its memory).
    // It is asked only whether every
    // term of that weight can be at its cheap value, with options of its own and without
    // assumptions, taking turns with the main search by conflicts. A tight school whose first
    // goal this question settles in 891 conflicts took the main solver, which asks it under
    // assumptions, in stable mode, from a partial solution, 70,000. A solution makes the first
    // goal hard in the main solver; a refutation ends the question. The main solver's terminator
    // is the search's own from then on (the same stop, and the end of a call once the second
    // solver has answered), until the search is destroyed.
    // conflicts counts the second solver's conflicts. The search never waits for a turn that a
    // stop or a settled question has ended: the turn's thread is joined on the release thread
    // (`DeferredRelease`) and holds its own share of the solver meanwhile, so whoever shares the
    // solver (the learner it calls included) may let go of it at any time. `start` makes the
    // second solver when it is first needed; it answers none when a stop came first. madeAlready
    // says that it holds a second solver made beforehand, which needs nothing of the main solver.
    void askFirstGoalApart(std::function<std::shared_ptr<CaDiCaL::Solver>()> start,
        std::function<std::int64_t()> conflicts, bool madeAlready = false);

private:
    enum class SatAnswer { Satisfiable, Unsatisfiable, OutOfBudget, Stopped };
    enum class Step { Progress, OutOfBudget, Optimal, Stopped };

    SatAnswer solveUnder(const std::vector<Lit>& assumptions, std::int64_t conflictBudget = -1);
    CaDiCaL::Solver& solver();
    void setInitialPhases(CaDiCaL::Solver& solver) const;
    bool findFirstSolution();
    void recordSolution();
    void recordSolution(std::vector<std::int64_t> values);
    __int128 costOf(const std::vector<std::int64_t>& values) const;
    // Makes values the best solution and the solver's phases.
    void adopt(std::vector<std::int64_t> values, __int128 cost);
    // Makes values the best solution when they cost no more than it (a step along a plateau).
    void moveTo(std::vector<std::int64_t> values);

    // The turns of the searches once there is a solution, round by round, until the best one is
    // proven optimal or the search is stopped.
    struct Turns;
    void improve();
    Turns firstTurns();
    Step improvementRound(Turns& turns);
    Step firstGoalTurnAlone(Turns& turns);
    Step coreGuidedTurn(Turns& turns);
    Step wholeModelTurn(Turns& turns);
    Step neighbourhoodTurns(Turns& turns);
    Step firstGoalTurnAnswer(Turns& turns);
    Step answerFirstGoalTurn(Turns& turns, bool stratumOpen);
    // Neighbourhoods while the second solver's turn runs, until it ends or the first goal is met.
    Step improveWhileTurnRuns(const Turns& turns);
    // Whether the turn under way has ended, waiting for it at most that long.
    bool turnEndsWithin(std::chrono::milliseconds wait);
    // The first goal not met by the best solution, nor the best solution proven optimal.
    bool firstGoalOpen(const Turns& turns) const;
    bool topStratumOpen(const Turns& turns) const;

    // Core-guided MaxSAT as resumable steps: each step makes one bounded SAT call of a round.
    void startCoreGuided();
    Step coreGuidedStep(std::int64_t budget);
    void endRound();
    void takeCertainCostOfExactlyOneGroups();
    std::vector<Lit> failedSofts(const std::vector<Lit>& assumptions) const;
    std::vector<Lit> trimCore(std::vector<Lit> core);
    std::int64_t takeCoreWeight(const std::vector<Lit>& core);
    void relaxCore(const std::vector<Lit>& core, std::int64_t weight);
    void addSoft(Lit lit, std::int64_t weight);
    void harden();
    std::vector<Lit> assumptionsAtOrAbove(std::int64_t threshold) const;
    std::optional<std::int64_t> nextStratum(std::int64_t below) const;
    std::int64_t maxSoftWeight() const;
    // The top weight when it exceeds all lower weights together (or there are none) and is carried
    // by two terms or more (a lexicographic first goal); none otherwise.
    std::optional<std::int64_t> dominantWeight() const;

    // A bounded call on the whole model for a solution cheaper than the best (small models).
    Step cheaperSolutionStep(std::int64_t budget);
    // The terms of the dominant weight at their cheap value, asked of the second solver.
    void prepareFirstGoal(std::int64_t dominant);
    // Shelves the main solver, idle while the second solver's first turn runs alone.
    void shelveMainSolver();
    // A turn of the second solver runs on a thread of its own beside the main search's calls;
    // its answer is read when the turn is ended.
    void startFirstGoalTurn(std::int64_t budget);
    Step endFirstGoalTurn();
    void dropFirstGoal();
    // Drops the first goal once the main search has met (or refuted) it while a turn ran.
    void leaveSettledFirstGoal();

    // Large-neighbourhood search.
    // The indexes the neighbourhoods are grown by, made before the first one: a search that
    // ends at its first goal (a complete timetable whose other costs are nil) needs none, and at
    // 6,000 sessions they take 0.16 s.
    void prepareNeighbourhoods();
    // One neighbourhood, solved on its own; conflicts receives the conflicts it took.
    Step neighbourhoodStep(std::int64_t& conflicts);
    std::vector<int> chooseNeighbourhood(std::size_t kind, std::vector<int>& groupsTaken);
    struct NeighbourhoodDraft;
    // The model variables of the objective's terms that cost something in the best solution.
    std::vector<int> costlyVariables() const;
    void seedNeighbourhood(NeighbourhoodDraft& draft, const std::vector<int>& costly);
    void growNeighbourhood(NeighbourhoodDraft& draft);
    void freeCountingVariablesBeside(NeighbourhoodDraft& draft) const;

    void logProgress(const char* event);

    ShelvableSolver& m_solver;
    ClauseSink& m_sink;
    const ModelEncoder& m_encoder;
    const PbSum& m_objective;
    SolveLog& m_log;
    std::function<double(__int128)> m_objectiveValue;
    std::function<bool()> m_shouldStop;
    std::function<std::int64_t()> m_conflicts;
    std::function<void(const SearchResult&)> m_onProgress;
    SearchResult m_result;
    std::mt19937_64 m_random{20240613};

    // Cost literal -> remaining weight: each costs its weight when true.
    std::map<Lit, std::int64_t> m_softs;
    // For the outputs of core totalizers: which totalizer and which output a literal is.
    std::map<Lit, std::pair<std::size_t, std::size_t>> m_sumOutputs;
    std::vector<std::vector<Lit>> m_totalizers;
    // The round under way: its stratum, the cores found and the literals sitting out.
    bool m_roundActive = false;
    std::optional<std::int64_t> m_threshold;
    std::vector<std::pair<std::vector<Lit>, std::int64_t>> m_roundCores;
    std::set<Lit> m_sittingOut;

    // Neighbourhood structure: the constraints of each model variable, the exactly-one group of
    // each (or -1), and which objective terms each model variable carries.
    FlatLists m_constraintsOf;
    std::vector<int> m_groupOf;
    FlatLists m_termsOf;
    std::vector<char> m_bestTermTrue;
    // Size (in exactly-one groups) and conflict budget of each kind of neighbourhood.
    std::array<std::size_t, 2> m_neighbourhoodSize{};
    std::array<std::int64_t, 2> m_neighbourhoodBudget{};
    std::size_t m_neighbourhoodsChosen = 0;
    // The exactly-one groups of each neighbourhood proven to hold nothing cheaper than the best
    // solution; emptied when the best solution changes.
    std::set<std::vector<int>> m_provenNeighbourhoods;
    // Neighbourhoods proven to hold nothing cheaper without improving first: every second one is
    // followed by a step to an equal-cost assignment.
    std::int64_t m_provenWithoutGain = 0;
    std::unique_ptr<NeighbourhoodSolver> m_neighbourhoods;
    // The whole model's objective held below the best solution's cost, once that search began.
    std::optional<TighteningUpperBound> m_cheaper;
    // The second solver asked the first goal apart, while the question is open.
    std::shared_ptr<CaDiCaL::Solver> m_firstGoal;
    std::function<std::shared_ptr<CaDiCaL::Solver>()> m_startFirstGoal;
    std::function<std::int64_t()> m_firstGoalConflicts;
    class FlaggedStop;
    // Shared with a turn's thread, which may outlive the search.
    std::shared_ptr<FlaggedStop> m_firstGoalStop;
    // Raised by a turn's thread when it has an answer; the main search's calls then end at once.
    std::shared_ptr<FlaggedStop> m_answeredApart;
    bool answeredApart() const;
    struct TurnState;
    std::shared_ptr<TurnState> m_turn;  // the turn under way, or the last one
    std::thread m_firstGoalTurn;
    bool m_firstGoalTurnTaken = false;  // a turn began and its answer is not yet read
    // The second solver was made beforehand: the main solver is shelved while its first turn
    // runs, not before.
    bool m_firstGoalMadeAlready = false;
    bool waitForTurn();
    void leaveTurn();
};

}  // namespace ktsolver
