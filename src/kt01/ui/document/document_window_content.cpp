/*
 * Fills the window with one of three bodies, each a single child widget held in m_body: the tree
 * with splitter and tabs, the professor list, or an error page with a retry button. rebuild() is
 * the way in for all three: it clears the old views, builds new ones and falls back to the error
 * page on an exception. Positions are computed by hand in layoutRow(), which runs after a build,
 * on a resize and when the width controller notifies. Selection flows both ways: a touched row
 * goes through onSelectionChanged() to the window, and a window change comes back through
 * passSelectionToTree().
 */
#include "kt01/ui/document/document_window_content.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/document/document_selection_resolver.h"
#include "kt01/ui/document/resizable_panel_controller.h"
#include "kt01/ui/document/resize_handle.h"
#include "kt01/ui/lists/object_generator_list_panel.h"
#include "kt01/ui/panels/tab_panel_container.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/tree/school_tree_view.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/panel_size_persistence.h"

namespace kt {

namespace {

void log(const QString& line)
{
    Console::print(line);
}

// The tree's box: a 1-pixel divider line along its right side, inside the box.
class TreePanel : public QWidget {
public:
    explicit TreePanel(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // Keeps the tree off the rightmost pixel column; with a zero margin it would cover the
        // line that paintEvent draws there.
        layout->setContentsMargins(0, 0, 1, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(width() - 1, 0, 1, height()), AppTheme::of(this).roles.divider);
    }
};

// Null entries and objects with id 0 are skipped, so the list can be shorter than the input and
// its positions need not match: objects with ids 12, 0 and 7 give "12" and "7".
QStringList idsOf(const std::vector<KTObject*>& entities)
{
    QStringList ids;
    for (const KTObject* entity : entities) {
        const QString id = entity && entity->id != 0 ? QString::number(entity->id) : QString();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

}  // namespace

// The controller must exist before rebuild(), because buildTreePanel() hands it to the splitter
// and layoutRow() reads its size.
DocumentWindowContent::DocumentWindowContent(DocumentWindow& window, PanelSizePersistence& persistence, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_persistence(persistence)
    , m_messageBus(MessageBus::local())
    , m_strings(appStrings())
{
    // The stored width is read once, when the content starts; a bad one reads as none.
    m_controller =
        std::make_unique<ResizablePanelController>(m_persistence.loadTreePanelWidth().value_or(kDefaultTreeWidth));
    m_controllerSubscription = m_controller->subscribe([this] { layoutRow(); });
    m_windowSubscription = static_cast<Notifier&>(window).subscribe([this] { onWindowChanged(); });
    rebuild();
}

// Members are destroyed before the QWidget base deletes its children, so without this call the
// views would still be alive when the bus and controller are gone.
DocumentWindowContent::~DocumentWindowContent()
{
    // The views go before the bus and the controller they borrow.
    clear();
}

std::function<QWidget*(DocumentWindow&, QWidget*)> DocumentWindowContent::factory(PanelSizePersistence& persistence)
{
    // The reference is captured, not a copy, so the persistence object must outlive both this
    // function and the contents made with it.
    return [&persistence](DocumentWindow& window, QWidget* parent) -> QWidget* {
        return new DocumentWindowContent(window, persistence, parent);
    };
}

// Puts the content back to its unbuilt state and may be called when nothing is built. The findings
// subscription goes first so that it can't reach a tree about to be deleted, and the pointers are
// nulled before the delete, so layoutRow() and passSelectionToTree() return early from then on.
// Deleting m_body takes its child views with it. m_error is left alone; rebuild() resets it.
void DocumentWindowContent::clear()
{
    m_problemsSubscription.reset();
    m_treePanel = nullptr;
    m_tree = nullptr;
    m_handle = nullptr;
    m_tabs = nullptr;
    m_professorView = nullptr;
    m_errorView = nullptr;
    m_builtForSchool = nullptr;
    m_builtForDocument = nullptr;
    delete m_body;
    m_body = nullptr;
}

void DocumentWindowContent::rebuild()
{
    clear();
    m_error.reset();
    try {
        buildContent();
        // Set after a successful build; after a failed one it stays null, and m_error makes
        // onWindowChanged() try again instead.
        m_builtForDocument = &m_window.dataEnvironment();
    } catch (const std::exception& error) {
        // Removes the half-built body before the error page takes its place in m_body.
        clear();
        const QString text = QString::fromUtf8(error.what());
        log(QStringLiteral("Error rendering DocumentWindowContent: ") + text);
        log(QStringLiteral("Stack trace: (not recorded)"));
        buildErrorState(text);
    }
    // Both paths have set m_body by now. No layout manages it, and a child added to a visible
    // parent stays hidden until shown.
    m_body->setGeometry(rect());
    m_body->show();
    layoutRow();
}

void DocumentWindowContent::buildContent()
{
    auto* body = new QWidget(this);
    // Stored before it is filled, so that clear() can delete it if a builder below throws.
    m_body = body;
    const std::optional<QString> viewType = json::readOptionalString(m_window.configuration(), "viewType");
    // A missing viewType is an empty optional, which differs from the string, so the tree layout
    // is the default.
    if (viewType == kProfessorManagementView)
        buildProfessorView(body);
    else
        buildTreePanel(body);
}

void DocumentWindowContent::buildTreePanel(QWidget* body)
{
    School& school = m_window.dataEnvironment().school();
    m_treePanel = new TreePanel(body);
    m_tree = new SchoolTreeView(
        school, *m_strings, m_messageBus.get(),
        [this](const QString& type, const std::optional<QString>& id, int action,
            const std::vector<KTObject*>& entities) { onSelectionChanged(type, id, action, entities); },
        m_treePanel);
    m_treePanel->layout()->addWidget(m_tree);
    // The badges follow each new set of findings (a check, a change that makes it stale).
    m_tree->setProblems(m_window.dataEnvironment().problems());
    // Remembers which findings the badges show, so the callback below can tell new ones from other
    // notifications.
    m_treeProblemsRevision = m_window.dataEnvironment().problemsRevision();
    // The document notifies on every step of a solve; the badges follow only new findings.
    m_problemsSubscription = m_window.dataEnvironment().subscribe([this] {
        const DataEnvironment& document = m_window.dataEnvironment();
        if (!m_tree || document.problemsRevision() == m_treeProblemsRevision)
            return;
        m_treeProblemsRevision = document.problemsRevision();
        m_tree->setProblems(document.problems());
    });
    // The width is saved when a drag finishes, not on each mouse move.
    m_handle = new ResizeHandle(
        *m_controller, [this] { m_persistence.saveTreePanelWidth(m_controller->size()); }, body);
    m_tabs = new TabPanelContainer(m_window.dataEnvironment(), *m_messageBus, body);
    m_builtForSchool = &school;
    // A fresh tree knows nothing of the window's current selection, so it is handed over at once.
    passSelectionToTree();
}

void DocumentWindowContent::buildProfessorView(QWidget* body)
{
    auto* layout = new QVBoxLayout(body);
    const int padding = kProfessorViewPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    m_professorView = new ProfessorListView(m_window.dataEnvironment(), *m_messageBus, body);
    m_professorView->setObjectName(QStringLiteral("professorList"));
    layout->addWidget(m_professorView);
}

// Setting m_error also makes the next window notification rebuild the content, so the page can go
// away without a click on the button.
void DocumentWindowContent::buildErrorState(const QString& error)
{
    m_error = error;
    const AppTheme& theme = AppTheme::of(this);
    auto* body = new QWidget(this);
    m_body = body;
    // The same widget as m_body, which owns the deletion; this pointer just tells callers that the
    // error page is showing.
    m_errorView = body;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    auto* icon = new IconLabel(materialIconName(icons::errorOutline), 64, theme.roles.error, body);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* title = new QLabel(m_strings->docWindowContentErrorLoading(), body);
    title->setFont(TextStyles::sized(22));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.roles.error.name()));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* text = new QLabel(error, body);
    text->setObjectName(QStringLiteral("errorText"));
    text->setFont(TextStyles::bodySmall());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    const QColor muted = theme.roles.onSurfaceVariant.isValid() ? theme.roles.onSurfaceVariant : theme.roles.onSurface;
    text->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    layout->addWidget(text);
    layout->addSpacing(16);
    auto* retry = new QPushButton(m_strings->retry(), body);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(Icons::icon(materialIconName(icons::refresh), 18, theme.roles.primary));
    styleOutlinedButton(retry, theme);
    // Rebuilding deletes the button: leave its click handler first.
    connect(retry, &QPushButton::clicked, this, &DocumentWindowContent::rebuild, Qt::QueuedConnection);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void DocumentWindowContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_body)
        m_body->setGeometry(rect());
    layoutRow();
}

// Does nothing for the professor list and the error page, which have no tree panel. With a content
// width of 900 and a size of 500, the maximum becomes 450, the splitter covers 450 to 458 and the
// tabs get the remaining 442. At a width of 300 the half, 150, is refused by the controller and
// the earlier maximum stays. updateMaxSize() doesn't notify, so this can't call itself through the
// subscription.
void DocumentWindowContent::layoutRow()
{
    if (!m_treePanel)
        return;
    // The tree takes at most half of the content, but never less than 200 pixels.
    m_controller->updateMaxSize(0.5 * width());
    const int treeWidth = static_cast<int>(std::lround(m_controller->size()));
    const int h = height();
    m_treePanel->setGeometry(0, 0, treeWidth, h);
    m_handle->setGeometry(treeWidth, 0, ResizeHandle::kThickness, h);
    const int tabsLeft = treeWidth + ResizeHandle::kThickness;
    // In a very narrow window the tree and splitter can exceed the content; the tabs then get
    // width 0, not a negative one.
    m_tabs->setGeometry(tabsLeft, 0, std::max(0, width() - tabsLeft), h);
}

void DocumentWindowContent::onWindowChanged()
{
    // A new document or school (Save As, a restored backup) needs a new tree and new panels: a
    // Save As hands the same school to a new document, and panels built with the old one would
    // report their edits where nothing saves them.
    const bool schoolChanged = m_tree && &m_window.dataEnvironment().school() != m_builtForSchool;
    const bool documentChanged = m_builtForDocument && &m_window.dataEnvironment() != m_builtForDocument;
    if (schoolChanged || documentChanged || m_error)
        rebuild();
    else
        passSelectionToTree();
}

void DocumentWindowContent::passSelectionToTree()
{
    if (!m_tree)
        return;
    const std::vector<KTObject*> entities = m_window.selectedEntities();
    m_tree->setSelectionInputs(m_window.selectedEntityType(), idsOf(entities), entities);
}

// A row that resolves to no object still becomes the selection: its type and action are passed on
// with a null entity.
void DocumentWindowContent::onSelectionChanged(const QString& entityType, const std::optional<QString>& entityId,
    int action, const std::vector<KTObject*>& multiSelectedEntities)
{
    log(QStringLiteral("=== onSelectionChanged ==="));
    log(QStringLiteral("  entityType: ") + entityType);
    log(QStringLiteral("  entityId: ") + entityId.value_or(QStringLiteral("null")));
    log(QStringLiteral("  action: %1").arg(action));
    KTObject* entity = DocumentSelectionResolver::resolve(m_window.dataEnvironment().school(), entityType, entityId);
    log(QStringLiteral("  Final entity: ") + (entity ? entity->className() : QStringLiteral("NULL")));
    m_window.setSelection(entityType, entity, action, multiSelectedEntities);
}

}  // namespace kt
