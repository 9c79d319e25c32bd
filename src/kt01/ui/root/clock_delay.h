// An awaitable pause on the workspace clock, so that waits in start-up sequences follow a
// manual clock in tests.
#pragma once

#include <chrono>
#include <coroutine>
#include <memory>

#include "kt01/utils/clock.h"

namespace kt {

// Resumes the awaiting coroutine after `delay` on `clock`.
class ClockDelay {
public:
    ClockDelay(Clock& clock, std::chrono::milliseconds delay)
        : m_clock(clock)
        , m_delay(delay)
    {
    }
    bool await_ready() const noexcept { return m_delay <= std::chrono::milliseconds::zero(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_timer = m_clock.singleShot(m_delay, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept { }

private:
    Clock& m_clock;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace kt
