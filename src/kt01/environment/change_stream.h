// The broadcast stream of one document's change records. Delivery is asynchronous: a record
// reaches its listeners from the event loop after the code that broadcast it has finished, in
// broadcast order, and a listener hears only records broadcast after it subscribed. Errors travel
// the same way to the listeners that take them; an error does not end a subscription.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "kt01/environment/data_change.h"
#include "kt01/utils/callback_list.h"

namespace kt {

class ChangeStream {
    struct Pending {
        std::optional<DataChange> change;
        QString error;
        std::uint64_t sequence = 0;
    };
    using Listeners = CallbackList<const Pending&>;

public:
    using Listener = std::function<void(const DataChange&)>;
    using ErrorListener = std::function<void(const QString& error)>;

    // Cancels its listener when it is destroyed (or cancel() is called); safe to outlive the stream.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { cancel(); }
        void cancel();
        bool isActive() const;

    private:
        friend class ChangeStream;
        Subscription(std::weak_ptr<Listeners> listeners, Listeners::Token token);
        std::weak_ptr<Listeners> m_listeners;
        Listeners::Token m_token = 0;
    };

    ChangeStream();
    ~ChangeStream();
    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;

    // A closed stream accepts no listener: the subscription it returns is inactive.
    [[nodiscard]] Subscription listen(Listener listener, ErrorListener onError = {});
    // Queues the record for delivery. Raises StateError when the stream is closed.
    void add(const DataChange& change);
    // Queues an error for the listeners that take errors, in order with the records. Raises
    // StateError when the stream is closed.
    void addError(const QString& error);
    // Drops the listeners and the records not delivered yet.
    void close();
    bool isClosed() const { return m_closed; }

private:
    void scheduleDelivery();
    void deliverPending();
    void enqueue(Pending pending);

    // Delivered by the rule of CallbackList: a listener cancelled before its turn is not called.
    // Subscriptions hold it weakly, so they may outlive the stream.
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    std::deque<Pending> m_pending;
    std::uint64_t m_nextSequence = 0;
    bool m_deliveryScheduled = false;
    bool m_closed = false;
    // The event-loop context of the queued deliveries; gone with the stream, so a delivery queued
    // before the stream died never runs.
    std::unique_ptr<QObject> m_context;
};

}  // namespace kt
