// Where secrets (the access token) are kept: the system keychain through qtkeychain in the
// application, memory in tests. Failures raise SecretStoreError; the callers log and go on.
#pragma once

#include <map>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

class SecretStoreError : public KTException {
    using KTException::KTException;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret under key, or nothing when none is stored.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Secrets in memory only (tests, and runs without a keychain).
class InMemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Makes every later call raise SecretStoreError with this text (empty: works again).
    void setFailure(QString text) { m_failure = std::move(text); }
    bool contains(const QString& key) const { return m_values.count(key) > 0; }

private:
    void failIfAsked() const;

    std::map<QString, QString> m_values;
    QString m_failure;
};

// The system keychain (Secret Service on Linux) under one service name.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

}  // namespace kt
