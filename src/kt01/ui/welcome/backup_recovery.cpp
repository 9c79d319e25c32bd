/*
 * Works out which documents have a backup to offer and remembers the ones the user has answered
 * for. The check returns the offered backups with their times in seen, and recordAnsweredBackups
 * takes such a map once there is an answer. Until then nothing marks an offered backup as ignored,
 * so a repeated check offers it again.
 */
#include "kt01/ui/welcome/backup_recovery.h"

#include <QFileInfo>

#include "kt01/services/localization/app_strings.h"
#include "kt01/workspace/app_preferences_service.h"

namespace kt {

std::optional<qint64> backupModificationTime(const QString& backupPath)
{
    const QFileInfo info(backupPath);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return info.lastModified().toMSecsSinceEpoch();
}

QStringList recoveryCandidates(const QStringList& recentFiles, AppPreferencesService& preferences)
{
    QStringList candidates = recentFiles;
    if (const std::optional<SessionState> session = preferences.loadSession()) {
        for (const QString& path : session->openFilePaths) {
            // Paths match as exact strings. Since the growing list is searched, a path repeated
            // within the session is added once.
            if (!candidates.contains(path))
                candidates << path;
        }
    }
    return candidates;
}

RecoveryCheck checkForRecoverableFiles(
    const QStringList& documents, AppPreferencesService& preferences, const BackupTimeReader& timeOf)
{
    std::map<QString, qint64> ignored = preferences.getIgnoredBackups();
    RecoveryCheck check;
    bool changed = false;
    for (const QString& path : documents) {
        const QString backupPath = path + QStringLiteral(".bak");
        const std::optional<qint64> modified = timeOf(backupPath);
        const auto entry = ignored.find(backupPath);
        if (modified) {
            // Only a strictly later time counts: with 1000 recorded, a backup stamped 1000 stays
            // hidden and one stamped 1001 is offered.
            if (entry == ignored.end() || *modified > entry->second) {
                check.recoverable << path;
                check.seen[backupPath] = *modified;
            }
        } else if (entry != ignored.end()) {
            // Pruning reaches only the given documents; records for other paths stay.
            ignored.erase(entry);
            changed = true;
        }
    }
    if (changed)
        preferences.setIgnoredBackups(ignored);
    return check;
}

void recordAnsweredBackups(AppPreferencesService& preferences, const std::map<QString, qint64>& seen)
{
    // Starts from the stored map so that answers for other backups survive the write.
    std::map<QString, qint64> ignored = preferences.getIgnoredBackups();
    for (const auto& [path, time] : seen)
        ignored[path] = time;
    preferences.setIgnoredBackups(ignored);
}

QString lastPathComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b.ktt" gives "b.ktt"; a path ending in "/" gives an empty string.
    return slash < 0 ? path : path.mid(slash + 1);
}

QStringList recoveryListLines(const QStringList& recoverable)
{
    constexpr int kShown = 5;
    QStringList lines;
    for (int i = 0; i < recoverable.size() && i < kShown; ++i)
        lines << QStringLiteral("• ") + lastPathComponent(recoverable[i]);
    // Seven paths give five names and a line for the other 2.
    if (recoverable.size() > kShown)
        lines << appStrings()->welcomeScreenAndOthers(recoverable.size() - kShown);
    return lines;
}

}  // namespace kt
