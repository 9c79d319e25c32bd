// The state of a detail panel that has nothing to keep but must catch up with the model when its
// tab is shown again: it runs the panel's callback then. Owned by its panel (setPanelState).
#pragma once

#include <functional>
#include <utility>

#include "kt01/ui/panels/base_panel.h"

namespace kt {

class ShowingCallbackState : public BasePanelState {
public:
    ShowingCallbackState(BasePanel& panel, std::function<void()> onShowing)
        : BasePanelState(panel)
        , m_onShowing(std::move(onShowing))
    {
    }
    void onPanelShowing() override { m_onShowing(); }

private:
    std::function<void()> m_onShowing;
};

}  // namespace kt
