/*
 * Runs callbacks when a shared flag is set. Copies of a token and its registrations hold the same
 * State: onCancel queues an entry, reset takes it out, and cancel sets the flag and then empties
 * the queue under the lock.
 */
#include "kt01/utils/cancellation_token.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "kt01/utils/console.h"

namespace kt {

// The lock is held while callbacks run, so ending a registration waits for its callback. It is
// recursive so a callback may register or end registrations of the same token.
struct CancellationToken::State {
    struct Entry {
        std::uint64_t id;
        std::function<void()> callback;
    };

    // Atomic so that a worker can poll it without the mutex, which cancel holds for as long as its
    // callbacks run.
    std::atomic<bool> cancelled = false;
    std::recursive_mutex mutex;
    std::vector<Entry> callbacks;
    std::uint64_t nextId = 1;
};

namespace {

void runCallback(const std::function<void()>& callback)
{
    try {
        callback();
    } catch (...) {
        Console::print(QStringLiteral("Error in cancellation callback: ") + errorText(std::current_exception()));
    }
}

}  // namespace

CancellationToken::Registration::Registration(std::shared_ptr<State> state, std::uint64_t id)
    : m_state(std::move(state))
    , m_id(id)
{
}

CancellationToken::Registration::Registration(Registration&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
{
}

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void CancellationToken::Registration::reset()
{
    if (!m_state)
        return;
    {
        const std::lock_guard lock(m_state->mutex);
        // Finds nothing when cancel has already taken the entry out, which is harmless.
        std::erase_if(m_state->callbacks, [this](const State::Entry& entry) { return entry.id == m_id; });
    }
    // Released after the lock's scope: this may be the last reference, and the mutex must not be
    // destroyed while locked.
    m_state.reset();
    m_id = 0;
}

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel() const
{
    // Only the first caller gets past the exchange. A second one returns at once, possibly while
    // the callbacks are still running on the first thread.
    if (m_state->cancelled.exchange(true))
        return;
    const std::lock_guard lock(m_state->mutex);
    // Taken one at a time, so a callback may still end the registrations of those after it.
    while (!m_state->callbacks.empty()) {
        const std::function<void()> callback = std::move(m_state->callbacks.front().callback);
        m_state->callbacks.erase(m_state->callbacks.begin());
        runCallback(callback);
    }
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledException(QStringLiteral("The operation was cancelled."));
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        const std::lock_guard lock(m_state->mutex);
        // Tested under the lock. As cancel sets the flag before locking, a false here means its
        // drain is still to come and will find this entry.
        if (!m_state->cancelled.load()) {
            const std::uint64_t id = m_state->nextId++;
            m_state->callbacks.push_back({id, std::move(callback)});
            return Registration(m_state, id);
        }
    }
    runCallback(callback);
    return {};
}

}  // namespace kt
