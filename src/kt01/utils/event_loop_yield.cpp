/*
 * Suspends a coroutine on a zero-length timer, either unconditionally or once an interval has
 * passed.
 */
#include "kt01/utils/event_loop_yield.h"

#include <qcoro/qcorotimer.h>

namespace kt {

QCoro::Task<> yieldToEventLoop()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

QCoro::Task<> PeriodicYield::operator()()
{
    if (std::chrono::steady_clock::now() - m_last < m_interval)
        co_return;
    co_await yieldToEventLoop();
    // Measured after resuming, so time spent on other events does not count.
    m_last = std::chrono::steady_clock::now();
}

}  // namespace kt
