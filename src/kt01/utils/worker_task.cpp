#include "kt01/utils/worker_task.h"

#include <atomic>
#include <list>
#include <map>
#include <thread>

#include <QCoreApplication>
#include <QEvent>

namespace kt {

namespace {

// Every worker thread with the mark it sets as its body ends. Threads that have ended are joined
// when the next one starts, so the list holds only those still running or about to end.
class WorkerThreads {
public:
    static WorkerThreads& instance()
    {
        static WorkerThreads threads;
        return threads;
    }

    ~WorkerThreads() { joinAll(); }

    void start(std::function<void()> body)
    {
        std::call_once(m_hooked, [] { qAddPostRoutine(worker_threads::joinAll); });
        std::list<Worker> ended;
        {
            const std::lock_guard lock(m_mutex);
            for (auto worker = m_workers.begin(); worker != m_workers.end();) {
                const auto next = std::next(worker);
                if (worker->ended->load())
                    ended.splice(ended.end(), m_workers, worker);
                worker = next;
            }
            auto endedMark = std::make_shared<std::atomic<bool>>(false);
            std::thread thread([body = std::move(body), endedMark]() mutable {
                body();
                body = nullptr;
                endedMark->store(true);
            });
            m_workers.push_back(Worker{std::move(thread), std::move(endedMark)});
        }
        for (Worker& worker : ended)
            worker.thread.join();
    }

    std::uint64_t addStop(std::function<void()> stop)
    {
        const std::lock_guard lock(m_stopsMutex);
        m_stops.emplace(++m_lastStopId, std::move(stop));
        return m_lastStopId;
    }

    void removeStop(std::uint64_t id)
    {
        const std::lock_guard lock(m_stopsMutex);
        m_stops.erase(id);
    }

    void joinAll()
    {
        {
            // Under the lock: a stop's owner unregisters, and then frees what the stop uses, only
            // once the stop has returned.
            const std::lock_guard lock(m_stopsMutex);
            for (const auto& [id, stop] : m_stops)
                stop();
        }
        std::list<Worker> workers;
        {
            const std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (Worker& worker : workers)
            worker.thread.join();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    std::once_flag m_hooked;
    std::mutex m_mutex;
    std::list<Worker> m_workers;
    std::mutex m_stopsMutex;
    std::map<std::uint64_t, std::function<void()>> m_stops;
    std::uint64_t m_lastStopId = 0;
};

QEvent::Type deliveredEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type progressEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A worker's report, carried to the relay's thread.
class ProgressEvent : public QEvent {
public:
    ProgressEvent(int done, int total)
        : QEvent(progressEvent())
        , done(done)
        , total(total)
    {
    }
    const int done;
    const int total;
};

}  // namespace

namespace worker_threads {

void start(std::function<void()> body)
{
    WorkerThreads::instance().start(std::move(body));
}

void joinAll()
{
    WorkerThreads::instance().joinAll();
}

StopAtExit::StopAtExit(std::function<void()> stop)
    : m_id(WorkerThreads::instance().addStop(std::move(stop)))
{
}

StopAtExit::~StopAtExit()
{
    WorkerThreads::instance().removeStop(m_id);
}

}  // namespace worker_threads

void WorkerRelay::Handoff::deliver()
{
    // Posting under the lock: the relay closes the handoff under it before it is destroyed, and
    // its destruction drops an event posted before that.
    const std::lock_guard lock(m_mutex);
    if (m_relay)
        QCoreApplication::postEvent(m_relay, new QEvent(deliveredEvent()));
}

void WorkerRelay::Handoff::report(int done, int total)
{
    const std::lock_guard lock(m_mutex);
    if (m_relay)
        QCoreApplication::postEvent(m_relay, new ProgressEvent(done, total));
}

WorkerRelay::WorkerRelay()
    : m_handoff(std::make_shared<Handoff>())
{
    m_handoff->m_relay = this;
}

WorkerRelay::~WorkerRelay()
{
    const std::lock_guard lock(m_handoff->m_mutex);
    m_handoff->m_relay = nullptr;
}

void WorkerRelay::customEvent(QEvent* event)
{
    if (event->type() == deliveredEvent()) {
        Q_EMIT delivered();
    } else if (event->type() == progressEvent()) {
        const auto* report = static_cast<const ProgressEvent*>(event);
        Q_EMIT progressed(report->done, report->total);
    }
}

}  // namespace kt
