// The detail area of a document window, beside the school tree: follows the tree's selection on
// the window's bus, builds one panel per descriptor of the selected node type through the panel
// factory and shows them as tabs, as one panel under a header, or as an empty-state hint. The
// tab of the same panel type stays selected from one object to the next, panel view states are
// kept per panel type and object, and a "schedule" change rebuilds the panels.
//
// Ownership: the container owns the panels it shows (they are its child widgets) and gives them
// back to the factory when it lets go of them. It borrows the document and the bus, which
// outlive it.
#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "kt01/environment/change_stream.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/ui/panels/panel_descriptor.h"
#include "kt01/ui/panels/panel_entity.h"
#include "kt01/ui/panels/panel_state.h"
#include "kt01/ui/panels/tree_selection_message.h"

class QLabel;
class QStackedLayout;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kt {

class BasePanel;
class DataEnvironment;

class TabPanelContainer : public QWidget {
    Q_OBJECT
public:
    TabPanelContainer(DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent = nullptr);
    ~TabPanelContainer() override;

    // ---- What is shown (read by the window and by tests) ----
    // The document the panels report their edits to.
    DataEnvironment& dataEnvironment() const { return m_dataEnvironment; }
    const QList<PanelDescriptor>& currentDescriptors() const { return m_descriptors; }
    const EntityList& currentObjects() const { return m_objects; }
    std::optional<TreeNodeType> currentNodeType() const { return m_nodeType; }
    // The selected tab, or -1 without tabs.
    int currentTabIndex() const;
    // Selects a tab as the user's click does.
    void selectTab(int index);
    // The panel of a tab, or nullptr where the placeholder is shown.
    BasePanel* panelAt(int index) const;
    // The tab bar (visible with two or more panels) and the header title (one panel with a title).
    QTabBar* tabBar() const { return m_tabBar; }
    QString headerTitle() const;
    bool isShowingEmptyState() const;
    bool isShowingPlaceholder(int index) const;
    const PanelStateCache& stateCache() const { return m_stateCache; }

    // The key of the saved states of the current objects: one object's text form, several joined
    // with "_", none without objects.
    std::optional<QString> currentEntityId() const;
    // The object a panel of the descriptor gets: none for the object lists, the whole list for
    // the multi-selection panels, else the first object.
    PanelEntity entityForPanel(const PanelDescriptor& descriptor) const;

private:
    void handleSelectionMessage(const MessageBus::Message& map);
    void onDataChanged(const DataChange& change);
    void loadDescriptors(QList<PanelDescriptor> descriptors, EntityList objects, TreeNodeType nodeType);
    void saveCurrentStates();
    int chooseTab(const QList<PanelDescriptor>& next) const;
    void releasePanels();
    void buildTabs(int selectedTab);
    QWidget* buildPanelPage(const PanelDescriptor& descriptor);
    void reportShowing(int index);
    void reportHidden(int index);
    void onTabChanged(int index);
    void showPage(QWidget* page);

    DataEnvironment& m_dataEnvironment;
    MessageBus& m_messageBus;
    MessageBus::SubscriptionToken m_selectionToken = 0;
    ChangeStream::Subscription m_changes;
    bool m_disposing = false;

    QList<PanelDescriptor> m_descriptors;
    EntityList m_objects;
    std::optional<TreeNodeType> m_nodeType;
    PanelStateCache m_stateCache;
    bool m_loading = false;
    // One handle per tab on the panel it shows; empty where the placeholder is.
    std::vector<QPointer<BasePanel>> m_tabPanels;
    std::optional<int> m_lastShownTab;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_contentPage = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_headerTitle = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_panelStack = nullptr;
};

// A page holding the factory's panel of the descriptor for the entity (returned through `panel`),
// or, where the factory has none yet, the "not yet implemented" placeholder (`panel` null; the page
// carries the property "ktPlaceholder"). The caller gives the panel back with releasePanel.
QWidget* makePanelPage(const PanelDescriptor& descriptor, DataEnvironment& dataEnvironment, const PanelEntity& entity,
    MessageBus& messageBus, BasePanel** panel, QWidget* parent);

}  // namespace kt
