// The saved access token under "access_token_prod" in the secret store. The token never lives
// in the preference store: a clear-text value found there (from an older build) is moved to the
// secret store and deleted when the token is first loaded. Failures raise SecretStoreError.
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
    QCoro::Task<std::optional<QString>> migrateClearText();

    SecretStore& m_secrets;
    PreferenceStore* m_preferences;
};

}  // namespace kt
