/*
 * Queues callbacks for a single worker thread that the first post() starts. m_mutex guards the
 * queue, the closing flag and the thread's start; callbacks themselves run without it.
 */
#include "deferred_release.h"

#include <system_error>

namespace ktsolver {

DeferredRelease& DeferredRelease::instance()
{
    static DeferredRelease release;
    return release;
}

void DeferredRelease::post(std::function<void()> release)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_closing) {
            try {
                if (!m_thread.joinable())
                    m_thread = std::thread([this] { work(); });
                // Moved only after the thread has started: if starting throws, release is still
                // intact for the call below.
                m_pending.push_back(std::move(release));
                m_wake.notify_one();
                return;
            } catch (const std::system_error&) {
                // No thread to be had: release here below.
            }
        }
    }
    release();
}

DeferredRelease::~DeferredRelease()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        m_wake.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void DeferredRelease::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_closing || !m_pending.empty(); });
        if (m_pending.empty())
            return;  // closing, and nothing left to release
        std::function<void()> release = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        release();
        // Destroys the captured objects while the mutex is still free, so a slow destructor does
        // not block post().
        release = nullptr;
        lock.lock();
    }
}

}  // namespace ktsolver
