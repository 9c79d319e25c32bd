// The source of time for the workspace's timers (backups, message dismissal, stream retries,
// window placement). Code asks the process-wide current clock for "now" and for timers, so a
// test installs a ManualClock and moves time by hand instead of waiting. The system clock runs
// its timers on the Qt event loop.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "kt01/utils/timestamp.h"

namespace kt {

// One started timer. Destroying the handle (or calling cancel) stops it; a one-shot timer that
// has fired is no longer active.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    using Callback = std::function<void()>;

    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
    // Calls `callback` after `delay`, once or (repeating) every `delay` until cancelled.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> startTimer(
        std::chrono::milliseconds delay, bool repeating, Callback callback) = 0;

    [[nodiscard]] std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, Callback callback)
    {
        return startTimer(delay, false, std::move(callback));
    }
    [[nodiscard]] std::unique_ptr<ClockTimer> periodic(std::chrono::milliseconds interval, Callback callback)
    {
        return startTimer(interval, true, std::move(callback));
    }

    // The wall clock with Qt timers.
    static Clock& system();
    // The clock in use: the system clock unless one is installed.
    static Clock& current();
    // Installs a clock (none restores the system clock) and returns the previous one. The caller
    // keeps the clock alive while it is installed.
    static Clock* setCurrent(Clock* clock);
};

// Installs a clock for as long as it lives.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock)
        : m_previous(Clock::setCurrent(&clock))
    {
    }
    ~ScopedClock() { Clock::setCurrent(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// A clock that moves only when told to. advance() fires the timers that fall due, in order of
// their due time (earlier-started first on a tie), each at its own instant.
class ManualClock : public Clock {
public:
    explicit ManualClock(Timestamp start = Timestamp::fromMicroseconds(1'700'000'000'000'000));
    ~ManualClock() override;

    Timestamp now() const override { return m_now; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, bool repeating, Callback callback) override;

    void advance(std::chrono::milliseconds by);
    // Timers started and not cancelled or fired.
    int activeTimerCount() const;

private:
    struct Entry;
    class Handle;
    Entry* nextDue(Timestamp until) const;

    Timestamp m_now;
    std::uint64_t m_nextSequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace kt
