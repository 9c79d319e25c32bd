// A plain observable: an ordered list of argument-less callbacks, each removable by its token,
// delivered by the rule of `CallbackList`. Model objects, wish grids, the time monitor and the
// message bus notify through it.
// Subscription is the scoped form of a registration: it removes its callback when it goes out of
// scope, so a panel that holds one cannot be called after it is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kt01/utils/callback_list.h"

namespace kt {

class NotificationHold;
class Subscription;

class Notifier {
public:
    using Callback = CallbackList<>::Callback;
    using Token = CallbackList<>::Token;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // Registers a callback; the same function may be registered twice and is then called twice.
    Token addListener(Callback callback);
    // Registers a callback for as long as the returned subscription lives. An empty subscription
    // when the notifier is disposed.
    [[nodiscard]] Subscription subscribe(Callback callback);
    // Removes the registration with this token; unknown tokens are ignored.
    void removeListener(Token token);
    // Calls every callback registered at the time of the call, in registration order. A callback
    // that throws is logged and the next one is still called. Callbacks removed during the walk
    // are skipped; a callback may even destroy the notifier. While a NotificationHold holds the notifier, the call is only remembered. Virtual,
    // so a subclass that must react to its own changes (a session marks its resources stale) does
    // so however it is reached.
    virtual void notifyListeners();
    // Drops every callback; a disposed notifier accepts no new listeners.
    void dispose();

    bool isDisposed() const { return m_disposed; }
    bool hasListener(Token token) const { return m_listeners.contains(token); }
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    friend class NotificationHold;
    void callListeners();

    CallbackList<> m_listeners;
    // The holds in force, and whether a notification was asked for under them.
    int m_holds = 0;
    bool m_heldNotification = false;
    bool m_disposed = false;
    // Subscriptions watch this to learn that the notifier is gone before they end. Made at the
    // first subscription: most model objects never have one, and a large school holds
    // hundreds of thousands of them.
    std::shared_ptr<Notifier*> m_self;
};

// Holds a notifier's notifications while it lives: an operation that would notify once per step
// (a session added, a slot split on each day) notifies once, when the outermost hold on the
// notifier ends, and not at all when no step asked to. The notifier must outlive the hold.
class NotificationHold {
public:
    explicit NotificationHold(Notifier& notifier);
    ~NotificationHold();
    NotificationHold(const NotificationHold&) = delete;
    NotificationHold& operator=(const NotificationHold&) = delete;

private:
    Notifier& m_notifier;
};

// One registration with a notifier, removed when the subscription ends (destroyed, reset or
// overwritten). It may outlive its notifier: it then removes nothing. Move-only.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the registration now; nothing when it is empty or the notifier is gone.
    void reset();
    // True while the callback is registered with a living notifier.
    bool isActive() const;

private:
    friend class Notifier;
    Subscription(std::weak_ptr<Notifier*> notifier, Notifier::Token token);

    std::weak_ptr<Notifier*> m_notifier;
    Notifier::Token m_token = 0;
};

}  // namespace kt
