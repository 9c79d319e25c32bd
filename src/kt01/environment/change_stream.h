// The broadcast stream of one document's change records. Delivery is asynchronous: a record
// reaches its listeners from the event loop after the code that broadcast it has finished, in
// broadcast order, and a listener hears only records broadcast after it subscribed.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "kt01/environment/data_change.h"

namespace kt {

class ChangeStream {
public:
    using Listener = std::function<void(const DataChange&)>;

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
        struct State;
        explicit Subscription(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };

    ChangeStream();
    ~ChangeStream();
    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;

    // A closed stream accepts no listener: the subscription it returns is inactive.
    [[nodiscard]] Subscription listen(Listener listener);
    // Queues the record for delivery. Raises StateError when the stream is closed.
    void add(const DataChange& change);
    // Drops the listeners and the records not delivered yet.
    void close();
    bool isClosed() const { return m_closed; }

private:
    void scheduleDelivery();
    void deliverPending();

    std::vector<std::shared_ptr<Subscription::State>> m_listeners;
    std::deque<std::pair<DataChange, std::uint64_t>> m_pending;
    std::uint64_t m_nextSequence = 0;
    bool m_deliveryScheduled = false;
    bool m_closed = false;
    // The event-loop context of the queued deliveries; gone with the stream, so a delivery queued
    // before the stream died never runs.
    std::unique_ptr<QObject> m_context;
};

}  // namespace kt
