// The toolbar's view of the running workspace: each call goes to the GUIEnvironment; the backup
// question goes through the given prompts and the online address comes from the preferences.
// Owned by the main screen, which outlives the toolbar it shows.
#pragma once

#include "kt01/ui/toolbar/toolbar_workspace.h"

namespace kt {

class GUIEnvironment;
class PreferenceStore;
class WorkspacePrompts;

class GuiToolbarWorkspace : public ToolbarWorkspace {
public:
    // None is owned; all must outlive this object.
    GuiToolbarWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts, PreferenceStore& preferences);

    QCoro::Task<DataEnvironment*> openFile(QString path) override;
    bool hasDocumentWindows() override;
    QCoro::Task<> createDocumentWindow(DataEnvironment& document, bool autoMaximize) override;
    QCoro::Task<> saveDocumentAs(DataEnvironment& document) override;
    DataEnvironment* activeDataEnvironment() override;
    DocumentWindow* activeWindow() override;
    int documentWindowCount() override;
    CanvasWindowManager& canvasWindowManager() override;
    MessagesPanel& messagesPanel() override;
    bool isFileOpen(const QString& path) override;
    QCoro::Task<> promptForRestore(DataEnvironment& document) override;
    QCoro::Task<DataEnvironment*> createDataEnvironment(QString path, std::unique_ptr<School> school) override;
    QCoro::Task<> createConfiguredWindow(DataEnvironment& document, Json configuration) override;
    // No document offers a solver state yet.
    SolverRunView* solverRun(DataEnvironment& document) override;
    ServiceEndpoint onlineEndpoint() override;
    Notifier& changes() override;

private:
    GUIEnvironment& m_workspace;
    WorkspacePrompts& m_prompts;
    PreferenceStore& m_preferences;
};

}  // namespace kt
