// Which documents have backups with unsaved work to offer for recovery: the recent files and the
// documents open when the workspace session was last saved (an untitled school, never written to
// a file, is only there). A backup (the document's path followed by ".bak") is offered when the
// user has not answered for it yet, or when it was written after the time recorded with the
// answer; records of backups that no longer exist are pruned.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QString>
#include <QStringList>

namespace kt {

class AppPreferencesService;

struct RecoveryCheck {
    // Document paths (not backup paths) whose backups are offered, in the order given.
    QStringList recoverable;
    // Backup path -> modification time (ms) of each offered backup, recorded once the user answers.
    std::map<QString, qint64> seen;
};

// The backup's modification time in milliseconds since the epoch; none when it does not exist.
using BackupTimeReader = std::function<std::optional<qint64>(const QString& backupPath)>;
std::optional<qint64> backupModificationTime(const QString& backupPath);

// The recent files, then the documents of the saved session that are not among them.
QStringList recoveryCandidates(const QStringList& recentFiles, AppPreferencesService& preferences);

// Reads and, when records were pruned, writes the ignored-backups preference.
RecoveryCheck checkForRecoverableFiles(const QStringList& documents, AppPreferencesService& preferences,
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
