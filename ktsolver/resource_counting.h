// Counting reasoning over exactly-one groups and capacity constraints, which a SAT solver cannot
// do well (a teacher with 17 sessions on 16 slots is a pigeonhole problem, exponential for CDCL).
//
// A set K of exactly-one groups (sessions) places |K| literals in total. When a family F of
// capacity constraints (at-most-one, or a sum of literals at most c) covers some of their literals,
// at most cap(F) of the covered literals can hold, so the uncovered ones ("escapes", e.g. a "not
// placed" literal) must hold at least |K| - cap(F) times. This holds for any K and F; the work is
// in finding the families where |K| > cap(F): one per over-full teacher, group or room. With no
// escape such a family proves the model infeasible.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

// "At least `need` of the literals hold" (model literals: index, or -index - 1 for the negation).
struct CountingRow {
    std::vector<int> literals;
    std::int64_t need = 0;
};

struct CountingResult {
    std::vector<CountingRow> rows;
    // Set when a family with no escapes is over-full: why the model is infeasible.
    std::optional<std::string> infeasible;
};

// Looks for over-full families in a validated model. shouldStop (the solve is cancelled or out
// of time) and outOfTime (the counting's own budget, asked only after the most contended seeds)
// are asked now and then; when one answers true the search ends with what it has found.
CountingResult findCountingRows(const kt::cpsat::CpModelProto& model, const std::function<bool()>& shouldStop,
    const std::function<bool()>& outOfTime);

// The counting on a thread of its own, beside the encoding: it only reads the model, and on large
// timetables each of the two takes a tenth of a second or more. Where no thread can be started,
// it counts at once.
class BackgroundCounting {
public:
    // The model must outlive this object. shouldStop is asked from the counting's thread.
    BackgroundCounting(
        const kt::cpsat::CpModelProto& model, std::function<bool()> shouldStop, std::chrono::milliseconds budget);
    // Tells a counting still under way to end, and waits for it.
    ~BackgroundCounting();
    BackgroundCounting(const BackgroundCounting&) = delete;
    BackgroundCounting& operator=(const BackgroundCounting&) = delete;

    // True once the counting has proved the model infeasible: the encoding can stop. Any thread.
    bool provedInfeasible() const { return m_provedInfeasible.load(std::memory_order_acquire); }
    // Waits for the counting to end.
    const CountingResult& result();

private:
    void count(const kt::cpsat::CpModelProto& model, std::chrono::milliseconds budget);

    std::function<bool()> m_shouldStop;
    std::atomic<bool> m_abandoned = false;
    std::atomic<bool> m_provedInfeasible = false;
    CountingResult m_result;
    std::thread m_thread;
};

}  // namespace ktsolver
