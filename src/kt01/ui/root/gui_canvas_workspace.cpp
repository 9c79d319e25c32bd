/*
 * Adapts the GUIEnvironment to the interface the canvas knows. Two calls do more than pass
 * through: a close request adds the stored prompts, and activating a window is filtered.
 */
#include "kt01/ui/root/gui_canvas_workspace.h"

#include "kt01/workspace/gui_environment.h"

namespace kt {

GuiCanvasWorkspace::GuiCanvasWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts)
    : m_workspace(workspace)
    , m_prompts(prompts)
{
}

Notifier& GuiCanvasWorkspace::workspaceChanges()
{
    // The workspace is itself the Notifier, so listeners attach to it directly.
    return m_workspace;
}

CanvasWindowManager& GuiCanvasWorkspace::windowManager()
{
    return m_workspace.canvasWindowManager();
}

std::vector<DocumentWindow*> GuiCanvasWorkspace::documentWindows() const
{
    return m_workspace.documentWindows();
}

void GuiCanvasWorkspace::setActiveWindow(DocumentWindow* window)
{
    // Activating the window that is already active stops here and never reaches the workspace.
    if (window != m_workspace.activeWindow())
        m_workspace.setActiveWindow(window);
}

QCoro::Task<> GuiCanvasWorkspace::requestCloseWindow(DocumentWindow& window)
{
    co_await m_workspace.requestCloseWindow(m_prompts, window);
}

QCoro::Task<> GuiCanvasWorkspace::closeDocumentWindow(DocumentWindow& window)
{
    // Passes no prompts, unlike requestCloseWindow.
    co_await m_workspace.closeDocumentWindow(window);
}

}  // namespace kt
