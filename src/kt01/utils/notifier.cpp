/*
 * Passes notifications on to the registered callbacks, at once or, while holds are counted, when
 * the last hold ends. Subscriptions reach the notifier through a weak pointer to a shared cell
 * with its address; the cell goes with the notifier, so a subscription that ends later finds
 * nothing to remove.
 */
#include "kt01/utils/notifier.h"

#include <exception>
#include <utility>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

Notifier::Token Notifier::addListener(Callback callback)
{
    // Token 0 means no registration: subscribe and Subscription test for it.
    if (m_disposed)
        return 0;
    return m_listeners.add(std::move(callback));
}

Subscription Notifier::subscribe(Callback callback)
{
    const Token token = addListener(std::move(callback));
    if (token == 0)
        return Subscription();
    if (!m_self)
        m_self = std::make_shared<Notifier*>(this);
    return Subscription(m_self, token);
}

void Notifier::removeListener(Token token)
{
    m_listeners.remove(token);
}

void Notifier::notifyListeners()
{
    if (m_holds > 0) {
        m_heldNotification = true;
        return;
    }
    callListeners();
}

void Notifier::callListeners()
{
    // Nothing may touch the notifier after this call, since a callback may have destroyed it.
    m_listeners.deliver([](const std::exception_ptr& error) {
        Console::print(QStringLiteral("Error in listener callback: ") + errorText(error));
    });
}

void Notifier::dispose()
{
    m_listeners.clear();
    m_disposed = true;
}

NotificationHold::NotificationHold(Notifier& notifier)
    : m_notifier(notifier)
{
    ++m_notifier.m_holds;
}

NotificationHold::~NotificationHold()
{
    // With two holds in force, the inner one takes the count from 2 to 1 and leaves the remembered
    // notification to the outer one. The flag is cleared before the listeners run, so a
    // notification they ask for under a new hold is remembered afresh.
    if (--m_notifier.m_holds > 0 || !std::exchange(m_notifier.m_heldNotification, false))
        return;
    // The steps under the hold have run whatever a subclass does on notifying; what is left is
    // telling the listeners.
    m_notifier.callListeners();
}

Subscription::Subscription(std::weak_ptr<Notifier*> notifier, Notifier::Token token)
    : m_notifier(std::move(notifier))
    , m_token(token)
{
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_notifier(std::move(other.m_notifier))
    , m_token(std::exchange(other.m_token, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The old registration goes first; once its token is overwritten, nothing here could
        // remove it.
        reset();
        m_notifier = std::move(other.m_notifier);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void Subscription::reset()
{
    if (const std::shared_ptr<Notifier*> notifier = m_notifier.lock(); notifier && m_token != 0)
        (*notifier)->removeListener(m_token);
    m_notifier.reset();
    m_token = 0;
}

bool Subscription::isActive() const
{
    if (m_token == 0)
        return false;
    const std::shared_ptr<Notifier*> notifier = m_notifier.lock();
    if (!notifier)
        return false;
    // A disposed notifier still lives but has dropped its callbacks, so the list has the last
    // word.
    return (*notifier)->hasListener(m_token);
}

}  // namespace kt
