/*
 * Keeps a spare copy of one document beside it. A timer set by scheduleAutoSave runs the owner's
 * callback, the owner passes the envelope to performBackup, and restoreBackup reads it back. Write
 * failures end in the log, while delete and read failures reach the caller.
 */
#include "kt01/environment/backup_service.h"

#include <QFile>

#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/document_validator.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

void log(const QString& line)
{
    Console::print(QStringLiteral("BackupService: ") + line);
}

}  // namespace

BackupService::BackupService(QString filePath)
    : m_filePath(std::move(filePath))
{
}

void BackupService::scheduleAutoSave(std::function<void()> callback)
{
    // Replacing the timer drops the previous one: changes at 0 s and 200 s give one callback, at
    // 500 s.
    m_autoSaveTimer = Clock::current().singleShot(kAutoSaveDelay, std::move(callback));
}

void BackupService::performBackup(const Json& data)
{
    try {
        // Data that is not an object gives way to an empty one, so the file then holds only the
        // timestamp.
        Json backup = data.is_object() ? data : Json::object();
        backup["backupTimestamp"] = toUtf8(Clock::current().now().toIso());
        const std::string text = backup.dump();
        writeFileAtomically(backupFilePath(), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        log(QStringLiteral("backup saved → ") + backupFilePath());
    } catch (const std::exception& error) {
        log(QStringLiteral("backup write failed — ") + errorText(error));
    }
}

void BackupService::discardBackup()
{
    QFile file(backupFilePath());
    if (!file.exists())
        return;
    if (!file.remove())
        throw FileSystemException(file.errorString(), backupFilePath());
    log(QStringLiteral("backup discarded"));
}

bool BackupService::checkForBackup() const
{
    return QFile::exists(backupFilePath());
}

std::optional<Json> BackupService::restoreBackup() const
{
    if (!checkForBackup())
        return std::nullopt;
    try {
        // A backup is opened like a document: under the same size cap, and parsed under the
        // same limits before any value is built.
        Json json = DocumentValidator::parseDocument(DocumentFile::readWhole(backupFilePath()));
        json::asObject(json, QStringLiteral("backup"));
        log(QStringLiteral("restored from ") + backupFilePath());
        return json;
    } catch (const std::exception& error) {
        log(QStringLiteral("restore failed — ") + errorText(error));
        // Rethrown so the caller can tell an unreadable backup from an absent one, which returns
        // none.
        throw;
    }
}

}  // namespace kt
