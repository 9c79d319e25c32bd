// The application's own entries in the preference store: the saved workspace session, the
// recent files and the backups the user chose to ignore. Does nothing (or answers empty) until
// initialize has given it the store, which the caller keeps alive.
#pragma once

#include <map>
#include <optional>

#include <QString>
#include <QStringList>

#include "kt01/services/storage/preference_store.h"
#include "kt01/workspace/session_state.h"

namespace kt {

class AppPreferencesService {
public:
    static inline const QString kSessionKey = QStringLiteral("session_state");
    static inline const QString kRecentFilesKey = QStringLiteral("recent_files");
    static inline const QString kIgnoredBackupsKey = QStringLiteral("ignored_backups");
    static constexpr int kRecentFilesLimit = 10;

    void initialize(PreferenceStore& store) { m_store = &store; }
    bool isInitialized() const { return m_store != nullptr; }
    PreferenceStore* store() const { return m_store; }

    // Raises what the store raises (after logging it).
    void saveSession(const SessionState& state);
    // None when nothing is stored; a stored session that cannot be read is removed.
    std::optional<SessionState> loadSession();
    bool hasSessionToRestore() const;
    void clearSession();

    // Newest first, at most ten, without duplicates.
    void addRecentFile(const QString& path);
    // The stored paths whose file still exists; the stored list is left as it is.
    QStringList getRecentFiles() const;
    void clearRecentFiles();

    // Document path -> modification time (ms) of the backup file the user chose to ignore.
    std::map<QString, qint64> getIgnoredBackups() const;
    void setIgnoredBackups(const std::map<QString, qint64>& ignored);

private:
    PreferenceStore* m_store = nullptr;
};

}  // namespace kt
