// The base of every detail panel of a document window, and of its state. A panel is given its
// document; its state follows the document's change stream while the panel is shown and offers
// the hooks through which the tabbed panel container captures and restores the panel's view
// state and tells it that it has become visible.
//
// Ownership: a panel widget belongs to the container that shows it (its parent widget); the
// panel owns its state. The document outlives its panels (panels are dropped when it closes).
#pragma once

#include <memory>

#include <QWidget>

#include "kt01/environment/change_stream.h"
#include "kt01/ui/panels/panel_state.h"

namespace kt {

class BasePanel;
class DataEnvironment;

// Subscribes to the document's change stream when made and cancels the subscription when
// destroyed. Panels derive from it to react to changes and to keep their view state.
class BasePanelState {
public:
    explicit BasePanelState(BasePanel& panel);
    virtual ~BasePanelState() = default;
    BasePanelState(const BasePanelState&) = delete;
    BasePanelState& operator=(const BasePanelState&) = delete;

    // A change of the document, delivered while the panel is mounted. Nothing by default.
    virtual void onDataChanged(const DataChange& change);
    // The panel's view state; by default a fresh state (scroll 0, nothing else).
    virtual PanelState captureState();
    // Restores a captured view state. Nothing by default.
    virtual void restoreState(const PanelState& state);
    // The panel has become the visible one. Nothing by default.
    virtual void onPanelShowing();

    BasePanel& panel() const { return m_panel; }
    bool isSubscribed() const { return m_subscription.isActive(); }

private:
    BasePanel& m_panel;
    ChangeStream::Subscription m_subscription;
};

class BasePanel : public QWidget {
    Q_OBJECT
public:
    // The panel with a default BasePanelState. `embedded` is the base's display option; the
    // panel factory always passes false.
    explicit BasePanel(DataEnvironment& dataEnvironment, bool embedded = false, QWidget* parent = nullptr);
    ~BasePanel() override;

    DataEnvironment& dataEnvironment() const { return m_dataEnvironment; }
    bool isEmbedded() const { return m_embedded; }
    // The panel's state, or nullptr for a panel that keeps none (the error panel).
    BasePanelState* panelState() const { return m_state.get(); }
    // Mounted while placed in a container (it has a parent widget).
    bool isMounted() const { return parentWidget() != nullptr; }

protected:
    // Replaces the state (the old one unsubscribes); panels with their own state call it from
    // their constructor. nullptr keeps no state.
    void setPanelState(std::unique_ptr<BasePanelState> state);

private:
    DataEnvironment& m_dataEnvironment;
    bool m_embedded;
    std::unique_ptr<BasePanelState> m_state;
};

}  // namespace kt
