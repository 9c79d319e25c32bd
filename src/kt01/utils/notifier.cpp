#include "kt01/utils/notifier.h"

#include <algorithm>
#include <exception>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {

Notifier::Token Notifier::addListener(Callback callback)
{
    if (m_disposed)
        return 0;
    const Token token = m_nextToken++;
    m_listeners.push_back({token, std::move(callback)});
    return token;
}

void Notifier::removeListener(Token token)
{
    std::erase_if(m_listeners, [token](const Entry& e) { return e.token == token; });
}

void Notifier::notifyListeners()
{
    // Walk a snapshot of tokens so callbacks may add or remove listeners safely.
    std::vector<Token> tokens;
    tokens.reserve(m_listeners.size());
    for (const Entry& e : m_listeners)
        tokens.push_back(e.token);

    for (Token token : tokens) {
        auto it =
            std::find_if(m_listeners.begin(), m_listeners.end(), [token](const Entry& e) { return e.token == token; });
        if (it == m_listeners.end())
            continue;
        Callback callback = it->callback;  // the entry may be erased while the callback runs
        try {
            callback();
        } catch (...) {
            Console::print(QStringLiteral("Error in listener callback: ") + errorText(std::current_exception()));
        }
    }
}

void Notifier::dispose()
{
    m_listeners.clear();
    m_disposed = true;
}

}  // namespace kt
