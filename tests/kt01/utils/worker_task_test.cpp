#include "kt01/utils/worker_task.h"

#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {
namespace {

using test::waitForTask;

TEST(WorkerTaskTest, WorkRunsOnAnotherThreadAndTheValueArrivesOnTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    std::thread::id resumed;
    const auto awaiting = [&]() -> QCoro::Task<int> {
        QCoro::Task<int> working = runInWorker<int>([&worker] {
            worker = std::this_thread::get_id();
            return 42;
        });
        const int value = co_await std::move(working);
        resumed = std::this_thread::get_id();
        co_return value;
    };

    EXPECT_EQ(waitForTask(awaiting()), 42);
    EXPECT_NE(worker, caller);
    EXPECT_EQ(resumed, caller);
}

TEST(WorkerTaskTest, AnErrorOfTheWorkReachesTheAwaitingCoroutine)
{
    QCoro::Task<int> failing = runInWorker<int>([]() -> int { throw FormatException(QStringLiteral("bad input")); });
    try {
        waitForTask(std::move(failing));
        FAIL() << "no error";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("bad input"));
    }
}

TEST(WorkerTaskTest, WhatTheWorkCapturedIsReleasedOnTheWorker)
{
    struct Marker {
        std::thread::id* releasedOn = nullptr;
        ~Marker() { *releasedOn = std::this_thread::get_id(); }
    };
    std::thread::id releasedOn;
    auto marker = std::make_shared<Marker>();
    marker->releasedOn = &releasedOn;
    QCoro::Task<int> working = runInWorker<int>([marker = std::move(marker)] { return 1; });
    waitForTask(std::move(working));
    EXPECT_NE(releasedOn, std::thread::id());
    EXPECT_NE(releasedOn, std::this_thread::get_id());
}

TEST(WorkerTaskTest, CancelledWorkEndsWithCancelledException)
{
    const CancellationToken token;
    QCoro::Task<int> working = runInWorker<int>([token]() -> int {
        while (true) {
            token.throwIfCancelled();
            std::this_thread::yield();
        }
    });
    token.cancel();
    EXPECT_THROW(waitForTask(std::move(working)), CancelledException);
}

}  // namespace
}  // namespace kt
