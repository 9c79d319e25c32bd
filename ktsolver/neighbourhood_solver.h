// Solves one neighbourhood of the best solution on its own: a small model holding the freed
// variables, the variables they share a constraint with (fixed at their value in the best
// solution) and those constraints, given to a fresh SAT solver. The freed objective terms must
// cost strictly less than they do in the best solution, and the bound tightens after each
// solution until the neighbourhood is proven to hold nothing better or its conflicts run out.
//
// A neighbourhood solved inside the whole model would keep every other variable in place through
// thousands of assumptions, which the SAT solver propagates again after every restart: most of
// its time went there, not into the neighbourhood.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "flat_lists.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

class NeighbourhoodSolver {
public:
    struct Outcome {
        // The best solution with the freed variables changed, when something cheaper was found.
        std::optional<std::vector<std::int64_t>> improved;
        // The last search ended with a proof that nothing cheaper is left in the neighbourhood.
        bool proven = false;
        // The caller's stop (cancel or time limit) ended the search.
        bool stopped = false;
        std::int64_t conflicts = 0;
    };

    // constraintsOf lists the constraints of each model variable, constraintVariables the model
    // variables of each constraint; both must outlive the solver.
    NeighbourhoodSolver(const kt::cpsat::CpModelProto& model, const FlatLists& constraintsOf,
        const std::vector<std::vector<int>>& constraintVariables, std::function<bool()> shouldStop);

    Outcome solve(const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget);
    // A different assignment of the freed variables that costs no more than the best solution
    // (improved holds it when one was found within the budget): a step along a plateau.
    Outcome moveSideways(
        const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget);

private:
    Outcome search(const std::vector<int>& freed, const std::vector<std::int64_t>& best, std::int64_t conflictBudget,
        bool sideways);
    struct SubModel {
        kt::cpsat::CpModelProto model;
        std::vector<int> original;  // sub-model variable -> model variable
        std::size_t freedCount = 0;  // the freed variables come first
        __int128 localValue = 0;  // the freed objective terms' value in the best solution
    };

    SubModel build(const std::vector<int>& freed, const std::vector<std::int64_t>& best);
    // Adds the model variable unless it is in already: free with its domain, or fixed at its
    // value in fixedAt.
    void addVariable(SubModel& sub, int var, const std::vector<std::int64_t>* fixedAt);
    // Each constraint over a freed variable, once.
    std::vector<int> constraintsOfFreed(const std::vector<int>& freed);
    void addConstraint(SubModel& sub, int c, const std::vector<std::int64_t>& best);
    void addObjective(SubModel& sub, const std::vector<std::int64_t>& best) const;

    // A sub-model in a SAT solver of its own, searched for cheaper values of the freed terms.
    class SubSearch;

    const kt::cpsat::CpModelProto& m_model;
    const FlatLists& m_constraintsOf;
    const std::vector<std::vector<int>>& m_constraintVariables;
    std::function<bool()> m_shouldStop;
    // Scratch, indexed by model variable and by constraint; reset after each use.
    std::vector<int> m_subIndex;
    std::vector<char> m_constraintTaken;
};

}  // namespace ktsolver
