/*
 * Checks an object that gathers requests and runs its function later from the Qt event loop. The
 * tests turn the loop by hand with processEvents(), so the counter can be read before and after
 * each turn.
 */
#include "kt01/utils/coalesced_call.h"

#include <stdexcept>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/console_capture.h"

using kt::CoalescedCall;

// Asked for any number of times, the call runs once, at the next turn of the event loop, and can
// be asked for again afterwards.
TEST(CoalescedCall, RunsOncePerTurnOfTheEventLoop)
{
    int calls = 0;
    CoalescedCall call([&] { ++calls; });
    for (int i = 0; i < 100; ++i)
        call.request();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(call.isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.isPending());
    // A turn without a new request must not run the function again.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    call.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
}

TEST(CoalescedCall, ACancelledOrDroppedCallNeverRuns)
{
    int calls = 0;
    {
        CoalescedCall call([&] { ++calls; });
        call.request();
        call.cancel();
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 0);
        // Leaves a request pending as the object goes out of scope; the turn after the block would
        // run it if destruction did not drop it.
        call.request();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(CoalescedCall, AFailureIsLoggedAndTheNextRequestStillRuns)
{
    kt::test::ConsoleCapture console;
    int calls = 0;
    CoalescedCall call([&] {
        // Only the first run throws, so the second shows that a failure does not block later
        // requests.
        if (++calls == 1)
            throw std::runtime_error("rebuild failed");
    });
    call.request();
    QCoreApplication::processEvents();
    EXPECT_TRUE(console.contains("Error in a coalesced call: rebuild failed"));
    call.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
}
