// The toolbar's view of the running workspace: each call goes to the GUIEnvironment; the backup
// question goes through the given prompts and the online address comes from the preferences.
// It also gives every open document what its solver runs need in the application: one solver
// adapter per open document, made on first use and detached once the document is closed or
// replaced, and the online result uploader (a document that already has one keeps it).
// Owned by the main screen, which outlives the toolbar it shows.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kt01/ui/toolbar/toolbar_workspace.h"
#include "kt01/utils/notifier.h"

namespace kt {

class DocumentSolverRun;
class GUIEnvironment;
class PreferenceStore;
class SolverResultUploader;
class WorkspacePrompts;

class GuiToolbarWorkspace : public ToolbarWorkspace {
public:
    // None is owned; all must outlive this object.
    GuiToolbarWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts, PreferenceStore& preferences);
    // Takes its uploader back from the documents still open.
    ~GuiToolbarWorkspace() override;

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
    // Null for a document the workspace does not hold open.
    SolverRunView* solverRun(DataEnvironment& document) override;
    ServiceEndpoint onlineEndpoint() override;
    Notifier& changes() override;

private:
    GUIEnvironment& m_workspace;
    WorkspacePrompts& m_prompts;
    PreferenceStore& m_preferences;

    bool isOpen(const DataEnvironment* document) const;
    // Detaches the adapters of documents that are no longer open and equips the open ones.
    void followDocuments();

    std::unique_ptr<SolverResultUploader> m_uploader;
    // Keyed by address only: a key is never followed, its document may be gone.
    std::map<const DataEnvironment*, std::unique_ptr<DocumentSolverRun>> m_solverRuns;
    // Adapters of closed documents, kept until this object ends: a progress dialog or a finishing
    // run may still hold one. They hold no document.
    std::vector<std::unique_ptr<DocumentSolverRun>> m_detachedRuns;
    Subscription m_workspaceChanges;
};

}  // namespace kt
