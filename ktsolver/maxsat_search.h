// The search of one solve: a first SAT call finds any solution (guided by the hint's phases), then
// a core-guided MaxSAT loop (OLL with weight stratification, disjoint cores, core trimming and
// hardening) minimises the objective
// while every improved solution is kept, so a stopped search still answers its best solution.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "clause_sink.h"
#include "pb_encodings.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

class ModelEncoder;
class SolveLog;

struct SearchResult {
    enum class Outcome { Unknown, Infeasible, Feasible, Optimal };

    Outcome outcome = Outcome::Unknown;
    std::optional<std::vector<std::int64_t>> solution;
    __int128 cost = 0;  // the objective terms' weighted sum in the best solution
    __int128 lowerBound = 0;  // proven lower bound of that sum
    int solutionsFound = 0;
    int coresFound = 0;
};

class MaxSatSearch {
public:
    // objectiveValue turns a weighted sum of the objective terms into the objective's value as
    // the caller reports it (constant, offset and scaling applied); used for log lines only.
    MaxSatSearch(CaDiCaL::Solver& solver, ClauseSink& sink, const ModelEncoder& encoder, const PbSum& objective,
        SolveLog& log, std::function<double(__int128)> objectiveValue);

    SearchResult run();

private:
    enum class SatAnswer { Satisfiable, Unsatisfiable, Stopped };
    enum class RoundEnd { Satisfiable, CoresRelaxed, NoBetterSolution, Stopped };

    SatAnswer solveUnder(const std::vector<Lit>& assumptions);
    void recordSolution();
    void minimise();
    void takeCertainCostOfExactlyOneGroups();
    RoundEnd findCores(std::int64_t threshold);
    std::vector<Lit> failedSofts(const std::vector<Lit>& assumptions) const;
    std::vector<Lit> trimCore(std::vector<Lit> core);
    std::int64_t takeCoreWeight(const std::vector<Lit>& core);
    void relaxCore(const std::vector<Lit>& core, std::int64_t weight);
    void addSoft(Lit lit, std::int64_t weight);
    void harden();
    std::vector<Lit> assumptionsAtOrAbove(std::int64_t threshold) const;
    std::optional<std::int64_t> nextStratum(std::int64_t below) const;
    std::int64_t maxSoftWeight() const;
    void logProgress(const char* event);

    CaDiCaL::Solver& m_solver;
    ClauseSink& m_sink;
    const ModelEncoder& m_encoder;
    const PbSum& m_objective;
    SolveLog& m_log;
    std::function<double(__int128)> m_objectiveValue;
    SearchResult m_result;

    // Cost literal -> remaining weight: each costs its weight when true.
    std::map<Lit, std::int64_t> m_softs;
    // For the outputs of core totalizers: which totalizer and which output a literal is.
    std::map<Lit, std::pair<std::size_t, std::size_t>> m_sumOutputs;
    std::vector<std::vector<Lit>> m_totalizers;
};

}  // namespace ktsolver
