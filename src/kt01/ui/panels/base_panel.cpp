/*
 * Ties a panel's state to its document's change stream: the state listens from its construction
 * on, but passes a change to onDataChanged() only while the panel has a parent widget.
 */
#include "kt01/ui/panels/base_panel.h"

#include "kt01/environment/data_environment.h"

namespace kt {

BasePanelState::BasePanelState(BasePanel& panel)
    : m_panel(panel)
{
    m_subscription = panel.dataEnvironment().changeStream().listen([this](const DataChange& change) {
        if (m_panel.isMounted())
            onDataChanged(change);
    });
}

void BasePanelState::onDataChanged(const DataChange&)
{
}

PanelState BasePanelState::captureState()
{
    return PanelState{};
}

void BasePanelState::restoreState(const PanelState&)
{
}

void BasePanelState::onPanelShowing()
{
}

// The state's constructor calls dataEnvironment() on this unfinished panel, so m_dataEnvironment
// must stay declared before m_state.
BasePanel::BasePanel(DataEnvironment& dataEnvironment, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_dataEnvironment(dataEnvironment)
    , m_embedded(embedded)
    , m_state(std::make_unique<BasePanelState>(*this))
{
}

BasePanel::~BasePanel() = default;

void BasePanel::setPanelState(std::unique_ptr<BasePanelState> state)
{
    // A replacement state has already subscribed by the time the old one is destroyed here.
    m_state = std::move(state);
}

}  // namespace kt
