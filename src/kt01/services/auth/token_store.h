// The saved access token under "access_token_prod" in the secret store. The token is never
// written to the preference store: a clear-text value found there (from an older build) is
// moved to the secret store when the token is loaded, and deleted only once the secret store
// holds a token. While the secret store fails, the clear-text value still serves, so the user
// stays signed in. Failures raise SecretStoreError.
#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/services/auth/secret_store.h"

namespace kt {

class PreferenceStore;

class TokenStore {
public:
    static constexpr const char* kKey = "access_token_prod";

    // Neither store is owned; the preference store may be null (nothing to migrate).
    TokenStore(SecretStore& secrets, PreferenceStore* preferences);

    QCoro::Task<std::optional<QString>> load();
    QCoro::Task<> save(QString token);
    QCoro::Task<> remove();

private:
    // The clear-text token in the preferences; a value that is no token is removed.
    std::optional<QString> clearTextToken();
    QCoro::Task<> moveToSecretStore(QString clearText, bool secretStoreHasOne);

    SecretStore& m_secrets;
    PreferenceStore* m_preferences;
};

}  // namespace kt
