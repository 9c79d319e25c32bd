// The canvas's view of the running workspace: each call goes to the GUIEnvironment, and closing
// a document's last window asks its questions through the given prompts. Owned by the main
// screen, which outlives the canvas it shows.
#pragma once

#include "kt01/ui/canvas/canvas_workspace.h"

namespace kt {

class GUIEnvironment;
class WorkspacePrompts;

class GuiCanvasWorkspace : public CanvasWorkspace {
public:
    // Neither is owned; both must outlive this object.
    GuiCanvasWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts);

    Notifier& workspaceChanges() override;
    CanvasWindowManager& windowManager() override;
    std::vector<DocumentWindow*> documentWindows() const override;
    void setActiveWindow(DocumentWindow* window) override;
    QCoro::Task<> requestCloseWindow(DocumentWindow& window) override;
    QCoro::Task<> closeDocumentWindow(DocumentWindow& window) override;

private:
    GUIEnvironment& m_workspace;
    WorkspacePrompts& m_prompts;
};

}  // namespace kt
