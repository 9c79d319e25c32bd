/*
 * Drives timers through a clock whose time moves only by advance(), so firing order and times can
 * be compared exactly, then runs one timer of the system clock under the real Qt event loop. The
 * handle returned by singleShot or periodic owns its timer: resetting or replacing it cancels the
 * timer, even from the timer's own callback.
 */
#include "kt01/utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace kt {
namespace {

using std::chrono::milliseconds;

TEST(ManualClockTest, FiresDueTimersInOrderAtTheirOwnTime)
{
    ManualClock clock;
    const qint64 start = clock.now().microsecondsSinceEpoch();
    std::vector<std::pair<int, qint64>> fired;
    auto record = [&](int which) {
        return [&, which] { fired.emplace_back(which, clock.now().microsecondsSinceEpoch() - start); };
    };
    auto late = clock.singleShot(milliseconds(300), record(3));
    auto early = clock.singleShot(milliseconds(100), record(1));
    auto repeating = clock.periodic(milliseconds(150), record(2));
    auto cancelled = clock.singleShot(milliseconds(50), record(9));
    cancelled.reset();
    clock.advance(milliseconds(310));
    // At the tie of 300 ms the one-shot, started earlier, comes before the second round of the
    // periodic timer, whose third round at 450 ms is out of reach. The times are those at which
    // each timer was due, not the 310 ms that advance() ends on.
    const std::vector<std::pair<int, qint64>> expected = {{1, 100'000}, {2, 150'000}, {3, 300'000}, {2, 300'000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.now().microsecondsSinceEpoch() - start, 310'000);
    EXPECT_FALSE(early->isActive());
    EXPECT_TRUE(repeating->isActive());
}

TEST(ManualClockTest, ACallbackMayCancelItselfAndStartAnother)
{
    ManualClock clock;
    std::unique_ptr<ClockTimer> timer;
    int count = 0;
    timer = clock.periodic(milliseconds(10), [&] {
        ++count;
        // Assigning the handle destroys the periodic timer while its callback runs. It fires once
        // at 10 ms and the one-shot at 15 ms, so count ends at 1 + 100.
        timer = clock.singleShot(milliseconds(5), [&] { count += 100; });
    });
    clock.advance(milliseconds(100));
    EXPECT_EQ(count, 101);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// Everything stamped while a test clock is installed reads its time; without one, the system's.
TEST(ManualClockTest, TimestampsReadTheInstalledClock)
{
    const Timestamp start = Timestamp::fromMicroseconds(1'790'000'000'000'000);
    {
        ManualClock clock(start);
        // Declared after the clock so that it is destroyed first and the clock is never installed
        // once gone.
        const ScopedClock installed(clock);
        EXPECT_EQ(Timestamp::now(), start);
        clock.advance(milliseconds(1500));
        EXPECT_EQ(Timestamp::now(), Timestamp::fromMicroseconds(1'790'000'001'500'000));
    }
    const Timestamp system = Clock::system().now();
    EXPECT_GE(Timestamp::now(), system);
    EXPECT_LT(Timestamp::now().microsecondsSinceEpoch() - system.microsecondsSinceEpoch(), 60'000'000);
}

TEST(SystemClockTest, AHandleDestroyedFromItsOwnCallbackIsSafe)
{
    std::unique_ptr<ClockTimer> timer;
    bool fired = false;
    timer = Clock::system().singleShot(milliseconds(0), [&] {
        fired = true;
        timer.reset();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // The five-second bound turns a timer that never fires into a failed check instead of a hang.
    while (!fired && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents();
    // One more turn, in which a leftover event of the destroyed timer would show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(timer);
}

}  // namespace
}  // namespace kt
