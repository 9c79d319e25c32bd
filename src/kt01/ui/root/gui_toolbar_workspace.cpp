#include "kt01/ui/root/gui_toolbar_workspace.h"

#include "kt01/objects/school.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

GuiToolbarWorkspace::GuiToolbarWorkspace(
    GUIEnvironment& workspace, WorkspacePrompts& prompts, PreferenceStore& preferences)
    : m_workspace(workspace)
    , m_prompts(prompts)
    , m_preferences(preferences)
{
}

QCoro::Task<DataEnvironment*> GuiToolbarWorkspace::openFile(QString path)
{
    co_return co_await m_workspace.openFile(std::move(path));
}

bool GuiToolbarWorkspace::hasDocumentWindows()
{
    return !m_workspace.documentWindows().empty();
}

QCoro::Task<> GuiToolbarWorkspace::createDocumentWindow(DataEnvironment& document, bool autoMaximize)
{
    co_await m_workspace.createDocumentWindow(document, WindowType::document, autoMaximize);
}

QCoro::Task<> GuiToolbarWorkspace::saveDocumentAs(DataEnvironment& document)
{
    co_await m_workspace.saveDocumentAs(document);
}

DataEnvironment* GuiToolbarWorkspace::activeDataEnvironment()
{
    return m_workspace.activeDataEnvironment();
}

DocumentWindow* GuiToolbarWorkspace::activeWindow()
{
    return m_workspace.activeWindow();
}

int GuiToolbarWorkspace::documentWindowCount()
{
    return static_cast<int>(m_workspace.documentWindows().size());
}

CanvasWindowManager& GuiToolbarWorkspace::canvasWindowManager()
{
    return m_workspace.canvasWindowManager();
}

MessagesPanel& GuiToolbarWorkspace::messagesPanel()
{
    return m_workspace.messagesPanel();
}

bool GuiToolbarWorkspace::isFileOpen(const QString& path)
{
    return m_workspace.isFileOpen(path);
}

QCoro::Task<> GuiToolbarWorkspace::promptForRestore(DataEnvironment& document)
{
    co_await m_workspace.promptForRestore(m_prompts, document);
}

QCoro::Task<DataEnvironment*> GuiToolbarWorkspace::createDataEnvironment(QString path, std::unique_ptr<School> school)
{
    co_return co_await m_workspace.createDataEnvironment(std::move(path), std::move(school));
}

QCoro::Task<> GuiToolbarWorkspace::createConfiguredWindow(DataEnvironment& document, Json configuration)
{
    co_await m_workspace.createDocumentWindow(document, WindowType::document, false, std::move(configuration));
}

SolverRunView* GuiToolbarWorkspace::solverRun(DataEnvironment&)
{
    return nullptr;
}

ServiceEndpoint GuiToolbarWorkspace::onlineEndpoint()
{
    return OnlineSettings::fromPreferences(m_preferences).endpoint();
}

Notifier& GuiToolbarWorkspace::changes()
{
    return m_workspace;
}

}  // namespace kt
