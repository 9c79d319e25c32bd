/*
 * Keeps named secrets behind one coroutine interface, either in a map or in the system keychain.
 * Each keychain call builds its own job, starts it, suspends until the job reports that it has
 * finished, and only then reads the error and the result from it. A missing entry is an ordinary
 * outcome when reading or removing; other keychain errors become exceptions that carry a text for
 * the log.
 */
#include "kt01/services/auth/secret_store.h"

#include "kt01/services/online/delete_later.h"

#include <memory>

#include <QDBusConnection>
#include <QDBusError>

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace kt {

// ---- in memory ----------------------------------------------------------------------------------

void InMemorySecretStore::failIfAsked() const
{
    // Its callers are coroutines, so the exception reaches their caller at the co_await and not at
    // the plain call.
    if (!m_failure.isEmpty())
        throw SecretStoreError(m_failure);
}

QCoro::Task<std::optional<QString>> InMemorySecretStore::read(QString key)
{
    failIfAsked();
    const auto it = m_values.find(key);
    co_return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
}

QCoro::Task<> InMemorySecretStore::write(QString key, QString value)
{
    failIfAsked();
    m_values[key] = value;
    co_return;
}

QCoro::Task<> InMemorySecretStore::remove(QString key)
{
    failIfAsked();
    m_values.erase(key);
    co_return;
}

// ---- keychain -----------------------------------------------------------------------------------

namespace {

template <typename JobType>
LaterPtr<JobType> makeJob(const QString& service, const QString& key)
{
    LaterPtr<JobType> job(new JobType(service));
    // A keychain job deletes itself after finishing by default. The callers still read error() and
    // textData() after the finished signal, so the returned pointer has to be the sole owner.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

// What went wrong, for the log. qtkeychain says only "Unknown error" when it cannot reach any
// keychain service; the reason is then the session bus's own, which it does not pass on.
QString failureText(const QKeychain::Job& job)
{
    QString text =
        job.errorString().isEmpty() ? QStringLiteral("keychain error %1").arg(int(job.error())) : job.errorString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        text += QStringLiteral(" (session bus: %1)").arg(bus.lastError().message());
    return text;
}

// Takes the job by reference across a suspension: the caller must keep it alive until this task
// completes, which the methods below do by holding it in their own coroutine frame.
QCoro::Task<> finish(QKeychain::Job& job)
{
    // The wait is set up only after start() returns, so it relies on finished arriving from a
    // later turn of the event loop; a signal sent from within start() would be missed.
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await finish(*job);
    // Tested ahead of the general error check, because the keychain reports an absent key as an
    // error too.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(failureText(*job));
    co_return job->textData();
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    // The text must be in the job before finish() starts it.
    job->setTextData(value);
    co_await finish(*job);
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(failureText(*job));
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await finish(*job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecretStoreError(failureText(*job));
}

}  // namespace kt
