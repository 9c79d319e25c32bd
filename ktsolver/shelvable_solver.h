// The main SAT solver of a solve, owned in one place so that it can be shelved while it is idle:
// its formula kept as a compact clause list and the instance freed, then rebuilt from the list
// (same options, variables, frozen variables, terminator and learner) only when it is needed
// again. A 3,000-session school holds its formula twice while a second solver searches beside the
// main one, 142 MB each; shelved, the main solver's formula takes 18 MB.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula_copy.h"

namespace CaDiCaL {
class Learner;
class Solver;
class Terminator;
}  // namespace CaDiCaL

namespace ktsolver {

class ShelvableSolver {
public:
    ShelvableSolver();
    ~ShelvableSolver();
    ShelvableSolver(const ShelvableSolver&) = delete;
    ShelvableSolver& operator=(const ShelvableSolver&) = delete;

    // The solver, rebuilt first when it is shelved.
    CaDiCaL::Solver& get();
    bool shelved() const { return !m_solver; }

    // Options, terminator and learner go through here, so that a rebuilt solver has them too.
    // Options are taken only before the first clause, as CaDiCaL's own.
    void set(const char* name, int value);
    void connectTerminator(CaDiCaL::Terminator* terminator);
    void disconnectTerminator();
    void connectLearner(CaDiCaL::Learner* learner);
    void disconnectLearner();
    // Called on a rebuilt solver once its formula is back: what the search had set on the one
    // it replaces and the formula does not hold (its phases).
    void setRestore(std::function<void(CaDiCaL::Solver&)> restore) { m_restore = std::move(restore); }

    // Keeps the formula and frees the instance; the freed memory goes back to the system, so that
    // another solver's growth meanwhile does not add to the process's peak. Learned clauses,
    // phases and assumptions are lost (the restore sets the phases again). False, and the solver
    // kept, when shouldStop answered true first. The solver must not be solving.
    bool shelve(const std::function<bool()>& shouldStop);

    // Adds the formula to target, from the list when shelved (the same clauses in the same order
    // as copyFormula adds from the solver). False when shouldStop answered true first, which only
    // a solver that is not shelved asks.
    bool copyFormulaInto(CaDiCaL::Solver& target, const std::function<bool()>& shouldStop);

    // The instance, given up to be freed elsewhere; none when shelved. The solver is shelved for
    // good then: get() must not be called again.
    std::unique_ptr<CaDiCaL::Solver> release();

private:
    void configure(CaDiCaL::Solver& solver) const;
    void rebuild();

    std::unique_ptr<CaDiCaL::Solver> m_solver;
    std::vector<std::pair<std::string, int>> m_options;
    CaDiCaL::Terminator* m_terminator = nullptr;
    CaDiCaL::Learner* m_learner = nullptr;
    std::function<void(CaDiCaL::Solver&)> m_restore;
    // While shelved: the formula (each clause ended by 0), the number of variables and the
    // frozen ones.
    FlatFormula m_formula;
    int m_variables = 0;
    std::vector<int> m_frozen;
};

}  // namespace ktsolver
