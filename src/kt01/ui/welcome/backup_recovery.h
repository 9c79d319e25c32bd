// Which recent documents have backups with unsaved work to offer for recovery. A backup (the
// document's path followed by ".bak") is offered when the user has not answered for it yet, or
// when it was written after the time recorded with the answer; records of backups that no longer
// exist are pruned.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QString>
#include <QStringList>

namespace kt {

class AppPreferencesService;

struct RecoveryCheck {
    // Recent paths (not backup paths) whose backups are offered, in recent-list order.
    QStringList recoverable;
    // Backup path -> modification time (ms) of each offered backup, recorded once the user answers.
    std::map<QString, qint64> seen;
};

// The backup's modification time in milliseconds since the epoch; none when it does not exist.
using BackupTimeReader = std::function<std::optional<qint64>(const QString& backupPath)>;
std::optional<qint64> backupModificationTime(const QString& backupPath);

// Reads and, when records were pruned, writes the ignored-backups preference.
RecoveryCheck checkForRecoverableFiles(const QStringList& recentFiles, AppPreferencesService& preferences,
    const BackupTimeReader& timeOf = backupModificationTime);

// Adds the seen backups to the ignored-backups preference, so they are offered again only after
// they change.
void recordAnsweredBackups(AppPreferencesService& preferences, const std::map<QString, qint64>& seen);

// The lines of the recovery dialog's list: "• <file name>" for the first five, then
// "...and <n> others" when there are more.
QStringList recoveryListLines(const QStringList& recoverable);

// The last component of a path after its final "/".
QString lastPathComponent(const QString& path);

}  // namespace kt
