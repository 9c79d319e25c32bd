// Copies the formula a CaDiCaL solver holds into another, so that a second solver can be started
// from the first one's clauses only once it is needed, without keeping the encoding's clauses
// aside for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace CaDiCaL {
class Solver;
}

namespace ktsolver {

// Adds to target the clauses that hold in source: its irredundant clauses, the units it has
// derived, and the clauses its simplifications set aside, so that target holds a formula
// equivalent to source's (its learned clauses and assumptions stay behind). Target takes the
// variables source has; its options are left as they are (chosen before its first clause).
// Source is only read, and must not be solving meanwhile. shouldStop is asked every few thousand
// clauses: when it answers true the copy ends, incomplete, and copyFormula returns false.
bool copyFormula(CaDiCaL::Solver& source, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop);

// A formula kept while no solver holds it: each clause's literals as variable-length numbers
// (zigzag, seven bits a byte: three bytes a literal below 2^20 variables, where an int takes four)
// and a 0 byte after each clause, in blocks of 64 KB that are freed one by one as a solver takes
// them back. A binary clause takes 7 bytes instead of 12 as a list of ints ended by 0, and about a
// tenth of what a solver takes for it (its header and two watches).
class FlatFormula {
public:
    // Appends a clause (its literals, without the ending 0).
    void append(std::span<const int> literals);

    // Hands take each literal of each clause and a 0 after each clause, in order, for as long as
    // take answers true; false when it answered false.
    template <typename Take>
    bool read(Take&& take) const
    {
        for (const std::vector<std::uint8_t>& block : m_blocks)
            if (!readBlock(block, take))
                return false;
        return true;
    }

    // The same for the whole formula, each block freed once read: the formula and the solver it
    // refills are never held whole together.
    template <typename Take>
    void drain(Take&& take)
    {
        for (std::vector<std::uint8_t>& block : m_blocks) {
            readBlock(block, take);
            std::vector<std::uint8_t>().swap(block);
        }
        std::vector<std::vector<std::uint8_t>>().swap(m_blocks);
    }

    bool empty() const { return m_blocks.empty(); }

private:
    template <typename Take>
    static bool readBlock(const std::vector<std::uint8_t>& block, Take& take)
    {
        const std::uint8_t* at = block.data();
        const std::uint8_t* const end = at + block.size();
        while (at != end) {
            std::uint32_t byte = *at++;
            // No literal's first byte is 0: a literal's number is at least 1.
            if (byte == 0) {
                if (!take(0))
                    return false;
                continue;
            }
            std::uint32_t number = byte & 0x7FU;
            for (int shift = 7; byte & 0x80U; shift += 7) {
                byte = *at++;
                number |= (byte & 0x7FU) << shift;
            }
            if (!take(static_cast<int>(number >> 1) ^ -static_cast<int>(number & 1U)))
                return false;
        }
        return true;
    }

    std::vector<std::vector<std::uint8_t>> m_blocks;
};

// The same clauses as copyFormula adds, in the same order. None when shouldStop answered true
// first.
std::optional<FlatFormula> flatFormula(CaDiCaL::Solver& source, const std::function<bool()>& shouldStop);

// Adds the clauses of such a formula to target.
void addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target);
// The same, asking shouldStop every few thousand clauses: false when it answered true first, and
// target then misses clauses.
bool addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop);
// The same, each block freed once added.
void moveFlatFormula(FlatFormula&& flat, CaDiCaL::Solver& target);

// Runs make on a thread of its own and waits for it, while the calling thread runs meanwhile;
// an exception either raises is raised here (meanwhile's first). When no thread can be had, make
// runs after meanwhile. For the making of a second solver: glibc gives
// each thread a heap of its own and a thread it starts the heap of the thread that ended last, so
// a solver made there lies in the heap that its turns, each a thread started afterwards, allocate
// from. Made on the searching thread, its clauses and watch lists stayed in that thread's heap,
// which its garbage collections (moving them to its turn's heap) freed where no turn could reuse
// them (a 3,000-session school: 533 -> 444 MB at its peak).
void makeOnThreadOfItsOwn(const std::function<void()>& make, const std::function<void()>& meanwhile = {});

}  // namespace ktsolver
