// Cooperative yielding for long work on the UI thread: a coroutine awaits yield() so that the
// event loop can paint, deliver input and fire timers before the work goes on.
#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>

namespace kt {

// Resumes on a 0 ms timer, after the events already queued.
QCoro::Task<> yieldToEventLoop();

// Yields when at least `interval` has passed since the last yield, so that frequent calls cost
// little while the loop still gets a turn that often.
class PeriodicYield {
public:
    explicit PeriodicYield(std::chrono::milliseconds interval = std::chrono::milliseconds(15))
        : m_interval(interval)
    {
    }
    QCoro::Task<> operator()();
    // Whether the next call yields; lets a hot loop skip the call (and its coroutine frame).
    bool due() const { return std::chrono::steady_clock::now() - m_last >= m_interval; }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

}  // namespace kt
