#include "kt01/utils/worker_task.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

TEST(WorkerTaskTest, ProgressReportsArriveOnTheCallerInOrderBeforeTheResult)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::pair<int, int>> reports;
    bool reportedOnCaller = true;
    std::size_t reportsBeforeResult = 0;
    const auto awaiting = [&]() -> QCoro::Task<int> {
        QCoro::Task<int> working = runInWorker<int>(
            [](const WorkerProgress& progress) {
                for (int done = 1; done <= 5; ++done)
                    progress.report(done, 5);
                return 7;
            },
            [&](int done, int total) {
                reportedOnCaller = reportedOnCaller && std::this_thread::get_id() == caller;
                reports.emplace_back(done, total);
            });
        const int value = co_await std::move(working);
        reportsBeforeResult = reports.size();
        co_return value;
    };
    EXPECT_EQ(waitForTask(awaiting()), 7);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(reportsBeforeResult, 5U);
    EXPECT_TRUE(reportedOnCaller);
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

// What is handed over to be freed is destroyed on a worker, not on the caller; nothing handed over
// is nothing to do.
TEST(WorkerTaskTest, AnObjectHandedOverIsFreedOnAWorker)
{
    struct Marker {
        std::atomic<std::thread::id>* releasedOn = nullptr;
        ~Marker() { releasedOn->store(std::this_thread::get_id()); }
    };
    std::atomic<std::thread::id> releasedOn;
    auto marker = std::make_unique<Marker>();
    marker->releasedOn = &releasedOn;
    releaseOnWorker(std::move(marker));
    releaseOnWorker(std::unique_ptr<Marker>());
    worker_threads::joinAll();
    EXPECT_NE(releasedOn.load(), std::thread::id());
    EXPECT_NE(releasedOn.load(), std::this_thread::get_id());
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

// Work abandoned on a cancel ends the wait at once, while the work itself is still busy; the
// work's later result reaches nothing.
TEST(WorkerTaskTest, AbandonedWorkEndsTheWaitAtOnceWhileTheWorkGoesOn)
{
    const CancellationToken token;
    std::atomic<bool> release = false;
    std::atomic<bool> ended = false;
    QCoro::Task<int> working = runInWorkerUntilCancelled<int>(
        [&release, &ended]() -> int {
            // Looks at no token: a stage that only ends when it is done.
            while (!release.load())
                std::this_thread::yield();
            ended = true;
            return 1;
        },
        token);
    token.cancel();
    EXPECT_THROW(waitForTask(std::move(working)), CancelledException);
    EXPECT_FALSE(ended.load());
    release = true;
    worker_threads::joinAll();
    EXPECT_TRUE(ended.load());
    QCoreApplication::sendPostedEvents();
}

// Not cancelled, the same work gives its value as usual.
TEST(WorkerTaskTest, WorkThatCouldBeAbandonedGivesItsValueWhenNotCancelled)
{
    const CancellationToken token;
    EXPECT_EQ(waitForTask(runInWorkerUntilCancelled<int>([] { return 5; }, token)), 5);
}

TEST(WorkerTaskTest, WorkEndingAfterItsRelayIsGoneReachesNothing)
{
    bool delivered = false;
    std::shared_ptr<WorkerRelay::Handoff> handoff;
    {
        WorkerRelay relay;
        QObject::connect(&relay, &WorkerRelay::delivered, [&delivered] { delivered = true; });
        handoff = relay.handoff();
    }
    std::thread([handoff] { handoff->deliver(); }).join();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(WorkerTaskTest, JoinAllWaitsForEveryWorkerStillRunning)
{
    std::atomic<int> ended = 0;
    std::atomic<bool> release = false;
    const auto work = [&ended, &release] {
        while (!release.load())
            std::this_thread::yield();
        ++ended;
        return 0;
    };
    // The awaiting coroutines wait for an event loop that does not run here.
    QCoro::Task<int> first = runInWorker<int>(work);
    QCoro::Task<int> second = runInWorker<int>(work);
    release = true;
    worker_threads::joinAll();
    EXPECT_EQ(ended.load(), 2);
    EXPECT_EQ(waitForTask(std::move(first)) + waitForTask(std::move(second)), 0);
}

// Work that ends only when told (a native solve) is told by its stop before the workers are
// waited for; a stop whose owner is gone is not run.
TEST(WorkerTaskTest, JoinAllRunsTheRegisteredStopsBeforeWaiting)
{
    std::atomic<bool> registered = false;
    std::atomic<bool> stopped = false;
    int staleStops = 0;
    {
        const worker_threads::StopAtExit gone([&staleStops] { ++staleStops; });
    }
    QCoro::Task<int> blocking = runInWorker<int>([&registered, &stopped] {
        const worker_threads::StopAtExit stop([&stopped] { stopped = true; });
        registered = true;
        while (!stopped.load())
            std::this_thread::yield();
        return 7;
    });
    while (!registered.load())
        std::this_thread::yield();
    worker_threads::joinAll();
    EXPECT_TRUE(stopped.load());
    EXPECT_EQ(staleStops, 0);
    EXPECT_EQ(waitForTask(std::move(blocking)), 7);
}

// The second half of the next test, in a process of its own: work that is still running when the
// test program returns from main, and writes its mark only after that.
constexpr const char* kLateMarkVariable = "KT_TEST_WORKER_LATE_MARK";

TEST(WorkerTaskTest, TheApplicationEndsOnlyAfterItsWorkersAndWithoutACrash)
{
    const QString mark = qEnvironmentVariable(kLateMarkVariable);
    if (!mark.isEmpty()) {
        // Never awaited: the awaiting coroutine is still suspended when the application goes.
        // The work really takes time (a real thread in a real process), so that main returns
        // before it is done.
        static QCoro::Task<int> pending = runInWorker<int>([mark] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QFile file(mark);
            return file.open(QIODevice::WriteOnly) ? 1 : 0;
        });
        return;
    }
    const QTemporaryDir dir;
    const QString markPath = dir.filePath(QStringLiteral("late.mark"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLateMarkVariable), markPath);
    // A sharded run would hand the child its shard too, where the one test it is asked for may
    // not fall.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=WorkerTaskTest.TheApplicationEndsOnlyAfterItsWorkersAndWithoutACrash")});
    ASSERT_TRUE(child.waitForFinished(60'000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(markPath));
}

}  // namespace
}  // namespace kt
