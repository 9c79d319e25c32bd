// The shim's table of running solves, keyed by the caller's job id, through which
// ktsolver_cancel and ktsolver_progress reach a solve running on another thread. Process-wide;
// guarded by a mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ktsolver_api.h"

namespace ktsolver {

// What one solve has reached: written by the solve's thread, read by ktsolver_progress on any.
class SolveProgress {
public:
    void set(const KtsolverProgress& progress);
    KtsolverProgress get() const;

private:
    mutable std::mutex m_mutex;
    KtsolverProgress m_progress{};
};

class JobRegistry {
public:
    struct Job {
        std::atomic<bool> cancel{false};
        SolveProgress progress;
    };

    // Registers a solve for its whole scope; a cancel remembered for its id is applied at once.
    class Registration {
    public:
        Registration(JobRegistry& registry, std::int64_t jobId);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        const std::atomic<bool>& cancelFlag() const { return m_job->cancel; }
        SolveProgress& progress() const { return m_job->progress; }

    private:
        JobRegistry& m_registry;
        std::int64_t m_jobId;
        std::shared_ptr<Job> m_job;
    };

    static JobRegistry& instance();

    // Stops every running solve with this id; without one, remembers the id for the next solve.
    void cancel(std::int64_t jobId);
    // The progress of a running solve with this id; false when none runs.
    bool progress(std::int64_t jobId, KtsolverProgress& progress);

    // At most this many early cancels are remembered; older ones are forgotten first.
    static constexpr std::size_t kRememberedCancelLimit = 256;

private:
    std::shared_ptr<Job> add(std::int64_t jobId);
    void remove(std::int64_t jobId, const std::shared_ptr<Job>& job);
    bool takeRememberedCancel(std::int64_t jobId);

    std::mutex m_mutex;
    std::unordered_multimap<std::int64_t, std::shared_ptr<Job>> m_running;
    std::deque<std::int64_t> m_rememberedCancels;
};

}  // namespace ktsolver
