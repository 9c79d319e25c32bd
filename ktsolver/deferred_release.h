// Releases large objects on a background thread once a solve has its answer: freeing a solver of
// millions of clauses takes a good part of a second, which a cancelled or timed-out solve must not
// spend before it returns. The thread lives as long as the library and is joined when the library
// is unloaded or the process ends, so no release runs after the library's code is gone.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ktsolver {

class DeferredRelease {
public:
    static DeferredRelease& instance();

    // Runs release (typically the destruction of what it captured) on the background thread.
    // When that thread cannot be started, runs it at once.
    void post(std::function<void()> release);

    ~DeferredRelease();

private:
    DeferredRelease() = default;
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_pending;
    bool m_closing = false;
    std::thread m_thread;
};

}  // namespace ktsolver
