/*
 * Passes the toolbar's requests on to the workspace and keeps one piece of state of its own, the
 * registry of solver adapters. followDocuments brings that registry in line with the open
 * documents; it runs at construction, at each workspace notification and before each solverRun
 * lookup. An adapter lives first in m_solverRuns and moves to m_detachedRuns when its document
 * goes, so a pointer handed out earlier stays valid until this object ends. The uploader is lent
 * to the documents and taken back in the destructor.
 */
#include "kt01/ui/root/gui_toolbar_workspace.h"

#include <algorithm>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/ui/root/online_solver_uploader.h"
#include "kt01/ui/solver/document_solver_run.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

GuiToolbarWorkspace::GuiToolbarWorkspace(
    GUIEnvironment& workspace, WorkspacePrompts& prompts, PreferenceStore& preferences)
    : m_workspace(workspace)
    , m_prompts(prompts)
    , m_preferences(preferences)
    , m_uploader(std::make_unique<OnlineSolverUploader>(preferences))
{
    // Documents already open are equipped now, since the subscription reports only later changes.
    followDocuments();
    m_workspaceChanges = m_workspace.subscribe([this] { followDocuments(); });
}

GuiToolbarWorkspace::~GuiToolbarWorkspace()
{
    // Unsubscribing comes first, so a workspace notification during the teardown cannot run
    // followDocuments and lend the uploader out again.
    m_workspaceChanges.reset();
    for (DataEnvironment* document : m_workspace.dataEnvironments()) {
        // Only the pointer lent by this object is taken back; an uploader from elsewhere stays
        // with its document.
        if (document->solverServices().uploader == m_uploader.get())
            document->solverServices().uploader = nullptr;
    }
    // Detaching tells the adapters' listeners, who may ask for runs again: the registry is
    // emptied first.
    const auto runs = std::move(m_solverRuns);
    m_solverRuns.clear();
    // The local map holds the adapters until the destructor ends, so all are detached before one
    // is destroyed.
    for (const auto& [key, run] : runs)
        run->detach();
}

bool GuiToolbarWorkspace::isOpen(const DataEnvironment* document) const
{
    // Compares addresses and never reads through the pointer, so a key whose document is gone may
    // be asked about.
    const std::vector<DataEnvironment*> open = m_workspace.dataEnvironments();
    return std::find(open.begin(), open.end(), document) != open.end();
}

void GuiToolbarWorkspace::followDocuments()
{
    std::vector<DocumentSolverRun*> dropped;
    for (auto entry = m_solverRuns.begin(); entry != m_solverRuns.end();) {
        // A disposed document no longer notifies its adapter, whatever the registry says.
        if (isOpen(entry->first) && entry->second->isFollowing()) {
            ++entry;
            continue;
        }
        // The raw pointer stays good after the move: only the ownership changes hands, not the
        // adapter's address. With A and B registered and only B open, A's adapter ends up here and
        // B's stays.
        dropped.push_back(entry->second.get());
        m_detachedRuns.push_back(std::move(entry->second));
        entry = m_solverRuns.erase(entry);
    }
    for (DataEnvironment* document : m_workspace.dataEnvironments()) {
        if (!document->solverServices().uploader)
            document->solverServices().uploader = m_uploader.get();
    }
    // Told only once the registry is settled: a listener (the toolbar) asks for runs again.
    for (DocumentSolverRun* run : dropped)
        run->detach();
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

SolverRunView* GuiToolbarWorkspace::solverRun(DataEnvironment& document)
{
    // The workspace tells its listeners of a closed document only after a save of the session,
    // so the toolbar may ask about it before this object has heard.
    followDocuments();
    if (!isOpen(&document))
        return nullptr;
    // A first request inserts an empty slot, filled just below; later requests find the same
    // adapter until the document closes.
    std::unique_ptr<DocumentSolverRun>& run = m_solverRuns[&document];
    if (!run)
        run = std::make_unique<DocumentSolverRun>(document);
    return run.get();
}

ServiceEndpoint GuiToolbarWorkspace::onlineEndpoint()
{
    // The preferences are read at each call, so a changed address counts from the next request.
    return OnlineSettings::fromPreferences(m_preferences).endpoint();
}

Notifier& GuiToolbarWorkspace::changes()
{
    return m_workspace;
}

}  // namespace kt
