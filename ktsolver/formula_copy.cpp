#include "formula_copy.h"

#include <algorithm>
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
// Bytes in a block of a flat formula: 64 KB, below the size glibc maps on its own, so the blocks
// lie in the thread's heap, where a solver filled from them reuses them once freed.
constexpr std::size_t kBlockBytes = 64'000;
// A literal's number takes at most five bytes of seven bits.
constexpr std::size_t kLongestLiteralBytes = 5;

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

std::optional<FlatFormula> flatFormula(CaDiCaL::Solver& source, const std::function<bool()>& shouldStop)
{
    FlatFormula flat;
    const bool complete = readFormula(
        source, [&flat](const std::vector<int>& literals) { flat.append(literals); }, shouldStop);
    if (!complete)
        return std::nullopt;
    return flat;
}

void FlatFormula::append(std::span<const int> literals)
{
    if (m_blocks.empty()
        || m_blocks.back().capacity() - m_blocks.back().size() < kLongestLiteralBytes * literals.size() + 1) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockBytes, kLongestLiteralBytes * literals.size() + 1));
    }
    std::vector<std::uint8_t>& block = m_blocks.back();
    for (const int lit : literals) {
        // Zigzag: small magnitudes of either sign make small numbers, and no literal makes 0.
        auto number = (static_cast<std::uint32_t>(lit) << 1) ^ static_cast<std::uint32_t>(lit >> 31);
        for (; number >= 0x80U; number >>= 7)
            block.push_back(static_cast<std::uint8_t>(number | 0x80U));
        block.push_back(static_cast<std::uint8_t>(number));
    }
    block.push_back(0);
}

void addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target)
{
    addFlatFormula(flat, target, [] { return false; });
}

bool addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop)
{
    int clausesSinceCheck = 0;
    return flat.read([&](int lit) {
        target.add(lit);
        if (lit != 0 || ++clausesSinceCheck < kStopCheckInterval)
            return true;
        clausesSinceCheck = 0;
        return !shouldStop();
    });
}

void moveFlatFormula(FlatFormula&& flat, CaDiCaL::Solver& target)
{
    flat.drain([&target](int lit) {
        target.add(lit);
        return true;
    });
}

void makeOnThreadOfItsOwn(const std::function<void()>& make, const std::function<void()>& meanwhile)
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
        if (meanwhile)
            meanwhile();
        make();
        return;
    }
    std::exception_ptr raisedMeanwhile;
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) {
        raisedMeanwhile = std::current_exception();
    }
    maker.join();
    if (raisedMeanwhile)
        std::rethrow_exception(raisedMeanwhile);
    if (raised)
        std::rethrow_exception(raised);
}

}  // namespace ktsolver
