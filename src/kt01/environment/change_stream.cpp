/*
 * Queues change records and errors together and hands them to listeners from the Qt event loop.
 * add and addError number each entry and arrange one queued call, in which deliverPending drains
 * the queue front to back. Closing the stream empties both the queue and the listener list, and
 * from then on adding raises.
 */
#include "kt01/environment/change_stream.h"

#include <utility>

#include <QMetaObject>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

ChangeStream::Subscription::Subscription(std::weak_ptr<Listeners> listeners, Listeners::Token token)
    : m_listeners(std::move(listeners))
    , m_token(token)
{
}

// The source's token becomes 0, so its destructor cancels nothing.
ChangeStream::Subscription::Subscription(Subscription&& other) noexcept
    : m_listeners(std::move(other.m_listeners))
    , m_token(std::exchange(other.m_token, 0))
{
}

ChangeStream::Subscription& ChangeStream::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The old listener must go first: once the token is overwritten, nothing could remove it.
        cancel();
        m_listeners = std::move(other.m_listeners);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void ChangeStream::Subscription::cancel()
{
    if (const std::shared_ptr<Listeners> listeners = m_listeners.lock(); listeners && m_token != 0)
        listeners->remove(m_token);
    m_listeners.reset();
    m_token = 0;
}

bool ChangeStream::Subscription::isActive() const
{
    const std::shared_ptr<Listeners> listeners = m_listeners.lock();
    return listeners && m_token != 0 && listeners->contains(m_token);
}

ChangeStream::ChangeStream()
    : m_context(std::make_unique<QObject>())
{
}

ChangeStream::~ChangeStream() = default;

ChangeStream::Subscription ChangeStream::listen(Listener listener, ErrorListener onError)
{
    if (m_closed)
        return {};
    // A listener hears only what is broadcast from now on.
    const std::uint64_t from = m_nextSequence;
    const Listeners::Token token =
        m_listeners->add([from, listener = std::move(listener), onError = std::move(onError)](const Pending& pending) {
            // With entries 0 and 1 already queued, from is 2: both are skipped and the next one
            // added is heard.
            if (pending.sequence < from)
                return;
            if (pending.change && listener)
                listener(*pending.change);
            else if (!pending.change && onError)
                onError(pending.error);
        });
    return Subscription(m_listeners, token);
}

void ChangeStream::add(const DataChange& change)
{
    enqueue({.change = change});
}

void ChangeStream::addError(const QString& error)
{
    enqueue({.error = error});
}

void ChangeStream::enqueue(Pending pending)
{
    if (m_closed)
        throw StateError(QStringLiteral("Cannot add a change to a closed stream"));
    pending.sequence = m_nextSequence++;
    m_pending.push_back(std::move(pending));
    scheduleDelivery();
}

void ChangeStream::close()
{
    // The flag also ends a deliverPending loop that is still running when one of its listeners
    // calls close.
    m_closed = true;
    m_pending.clear();
    m_listeners->clear();
}

void ChangeStream::scheduleDelivery()
{
    // One queued call drains the whole queue, so entries added before it runs need no second call.
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(
        m_context.get(), [this] { deliverPending(); }, Qt::QueuedConnection);
}

void ChangeStream::deliverPending()
{
    // Cleared before delivering, so an entry added by a listener can schedule a call of its own.
    m_deliveryScheduled = false;
    // A listener may end the document, and the stream with it.
    const std::weak_ptr<Listeners> alive = m_listeners;
    while (!m_pending.empty() && !m_closed) {
        // Moved out before delivery, so the entry stays valid when a listener adds to the queue or
        // clears it.
        const Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        m_listeners->deliver(
            [](const std::exception_ptr& error) {
                Console::print(QStringLiteral("Error in change listener: ") + errorText(error));
            },
            pending);
        // Tested before the loop condition, which reads members that are gone if a listener
        // destroyed the stream.
        if (alive.expired())
            return;
    }
}

}  // namespace kt
