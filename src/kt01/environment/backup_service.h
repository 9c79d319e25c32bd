// The backup of one document: a copy of its envelope ("metadata", "school") with the time it was
// written, in the file named after the document's path with ".bak" appended. Written 300 s after
// the document's last change, deleted when the document is saved. One per DataEnvironment, for
// the path the document had when it was created.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "kt01/utils/clock.h"
#include "kt01/utils/json.h"

namespace kt {

class BackupService {
public:
    static constexpr std::chrono::seconds kAutoSaveDelay{300};

    explicit BackupService(QString filePath);

    const QString& filePath() const { return m_filePath; }
    QString backupFilePath() const { return m_filePath + QStringLiteral(".bak"); }

    // Cancels the pending automatic backup and runs `callback` kAutoSaveDelay from now.
    void scheduleAutoSave(std::function<void()> callback);
    bool hasPendingAutoSave() const { return m_autoSaveTimer && m_autoSaveTimer->isActive(); }
    // Writes `data` with "backupTimestamp" added, atomically, replacing the file. A failure is
    // only logged: the next trigger tries again.
    void performBackup(const Json& data);
    // Deletes the backup file if there is one; a failure raises FileSystemException.
    void discardBackup();
    bool checkForBackup() const;
    // The backup's JSON object, or none without a backup file. The file is read under the
    // document's size cap and limits. An unreadable file raises after logging:
    // FileSystemException, DocumentTooLargeException, DocumentValidationException or
    // FormatException.
    std::optional<Json> restoreBackup() const;
    // Cancels the pending automatic backup.
    void dispose() { m_autoSaveTimer.reset(); }

private:
    QString m_filePath;
    std::unique_ptr<ClockTimer> m_autoSaveTimer;
};

}  // namespace kt
