// The welcome screen's view of the running workspace: each call goes to the GUIEnvironment, and
// the questions it asks (restore a backup) go to the given prompts. Owned by the root, which
// outlives every welcome screen it shows.
#pragma once

#include "kt01/ui/welcome/welcome_workspace.h"

namespace kt {

class GUIEnvironment;
class WorkspacePrompts;

class GuiWelcomeWorkspace : public WelcomeWorkspace {
public:
    // Neither is owned; both must outlive this object.
    GuiWelcomeWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts);

    QStringList getRecentFiles() override;
    void clearRecentFiles() override;
    bool hasSessionToRestore() override;
    QCoro::Task<bool> restoreLastSession() override;
    std::vector<DataEnvironment*> dataEnvironments() override;
    bool isFileOpen(const QString& path) override;
    QCoro::Task<DataEnvironment*> openFile(const QString& path) override;
    QCoro::Task<DataEnvironment*> openBackup(const QString& path) override;
    QCoro::Task<> promptForRestore(DataEnvironment* document, bool silent) override;
    QCoro::Task<DataEnvironment*> createDataEnvironment(const QString& path, std::unique_ptr<School> school) override;
    QCoro::Task<> createDocumentWindow(DataEnvironment* document, bool autoMaximize) override;
    bool hasDocumentWindows() override;
    MessagesPanel& messagesPanel() override;
    AppPreferencesService& preferences() override;
    Notifier& changes() override;

private:
    GUIEnvironment& m_workspace;
    WorkspacePrompts& m_prompts;
};

}  // namespace kt
