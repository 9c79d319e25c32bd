// Work that must not hold the event loop (serialising a large model, the blocking native solve,
// parsing an imported file, painting and writing an export) runs on a thread of its own, and the
// awaiting coroutine resumes on its own thread with the result or the error. The work owns what it reads: it shares nothing
// with the caller, and what it captured is released on the worker, so freeing a large model
// costs the caller nothing. Work that can be stopped captures a CancellationToken and calls its
// throwIfCancelled between steps; the awaiting coroutine then receives CancelledException.
//
//     QCoro::Task<Parsed> parsing = runInWorker<Parsed>([path] { return parse(path); });
//     Parsed parsed = co_await std::move(parsing);
//
// Work that takes a while tells the awaiting side how far it has come through a WorkerProgress;
// the reports arrive on the awaiting thread, in order, before the result:
//
//     runInWorker<QByteArray>([document](const WorkerProgress& progress) { ... progress.report(page, pages); },
//         [dialog](int done, int total) { dialog->showProgress(done, total); });
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "kt01/utils/cancellation_token.h"

namespace kt {

// The threads runInWorker starts. None is left to run on its own: the application object's
// destruction waits for every worker still running, so no worker outlives the Qt state it
// reports to, nor the statics its work reads while the process ends.
namespace worker_threads {

// Runs body on a new thread.
void start(std::function<void()> body);

// Waits until every worker started so far has ended (the application object's destruction
// calls it; so does the end of a process without one). The stops registered with StopAtExit run
// first, so that blocking work which only ends when told (a native solve) does not hold the exit.
void joinAll();

// While it lives, the given stop runs when the application ends, before the workers are waited
// for. Its destruction waits for a stop that is running, so the stop may use what the work owns
// (a loaded library) until then.
class StopAtExit {
public:
    explicit StopAtExit(std::function<void()> stop);
    ~StopAtExit();
    StopAtExit(const StopAtExit&) = delete;
    StopAtExit& operator=(const StopAtExit&) = delete;

private:
    std::uint64_t m_id;
};

}  // namespace worker_threads

// Lives in the awaiting coroutine, on that coroutine's thread, and tells it there that the work
// is done. The worker never owns it: it reaches it only through the handoff, which the relay
// closes before it goes, so a worker that ends later reports to nothing.
class WorkerRelay : public QObject {
    Q_OBJECT
public:
    // What a worker holds of its relay; shared by the worker and the relay.
    class Handoff {
    public:
        // Called on the worker: delivered is emitted on the relay's thread, unless the relay is gone.
        void deliver();
        // Called on the worker: progressed is emitted on the relay's thread, unless the relay is gone.
        void report(int done, int total);

    private:
        friend class WorkerRelay;
        std::mutex m_mutex;
        WorkerRelay* m_relay = nullptr;
    };

    WorkerRelay();
    ~WorkerRelay() override;

    const std::shared_ptr<Handoff>& handoff() const { return m_handoff; }

Q_SIGNALS:
    void delivered();
    // A worker's report of how far it has come.
    void progressed(int done, int total);

protected:
    void customEvent(QEvent* event) override;

private:
    const std::shared_ptr<Handoff> m_handoff;
};

// What a worker holds to report how far it has come; reports made after the awaiting coroutine
// has gone reach nothing. Copyable, and may be used from any thread.
class WorkerProgress {
public:
    explicit WorkerProgress(std::shared_ptr<WorkerRelay::Handoff> handoff)
        : m_handoff(std::move(handoff))
    {
    }
    void report(int done, int total) const { m_handoff->report(done, total); }

private:
    std::shared_ptr<WorkerRelay::Handoff> m_handoff;
};

// Runs work on a new thread; completes on the calling thread with its value or its error. The
// work keeps running when the awaiting coroutine is dropped; its result is then discarded. Each
// report of the work's progress calls onProgress on the calling thread, before the result
// arrives. Given a token to abandon the work on, the task completes with CancelledException as
// soon as the token is cancelled, without waiting for the work: the work stops at its own next
// look at the token, and frees what it built, on its own thread. Only for work that leaves
// nothing behind but its result.
template <typename T>
QCoro::Task<T> runInWorker(std::function<T(const WorkerProgress&)> work, std::function<void(int, int)> onProgress,
    std::optional<CancellationToken> abandonOn = std::nullopt)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    WorkerRelay relay;
    if (onProgress)
        QObject::connect(&relay, &WorkerRelay::progressed, &relay, std::move(onProgress));
    const auto outcome = std::make_shared<Outcome>();
    worker_threads::start([handoff = relay.handoff(), outcome, work = std::move(work)]() mutable {
        try {
            outcome->value = work(WorkerProgress(handoff));
        } catch (...) {
            outcome->error = std::current_exception();
        }
        work = nullptr;
        handoff->deliver();
    });

    // Ended before the relay, so that a cancel never reaches a relay that is gone.
    CancellationToken::Registration abandon;
    if (abandonOn)
        abandon = abandonOn->onCancel([handoff = relay.handoff()] { handoff->deliver(); });
    co_await qCoro(&relay, &WorkerRelay::delivered);
    // Woken by the cancel, the outcome may still be being written by the work: it is not read.
    if (abandonOn)
        abandonOn->throwIfCancelled();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

// Runs work that reports no progress on a new thread, as above.
template <typename T>
QCoro::Task<T> runInWorker(std::function<T()> work)
{
    return runInWorker<T>([work = std::move(work)](const WorkerProgress&) mutable { return work(); }, {});
}

// Runs work that reports no progress on a new thread, abandoned once the token is cancelled, as
// above.
template <typename T>
QCoro::Task<T> runInWorkerUntilCancelled(std::function<T()> work, CancellationToken cancellation)
{
    return runInWorker<T>(
        [work = std::move(work)](const WorkerProgress&) mutable { return work(); }, {}, std::move(cancellation));
}

// Destroys what it is handed on a worker: a structure of millions of small blocks (the tables of
// a search stopped in its middle, on 12,000 sessions) held the event loop 140-150 ms to free. The
// object's destruction must touch nothing that belongs to the calling thread.
template <typename T>
void releaseOnWorker(std::unique_ptr<T> owned)
{
    if (!owned)
        return;
    try {
        worker_threads::start([released = std::shared_ptr<T>(std::move(owned))] {});
    } catch (const std::system_error&) {
        // No thread to be had: the object is freed here as the error unwinds, as it was before.
    }
}

}  // namespace kt
