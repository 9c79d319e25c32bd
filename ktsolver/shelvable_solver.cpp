#include "shelvable_solver.h"

#include <malloc.h>

#include <optional>

#include <cadical.hpp>

#include "formula_copy.h"

namespace ktsolver {

ShelvableSolver::ShelvableSolver()
    : m_solver(std::make_unique<CaDiCaL::Solver>())
{
}

ShelvableSolver::~ShelvableSolver() = default;

CaDiCaL::Solver& ShelvableSolver::get()
{
    if (!m_solver)
        rebuild();
    return *m_solver;
}

void ShelvableSolver::set(const char* name, int value)
{
    m_options.emplace_back(name, value);
    if (m_solver)
        m_solver->set(name, value);
}

void ShelvableSolver::connectTerminator(CaDiCaL::Terminator* terminator)
{
    m_terminator = terminator;
    if (m_solver)
        m_solver->connect_terminator(terminator);
}

void ShelvableSolver::disconnectTerminator()
{
    m_terminator = nullptr;
    if (m_solver)
        m_solver->disconnect_terminator();
}

void ShelvableSolver::connectLearner(CaDiCaL::Learner* learner)
{
    m_learner = learner;
    if (m_solver)
        m_solver->connect_learner(learner);
}

void ShelvableSolver::disconnectLearner()
{
    m_learner = nullptr;
    if (m_solver)
        m_solver->disconnect_learner();
}

bool ShelvableSolver::shelve(const std::function<bool()>& shouldStop)
{
    if (!m_solver)
        return true;
    std::optional<FlatFormula> formula = flatFormula(*m_solver, shouldStop);
    if (!formula)
        return false;
    m_formula = std::move(*formula);
    m_variables = m_solver->vars();
    m_frozen.clear();
    for (int var = 1; var <= m_variables; ++var)
        if (m_solver->frozen(var))
            m_frozen.push_back(var);
    // Freed here, before whatever the caller makes next: freed on the release thread beside the
    // making of the second solver, it took processor time from that (German school: +8 % CPU) and
    // was still held while the copy grew (its peak 127 MB instead of 107 MB). glibc keeps freed
    // memory of up to the trim threshold in the heap it was freed to (the solve sets a high one):
    // without the trim the solver's memory stayed the process's while another solver, on a thread
    // and a heap of its own, grew.
    m_solver.reset();
    malloc_trim(0);
    return true;
}

bool ShelvableSolver::copyFormulaInto(CaDiCaL::Solver& target, const std::function<bool()>& shouldStop)
{
    if (m_solver)
        return copyFormula(*m_solver, target, shouldStop);
    target.reserve(m_variables);
    addFlatFormula(m_formula, target);
    return true;
}

std::unique_ptr<CaDiCaL::Solver> ShelvableSolver::release()
{
    return std::move(m_solver);
}

void ShelvableSolver::configure(CaDiCaL::Solver& solver) const
{
    for (const auto& [name, value] : m_options)
        solver.set(name.c_str(), value);
    if (m_terminator)
        solver.connect_terminator(m_terminator);
    if (m_learner)
        solver.connect_learner(m_learner);
}

void ShelvableSolver::rebuild()
{
    auto solver = std::make_unique<CaDiCaL::Solver>();
    configure(*solver);
    solver->reserve(m_variables);
    moveFlatFormula(std::move(m_formula), *solver);
    for (const int var : m_frozen)
        solver->freeze(var);
    std::vector<int>().swap(m_frozen);
    m_solver = std::move(solver);
    if (m_restore)
        m_restore(*m_solver);
}

}  // namespace ktsolver
