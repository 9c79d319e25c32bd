#include "kt01/services/auth/token_store.h"

#include "kt01/services/storage/preference_store.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

QString key()
{
    return QString::fromLatin1(TokenStore::kKey);
}

}  // namespace

TokenStore::TokenStore(SecretStore& secrets, PreferenceStore* preferences)
    : m_secrets(secrets)
    , m_preferences(preferences)
{
}

QCoro::Task<std::optional<QString>> TokenStore::load()
{
    const std::optional<QString> moved = co_await migrateClearText();
    std::optional<QString> saved = co_await m_secrets.read(key());
    co_return saved ? saved : moved;
}

QCoro::Task<> TokenStore::save(QString token)
{
    co_await m_secrets.write(key(), token);
}

QCoro::Task<> TokenStore::remove()
{
    if (m_preferences && m_preferences->contains(key()))
        m_preferences->remove(key());
    co_await m_secrets.remove(key());
}

// The clear-text copy is deleted even when the secret store refuses it: the user then signs in
// again rather than keep a token in a plain file. Its value still serves for this run.
QCoro::Task<std::optional<QString>> TokenStore::migrateClearText()
{
    if (!m_preferences || !m_preferences->contains(key()))
        co_return std::nullopt;
    std::optional<QString> clearText;
    try {
        clearText = m_preferences->getString(key());
    } catch (const TypeError&) {
        // Not a token at all: only removed.
    }
    m_preferences->remove(key());
    Console::print(QStringLiteral("[TokenStore] removed a clear-text token from the preferences"));
    if (!clearText || clearText->isEmpty())
        co_return std::nullopt;
    try {
        if (!co_await m_secrets.read(key()))
            co_await m_secrets.write(key(), *clearText);
    } catch (const SecretStoreError& error) {
        Console::print(QStringLiteral("[TokenStore] could not move the token to the keychain: ") + error.message());
    }
    co_return clearText;
}

}  // namespace kt
