// The CNF side of the encoder: allocates SAT variables and hands clauses to CaDiCaL. It keeps the
// encoding within a size budget, so an oversized model fails cleanly instead of exhausting memory,
// and appends the literals of the active guard to every clause (how enforcement literals work).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "formula_copy.h"

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

class ShelvableSolver;

// A DIMACS literal: +v or -v for SAT variable v >= 1.
using Lit = int;

// Raised when the encoding would outgrow the budget; the model is answered MODEL_INVALID.
class EncodingTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when the stop check answers true while clauses are being added: the solve was cancelled
// or its time is up, and the encoding under way is abandoned.
class EncodingStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClauseSink {
public:
    struct Budget {
        std::int64_t maxVariables = 20'000'000;
        std::int64_t maxLiterals = 30'000'000;
    };

    // Direct: every clause goes to CaDiCaL as it is added. Collected: clauses are kept until
    // handOver(), and CaDiCaL stays untouched until then, so its options can still be chosen by
    // the size of the encoding (CaDiCaL takes options only before its first clause).
    enum class Delivery { Direct, Collected };

    ClauseSink(CaDiCaL::Solver& solver, Budget budget, Delivery delivery = Delivery::Direct);
    // A shelved solver is rebuilt when a clause comes for it.
    ClauseSink(ShelvableSolver& solver, Budget budget, Delivery delivery = Delivery::Direct);
    ClauseSink(const ClauseSink&) = delete;
    ClauseSink& operator=(const ClauseSink&) = delete;

    // Asked every few thousand variables and clauses; when it answers true, EncodingStopped is
    // raised, so a large encoding never runs far past a deadline.
    void setStopCheck(std::function<bool()> shouldStop) { m_shouldStop = std::move(shouldStop); }

    Lit newVar();
    Lit trueLit() const { return m_true; }
    Lit falseLit() const { return -m_true; }
    Lit constant(bool value) const { return value ? m_true : -m_true; }

    // Adds the clause (with the active guard). Clauses holding the true literal are dropped and
    // false literals removed; an empty result is the empty clause (or the bare guard).
    void addClause(std::initializer_list<Lit> literals);
    void addClause(const std::vector<Lit>& literals);

    // Hands the collected clauses to CaDiCaL; from then on clauses go to it directly.
    void handOver();
    // The same, while alsoTo reads the same clauses (each ended by 0, in blocks) on a thread of its
    // own; they are freed once both are done. alsoTo must not touch the sink.
    void handOver(const std::function<void(const FlatFormula&)>& alsoTo);

    // Raises EncodingTooLarge at once when this many more clause literals would exceed the
    // budget: an encoding known to be too large is refused before seconds go into building it.
    void requireRoomFor(std::int64_t literals) const;

    // While it lives, every clause added gets the guard's literals appended: a guard of {-e}
    // makes each clause "e implies clause". Guards nest.
    class Guard {
    public:
        Guard(ClauseSink& sink, const std::vector<Lit>& literals);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ClauseSink& m_sink;
        std::size_t m_previousSize;
    };

    std::int64_t numVariables() const { return m_numVariables; }
    std::int64_t numClauses() const { return m_numClauses; }
    std::int64_t numLiterals() const { return m_numLiterals; }

private:
    ClauseSink(std::function<CaDiCaL::Solver&()> solver, Budget budget, Delivery delivery);
    template <typename Range>
    void addRange(const Range& literals);
    void charge(std::int64_t literals);
    // Counts a variable or a clause of that many literals, asking the stop now and then.
    void tick(std::int64_t literals = 0);
    void checkStop();
    // Adds the clause in m_scratch, or keeps it while collecting.
    void emit();
    // Adds every collected clause to the solver, each block freed once added unless kept,
    // asking the stop every few thousand clauses.
    void feed(bool keepBlocks = false);
    void finishHandOver();

    std::function<CaDiCaL::Solver&()> m_solver;
    Budget m_budget;
    Lit m_true = 0;
    std::int64_t m_numVariables = 0;
    std::int64_t m_numClauses = 0;
    std::int64_t m_numLiterals = 0;
    std::vector<Lit> m_guard;
    std::vector<Lit> m_scratch;
    bool m_collecting;
    // Clauses, each ended by 0, in blocks that are freed one by one as they are handed over.
    FlatFormula m_collected;
    std::function<bool()> m_shouldStop;
    int m_sinceStopCheck = 0;
    std::int64_t m_literalsSinceStopCheck = 0;
};

}  // namespace ktsolver
