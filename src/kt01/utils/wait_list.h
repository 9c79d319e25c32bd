// Coroutines waiting for a running job to end. The job's owner keeps one list: a coroutine that
// finds the job running awaits wait(), and the owner calls release() when the job has ended.
#pragma once

#include <coroutine>
#include <vector>

namespace kt {

class WaitList {
public:
    WaitList() = default;
    WaitList(const WaitList&) = delete;
    WaitList& operator=(const WaitList&) = delete;
    // Releases the waiters: they resume and find their job's owner gone (they hold a weak
    // reference to check).
    ~WaitList() { release(); }

    struct Awaiter {
        WaitList& list;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { list.m_waiting.push_back(waiting); }
        void await_resume() const noexcept { }
    };

    // Suspends the caller until the next release().
    Awaiter wait() { return Awaiter{*this}; }
    // Resumes every coroutine waiting now, in the order they came, from the event loop: after
    // the code that released them has returned.
    void release();

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

}  // namespace kt
