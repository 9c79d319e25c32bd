/*
 * Loads, saves and removes one token in the secret store, and on loading clears out any clear-text
 * copy in the preferences. Loading looks at the preferences first, then at the secret store, and
 * moves or drops the clear-text copy depending on what the latter holds. The preference store may
 * be null, so it is used only behind a check or once a clear-text value has come out of it.
 */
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
    // Fetched before the secret store is asked, so the fallback is at hand if that read throws.
    const std::optional<QString> clearText = clearTextToken();
    std::optional<QString> saved;
    try {
        saved = co_await m_secrets.read(key());
    } catch (const SecretStoreError& error) {
        // With nothing to fall back on, the error goes on to the caller.
        if (!clearText)
            throw;
        Console::print(
            QStringLiteral("[TokenStore] could not read the keychain, the clear-text token serves for this run: ")
            + error.message());
        co_return clearText;
    }
    // The secret store wins: with "B" saved there and "A" in clear text, "A" is just deleted and
    // "B" returned. With nothing saved, "A" is written there and returned, even if the write
    // fails.
    if (clearText)
        co_await moveToSecretStore(*clearText, saved.has_value());
    co_return saved ? saved : clearText;
}

QCoro::Task<> TokenStore::save(QString token)
{
    co_await m_secrets.write(key(), token);
}

QCoro::Task<> TokenStore::remove()
{
    // The clear-text copy goes first: if the secret store then throws, no copy is left that the
    // next load() would bring back.
    if (m_preferences && m_preferences->contains(key()))
        m_preferences->remove(key());
    co_await m_secrets.remove(key());
}

std::optional<QString> TokenStore::clearTextToken()
{
    if (!m_preferences || !m_preferences->contains(key()))
        return std::nullopt;
    std::optional<QString> clearText;
    try {
        clearText = m_preferences->getString(key());
    } catch (const TypeError& error) {
        // Not a token at all.
        Console::print(QStringLiteral("[TokenStore] the stored token is not a text: ") + error.message());
    }
    // An empty text, or a value of another type, falls through and is deleted, so later loads do
    // not meet it again.
    if (clearText && !clearText->isEmpty())
        return clearText;
    m_preferences->remove(key());
    return std::nullopt;
}

// The clear-text copy goes only once the secret store holds a token: deleting it before a
// failed write would sign the user out for good.
QCoro::Task<> TokenStore::moveToSecretStore(QString clearText, bool secretStoreHasOne)
{
    try {
        if (!secretStoreHasOne)
            co_await m_secrets.write(key(), clearText);
    } catch (const SecretStoreError& error) {
        Console::print(QStringLiteral("[TokenStore] could not move the token to the keychain: ") + error.message());
        // The clear-text copy stays, and the next load() tries the move again.
        co_return;
    }
    m_preferences->remove(key());
    Console::print(QStringLiteral("[TokenStore] removed a clear-text token from the preferences"));
}

}  // namespace kt
