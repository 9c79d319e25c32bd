#include "formula_copy.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <cadical.hpp>

namespace ktsolver {

namespace {

// Clauses copied between two stop checks: a check costs a clock read, a few thousand clauses take
// well under a millisecond.
constexpr int kStopCheckInterval = 4096;

// Receives the clauses of both traversals and hands each to take; answers false, which ends the
// traversal, once the stop has come.
class ClauseReader : public CaDiCaL::ClauseIterator, public CaDiCaL::WitnessIterator {
public:
    ClauseReader(const std::function<void(const std::vector<int>&)>& take, const std::function<bool()>& shouldStop)
        : m_take(take)
        , m_shouldStop(shouldStop)
    {
    }

    bool clause(const std::vector<int>& literals) override { return read(literals); }

    bool witness(const std::vector<int>& literals, const std::vector<int>&) override { return read(literals); }

    bool stopped() const { return m_stopped; }

private:
    bool read(const std::vector<int>& literals)
    {
        m_take(literals);
        if (++m_sinceStopCheck == kStopCheckInterval) {
            m_sinceStopCheck = 0;
            m_stopped = m_shouldStop();
        }
        return !m_stopped;
    }

    const std::function<void(const std::vector<int>&)>& m_take;
    const std::function<bool()>& m_shouldStop;
    int m_sinceStopCheck = 0;
    bool m_stopped = false;
};

// Hands take the clauses that hold in source (see copyFormula); false when stopped first.
bool readFormula(CaDiCaL::Solver& source, const std::function<void(const std::vector<int>&)>& take,
    const std::function<bool()>& shouldStop)
{
    ClauseReader reader(take, shouldStop);
    // The irredundant clauses without the literals fixed false at the root, and the units of
    // frozen variables.
    source.traverse_clauses(reader);
    // The clauses a simplification took out of the formula and the units of the variables that
    // are not frozen: only with these is the copy equivalent to the original formula.
    if (!reader.stopped())
        source.traverse_witnesses_forward(reader);
    return !reader.stopped();
}

}  // namespace

bool copyFormula(CaDiCaL::Solver& source, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop)
{
    target.reserve(source.vars());
    return readFormula(
        source,
        [&target](const std::vector<int>& literals) {
            for (const int lit : literals)
                target.add(lit);
            target.add(0);
        },
        shouldStop);
}

std::optional<std::vector<int>> flatFormula(CaDiCaL::Solver& source, const std::function<bool()>& shouldStop)
{
    std::vector<int> flat;
    const bool complete = readFormula(
        source,
        [&flat](const std::vector<int>& literals) {
            flat.insert(flat.end(), literals.begin(), literals.end());
            flat.push_back(0);
        },
        shouldStop);
    if (!complete)
        return std::nullopt;
    flat.shrink_to_fit();
    return flat;
}

void addFlatFormula(const std::vector<int>& flat, CaDiCaL::Solver& target)
{
    for (const int lit : flat)
        target.add(lit);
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
