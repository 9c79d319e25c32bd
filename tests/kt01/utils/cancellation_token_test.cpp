/*
 * Checks a cancellation signal whose copies act on one shared flag, both as a state to poll and as
 * a source of callbacks. A callback stays attached only while the handle returned by onCancel
 * lives, so the tests keep, reset or scope these handles to decide which callbacks may run. The
 * first three tests stay on one thread; the last two cancel and end registrations across threads,
 * with atomics to hold each side at a known point.
 */
#include "kt01/utils/cancellation_token.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QStringList>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/console_capture.h"

namespace kt {
namespace {

TEST(CancellationTokenTest, CopiesShareOneFlag)
{
    // Cancelling works through a const token because it changes the shared state and not the token
    // object.
    const CancellationToken dialog;
    const CancellationToken worker = dialog;
    EXPECT_FALSE(worker.isCancelled());
    EXPECT_NO_THROW(worker.throwIfCancelled());
    dialog.cancel();
    EXPECT_TRUE(worker.isCancelled());
    EXPECT_THROW(worker.throwIfCancelled(), CancelledException);
    // A default-constructed token gets a flag of its own, so the cancel above does not reach it.
    EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(CancellationTokenTest, CallbacksRunOnceInOrderAndFailuresAreIsolated)
{
    const CancellationToken token;
    QStringList calls;
    // The handles are held in variables because a discarded one would end its registration at
    // once.
    const auto first = token.onCancel([&] { calls << "first"; });
    const auto failing = token.onCancel([] { throw std::runtime_error("boom"); });
    const auto third = token.onCancel([&] { calls << "third"; });

    // Must exist before cancel(), which prints the message of the failing callback while it runs.
    test::ConsoleCapture console;
    token.cancel();
    // If the second cancel called the callbacks again, the list below would hold four entries.
    token.cancel();

    EXPECT_EQ(calls, QStringList({"first", "third"}));
    EXPECT_TRUE(console.contains("Error in cancellation callback: boom"));
}

TEST(CancellationTokenTest, EndedRegistrationsAreNotCalledAndLateOnesRunAtOnce)
{
    const CancellationToken token;
    QStringList calls;
    auto dropped = token.onCancel([&] { calls << "dropped"; });
    // Declared before the callback that resets it but filled after, so its callback is registered
    // later and is still waiting its turn when first ends it in the middle of the cancel.
    CancellationToken::Registration removedByFirst;
    const auto first = token.onCancel([&] {
        calls << "first";
        removedByFirst.reset();
    });
    removedByFirst = token.onCancel([&] { calls << "removed by first"; });
    {
        const auto scoped = token.onCancel([&] { calls << "scoped"; });
    }
    dropped.reset();

    token.cancel();
    // The token is already cancelled here, so the callback runs inside onCancel itself.
    const auto late = token.onCancel([&] { calls << "late"; });

    EXPECT_EQ(calls, QStringList({"first", "late"}));
}

TEST(CancellationTokenTest, AWorkerSeesTheCancelAndItsCallbackRunsOnTheCancellingThread)
{
    const CancellationToken token;
    std::atomic<int> steps = 0;
    std::thread worker([token, &steps] {
        try {
            while (true) {
                token.throwIfCancelled();
                ++steps;
                std::this_thread::yield();
            }
        } catch (const CancelledException&) {
        }
    });
    // Needs no atomic: the callback writes it on this thread, inside cancel().
    std::thread::id callbackThread;
    const auto registration = token.onCancel([&] { callbackThread = std::this_thread::get_id(); });
    // Proves that the worker is really looping before the cancel comes.
    while (steps.load() < 10)
        std::this_thread::yield();

    token.cancel();
    worker.join();

    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST(CancellationTokenTest, EndingARegistrationWaitsForItsRunningCallback)
{
    const CancellationToken token;
    std::atomic<bool> entered = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    auto registration = token.onCancel([&] {
        entered = true;
        while (!release.load())
            std::this_thread::yield();
        finished = true;
    });
    std::thread canceller([token] { token.cancel(); });
    // Ending the registration before the callback has started would just remove it, and finished
    // would stay false.
    while (!entered.load())
        std::this_thread::yield();

    // A real pause on another thread: reset() below should already be waiting when the callback
    // is let go, or a reset() that does not wait would pass too. Nothing observable says that it
    // waits, so there is no state to await instead; on a machine so slow that reset() has not
    // begun by then the test checks less, but never fails wrongly.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    registration.reset();
    // Read before the joins, so that only reset() can have waited for the callback.
    EXPECT_TRUE(finished.load());
    canceller.join();
    releaser.join();
}

}  // namespace
}  // namespace kt
