#include "kt01/environment/change_stream.h"

#include <QMetaObject>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

struct ChangeStream::Subscription::State {
    Listener listener;
    ErrorListener onError;
    // The first broadcast sequence number this listener hears.
    std::uint64_t fromSequence = 0;
    bool active = true;
};

ChangeStream::Subscription::Subscription(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

ChangeStream::Subscription::Subscription(Subscription&& other) noexcept
    : m_state(std::move(other.m_state))
{
}

ChangeStream::Subscription& ChangeStream::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void ChangeStream::Subscription::cancel()
{
    if (m_state) {
        m_state->active = false;
        m_state->listener = nullptr;
        m_state->onError = nullptr;
        m_state.reset();
    }
}

bool ChangeStream::Subscription::isActive() const
{
    return m_state && m_state->active;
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
    auto state = std::make_shared<Subscription::State>();
    state->listener = std::move(listener);
    state->onError = std::move(onError);
    state->fromSequence = m_nextSequence;
    m_listeners.push_back(state);
    return Subscription(std::move(state));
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
    m_closed = true;
    m_pending.clear();
    for (const auto& state : m_listeners)
        state->active = false;
    m_listeners.clear();
}

void ChangeStream::scheduleDelivery()
{
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(
        m_context.get(), [this] { deliverPending(); }, Qt::QueuedConnection);
}

void ChangeStream::deliverPending()
{
    m_deliveryScheduled = false;
    while (!m_pending.empty() && !m_closed) {
        const Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        // A copy: a listener may subscribe or cancel while it is called.
        const auto listeners = m_listeners;
        for (const auto& state : listeners) {
            if (!state->active || pending.sequence < state->fromSequence)
                continue;
            try {
                if (pending.change && state->listener)
                    state->listener(*pending.change);
                else if (!pending.change && state->onError)
                    state->onError(pending.error);
            } catch (const std::exception& error) {
                Console::print(QStringLiteral("Error in change listener: ") + QString::fromUtf8(error.what()));
            }
        }
    }
    std::erase_if(m_listeners, [](const auto& state) { return !state->active; });
}

}  // namespace kt
