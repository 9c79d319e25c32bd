/*
 * Builds clauses and sends them either straight to CaDiCaL or into a buffer that a hand-over
 * empties later. An added clause is simplified into m_scratch together with the guard, then
 * counted against the budget, and only then emitted, so a refused clause reaches neither
 * destination. The solver is fetched through a callable at each delivery, because a shelved one
 * may have to be rebuilt first. Stops and budget overruns leave as exceptions.
 */
#include "clause_sink.h"

#include <utility>

#include <cadical.hpp>

#include "shelvable_solver.h"

namespace ktsolver {

namespace {

// Variables and clauses between two stop checks: a check costs a clock read, a few thousand
// clauses take well under a millisecond.
constexpr int kStopCheckInterval = 4096;
// Or this many clause literals, whichever comes first: a conjunction under thousands of enforcement
// literals makes clauses of thousands of literals, 4,096 of them a second's work.
constexpr std::int64_t kStopCheckLiterals = 65'536;

}  // namespace

ClauseSink::ClauseSink(CaDiCaL::Solver& solver, Budget budget, Delivery delivery)
    : ClauseSink([&solver]() -> CaDiCaL::Solver& { return solver; }, budget, delivery)
{
}

ClauseSink::ClauseSink(ShelvableSolver& solver, Budget budget, Delivery delivery)
    : ClauseSink([&solver]() -> CaDiCaL::Solver& { return solver.get(); }, budget, delivery)
{
}

ClauseSink::ClauseSink(std::function<CaDiCaL::Solver&()> solver, Budget budget, Delivery delivery)
    : m_solver(std::move(solver))
    , m_budget(budget)
    , m_collecting(delivery == Delivery::Collected)
{
    m_true = newVar();
    // The unit clause goes to emit() directly, since addRange() drops any clause holding m_true.
    // It is therefore not counted in m_numClauses or m_numLiterals.
    m_scratch.assign(1, m_true);
    emit();
    // Freezing keeps CaDiCaL from eliminating the variable, which later clauses may still use.
    // While collecting, the solver must stay untouched, so finishHandOver() does it.
    if (!m_collecting)
        m_solver().freeze(m_true);
}

void ClauseSink::tick(std::int64_t literals)
{
    m_literalsSinceStopCheck += literals;
    // With clauses of 4,000 literals the 17th triggers the check, at 68,000 literals, long before
    // 4,096 clauses.
    if (++m_sinceStopCheck < kStopCheckInterval && m_literalsSinceStopCheck < kStopCheckLiterals)
        return;
    m_sinceStopCheck = 0;
    m_literalsSinceStopCheck = 0;
    checkStop();
}

void ClauseSink::checkStop()
{
    if (m_shouldStop && m_shouldStop())
        throw EncodingStopped("stopped while encoding");
}

void ClauseSink::feed(bool keepBlocks)
{
    int clausesSinceCheck = 0;
    std::int64_t literalsSinceCheck = 0;
    CaDiCaL::Solver& solver = m_solver();
    const auto add = [&](Lit lit) {
        solver.add(lit);
        ++literalsSinceCheck;
        // Checked only at the 0 that ends a clause, so a stop never leaves the solver with half a
        // clause.
        if (lit == 0 && (++clausesSinceCheck == kStopCheckInterval || literalsSinceCheck >= kStopCheckLiterals)) {
            clausesSinceCheck = 0;
            literalsSinceCheck = 0;
            checkStop();
        }
        return true;
    };
    if (keepBlocks)
        m_collected.read(add);
    else
        m_collected.drain(add);
}

void ClauseSink::handOver()
{
    if (!m_collecting)
        return;
    m_collecting = false;
    // CaDiCaL's tables for all variables at once, not grown step by step as the clauses arrive.
    m_solver().reserve(static_cast<int>(m_numVariables));
    feed();
    finishHandOver();
}

void ClauseSink::handOver(const std::function<void(const FlatFormula&)>& alsoTo)
{
    if (!m_collecting)
        return;
    m_collecting = false;
    m_solver().reserve(static_cast<int>(m_numVariables));
    // The blocks must be kept here, as alsoTo reads them while feed() runs. The call returns or
    // throws only after both are done, so finishHandOver() can free them.
    makeOnThreadOfItsOwn([this, &alsoTo] { alsoTo(m_collected); }, [this] { feed(true); });
    finishHandOver();
}

void ClauseSink::finishHandOver()
{
    m_collected = FlatFormula();
    m_solver().freeze(m_true);
}

Lit ClauseSink::newVar()
{
    tick();
    if (m_numVariables >= m_budget.maxVariables)
        throw EncodingTooLarge(
            "the encoding needs more than " + std::to_string(m_budget.maxVariables) + " SAT variables");
    return static_cast<Lit>(++m_numVariables);
}

void ClauseSink::addClause(std::initializer_list<Lit> literals)
{
    addRange(literals);
}

void ClauseSink::addClause(const std::vector<Lit>& literals)
{
    addRange(literals);
}

template <typename Range>
void ClauseSink::addRange(const Range& literals)
{
    m_scratch.clear();
    for (const Lit lit : literals) {
        if (lit == m_true)
            return;
        if (lit != -m_true)
            m_scratch.push_back(lit);
    }
    // An enforcement literal that is constantly true puts -m_true in the guard and vanishes; one
    // that is constantly false puts m_true there and the whole clause is dropped, uncharged. With
    // m_true = 1 and guard {-5}, {3, -1} becomes {3, -5}.
    for (const Lit lit : m_guard) {
        if (lit == m_true)
            return;
        if (lit != -m_true)
            m_scratch.push_back(lit);
    }
    charge(static_cast<std::int64_t>(m_scratch.size()));
    emit();
}

void ClauseSink::emit()
{
    if (m_collecting) {
        m_collected.append(m_scratch);
        return;
    }
    CaDiCaL::Solver& solver = m_solver();
    for (const Lit lit : m_scratch)
        solver.add(lit);
    solver.add(0);
}

void ClauseSink::requireRoomFor(std::int64_t literals) const
{
    // Subtracting from the limit avoids the overflow that adding a huge request to m_numLiterals
    // could cause.
    if (literals > m_budget.maxLiterals - m_numLiterals)
        throw EncodingTooLarge(
            "the encoding needs more than " + std::to_string(m_budget.maxLiterals) + " clause literals");
}

void ClauseSink::charge(std::int64_t literals)
{
    tick(literals);
    m_numLiterals += literals;
    ++m_numClauses;
    if (m_numLiterals > m_budget.maxLiterals)
        throw EncodingTooLarge(
            "the encoding needs more than " + std::to_string(m_budget.maxLiterals) + " clause literals");
}

ClauseSink::Guard::Guard(ClauseSink& sink, const std::vector<Lit>& literals)
    : m_sink(sink)
    , m_previousSize(sink.m_guard.size())
{
    sink.m_guard.insert(sink.m_guard.end(), literals.begin(), literals.end());
}

ClauseSink::Guard::~Guard()
{
    // Cutting back to the earlier length is right only if guards end in reverse order of creation:
    // {-4, -7} becomes {-4} when the inner one ends.
    m_sink.m_guard.resize(m_previousSize);
}

}  // namespace ktsolver
