/*
 * Supplies the time and timers behind one interface, in two forms. The system clock reads the real
 * time and wraps QTimer; the manual clock stands still until advance moves it, firing due timers
 * on the way from within that call. Clock::current picks the installed clock, or the system one
 * when none is set.
 */
#include "kt01/utils/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <tuple>

#include <QTimer>

namespace kt {
namespace {

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds delay, bool repeating, Clock::Callback callback)
        : m_timer(new QTimer)
        , m_callback(std::move(callback))
    {
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(delay);
        QObject::connect(m_timer, &QTimer::timeout, [this] {
            // The callback may destroy this handle: it runs from copies.
            const Clock::Callback callback = m_callback;
            // Shared with the lambda so it can tell, once the callback returns, whether this
            // handle still exists; writing m_firing after its destruction would touch freed
            // memory.
            const std::shared_ptr<bool> alive = m_alive;
            m_firing = true;
            callback();
            if (*alive)
                m_firing = false;
        });
        m_timer->start();
    }
    ~QtClockTimer() override
    {
        *m_alive = false;
        if (!m_firing) {
            delete m_timer;
            return;
        }
        // Destroyed from its own timeout: the timer is still inside its event handler.
        m_timer->stop();
        // The lambda captures this handle, so no further timeout may reach it while the timer
        // waits for its deferred deletion.
        m_timer->disconnect();
        m_timer->deleteLater();
    }
    void cancel() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
    Clock::Callback m_callback;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_firing = false;
};

class SystemClock : public Clock {
public:
    Timestamp now() const override
    {
        using namespace std::chrono;
        return Timestamp::fromMicroseconds(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, bool repeating, Callback callback) override
    {
        return std::make_unique<QtClockTimer>(delay, repeating, std::move(callback));
    }
};

// Read on any thread (Timestamp::now() stamps work done off the UI thread), set by tests.
std::atomic<Clock*> g_current = nullptr;

}  // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock& Clock::current()
{
    // Loaded once, so the null test and the returned reference use the same pointer even if
    // another thread swaps the clock in between.
    Clock* installed = g_current.load();
    return installed ? *installed : system();
}

// Returns the clock installed before, so the caller can put it back; null goes back to the system
// clock. The pointer is not owned.
Clock* Clock::setCurrent(Clock* clock)
{
    return g_current.exchange(clock);
}

struct ManualClock::Entry {
    qint64 dueMicros = 0;
    qint64 intervalMicros = 0;
    bool repeating = false;
    bool active = true;
    std::uint64_t sequence = 0;
    Callback callback;
};

// Holds its entry weakly, so a handle may outlive the entry or the whole clock: cancel then does
// nothing and isActive answers false.
class ManualClock::Handle : public ClockTimer {
public:
    explicit Handle(std::shared_ptr<Entry> entry)
        : m_entry(std::move(entry))
    {
    }
    ~Handle() override { cancel(); }
    void cancel() override
    {
        if (const auto entry = m_entry.lock())
            entry->active = false;
    }
    bool isActive() const override
    {
        const auto entry = m_entry.lock();
        return entry && entry->active;
    }

private:
    std::weak_ptr<Entry> m_entry;
};

ManualClock::ManualClock(Timestamp start)
    : m_now(start)
{
}

ManualClock::~ManualClock() = default;

std::unique_ptr<ClockTimer> ManualClock::startTimer(std::chrono::milliseconds delay, bool repeating, Callback callback)
{
    auto entry = std::make_shared<Entry>();
    // A repeating timer gets at least 1 ms; with 0 its due time would never move on and advance
    // would loop forever. A one-shot may have 0 and fires at the next advance, even one by 0 ms.
    entry->intervalMicros = std::max<qint64>(delay.count(), repeating ? 1 : 0) * 1000;
    entry->dueMicros = m_now.microsecondsSinceEpoch() + entry->intervalMicros;
    entry->repeating = repeating;
    entry->sequence = m_nextSequence++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<Handle>(entry);
}

// Picks the earliest active entry due at or before the limit; equal due times go to the lower
// sequence number, the one scheduled first.
ManualClock::Entry* ManualClock::nextDue(Timestamp until) const
{
    Entry* best = nullptr;
    for (const auto& entry : m_entries) {
        if (!entry->active || entry->dueMicros > until.microsecondsSinceEpoch())
            continue;
        if (!best || std::tie(entry->dueMicros, entry->sequence) < std::tie(best->dueMicros, best->sequence))
            best = entry.get();
    }
    return best;
}

// Steps the time from one due moment to the next, so a callback reads its own due time as now. A
// 100 ms repeating timer started at 0 and advanced by 250 fires at 100 and 200, and the clock ends
// at 250. The search restarts after each callback, so a timer started by one also fires if it
// falls due within the span.
void ManualClock::advance(std::chrono::milliseconds by)
{
    const Timestamp until = Timestamp::fromMicroseconds(m_now.microsecondsSinceEpoch() + by.count() * 1000);
    while (Entry* entry = nextDue(until)) {
        m_now = Timestamp::fromMicroseconds(entry->dueMicros);
        // Held while the callback runs: it may cancel its own handle.
        const auto keep = std::find_if(m_entries.begin(), m_entries.end(),
            [entry](const std::shared_ptr<Entry>& candidate) { return candidate.get() == entry; });
        const std::shared_ptr<Entry> held = *keep;
        // Settled before the callback runs, so a cancel from inside it is not undone afterwards.
        // The new sequence number puts a repeating timer behind others already waiting for the
        // same moment.
        if (held->repeating) {
            held->dueMicros += held->intervalMicros;
            held->sequence = m_nextSequence++;
        } else {
            held->active = false;
        }
        const Callback callback = held->callback;
        callback();
    }
    m_now = until;
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& entry) { return !entry->active; });
}

int ManualClock::activeTimerCount() const
{
    // Counts flags, not entries, because a cancelled timer stays in the list until the next
    // advance ends.
    return static_cast<int>(std::count_if(
        m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& entry) { return entry->active; }));
}

}  // namespace kt
