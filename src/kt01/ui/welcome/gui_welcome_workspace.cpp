/*
 * Forwards what the welcome screen asks for to one GUIEnvironment and holds no state beyond its
 * two references. The asynchronous calls await the workspace's task and hand its result on
 * unchanged. Where a document pointer is taken, it is turned into a reference for the workspace,
 * and a null one makes the call do nothing.
 */
#include "kt01/ui/welcome/gui_welcome_workspace.h"

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

GuiWelcomeWorkspace::GuiWelcomeWorkspace(GUIEnvironment& workspace, WorkspacePrompts& prompts)
    : m_workspace(workspace)
    , m_prompts(prompts)
{
}

QStringList GuiWelcomeWorkspace::getRecentFiles()
{
    return m_workspace.getRecentFiles();
}

void GuiWelcomeWorkspace::clearRecentFiles()
{
    m_workspace.clearRecentFiles();
}

bool GuiWelcomeWorkspace::hasSessionToRestore()
{
    return m_workspace.hasSessionToRestore();
}

QCoro::Task<bool> GuiWelcomeWorkspace::restoreLastSession()
{
    co_return co_await m_workspace.restoreLastSession();
}

std::vector<DataEnvironment*> GuiWelcomeWorkspace::dataEnvironments()
{
    return m_workspace.dataEnvironments();
}

bool GuiWelcomeWorkspace::isFileOpen(const QString& path)
{
    return m_workspace.isFileOpen(path);
}

QCoro::Task<DataEnvironment*> GuiWelcomeWorkspace::openFile(const QString& path)
{
    co_return co_await m_workspace.openFile(path);
}

QCoro::Task<DataEnvironment*> GuiWelcomeWorkspace::openBackup(const QString& path)
{
    co_return co_await m_workspace.openBackup(path);
}

// A null document completes the task with no question asked; otherwise `silent` goes to the
// workspace as given.
QCoro::Task<> GuiWelcomeWorkspace::promptForRestore(DataEnvironment* document, bool silent)
{
    if (document)
        co_await m_workspace.promptForRestore(m_prompts, *document, silent);
}

// Ownership of the school passes to the workspace. `path` is held by reference, so the caller
// keeps the string alive until the task completes.
QCoro::Task<DataEnvironment*> GuiWelcomeWorkspace::createDataEnvironment(
    const QString& path, std::unique_ptr<School> school)
{
    co_return co_await m_workspace.createDataEnvironment(path, std::move(school));
}

QCoro::Task<> GuiWelcomeWorkspace::createDocumentWindow(DataEnvironment* document, bool autoMaximize)
{
    if (document)
        co_await m_workspace.createDocumentWindow(*document, WindowType::document, autoMaximize);
}

bool GuiWelcomeWorkspace::hasDocumentWindows()
{
    return !m_workspace.documentWindows().empty();
}

MessagesPanel& GuiWelcomeWorkspace::messagesPanel()
{
    return m_workspace.messagesPanel();
}

AppPreferencesService& GuiWelcomeWorkspace::preferences()
{
    return m_workspace.preferences();
}

// The workspace itself serves as the notifier, so a listener added here hears it directly and
// nothing is relayed by this class.
Notifier& GuiWelcomeWorkspace::changes()
{
    return m_workspace;
}

}  // namespace kt
