// A plain observable: an ordered list of argument-less callbacks, each removable by its token.
// Model objects, wish grids, the time monitor and the message bus notify through it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kt {

class Notifier {
public:
    using Callback = std::function<void()>;
    using Token = std::uint64_t;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // Registers a callback; the same function may be registered twice and is then called twice.
    Token addListener(Callback callback);
    // Removes the registration with this token; unknown tokens are ignored.
    void removeListener(Token token);
    // Calls every callback registered at the time of the call, in registration order. A callback
    // that throws is logged and the next one is still called. Callbacks removed during the walk
    // are skipped.
    void notifyListeners();
    // Drops every callback; a disposed notifier accepts no new listeners.
    void dispose();

    bool isDisposed() const { return m_disposed; }
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    struct Entry {
        Token token;
        Callback callback;
    };
    std::vector<Entry> m_listeners;
    Token m_nextToken = 1;
    bool m_disposed = false;
};

}  // namespace kt
