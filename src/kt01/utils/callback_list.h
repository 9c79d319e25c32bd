// An ordered list of callbacks, each removable by the token its registration returned, and the
// rule by which the observer lists of the program deliver (the message bus, the school's events,
// a document's change stream, every `Notifier`):
// - a delivery calls the callbacks registered when it began, in registration order, so one that
//   registers during the delivery hears from the next delivery on;
// - a callback removed before its turn is not called: its owner may be gone (a panel deleted by
//   an earlier callback of the same delivery);
// - a callback that removes itself, or the list, while it runs stays alive until it returns;
// - a callback that throws does not stop the others.
// The delivery touches the list only to take its snapshot, so a callback may even destroy the list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kt {

template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() { clear(); }

    // Appends the callback; tokens start at 1 and are never reused.
    Token add(Callback callback)
    {
        const Token token = m_nextToken++;
        m_entries.push_back(std::make_shared<Entry>(Entry{token, std::move(callback)}));
        return token;
    }

    // Removes the registration; false when the token names none.
    bool remove(Token token)
    {
        const auto found = find(token);
        if (found == m_entries.end())
            return false;
        (*found)->removed = true;
        m_entries.erase(found);
        return true;
    }

    bool contains(Token token) const { return find(token) != m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void clear()
    {
        for (const auto& entry : m_entries)
            entry->removed = true;
        m_entries.clear();
    }

    // Calls the callbacks by the rule above; `onError` receives the error of a callback that
    // throws. Answers how many callbacks were registered when the delivery began.
    template <typename OnError>
    std::size_t deliver(const OnError& onError, Args... args) const
    {
        if (m_entries.empty())
            return 0;
        const std::vector<std::shared_ptr<Entry>> receivers = m_entries;
        for (const auto& entry : receivers) {
            if (entry->removed)
                continue;
            try {
                entry->callback(args...);
            } catch (...) {
                onError(std::current_exception());
            }
        }
        return receivers.size();
    }

private:
    struct Entry {
        Token token;
        Callback callback;
        bool removed = false;
    };

    // Tokens only grow and removal keeps the order, so the entries stay sorted by token.
    auto find(Token token) const
    {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), token,
            [](const std::shared_ptr<Entry>& entry, Token wanted) { return entry->token < wanted; });
        return found != m_entries.end() && (*found)->token == token ? found : m_entries.end();
    }

    std::vector<std::shared_ptr<Entry>> m_entries;
    Token m_nextToken = 1;
};

}  // namespace kt
