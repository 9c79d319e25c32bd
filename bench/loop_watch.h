// Measures how long the event loop is kept from other work while a benchmark runs a coroutine.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kt::bench {

// The run's clock for the trace: milliseconds since the program started.
inline QElapsedTimer& traceClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// With SOLVE_BENCH_TRACE set, the development log and every stretch over the goal go to the
// error stream with their times, so that a long stretch can be placed between two log lines.
inline bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("SOLVE_BENCH_TRACE");
    return on;
}

inline constexpr double kStretchGoalMs = 50;

// Records the longest time between two runs of a 1 ms timer: how long the event loop was kept
// from other work, to within a millisecond. A zero-interval timer would be exact but keeps a core
// busy, which on a loaded machine takes time from the solver being measured.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double stretch = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
            if (tracing() && stretch > kStretchGoalMs)
                std::fprintf(stderr, "%8lld stretch %.1f ms (%.1f ms working)\n",
                    static_cast<long long>(traceClock().elapsed()), stretch, threadCpuMs() - m_cpuAtTurn);
            m_longestMs = std::max(m_longestMs, stretch);
            m_clock.restart();
            if (tracing())
                m_cpuAtTurn = threadCpuMs();
        });
        m_clock.start();
        m_cpuAtTurn = threadCpuMs();
        m_timer.start();
    }
    // The stretch still open counts too: work that ends a coroutine without returning to the
    // event loop (applying an answer, say) is never followed by a turn of the timer.
    double longestMs() const { return std::max(m_longestMs, static_cast<double>(m_clock.nsecsElapsed()) / 1e6); }

private:
    // The processor time the event loop's thread has used: on a loaded machine a stretch also
    // holds the time the thread waited for a core, which the trace tells apart from its work.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longestMs = 0;
    double m_cpuAtTurn = 0;
};

}  // namespace kt::bench
