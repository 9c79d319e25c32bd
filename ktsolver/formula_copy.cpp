#include "formula_copy.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include <cadical.hpp>

namespace ktsolver {

namespace {

// Clauses copied between two stop checks: a check costs a clock read, a few thousand clauses take
// well under a millisecond.
constexpr int kStopCheckInterval = 4096;

// Receives the clauses of both traversals and adds each to the target; answers false, which ends
// the traversal, once the stop has come.
class ClauseAdder : public CaDiCaL::ClauseIterator, public CaDiCaL::WitnessIterator {
public:
    ClauseAdder(CaDiCaL::Solver& target, const std::function<bool()>& shouldStop)
        : m_target(target)
        , m_shouldStop(shouldStop)
    {
    }

    bool clause(const std::vector<int>& literals) override { return add(literals); }

    bool witness(const std::vector<int>& literals, const std::vector<int>&) override { return add(literals); }

    bool stopped() const { return m_stopped; }

private:
    bool add(const std::vector<int>& literals)
    {
        for (const int lit : literals)
            m_target.add(lit);
        m_target.add(0);
        if (++m_sinceStopCheck == kStopCheckInterval) {
            m_sinceStopCheck = 0;
            m_stopped = m_shouldStop();
        }
        return !m_stopped;
    }

    CaDiCaL::Solver& m_target;
    const std::function<bool()>& m_shouldStop;
    int m_sinceStopCheck = 0;
    bool m_stopped = false;
};

}  // namespace

bool copyFormula(CaDiCaL::Solver& source, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop)
{
    target.reserve(source.vars());
    ClauseAdder adder(target, shouldStop);
    // The irredundant clauses without the literals fixed false at the root, and the units of
    // frozen variables.
    source.traverse_clauses(adder);
    // The clauses a simplification took out of the formula and the units of the variables that
    // are not frozen: only with these is the copy equivalent to the original formula.
    if (!adder.stopped())
        source.traverse_witnesses_forward(adder);
    return !adder.stopped();
}

void makeOnThreadOfItsOwn(const std::function<void()>& make)
{
    std::exception_ptr raised;
    std::thread maker;
    try {
        maker = std::thread([&make, &raised] {
            try {
                make();
            } catch (...) {
                raised = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        make();
        return;
    }
    maker.join();
    if (raised)
        std::rethrow_exception(raised);
}

}  // namespace ktsolver
