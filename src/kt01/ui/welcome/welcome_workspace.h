// What the welcome screen needs of the workspace: recent files, the saved session, opening and
// creating documents with their windows, the backup prompt and the messages panel. The workspace
// object implements it; tests give a fake.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace kt {

class AppPreferencesService;
class DataEnvironment;
class MessagesPanel;
class Notifier;
class School;

class WelcomeWorkspace {
public:
    virtual ~WelcomeWorkspace() = default;

    virtual QStringList getRecentFiles() = 0;
    virtual void clearRecentFiles() = 0;
    virtual bool hasSessionToRestore() = 0;
    virtual QCoro::Task<bool> restoreLastSession() = 0;
    virtual std::vector<DataEnvironment*> dataEnvironments() = 0;
    virtual bool isFileOpen(const QString& path) = 0;
    // Raises when the file cannot be opened.
    virtual QCoro::Task<DataEnvironment*> openFile(const QString& path) = 0;
    // A document without a file of its own (an untitled school) read back from the backup beside
    // its path. Raises when there is none or it cannot be read.
    virtual QCoro::Task<DataEnvironment*> openBackup(const QString& path) = 0;
    // Offers (or, silent, restores at once) a newer backup of the document.
    virtual QCoro::Task<> promptForRestore(DataEnvironment* document, bool silent) = 0;
    // Both raise when the document or its window cannot be made.
    virtual QCoro::Task<DataEnvironment*> createDataEnvironment(
        const QString& path, std::unique_ptr<School> school) = 0;
    virtual QCoro::Task<> createDocumentWindow(DataEnvironment* document, bool autoMaximize) = 0;
    virtual bool hasDocumentWindows() = 0;
    virtual MessagesPanel& messagesPanel() = 0;
    virtual AppPreferencesService& preferences() = 0;
    // Notifies when the workspace changes (documents, windows, session).
    virtual Notifier& changes() = 0;
};

}  // namespace kt
