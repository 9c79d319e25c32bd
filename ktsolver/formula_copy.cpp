#include "formula_copy.h"

#include <vector>

#include <cadical.hpp>

namespace ktsolver {

namespace {

// Receives the clauses of both traversals and adds each to the target.
class ClauseAdder : public CaDiCaL::ClauseIterator, public CaDiCaL::WitnessIterator {
public:
    explicit ClauseAdder(CaDiCaL::Solver& target)
        : m_target(target)
    {
    }

    bool clause(const std::vector<int>& literals) override
    {
        add(literals);
        return true;
    }

    bool witness(const std::vector<int>& literals, const std::vector<int>&) override
    {
        add(literals);
        return true;
    }

private:
    void add(const std::vector<int>& literals)
    {
        for (const int lit : literals)
            m_target.add(lit);
        m_target.add(0);
    }

    CaDiCaL::Solver& m_target;
};

}  // namespace

void copyFormula(CaDiCaL::Solver& source, CaDiCaL::Solver& target)
{
    target.reserve(source.vars());
    ClauseAdder adder(target);
    // The irredundant clauses without the literals fixed false at the root, and the units of
    // frozen variables.
    source.traverse_clauses(adder);
    // The clauses a simplification took out of the formula and the units of the variables that
    // are not frozen: only with these is the copy equivalent to the original formula.
    source.traverse_witnesses_forward(adder);
}

}  // namespace ktsolver
