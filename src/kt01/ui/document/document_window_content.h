// The inside of one document window: the school tree in a panel of adjustable width, the
// splitter, and the tabbed detail area that follows the tree's selection; or, for a window set
// to the professor-management view, the professor list alone. It owns the window's message bus
// (tree and panels talk over it) and the tree width's controller, whose width is read from and
// stored in the preferences. A row touched in the tree becomes the window's selection. Borrows
// the window and the preference access; the window outlives its content.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "kt01/messaging/message_bus.h"
#include "kt01/utils/notifier.h"

namespace kt {

class DataEnvironment;
class DocumentWindow;
class KTObject;
class PanelSizePersistence;
class ResizablePanelController;
class ResizeHandle;
class S;
class School;
class SchoolTreeView;
class TabPanelContainer;

class DocumentWindowContent : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultTreeWidth = 250;
    static constexpr int kProfessorViewPadding = 16;
    static inline const QString kProfessorManagementView = QStringLiteral("professor_management");

    DocumentWindowContent(DocumentWindow& window, PanelSizePersistence& persistence, QWidget* parent = nullptr);
    ~DocumentWindowContent() override;

    // Makes the content of each window the canvas shows.
    static std::function<QWidget*(DocumentWindow&, QWidget*)> factory(PanelSizePersistence& persistence);

    MessageBus& messageBus() const { return *m_messageBus; }
    ResizablePanelController& panelController() const { return *m_controller; }
    // The views of the usual layout; null while another view is shown.
    SchoolTreeView* treeView() const { return m_tree; }
    QWidget* treePanel() const { return m_treePanel; }
    ResizeHandle* resizeHandle() const { return m_handle; }
    TabPanelContainer* tabContainer() const { return m_tabs; }
    // The professor-management view, when the window shows it.
    QWidget* professorView() const { return m_professorView; }
    // The error shown instead of the content, or none.
    const std::optional<QString>& error() const { return m_error; }
    QWidget* errorView() const { return m_errorView; }

    // Builds the content again from the window's configuration and document.
    void rebuild();
    // The tree's selection callback: resolves the row's id and sets the window's selection.
    void onSelectionChanged(const QString& entityType, const std::optional<QString>& entityId, int action,
        const std::vector<KTObject*>& multiSelectedEntities);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clear();
    void buildContent();
    void buildTreePanel(QWidget* body);
    void buildProfessorView(QWidget* body);
    void buildErrorState(const QString& error);
    void layoutRow();
    void onWindowChanged();
    void passSelectionToTree();

    DocumentWindow& m_window;
    PanelSizePersistence& m_persistence;
    std::unique_ptr<MessageBus> m_messageBus;
    std::unique_ptr<ResizablePanelController> m_controller;
    std::shared_ptr<const S> m_strings;
    Subscription m_controllerSubscription;
    Subscription m_windowSubscription;
    Subscription m_problemsSubscription;
    std::uint64_t m_treeProblemsRevision = 0;
    QWidget* m_body = nullptr;
    QWidget* m_treePanel = nullptr;
    SchoolTreeView* m_tree = nullptr;
    ResizeHandle* m_handle = nullptr;
    TabPanelContainer* m_tabs = nullptr;
    QWidget* m_professorView = nullptr;
    QWidget* m_errorView = nullptr;
    std::optional<QString> m_error;
    // What the content was built for, so that a new document or school builds it again: the
    // panels report their edits to the document they were built with.
    const School* m_builtForSchool = nullptr;
    const DataEnvironment* m_builtForDocument = nullptr;
};

}  // namespace kt
