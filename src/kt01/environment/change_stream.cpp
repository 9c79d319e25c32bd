#include "kt01/environment/change_stream.h"

#include <QMetaObject>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

struct ChangeStream::Subscription::State {
    Listener listener;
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

ChangeStream::Subscription ChangeStream::listen(Listener listener)
{
    if (m_closed)
        return {};
    auto state = std::make_shared<Subscription::State>();
    state->listener = std::move(listener);
    state->fromSequence = m_nextSequence;
    m_listeners.push_back(state);
    return Subscription(std::move(state));
}

void ChangeStream::add(const DataChange& change)
{
    if (m_closed)
        throw StateError(QStringLiteral("Cannot add a change to a closed stream"));
    m_pending.emplace_back(change, m_nextSequence++);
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
        const auto [change, sequence] = std::move(m_pending.front());
        m_pending.pop_front();
        // A copy: a listener may subscribe or cancel while it is called.
        const auto listeners = m_listeners;
        for (const auto& state : listeners) {
            if (!state->active || sequence < state->fromSequence || !state->listener)
                continue;
            try {
                state->listener(change);
            } catch (const std::exception& error) {
                Console::print(QStringLiteral("Error in change listener: ") + QString::fromUtf8(error.what()));
            }
        }
    }
    std::erase_if(m_listeners, [](const auto& state) { return !state->active; });
}

}  // namespace kt
