// Work that must not hold the event loop (serialising a large model, the blocking native solve,
// parsing an imported file) runs on a thread of its own, and the awaiting coroutine resumes on
// its own thread with the result or the error. The work owns what it reads: it shares nothing
// with the caller, and what it captured is released on the worker, so freeing a large model
// costs the caller nothing. Work that can be stopped captures a CancellationToken and calls its
// throwIfCancelled between steps; the awaiting coroutine then receives CancelledException.
//
//     QCoro::Task<Parsed> parsing = runInWorker<Parsed>([path] { return parse(path); });
//     Parsed parsed = co_await std::move(parsing);
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace kt {

// Lives in the thread that started a worker; the worker's queued call tells it there that the
// work is done. Shared by the worker and the awaiting coroutine, so neither outlives it.
class WorkerRelay : public QObject {
    Q_OBJECT
public:
    // Released from either thread; destroyed on its own thread.
    static std::shared_ptr<WorkerRelay> create();
    // Called on the worker: emits delivered on the relay's thread.
    static void deliverLater(const std::shared_ptr<WorkerRelay>& relay);

Q_SIGNALS:
    void delivered();
};

// Runs work on a new thread; completes on the calling thread with its value or its error. The
// work keeps running when the awaiting coroutine is dropped; its result is then discarded.
template <typename T>
QCoro::Task<T> runInWorker(std::function<T()> work)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    const std::shared_ptr<WorkerRelay> relay = WorkerRelay::create();
    const auto outcome = std::make_shared<Outcome>();
    std::thread([relay, outcome, work = std::move(work)]() mutable {
        try {
            outcome->value = work();
        } catch (...) {
            outcome->error = std::current_exception();
        }
        work = nullptr;
        WorkerRelay::deliverLater(relay);
    }).detach();

    co_await qCoro(relay.get(), &WorkerRelay::delivered);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

}  // namespace kt
