// Copies the formula a CaDiCaL solver holds into another, so that a second solver can be started
// from the first one's clauses only once it is needed, without keeping the encoding's clauses
// aside for it.
#pragma once

#include <functional>
#include <optional>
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

// A formula kept while no solver holds it: each clause's literals ended by 0, in blocks of 64 KB
// that are freed one by one as a solver takes them back. A fifth of the memory a solver takes for
// the same clauses (no watch lists, no per-clause headers).
using FlatFormula = std::vector<std::vector<int>>;

// The same clauses as copyFormula adds, in the same order. None when shouldStop answered true
// first.
std::optional<FlatFormula> flatFormula(CaDiCaL::Solver& source, const std::function<bool()>& shouldStop);

// Appends a clause (its literals, without the ending 0) to such a formula.
void appendFlatClause(FlatFormula& flat, const std::vector<int>& literals);

// Adds the clauses of such a formula to target.
void addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target);
// The same, asking shouldStop every few thousand clauses: false when it answered true first, and
// target then misses clauses.
bool addFlatFormula(const FlatFormula& flat, CaDiCaL::Solver& target, const std::function<bool()>& shouldStop);
// The same, each block freed once added: the formula and the solver it refills are never held
// whole together.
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
