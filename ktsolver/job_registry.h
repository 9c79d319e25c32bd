// The shim's table of running solves, keyed by the caller's job id, through which
// ktsolver_cancel reaches a solve running on another thread. Process-wide; guarded by a mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ktsolver {

class JobRegistry {
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // Registers a solve for its whole scope; a cancel remembered for its id is applied at once.
    class Registration {
    public:
        Registration(JobRegistry& registry, std::int64_t jobId);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        const std::atomic<bool>& cancelFlag() const { return *m_flag; }

    private:
        JobRegistry& m_registry;
        std::int64_t m_jobId;
        CancelFlag m_flag;
    };

    static JobRegistry& instance();

    // Stops every running solve with this id; without one, remembers the id for the next solve.
    void cancel(std::int64_t jobId);

    // At most this many early cancels are remembered; older ones are forgotten first.
    static constexpr std::size_t kRememberedCancelLimit = 256;

private:
    CancelFlag add(std::int64_t jobId);
    void remove(std::int64_t jobId, const CancelFlag& flag);
    bool takeRememberedCancel(std::int64_t jobId);

    std::mutex m_mutex;
    std::unordered_multimap<std::int64_t, CancelFlag> m_running;
    std::deque<std::int64_t> m_rememberedCancels;
};

}  // namespace ktsolver
