// Looks for a solution at the objective's trivial bound (every objective term at its cheaper
// value) by a backtracking search that propagates clauses and one-of sets directly, before the
// model is encoded for the SAT solver. Such a solution is optimal. A timetable with room to spare
// has one (every session placed, every wish met), and the search finds it in a few milliseconds
// where encoding the model takes most of the solve: at 1,000 sessions 400,000 clauses.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"

namespace ktsolver {

struct BoundSearchResult {
    enum class Outcome {
        NotApplicable,  // the model holds what the search does not handle (integers, enforced sets, ...)
        Found,  // values hold a solution at the bound
        Refuted,  // no solution reaches the bound
        OutOfBudget,
        Stopped,
    };

    Outcome outcome = Outcome::NotApplicable;
    // Found: one value per model variable.
    std::vector<std::int64_t> values;
    // Found: the objective's linear sum in that solution (without offset and scaling).
    std::int64_t objectiveSum = 0;
    std::int64_t conflicts = 0;
    // NotApplicable: the first part of the model the search does not handle.
    std::string reason;
};

// Searches a validated model whose variables are all Boolean and whose constraints are bool_or,
// bool_and, and at_most_one, exactly_one and linear (of one interval) without enforcement. The work is bounded by a small
// multiple of the model's size; shouldStop is asked now and then, from the reading of the
// constraints on.
BoundSearchResult searchAtObjectiveBound(const kt::cpsat::CpModelProto& model, const std::function<bool()>& shouldStop);

// The same search on a thread of its own, beside the model's encoding: on schools that it does not
// solve at the bound it only held up the encoding (GYR 4.3 s before an encoding of 3.2 s, a
// generated school of 3,000 sessions 0.85 s before 0.9 s); there it now costs the larger of the
// two. A search that finds its solution first stops the encoding, which is then of no use.
class BackgroundBoundSearch {
public:
    // The model must outlive this object. shouldStop is asked from the search's thread.
    BackgroundBoundSearch(const kt::cpsat::CpModelProto& model, std::function<bool()> shouldStop);
    // Tells a search still under way to end, and waits for it.
    ~BackgroundBoundSearch();
    BackgroundBoundSearch(const BackgroundBoundSearch&) = delete;
    BackgroundBoundSearch& operator=(const BackgroundBoundSearch&) = delete;

    // True once the search has ended with a solution at the bound. Any thread.
    bool found() const { return m_found.load(std::memory_order_acquire); }
    // Whether the search has ended, waiting for it at most that long.
    bool endsWithin(std::chrono::milliseconds wait);
    // Waits for the search to end; its result and the steady clock's time when it ended.
    BoundSearchResult& result();
    std::chrono::steady_clock::time_point endedAt() const { return m_endedAt; }

private:
    void search(const kt::cpsat::CpModelProto& model);

    std::function<bool()> m_shouldStop;
    std::atomic<bool> m_abandoned = false;
    std::atomic<bool> m_found = false;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    BoundSearchResult m_result;
    std::chrono::steady_clock::time_point m_endedAt;
    std::thread m_thread;
};

}  // namespace ktsolver
