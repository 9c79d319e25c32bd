/*
 * Swaps one page under an optional toolbar, depending on whether the workspace has document
 * windows open. A workspace subscription leads every change to rebuild(), which compares the
 * wanted layout with the present one and, when they differ, replaces both toolbar and page. The
 * page builders also set the pointers that the accessors return. The two workspace adapters live
 * as long as the root and are lent to the pages, so pages must be destroyed first. The save
 * shortcuts belong to the work area page and start handleSave() as a detached task.
 */
#include "kt01/ui/root/multi_window_root.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include "kt01/environment/data_environment.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/problems/problems_rail.h"
#include "kt01/ui/root/gui_canvas_workspace.h"
#include "kt01/ui/welcome/gui_welcome_workspace.h"
#include "kt01/ui/welcome/welcome_background.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

namespace {

// What a document window shows until the application sets its content.
QWidget* emptyContent(DocumentWindow&, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    return page;
}

}  // namespace

MultiWindowRoot::MultiWindowRoot(GUIEnvironment& workspace, WorkspacePrompts& prompts, Options options, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_welcomeWorkspace(std::make_unique<GuiWelcomeWorkspace>(workspace, prompts))
    , m_canvasWorkspace(std::make_unique<GuiCanvasWorkspace>(workspace, prompts))
    , m_options(std::move(options))
{
    // An empty std::function throws when called, so the plain page is put in before the first work
    // area can ask for content.
    if (!m_options.content)
        m_options.content = emptyContent;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The box layout must be in place by now, because rebuild() adds to it through layout(). The
    // direct call below builds the first page without waiting for a workspace change.
    m_subscription = m_workspace.subscribe([this] { rebuild(); });
    rebuild();
}

MultiWindowRoot::~MultiWindowRoot()
{
    // The pages go before the workspace adapters they borrow.
    delete m_toolbar.data();
    // Left to QWidget's destructor, the children would go only after the members, the adapters
    // among them.
    delete m_page.data();
}

void MultiWindowRoot::rebuild()
{
    // Only the step between zero and one window matters: opening a second document keeps the page,
    // closing the last one brings the welcome screen back.
    const Layout wanted = m_workspace.documentWindows().empty() ? Layout::welcome : Layout::workArea;
    // m_layout starts as welcome, so without m_built a first call with no windows would return
    // here and leave the root without a page.
    if (m_built && wanted == m_layout)
        return;
    m_built = true;
    m_layout = wanted;
    if (m_page) {
        // The old page may be the one whose action led here: it goes once that action returns.
        m_page->hide();
        layout()->removeWidget(m_page);
        m_page->deleteLater();
    }
    if (m_toolbar) {
        m_toolbar->hide();
        layout()->removeWidget(m_toolbar);
        m_toolbar->deleteLater();
    }
    // Both layouts are a fresh toolbar over the page.
    if (m_options.toolbar) {
        m_toolbar = m_options.toolbar(this);
        layout()->addWidget(m_toolbar);
    }
    m_page = wanted == Layout::welcome ? buildWelcome() : buildWorkArea();
    layout()->addWidget(m_page);
}

QWidget* MultiWindowRoot::buildWelcome()
{
    m_welcome = new WelcomeScreen(
        *m_welcomeWorkspace, m_options.dialogs, m_options.background ? m_options.background() : nullptr, this);
    // The old widgets await deferred deletion, so their QPointers would still return them for a
    // while; clearing these by hand keeps the accessors true to the new layout.
    m_workArea = nullptr;
    m_rail = nullptr;
    return m_welcome;
}

QWidget* MultiWindowRoot::buildWorkArea()
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_workArea = new CanvasWorkArea(*m_canvasWorkspace, m_options.content, page);
    row->addWidget(m_workArea, 1);
    m_rail = new ProblemsRail(&m_workspace.problemsPanel(), page);
    row->addWidget(m_rail);
    // The shortcuts are children of the page and vanish with it, so the welcome screen has no save
    // key. On macOS Qt maps CTRL to Command and META to Control.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto* shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
            [this] { runDetached(handleSave(), QStringLiteral("MultiWindowRoot.handleSave")); });
    }
    m_welcome = nullptr;
    return page;
}

QCoro::Task<> MultiWindowRoot::handleSave()
{
    // The local reference lives in the coroutine's frame, so the lines after a wait do not read
    // the widget.
    GUIEnvironment& workspace = m_workspace;
    DataEnvironment* document = workspace.activeDataEnvironment();
    if (!document)
        co_return;
    // A document that has never been saved by the user has no place of its own yet.
    if (document->isTemporaryFilePath()) {
        // This call stands outside the try block, so an exception from it goes on to whoever runs
        // the task.
        co_await workspace.saveDocumentAs(*document);
        co_return;
    }
    if (!document->hasUnsavedChanges())
        co_return;
    try {
        co_await document->saveToFile();
        workspace.messagesPanel().showSuccess(appStrings()->canvasToolbarSaved(document->metadata().fileName));
    } catch (...) {
        workspace.messagesPanel().showError(
            appStrings()->canvasToolbarErrorSavingDocument(), describeError(std::current_exception()));
    }
}

}  // namespace kt
